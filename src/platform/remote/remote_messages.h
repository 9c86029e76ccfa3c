// The messages of a remote game between the device that keeps the game (the
// host) and the one that follows it (the guest), as the page's remote.js
// sends them: JSON objects over the data channel. A guest's `hello` (its
// token, the game it has, how many lines and the hash chain's value at the
// last, whether its game has yet to begin, its build when it knows it, and
// whether it takes the whole stream rather than a checkpoint), `input` (one
// script line) and `beat`; a host's `checkpoint` (its newest, in numbered
// parts), `lines` (from line N, in batches), `beat` (the game's time, the
// lines so far, the question it waits on, the board's digest when the game
// waits for input) and `full`.
// Both ends here are plain state: messages in, messages out, the game reached
// through hooks, so that a test can pair them without a network.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The hash chain of a stream's lines (FNV-1a of each line on the one before),
// the page's `chain`: two devices agree on the stream up to a line when
// their values there agree.
constexpr std::uint32_t chainStart = 2166136261u;
std::uint32_t chainHash(std::uint32_t before, std::string_view line);

// A game's stream: its lines (the first names the game), with their chain.
// A guest that came in at a checkpoint holds only the lines after it: the
// first `base` are not held, but the game's first line, the chain's value at
// `base` and the line there are.
struct StreamLines {
    std::vector<std::string> lines;  // from line `base` on
    std::vector<std::uint32_t> hashes;
    std::size_t base = 0;
    std::string first, baseLine;
    std::uint32_t baseHash = 0;

    void add(const std::string& line);
    void reset(const std::vector<std::string>& from);
    // The stream from line `at` on, the lines before it known by their chain.
    void resetAt(std::string game, std::size_t at, std::uint32_t hash, std::string line);
    std::size_t count() const { return base + lines.size(); }
    const std::string& at(std::size_t number) const { return lines[number - base]; }
    const std::string& last() const { return lines.empty() ? baseLine : lines.back(); }
    std::string game() const { return count() ? first : std::string{}; }
    // The chain's value after `count` lines; nothing for a line not held.
    std::optional<std::uint32_t> hashAt(std::size_t count) const;
};

// What was refused of the other device's messages, by why (a checkpoint: a
// part damaged, out of place or too large, or the whole one not this
// build's or not whole).
struct RemoteRefusals {
    int unreadable = 0, notNow = 0, oversized = 0, checkpoint = 0;
};

// The host's newest checkpoint as the stream has it: the text of its bytes
// (base64), the number of stream lines it stands after, the chain's value
// there and that line, for the game that the stream's first line names.
struct StreamCheckpoint {
    std::string game, text, line;
    std::size_t at = 0;
    std::uint32_t hash = 0;
};

// A message to send: on which channel, and whether the channel closes after it.
struct RemoteOut {
    int channel = 0;
    std::string text;
    bool closeAfter = false;
};

// 32 random hexadecimal digits.
std::string randomRemoteCode();
// The devices' ids with the signalling server: the host's "chess-CODE", a
// guest's "chess-CODE-RANDOM" (16 random digits), as the page's are, so that
// a server that splits its games among processes by the code after
// "chess-" sends both devices of a game to one.
std::string remoteHostId(const std::string& code);
std::string remoteGuestId(const std::string& code);

class RemoteHostEnd {
public:
    struct Hooks {
        // A guest's input line: 0 taken, 1 unreadable, 2 not its to make
        // now, 3 not yet (the game is not ready for it: it is taken later,
        // with those after it).
        std::function<int(const std::string&)> input;
        // The token of the device the game is bound to changed (to keep).
        std::function<void(const std::string&)> bound;
        // The last input taken of the guest changed (its session, its
        // number): to keep with the journal, so that a new start takes none
        // of those the guest sends again twice.
        std::function<void(const std::string&, std::int64_t)> took = {};
    };
    RemoteHostEnd(int guestSide, std::string boundToken, Hooks hooks);

    // The last input taken of the guest, as the hook was told it before a
    // new start.
    void resumeTook(std::string session, std::int64_t number)
    {
        tookSession = std::move(session);
        tookNumber = number;
    }
    // A message that came on `channel`.
    void heard(int channel, const std::string& data);
    // A channel closed.
    void closed(int channel);
    // A line of this device's journal, its time from the game's start.
    void streamLine(const std::string& line);
    // A checkpoint taken after the stream's last line (`text` its bytes as
    // base64): a guest that joins or comes back begins there.
    void checkpoint(std::string text);
    // Inputs that waited for the game to be ready are taken now.
    void ready();
    // The heartbeat: the game's time (-1 unknown), the question it waits on
    // ({what, side}), the board's digest when it has been quiet since the last.
    void beat(double at, std::array<int, 2> asks, std::optional<std::uint32_t> board);

