// The window's side of a remote game: the link and its messages driven from
// the window's loop, the host's stream and the guest's following of it, the
// window's title, and the link for the other player on the terminal (with
// its QR code) and the clipboard.
#include "platform/window/window_remote.h"

#include <qrencode.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "platform/live/live_host.h"
#include "platform/machine/file_reader.h"
#include "platform/machine/file_writer.h"
#include "platform/platform.h"
#include "platform/remote/board_digest.h"
#include "platform/remote/peer_link.h"
#include "platform/remote/remote_messages.h"
#include "platform/remote/remote_stream.h"
#include "platform/script/input_record.h"
#include "platform/script/journal.h"
#include "platform/script/remote_event.h"
#include "platform/window/window.h"
#include "platform/window/window_remote_take.h"

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

constexpr auto beatInterval = std::chrono::milliseconds(250);
constexpr auto soonBeat = std::chrono::milliseconds(2);
// A host that nobody joined beats only for the signalling server's heartbeat
// and its new registrations: a guest's first message brings the beats back.
constexpr auto lonelyBeatInterval = std::chrono::seconds(1);
constexpr auto lostAfter = std::chrono::seconds(2);
constexpr auto reconnectAfter = std::chrono::seconds(3);
constexpr auto closeDelay = std::chrono::milliseconds(500);

struct Remote {
    WindowRemoteRole role = WindowRemoteRole::alone;
    int side = 1;  // this device's (a guest's once the host says)
    std::string code, stateDirectory, link;
    std::vector<std::string> arguments;  // the program's, for a guest's new start
    std::unique_ptr<PeerLink> peers;
    std::optional<RemoteHostEnd> host;
    std::optional<RemoteGuestEnd> guest;
    Uint32 wakeType = 0;
    std::atomic<bool> wakeQueued{false};
    SteadyTime nextBeat{};
    std::vector<std::pair<int, SteadyTime>> closing;
    // The other device: heard from lately, and a guest's channel to the host.
    SteadyTime lastHeard{}, lastConnect{};
    bool connected = false, registered = false;
    int channel = 0;
    std::string shownTitle;
    // The host: its stream's times, the question.
    HostStream hostStream;
    bool asking = false;
    // The guest: the stream's events still to come, how far it is known.
    GuestStream guestStream;
    std::istringstream kept;               // the lines it had when its game began, as a journal
    std::optional<Checkpoint> checkpoint;  // the host's, to begin at
    // This device's mouse in a remote game: its buttons, where it last was.
    int buttons = 0, x = -1, y = -1;
    // The board is quiet when the game has polled idle twice since the last
    // beat, with no line of the stream since.
    long idlePolls = 0, quietPolls = -1;
    std::size_t quietLines = 0;
};

Remote remote;

double nowMilliseconds()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const char* sideName(int side) { return side == 2 ? "Player 2 (red)" : "Player 1 (grey)"; }

// The other device's input, at the host, through the rule.
int hostHears(const std::string& line)
{
    const auto event = readRemoteInput(line);
    if (!event || !event->action)
        return 1;
    // While the game is brought back from its journal it waits, and is taken once live.
    if (replaying())
        return 3;
    return windowRemoteTake(remote.side == 1 ? 2 : 1, *event->action) ? 0 : 2;
}

// A line of the host's stream, at the guest: into the events to come.
int guestHears(const std::string& line)
{
    const GuestStream::Taken taken = remote.guestStream.take(line);
    if (taken == GuestStream::Taken::event)
        windowLive().inputNow();
    return taken == GuestStream::Taken::refused ? 1 : 0;
}

// The board's digest when it has been quiet since the last beat.
std::optional<std::uint32_t> quietBoard()
{
    const std::size_t lines =
        remote.host ? remote.host->stream().lines.size() : remote.guest->stream().lines.size();
    const bool still =
        !replaying() && remote.idlePolls >= remote.quietPolls + 2 && lines == remote.quietLines;
    remote.quietPolls = remote.idlePolls;
    remote.quietLines = lines;
    return still ? std::optional<std::uint32_t>(boardDigest()) : std::nullopt;
}

// The environment's name for a guest started again to take the whole stream.
constexpr const char* wholeStreamVariable = "CHESS_REMOTE_WHOLE_STREAM";

