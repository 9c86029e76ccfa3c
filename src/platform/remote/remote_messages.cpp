// Both ends of a remote game's messages: a host's welcome of its guest and
// its stream, a guest's hello and its following of the stream, each
// refusing what it cannot read before it looks at it.
#include "platform/remote/remote_messages.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <random>

#include "platform/script/checkpoint.h"
#include "shared/remote_limits.h"

using nlohmann::json;

namespace {

// Messages longer than these are refused unread, as the page refuses them: a
// guest's are one event each, a host's at most a batch of its stream (each
// line escaped at most twice over, with its quotes and comma).
constexpr std::size_t lineLimit = remoteLineLimit;
constexpr std::size_t batchLines = 500;
constexpr std::size_t fromGuestLimit = 2 * lineLimit + 256;
constexpr std::size_t fromHostLimit = batchLines * (2 * lineLimit + 4) + 256;
// A guest whose board differs from the host's at the same line this many
// beats running is out of step.
constexpr int outOfStepBeats = 3;
// A guest behind the host this many beats running, with nothing coming, asks
// for its lines again.
constexpr int behindBeatsAsk = 4;
// At most this many inputs or batches are kept ahead of a gap.
constexpr std::size_t aheadKept = 256;
// A checkpoint in more parts than this is larger than any of this program's.
constexpr std::size_t partsMost = (checkpointLimit / 3 * 4 + 4) / remoteCheckpointPart + 1;

// A message's text: bytes of a line that are not UTF-8 (a damaged journal's)
// go as U+FFFD, never as an exception.
constexpr auto replaced = json::error_handler_t::replace;

// The message, or a discarded value when it is refused unread.
json parsed(const std::string& data, std::size_t most, RemoteRefusals& refused)
{
    if (data.size() > most) {
        ++refused.oversized;
        return json(json::value_t::discarded);
    }
    json message = json::parse(data, nullptr, false);
    if (message.is_object() && message.contains("k") && message["k"].is_string())
        return message;
    ++refused.unreadable;
    return json(json::value_t::discarded);
}

std::string textOf(const json& message, const char* key)
{
    const auto member = message.find(key);
    return member != message.end() && member->is_string() ? member->get<std::string>()
                                                          : std::string{};
}

// An integer member, or -1.
std::int64_t integerOf(const json& message, const char* key)
{
    const auto member = message.find(key);
    return member != message.end() && member->is_number_integer() ? member->get<std::int64_t>()
                                                                  : -1;
}

}  // namespace