    std::vector<RemoteOut> take() { return std::exchange(out, {}); }
    int guestChannel() const { return guest; }
    const RemoteRefusals& refusals() const { return refused; }
    const StreamLines& stream() const { return lines; }
    // Guests of another build, which were given the whole stream.
    int otherBuilds() const { return otherBuild; }

private:
    void welcome(int channel, const std::string& game, std::int64_t have, std::int64_t hash,
                 bool begins, bool checkpointFits);
    void takeInputs();
    void send(int channel, std::string text, bool closeAfter = false);

    int guestSide;
    std::string token;
    Hooks hooks;
    int guest = 0;  // the bound guest's channel, 0 none
    StreamLines lines;
    // The last input taken of the guest (its session, its number): each is
    // taken once, in order, however often or out of order it comes; those
    // ahead of the next are kept until it comes.
    std::string tookSession;
    std::int64_t tookNumber = 0;
    std::map<std::int64_t, std::string> inputsAhead;
    std::optional<StreamCheckpoint> newest;
    int otherBuild = 0;
    RemoteRefusals refused;
    std::vector<RemoteOut> out;
};

class RemoteGuestEnd {
public:
    struct Hooks {
        // A line of the host's stream for the game: 0 taken, else refused.
        std::function<int(const std::string&)> line;
        // The host's game is known up to this time (milliseconds).
        std::function<void(double)> known;
        // This device's board digest now, when quiet since the last beat.
        std::function<std::optional<std::uint32_t>()> board;
        // The stream no longer agrees with what the game played: it must
        // play the host's stream again from the start.
        std::function<void()> replayAgain;
        // The host's checkpoint, whole (its text, base64), before the game
        // began: false when it cannot be taken (damaged, another build's),
        // and the whole stream is asked for instead.
        std::function<bool(const std::string&)> checkpoint = {};
    };
    RemoteGuestEnd(std::string token, Hooks hooks);

    // The channel to the host opened: the guest says hello.
    void opened(int channel);
    // It asks for the whole stream, never a checkpoint.
    void takeNoCheckpoint() { wholeStream = true; }
    void heard(int channel, const std::string& data);
    // This device's input, for the host.
    void input(const std::string& line);
    void beat();
    // The game began with the lines it had (those it took from here on go
    // through the hook).
    // A stream begun at a checkpoint has all its lines go through the hook.
    void gameBegan();
    // The lines the game has not had yet, through the hook.
    void feed();

    std::vector<RemoteOut> take() { return std::exchange(out, {}); }
    int side() const { return mySide; }
    bool full() const { return isFull; }
    std::array<int, 2> asks() const { return hostAsks; }
    const StreamLines& stream() const { return lines; }
    const RemoteRefusals& refusals() const { return refused; }
    int outOfStep() const { return differing; }
    // This device's inputs the host has not yet said it took.
    std::size_t unsent() const { return outbox.size(); }
    // Whether the stream began at the host's checkpoint, and the messages
    // of the stream (batches of lines and checkpoint parts) heard so far.
    bool cameInAtCheckpoint() const { return lines.base > 0; }
    int streamMessages() const { return heardStream; }

private:
    void hello();
    void send(std::string text);
    void heardCheckpoint(const nlohmann::json& message);
    void heardLines(const std::string& game, std::int64_t from, std::vector<std::string> batch);
    bool takeLines(std::int64_t from, const std::vector<std::string>& batch);
    void takeEarly();

    std::string token;
    Hooks hooks;
    int host = 0;
    int mySide = 0;
    bool isFull = false;
    std::array<int, 2> hostAsks{};
    StreamLines lines;
    std::optional<std::size_t> fed;  // how many lines the game has had, once it began
    int differing = 0;               // beats running whose board digests differed
    int behindBeats = 0;             // beats running that said the host has more lines
    // Batches that came ahead of one before them (the channel may keep no
    // order), by their first line's number, until the gap is filled.
    std::map<std::int64_t, std::vector<std::string>> early;
    // A checkpoint coming in parts, and whether this device takes none (its
    // last was refused, or was of another build: the whole stream instead).
    struct Parts {
        StreamCheckpoint whole;
        std::uint32_t sum = 0;
        std::vector<std::optional<std::string>> parts;
        std::size_t missing = 0;
    };
    std::optional<Parts> coming;
    bool wholeStream = false;
    int heardStream = 0;
    // Inputs kept until the host's beat says it took them, sent again on a
    // new channel; numbered in this device's session.
    struct Input {
        std::int64_t number;
        std::string text;
    };
    std::vector<Input> outbox;
    std::string session = randomRemoteCode().substr(0, 16);
    std::int64_t sent = 0;
    RemoteRefusals refused;
    std::vector<RemoteOut> out;
};

// Whether `text` is a token or a game's code: 32 lower-case hexadecimal digits.
bool remoteCodeLooksRight(std::string_view text);
// The game's code in a link for the other player ("...#join=CODE", maybe with
// more after an "&"), or the code alone; empty when there is none.
std::string remoteCodeOfLink(const std::string& link);