// A guest whose stream no longer agrees with the host's plays it again from
// the start: the program starts again as it was started.
[[noreturn]] void startAgain()
{
    std::fprintf(stderr, "chess: this device's game differs from the host's: playing it again\n");
    std::vector<char*> argv;
    for (auto& argument : remote.arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    remote.peers.reset();
    SDL_Quit();
    ::execv("/proc/self/exe", argv.data());
    fatalError("cannot start again", "/proc/self/exe");
}

// The host's checkpoint, whole: taken when its bytes are a checkpoint of this build.
bool guestTakesCheckpoint(const std::string& text)
{
    std::string why = "not a checkpoint";
    std::optional<Checkpoint> checkpoint;
    if (const auto bytes = checkpointBytesOfText(text))
        checkpoint = checkpointOfBytes(*bytes, why);
    if (!checkpoint) {
        std::fprintf(stderr, "chess: the host's checkpoint is %s\n", why.c_str());
        return false;
    }
    remote.checkpoint = std::move(checkpoint);
    return true;
}

void showTitle()
{
    if (!win.window)
        return;
    std::string title = windowTitle;
    if (remote.guest && remote.guest->full())
        title += ": this game is full";
    else if (!remote.connected)
        title += remote.role == WindowRemoteRole::host ? ": waiting for the other player to join"
                                                       : ": waiting for the other player";
    else
        title += std::string(": you play ") + sideName(remote.side);
    // A new game and playing again need both: the window has no bar to say
    // what the other asked, its title does.
    const std::array<int, 2> asks = remote.host ? windowRemoteAsks() : remote.guest->asks();
    if (remote.connected && asks[0] == 1)
        title += asks[1] == remote.side ? "; you asked for a new game"
                                        : "; the other player asks for a new game: N agrees";
    if (remote.connected && asks[0] == 2)
        title += asks[1] == remote.side
                     ? "; you will play again, if the other player will"
                     : "; the other player will play again: Y agrees, N ends the game";
    if (title != remote.shownTitle) {
        remote.shownTitle = title;
        SDL_SetWindowTitle(win.window, title.c_str());
    }
}

void sendOut(std::vector<RemoteOut> messages)
{
    for (auto& message : messages) {
        if (!message.text.empty())
            remote.peers->send(message.channel, message.text);
        if (message.closeAfter)
            remote.closing.emplace_back(message.channel,
                                        std::chrono::steady_clock::now() + closeDelay);
    }
}

void flush()
{
    if (remote.host)
        sendOut(remote.host->take());
    if (remote.guest)
        sendOut(remote.guest->take());
}

void heard()
{
    remote.lastHeard = std::chrono::steady_clock::now();
    remote.connected = true;
}

void guestConnect()
{
    if (!remote.registered || remote.guest->full())
        return;
    if (remote.channel != 0)
        remote.peers->close(remote.channel);
    remote.lastConnect = std::chrono::steady_clock::now();
    remote.channel = remote.peers->connect(remoteHostId(remote.code));
}

void takeEvents()
{
    using Kind = PeerLink::Event::Kind;
    for (const auto& event : remote.peers->take()) {
        switch (event.kind) {
        case Kind::registered:
            remote.registered = true;
            if (remote.guest)
                guestConnect();
            break;
        case Kind::idTaken:
            // The host's last start still holds the id (the server lets it
            // go when it sees that socket closed): the tick tries again.
            std::fprintf(stderr, "chess: the link's id is still held; trying again\n");
            break;
        case Kind::signalLost:
            remote.registered = false;
            break;
        case Kind::opened:
            if (remote.guest && event.channel == remote.channel)
                remote.guest->opened(event.channel);
            break;
        case Kind::message:
            if (remote.host) {
                if (remote.host->guestChannel() == 0)
                    remote.nextBeat = {};
                remote.host->heard(event.channel, event.text);
                if (event.channel == remote.host->guestChannel())
                    heard();
            } else if (event.channel == remote.channel) {
                heard();
                remote.guest->heard(event.channel, event.text);
            }
            break;
        case Kind::closed:
            if (remote.host)
                remote.host->closed(event.channel);
            if (remote.guest && event.channel == remote.channel)
                remote.channel = 0;
            break;
        }
    }
    flush();
}

void beat()
{
    const auto now = std::chrono::steady_clock::now();
    if (now < remote.nextBeat)
        return;
    remote.nextBeat =
        now + (remote.host && remote.host->guestChannel() == 0 ? lonelyBeatInterval : beatInterval);
    if (remote.host) {
        // The beat's time promises the guest every line before it.
        flushJournalPointer();
        const double at =
            replaying() ? -1.0
                        : static_cast<double>(journalTimeNow() - remote.hostStream.gameBegin());
        if (!replaying())
            remote.host->ready();
        remote.host->beat(at, windowRemoteAsks(), quietBoard());
    } else {
        remote.guest->beat();
        remote.guest->feed();
    }
    if (remote.connected && now - remote.lastHeard > lostAfter)
        remote.connected = false;
    if (remote.guest && !remote.connected && now - remote.lastConnect > reconnectAfter)
        guestConnect();
    flush();
}

// The channels told to go, once their last message had its time.
void closeDue()
{
    const auto now = std::chrono::steady_clock::now();
    for (auto it = remote.closing.begin(); it != remote.closing.end();) {
        if (it->second <= now) {
            remote.peers->close(it->first);
            it = remote.closing.erase(it);
        } else {
            ++it;
        }
    }
}

// The link's QR code on the terminal, two rows of modules a line.
void printQrCode(const std::string& link)
{
    QRcode* code = QRcode_encodeString(link.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code)
        return;
    const int size = code->width, margin = 2;
    const auto dark = [&](int row, int column) {
        return row >= 0 && row < size && column >= 0 && column < size &&
               (code->data[row * size + column] & 1);
    };
    std::string out;
    for (int row = -margin; row < size + margin; row += 2) {
        for (int column = -margin; column < size + margin; ++column) {
            // Light modules drawn, so that it reads on a dark terminal too.
            const bool top = !dark(row, column), bottom = !dark(row + 1, column);
            out += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
        }
        out += '\n';
    }
    QRcode_free(code);
    std::fputs(out.c_str(), stdout);
}

// A guest's token for a game, kept in the state directory so that the host
// knows this device again after a new start.
std::string guestToken(const std::string& code)
{
    const std::string path =
        remote.stateDirectory.empty() ? std::string{} : remote.stateDirectory + "/remote-" + code;
    std::string kept;
    if (!path.empty() && readBoundedFile(path, 256, kept).empty()) {
        kept = kept.substr(0, kept.find('\n'));
        if (remoteCodeLooksRight(kept))
            return kept;
    }
    const std::string token = randomRemoteCode();
    if (!path.empty()) {
        FileWriter file(path);
        if (!(file.ok() && file.write(token + "\n") && file.commit(true)))
            std::fprintf(stderr, "chess: %s; a new start of this device joins as another\n",
                         file.error().c_str());
    }
    return token;
}

// A host's game, kept in the state directory so that a new start (after a
// crash, or a close) hosts it again under the same link: "CODE SIDE [TOKEN]",
// the token that of the guest the game is bound to.
std::string hostFile()
{
    return remote.stateDirectory.empty() ? std::string{} : remote.stateDirectory + "/remote-host";
}

void keepHost(const std::string& token)
{
    if (hostFile().empty())
        return;
    FileWriter file(hostFile());
    if (!(file.ok() &&
          file.write(remote.code + " " + std::to_string(remote.side) + " " + token + "\n") &&
          file.commit(true)))
        std::fprintf(stderr, "chess: %s; a new start hosts a new game\n", file.error().c_str());
}

// The token of the guest bound to the game kept, when it is the same side's; sets the code.
std::optional<std::string> keptHost()
{
    std::string text;
    if (hostFile().empty() || !readBoundedFile(hostFile(), 256, text).empty())
        return std::nullopt;
    std::istringstream in(text);
    std::string code, token;
    int side = 0;
    if (!(in >> code >> side) || !remoteCodeLooksRight(code) || side != remote.side)
        return std::nullopt;
    in >> token;
    remote.code = code;
    return remoteCodeLooksRight(token) ? token : std::string{};
}

// The last input taken of the guest, kept beside the host's game: "CODE
// SESSION NUMBER".
std::string tookFile()
{
    return remote.stateDirectory.empty() ? std::string{} : remote.stateDirectory + "/remote-took";
}

void keepTook(const std::string& session, std::int64_t number)
{
    if (tookFile().empty())
        return;
    FileWriter file(tookFile());
    if (!(file.ok() &&
          file.write(remote.code + " " + session + " " + std::to_string(number) + "\n") &&
          file.commit()))
        std::fprintf(stderr, "chess: %s\n", file.error().c_str());
}

// The last input taken of the guest in the game hosted again, if kept.
void resumeTook()
{
    std::string text;
    if (tookFile().empty() || !readBoundedFile(tookFile(), 256, text).empty())
        return;
    std::istringstream in(text);
    std::string code, session;
    std::int64_t number = 0;
    if (in >> code >> session >> number && code == remote.code && number >= 0)
        remote.host->resumeTook(session, number);
}

}  // namespace