std::uint32_t chainHash(std::uint32_t before, std::string_view line)
{
    std::uint32_t hash = before;
    for (const unsigned char c : line)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

void StreamLines::add(const std::string& line)
{
    hashes.push_back(
        chainHash(hashes.empty() ? (base ? baseHash : chainStart) : hashes.back(), line));
    if (count() == 0)
        first = line;
    lines.push_back(line);
}

void StreamLines::reset(const std::vector<std::string>& from)
{
    resetAt({}, 0, 0, {});
    for (const auto& line : from)
        add(line);
}

void StreamLines::resetAt(std::string game, std::size_t at, std::uint32_t hash, std::string line)
{
    lines.clear();
    hashes.clear();
    base = at;
    first = std::move(game);
    baseHash = hash;
    baseLine = std::move(line);
}

std::optional<std::uint32_t> StreamLines::hashAt(std::size_t number) const
{
    if (number == 0)
        return 0;
    if (number < base || number > count())
        return std::nullopt;
    return number == base ? baseHash : hashes[number - base - 1];
}

bool remoteCodeLooksRight(std::string_view text)
{
    if (text.size() != 32)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string randomRemoteCode()
{
    std::random_device device;
    static const char* digits = "0123456789abcdef";
    std::string code;
    for (int i = 0; i < 32; ++i)
        code += digits[device() & 15];
    return code;
}

std::string remoteHostId(const std::string& code) { return "chess-" + code; }

std::string remoteGuestId(const std::string& code)
{
    return remoteHostId(code) + "-" + randomRemoteCode().substr(0, 16);
}

std::string remoteCodeOfLink(const std::string& link)
{
    if (remoteCodeLooksRight(link))
        return link;
    const auto at = link.find("join=");
    if (at == std::string::npos || (at > 0 && link[at - 1] != '#' && link[at - 1] != '&'))
        return {};
    const std::string code = link.substr(at + 5, 32);
    const auto after = at + 5 + code.size();
    if (!remoteCodeLooksRight(code) || (after < link.size() && link[after] != '&'))
        return {};
    return code;
}

// ------------------------------------------------------------------ the host

RemoteHostEnd::RemoteHostEnd(int guestSide, std::string boundToken, Hooks hooks)
    : guestSide(guestSide), token(std::move(boundToken)), hooks(std::move(hooks))
{
}

void RemoteHostEnd::send(int channel, std::string text, bool closeAfter)
{
    if (channel != 0)
        out.push_back({channel, std::move(text), closeAfter});
}

void RemoteHostEnd::heard(int channel, const std::string& data)
{
    const json message = parsed(data, fromGuestLimit, refused);
    if (message.is_discarded())
        return;
    const std::string kind = message["k"];
    if (kind == "hello") {
        const std::string given = textOf(message, "token");
        if (!remoteCodeLooksRight(given) || (!token.empty() && token != given)) {
            send(channel, json{{"k", "full"}}.dump(-1, ' ', false, replaced), true);
            return;
        }
        if (token.empty() && hooks.bound)
            hooks.bound(given);
        token = given;
        if (guest != 0 && guest != channel)
            send(guest, {}, true);  // the device's older channel goes
        guest = channel;
        // A guest whose game has yet to begin may begin at a checkpoint, if
        // it is of this build (one of another is given the whole stream).
        const auto fresh = message.find("fresh");
        const bool begins = fresh != message.end() && fresh->is_boolean() && fresh->get<bool>();
        // A guest that does not know its build yet (a page before its game
        // is loaded) checks the checkpoint's own; one that asks for the
        // whole stream gets it.
        const auto build = message.find("build");
        const bool otherBuilds = build != message.end() && build->is_string() &&
                                 build->get<std::string>() != checkpointBuildId();
        const auto whole = message.find("whole");
        const bool wholeStream =
            whole != message.end() && whole->is_boolean() && whole->get<bool>();
        if (begins && otherBuilds && otherBuild++ == 0)
            std::fprintf(stderr, "chess: the other device is another build of the game: it is "
                                 "given the whole game, not a checkpoint\n");
        welcome(channel, textOf(message, "game"), integerOf(message, "have"),
                integerOf(message, "hash"), begins, !otherBuilds && !wholeStream);
        return;
    }
    if (channel != guest)
        return;
    if (kind == "input") {
        const auto line = message.find("line");
        if (line == message.end() || !line->is_string() ||
            line->get<std::string>().size() > lineLimit) {
            ++refused.unreadable;
            return;
        }
        // A guest's input comes again on a new channel until the beat says
        // it was taken: each is taken once, in order. A session not heard
        // from yet begins at its number 1.
        if (const std::string session = textOf(message, "s");
            !session.empty() && message.contains("n") && message["n"].is_number_integer()) {
            const std::int64_t number = message["n"].get<std::int64_t>();
            if (session != tookSession) {
                tookSession = session;
                tookNumber = 0;
                inputsAhead.clear();
            }
            if (number <= tookNumber || inputsAhead.size() >= aheadKept)
                return;
            inputsAhead.emplace(number, line->get<std::string>());
            takeInputs();
            return;
        }
        const int verdict = hooks.input ? hooks.input(line->get<std::string>()) : 2;
        if (verdict == 1)
            ++refused.unreadable;
        if (verdict == 2 || verdict == 3)
            ++refused.notNow;
    }
}

// The guest's inputs in order from the next one: one the game is not ready
// for waits, with those after it, and is not said to be taken.
void RemoteHostEnd::takeInputs()
{
    const std::int64_t before = tookNumber;
    for (auto next = inputsAhead.find(tookNumber + 1); next != inputsAhead.end();
         next = inputsAhead.find(tookNumber + 1)) {
        const int verdict = hooks.input ? hooks.input(next->second) : 2;
        if (verdict == 3)
            break;
        if (verdict == 1)
            ++refused.unreadable;
        if (verdict == 2)
            ++refused.notNow;
        ++tookNumber;
        inputsAhead.erase(next);
    }
    if (tookNumber != before && hooks.took)
        hooks.took(tookSession, tookNumber);
}

void RemoteHostEnd::ready() { takeInputs(); }

void RemoteHostEnd::closed(int channel)
{
    if (channel == guest)
        guest = 0;
}

// The guest's stream from where it agrees with this one, in batches; one
// that has the game up to before the newest checkpoint and has yet to begin
// it, or that does not agree, begins at the checkpoint (its parts first).
void RemoteHostEnd::welcome(int channel, const std::string& game, std::int64_t have,
                            std::int64_t hash, bool begins, bool checkpointFits)
{
    std::size_t from = 0;
    if (game == lines.game() && have > 0 && static_cast<std::size_t>(have) <= lines.count() &&
        lines.hashAt(static_cast<std::size_t>(have)) == std::optional<std::uint32_t>(hash))
        from = static_cast<std::size_t>(have);
    // A guest whose game began takes a checkpoint only where its stream does
    // not agree (it plays the game again from there).
    if (checkpointFits && (begins || from == 0) && newest && newest->game == lines.game() &&
        newest->at > from) {
        const StreamCheckpoint& c = *newest;
        const std::size_t parts = (c.text.size() + remoteCheckpointPart - 1) / remoteCheckpointPart;
        for (std::size_t part = 0; part < parts; ++part)
            send(channel,
                 json{{"k", "checkpoint"},
                      {"game", c.game},
                      {"at", c.at},
                      {"hash", c.hash},
                      {"line", c.line},
                      {"side", guestSide},
                      {"part", part},
                      {"parts", parts},
                      {"sum", chainHash(chainStart, c.text)},
                      {"data", c.text.substr(part * remoteCheckpointPart, remoteCheckpointPart)}}
                     .dump(-1, ' ', false, replaced));
        from = c.at;
    }
    for (std::size_t i = from; i == from || i < lines.lines.size(); i += batchLines) {
        const auto end = std::min(lines.lines.size(), i + batchLines);
        json batch = json::array();
        for (std::size_t j = i; j < end; ++j)
            batch.push_back(lines.lines[j]);
        send(channel, json{{"k", "lines"},
                           {"game", lines.game()},
                           {"side", guestSide},
                           {"from", i},
                           {"lines", batch}}
                          .dump(-1, ' ', false, replaced));
    }
}

void RemoteHostEnd::checkpoint(std::string text)
{
    if (lines.count() == 0)
        return;
    newest = StreamCheckpoint{lines.game(), std::move(text), lines.last(), lines.count(),
                              *lines.hashAt(lines.count())};
}

void RemoteHostEnd::streamLine(const std::string& line)
{
    if (line.rfind("at 0.000 # start ", 0) == 0) {
        lines.reset({line});
        newest.reset();  // a new game: the last one's checkpoint is no use
    } else {
        lines.add(line);
    }
    send(guest, json{{"k", "lines"},
                     {"game", lines.game()},
                     {"side", guestSide},
                     {"from", lines.count() - 1},
                     {"lines", {line}}}
                    .dump(-1, ' ', false, replaced));
}

void RemoteHostEnd::beat(double at, std::array<int, 2> asks, std::optional<std::uint32_t> board)
{
    send(guest, json{{"k", "beat"},
                     {"game", lines.game()},
                     {"at", at},
                     {"asks", asks},
                     {"count", lines.count()},
                     {"board", board ? json(*board) : json(nullptr)},
                     {"took", json::array({tookSession, tookNumber})}}
                    .dump(-1, ' ', false, replaced));
}

// ----------------------------------------------------------------- the guest

RemoteGuestEnd::RemoteGuestEnd(std::string token, Hooks hooks)
    : token(std::move(token)), hooks(std::move(hooks))
{
}

void RemoteGuestEnd::send(std::string text)
{
    if (host != 0)
        out.push_back({host, std::move(text), false});
}

void RemoteGuestEnd::hello()
{
    const std::size_t have = lines.count();
    send(json{{"k", "hello"},
              {"token", token},
              {"game", lines.game()},
              {"have", have},
              {"hash", *lines.hashAt(have)},
              {"fresh", !fed.has_value()},
              {"build", checkpointBuildId()},
              {"whole", wholeStream}}
             .dump(-1, ' ', false, replaced));
}

void RemoteGuestEnd::opened(int channel)
{
    host = channel;
    hello();
    for (const auto& input : outbox)
        send(input.text);
}

void RemoteGuestEnd::input(const std::string& line)
{
    outbox.push_back(
        {++sent, json{{"k", "input"}, {"line", line}, {"s", session}, {"n", sent}}.dump(
                     -1, ' ', false, replaced)});
    send(outbox.back().text);
}

void RemoteGuestEnd::beat() { send(json{{"k", "beat"}}.dump(-1, ' ', false, replaced)); }

void RemoteGuestEnd::gameBegan() { fed = lines.base > 0 ? lines.base : lines.count(); }

void RemoteGuestEnd::feed()
{
    if (!fed || !hooks.line)
        return;
    while (*fed < lines.count()) {
        if (hooks.line(lines.at(*fed)) != 0)
            ++refused.unreadable;
        ++*fed;
    }
}

void RemoteGuestEnd::heard(int channel, const std::string& data)
{
    if (channel != host)
        return;
    const json message = parsed(data, fromHostLimit, refused);
    if (message.is_discarded())
        return;
    const std::string kind = message["k"];
    if (kind == "full") {
        isFull = true;
        return;
    }
    if (kind == "lines") {
        const auto given = message.find("lines");
        const std::int64_t from = integerOf(message, "from");
        if (given == message.end() || !given->is_array() || from < 0)
            return;
        const std::int64_t side = integerOf(message, "side");
        if (mySide == 0 && (side == 1 || side == 2))
            mySide = static_cast<int>(side);
        std::vector<std::string> batch;
        for (const auto& line : *given)
            if (line.is_string() && line.get<std::string>().size() <= lineLimit)
                batch.push_back(line);
        ++heardStream;
        heardLines(textOf(message, "game"), from, std::move(batch));
        return;
    }
    if (kind == "checkpoint") {
        heardCheckpoint(message);
        return;
    }
    if (kind == "beat") {
        if (const auto took = message.find("took"); took != message.end() && took->is_array() &&
                                                    took->size() == 2 && (*took)[0].is_string() &&
                                                    (*took)[0].get<std::string>() == session &&
                                                    (*took)[1].is_number_integer()) {
            const auto taken = (*took)[1].get<std::int64_t>();
            std::erase_if(outbox, [taken](const Input& input) { return input.number <= taken; });
        }
        // Behind the host beat after beat with nothing coming: its lines are
        // asked for again.
        const std::int64_t hostCount = integerOf(message, "count");
        behindBeats = textOf(message, "game") == lines.game() &&
                              hostCount > static_cast<std::int64_t>(lines.count())
                          ? behindBeats + 1
                          : 0;
        if (behindBeats == behindBeatsAsk) {
            behindBeats = 0;
            hello();
        }
        if (const auto asks = message.find("asks");
            asks != message.end() && asks->is_array() && asks->size() == 2 &&
            (*asks)[0].is_number_integer() && (*asks)[1].is_number_integer())
            hostAsks = {(*asks)[0].get<int>(), (*asks)[1].get<int>()};
        const auto at = message.find("at");
        if (!fed || textOf(message, "game") != lines.game() || at == message.end() ||
            !at->is_number() || !std::isfinite(at->get<double>()) || at->get<double>() < 0 ||
            integerOf(message, "count") != static_cast<std::int64_t>(lines.count()))
            return;
        if (hooks.known)
            hooks.known(at->get<double>());
        if (*fed != lines.count() || !hooks.board)
            return;
        const auto board = message.find("board");
        const auto mine = hooks.board();
        if (board == message.end() || !board->is_number_unsigned() || !mine)
            return;
        differing = board->get<std::uint32_t>() == *mine ? 0 : differing + 1;
        if (differing == outOfStepBeats && hooks.replayAgain)
            hooks.replayAgain();
    }
}

// Lines that go on from what this device has, or overlap it (a batch sent on
// a new channel while the old one still brought lines): the part it lacks is
// taken (false when they do not fit).
bool RemoteGuestEnd::takeLines(std::int64_t from, const std::vector<std::string>& batch)
{
    const std::int64_t overlap = static_cast<std::int64_t>(lines.count()) - from;
    if (overlap < 0 || overlap >= static_cast<std::int64_t>(batch.size()))
        return false;
    if (overlap > 0 && batch[static_cast<std::size_t>(overlap - 1)] != lines.last())
        return false;
    for (auto i = static_cast<std::size_t>(overlap); i < batch.size(); ++i)
        lines.add(batch[i]);
    return true;
}

// A batch of the host's stream: one ahead of what this device has waits for
// the gap to fill; one that goes on from it or overlaps it adds what it lacks;
// one it already has changes nothing; one from the start of another game, or
// of this one where this device's copy no longer agrees, replaces it.
void RemoteGuestEnd::heardLines(const std::string& game, std::int64_t from,
                                std::vector<std::string> batch)
{
    const auto count = static_cast<std::int64_t>(lines.count());
    const auto size = static_cast<std::int64_t>(batch.size());
    const bool ofCheckpoint =
        coming && game == coming->whole.game && from >= static_cast<std::int64_t>(coming->whole.at);
    if ((game == lines.game() && from > count) || ofCheckpoint) {
        // Ahead of a gap, or after a checkpoint still coming in.
        if (early.size() < aheadKept)
            early.emplace(from, std::move(batch));
    } else if (game == lines.game() && takeLines(from, batch)) {
        takeEarly();
    } else if (game == lines.game() && count - from >= size &&
               (size == 0 ||
                (from + size - 1 >= static_cast<std::int64_t>(lines.base) &&
                 lines.at(static_cast<std::size_t>(from + size - 1)) == batch.back()))) {
        // Nothing new.
    } else if (from == 0 &&
               ((!batch.empty() && batch.front() != lines.game()) || game == lines.game())) {
        // Another game (played again), or this device's copy no longer
        // agrees: it starts again from the host's.
        early.clear();
        coming.reset();
        lines.reset(batch);
        if (fed && hooks.replayAgain)
            hooks.replayAgain();
    }
}

// The batches kept ahead of a gap that the stream now reaches.
void RemoteGuestEnd::takeEarly()
{
    for (bool more = true; more;) {
        more = false;
        for (auto kept = early.begin(); kept != early.end();) {
            if (kept->first > static_cast<std::int64_t>(lines.count())) {
                ++kept;
                continue;
            }
            more = takeLines(kept->first, kept->second) || more;
            kept = early.erase(kept);
        }
    }
    feed();
}

// A part of the host's checkpoint: kept until all have come, then the whole
// checked (its sum, then its bytes by the game) and the stream begun after
// it. A part out of place, too large or unlike the others is refused; a whole
// one refused has the whole stream asked for in its place. Once the game
// began, a whole one says that the stream it played no longer agrees with
// the host's: it plays the game again.
void RemoteGuestEnd::heardCheckpoint(const json& message)
{
    ++heardStream;
    if (wholeStream && !fed)
        return;
    const std::string game = textOf(message, "game"), line = textOf(message, "line"),
                      data = textOf(message, "data");
    const std::int64_t at = integerOf(message, "at"), part = integerOf(message, "part"),
                       parts = integerOf(message, "parts"), hash = integerOf(message, "hash"),
                       sum = integerOf(message, "sum"), side = integerOf(message, "side");
    const auto fits32 = [](std::int64_t value) { return value >= 0 && value <= 0xffffffffLL; };
    if (game.empty() || game.size() > lineLimit || line.size() > lineLimit || at < 1 || parts < 1 ||
        static_cast<std::size_t>(parts) > partsMost || part < 0 || part >= parts || data.empty() ||
        data.size() > remoteCheckpointPart || !fits32(hash) || !fits32(sum)) {
        ++refused.checkpoint;
        return;
    }
    if (mySide == 0 && (side == 1 || side == 2))
        mySide = static_cast<int>(side);
    const StreamCheckpoint whole{
        game, {}, line, static_cast<std::size_t>(at), static_cast<std::uint32_t>(hash)};
    if (!coming || coming->whole.game != game || coming->whole.at != whole.at ||
        coming->whole.hash != whole.hash || coming->whole.line != line ||
        coming->sum != static_cast<std::uint32_t>(sum) ||
        coming->parts.size() != static_cast<std::size_t>(parts)) {
        // Another checkpoint than the one coming in (a newer welcome's).
        coming = Parts{whole, static_cast<std::uint32_t>(sum),
                       std::vector<std::optional<std::string>>(static_cast<std::size_t>(parts)),
                       static_cast<std::size_t>(parts)};
    }
    auto& slot = coming->parts[static_cast<std::size_t>(part)];
    if (slot) {
        if (*slot != data)
            ++refused.checkpoint;
        return;
    }
    slot = data;
    if (--coming->missing > 0)
        return;
    Parts done = std::move(*coming);
    coming.reset();
    std::string text;
    for (const auto& piece : done.parts)
        text += *piece;
    if (fed) {
        if (chainHash(chainStart, text) != done.sum)
            ++refused.checkpoint;
        else if (hooks.replayAgain)
            hooks.replayAgain();
        return;
    }
    if (chainHash(chainStart, text) != done.sum || !hooks.checkpoint || !hooks.checkpoint(text)) {
        ++refused.checkpoint;
        std::fprintf(stderr, "chess: the host's checkpoint cannot be taken: the whole game "
                             "instead\n");
        wholeStream = true;
        early.clear();
        lines.reset({});
        hello();
        return;
    }
    lines.resetAt(done.whole.game, done.whole.at, done.whole.hash, done.whole.line);
    takeEarly();
}