bool windowRemoteBegin(const Options& options, std::vector<std::string> arguments)
{
    if (!options.remote && options.join.empty())
        return true;
    RemoteConfig config;
    if (!options.remoteConfig.empty()) {
        std::string why;
        auto read = readRemoteConfig(options.remoteConfig, why);
        if (!read) {
            std::fprintf(stderr, "chess: --remote-config %s\n", why.c_str());
            return false;
        }
        config = *read;
    }
    remote.stateDirectory = journalDirectory(SDL_getenv("XDG_STATE_HOME"), SDL_getenv("HOME"));
    if (!remote.stateDirectory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(remote.stateDirectory, error);
    }
    remote.arguments = std::move(arguments);
    remote.wakeType = SDL_RegisterEvents(1);
    const auto wake = [] {
        if (!remote.wakeQueued.exchange(true)) {
            SDL_Event event{};
            event.type = remote.wakeType;
            SDL_PushEvent(&event);
        }
    };
    std::string id;
    if (options.remote) {
        remote.role = WindowRemoteRole::host;
        remote.side = options.side;
        std::optional<std::string> token;
        if (!options.newGame)
            token = keptHost();
        if (!token) {
            remote.code = randomRemoteCode();
            token = std::string{};
            keepHost({});
        }
        id = remoteHostId(remote.code);
        remote.host.emplace(
            remote.side == 1 ? 2 : 1, *token,
            RemoteHostEnd::Hooks{.input = hostHears, .bound = keepHost, .took = keepTook});
        resumeTook();
        remote.link = config.page + "#join=" + remote.code;
        std::printf("chess: a remote game: you play %s; the link for the other player:\n%s\n",
                    sideName(remote.side), remote.link.c_str());
        if (::isatty(STDOUT_FILENO))
            printQrCode(remote.link);
        std::fflush(stdout);
        SDL_SetClipboardText(remote.link.c_str());
    } else {
        remote.code = remoteCodeOfLink(options.join);
        if (remote.code.empty()) {
            std::fprintf(stderr, "chess: --join %s: not a remote game's link\n",
                         options.join.c_str());
            return false;
        }
        remote.role = WindowRemoteRole::guest;
        remote.side = 0;
        id = remoteGuestId(remote.code);
        remote.guest.emplace(
            guestToken(remote.code),
            RemoteGuestEnd::Hooks{.line = guestHears,
                                  .known = [](double at) { remote.guestStream.known(at); },
                                  .board = quietBoard,
                                  .replayAgain = startAgain,
                                  .checkpoint = guestTakesCheckpoint});
        if (const char* whole = SDL_getenv(wholeStreamVariable); whole && *whole == '1')
            remote.guest->takeNoCheckpoint();
    }
    remote.peers = std::make_unique<PeerLink>(config, id, wake);
    remote.peers->tick(nowMilliseconds());
    showTitle();
    return true;
}

WindowRemoteRole windowRemoteRole() { return remote.role; }

std::string windowRemoteJournalDirectory(const std::string& directory)
{
    if (remote.role != WindowRemoteRole::host || directory.empty())
        return directory;
    return directory + "/remote-" + remote.code;
}

int windowRemoteButtons() { return remote.buttons; }

void windowRemoteInput(const ScriptAction& action)
{
    if (action.kind == ScriptAction::Kind::pointer) {
        if (action.x == remote.x && action.y == remote.y)
            return;
        remote.x = action.x;
        remote.y = action.y;
    } else if (action.kind == ScriptAction::Kind::buttons) {
        if (action.buttons == remote.buttons)
            return;
        remote.buttons = action.buttons;
    }
    if (remote.host) {
        windowRemoteTake(remote.side, action);
    } else if (remote.guest) {
        if (const std::string line = remoteInputLine(action); !line.empty())
            remote.guest->input(line);
        flush();
    }
}

bool windowRemoteWake(const SDL_Event& event)
{
    if (remote.role == WindowRemoteRole::alone || event.type != remote.wakeType)
        return false;
    remote.wakeQueued = false;
    windowRemoteService();
    return true;
}

void windowRemoteService()
{
    if (remote.role == WindowRemoteRole::alone)
        return;
    takeEvents();
    beat();
    closeDue();
    remote.peers->tick(nowMilliseconds());
    showTitle();
}

std::optional<std::chrono::steady_clock::time_point> windowRemoteNextBeat()
{
    if (remote.role == WindowRemoteRole::alone)
        return std::nullopt;
    return remote.nextBeat;
}

void windowRemoteIdlePoll() { ++remote.idlePolls; }

void windowRemoteAsking(bool asking)
{
    if (remote.role != WindowRemoteRole::host || asking == remote.asking)
        return;
    remote.asking = asking;
    windowRemoteQuestionChanged(asking);
}

void windowRemoteJournalLine(const std::string& line)
{
    if (!remote.host)
        return;
    const std::string rebased = remote.hostStream.line(line);
    if (rebased.empty())
        return;
    remote.host->streamLine(rebased);
    flush();
    // A beat follows the line at once, as the page's does: the guest plays
    // only what comes before the latest time it was told, so without it the
    // line's event would wait for the next heartbeat.
    remote.nextBeat = std::min(remote.nextBeat, std::chrono::steady_clock::now() + soonBeat);
}

void windowRemoteSeed(std::istream& journal)
{
    if (!remote.host || !remote.host->stream().lines.empty())
        return;
    const GameInProgress game = findGameInProgress(journal);
    if (!game.found)
        return;
    journal.clear();
    journal.seekg(game.begin);
    std::string line;
    while (std::getline(journal, line))
        windowRemoteJournalLine(line + "\n");
}

GuestStart windowRemoteGuestStart()
{
    // The game waits for the host's first lines (and which side this device plays).
    while (remote.guest->stream().lines.empty() || remote.guest->side() == 0) {
        if (remote.guest->full())
            fatalError("This game is full: two devices play it already. Ask the player who sent "
                       "you the link for a new one.");
        handlePending();
        windowRemoteService();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 250))
            handle(event);
    }
    remote.side = remote.guest->side();
    showTitle();
    if (remote.guest->cameInAtCheckpoint() && remote.checkpoint) {
        // The game begins at the checkpoint: the lines after it are its events.
        const StreamLines& stream = remote.guest->stream();
        std::fprintf(stderr, "chess: the game begins at the host's checkpoint after line %zu\n",
                     stream.base);
        remote.guestStream.had(stream.baseLine);
        remote.guest->gameBegan();
        remote.guest->feed();
        return {remote.guestStream.events({}), -1, std::move(remote.checkpoint)};
    }
    std::string text = std::string(recordingHeader) + "a remote game\n";
    for (const auto& line : remote.guest->stream().lines)
        text += line + "\n";
    remote.kept.str(text);
    const GameInProgress game = findGameInProgress(remote.kept);
    remote.kept.clear();
    remote.guest->gameBegan();
    // The lines it had are the game's events; the stream's later ones follow.
    ScriptSource kept;
    if (game.found)
        kept = gameInProgressEvents(remote.kept, game);
    for (const auto& line : remote.guest->stream().lines)
        remote.guestStream.had(line);
    return {remote.guestStream.events(std::move(kept)), game.clockAtBegin, std::nullopt};
}

std::int64_t windowRemoteKnownUntil() { return remote.guestStream.knownUntil(); }

void windowRemoteWholeStreamInstead()
{
    std::fprintf(stderr, "chess: the host's checkpoint cannot be put back: the whole game "
                         "instead\n");
    ::setenv(wholeStreamVariable, "1", 1);
    startAgain();
}

void windowRemoteCheckpoint(const Checkpoint& checkpoint, const std::string& bytes)
{
    // Only one of the game the stream holds, whose times are the stream's.
    if (!remote.host || checkpoint.reading.game.beginTime != remote.hostStream.gameBegin())
        return;
    remote.host->checkpoint(checkpointText(bytes));
}

void windowRemoteEnd()
{
    const RemoteRefusals refused = remote.host    ? remote.host->refusals()
                                   : remote.guest ? remote.guest->refusals()
                                                  : RemoteRefusals{};
    if (refused.unreadable + refused.notNow + refused.oversized > 0)
        std::fprintf(stderr,
                     "chess: refused of the other device's messages: %d unreadable, %d not its "
                     "to make then, %d too long\n",
                     refused.unreadable, refused.notNow, refused.oversized);
    remote.peers.reset();
    remote.role = WindowRemoteRole::alone;
}
