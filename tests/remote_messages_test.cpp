// A remote game's messages between the two devices, without a network: the
// host's and the guest's ends paired through their outboxes, and the
// configuration file that names the servers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "platform/remote/remote_config.h"
#include "platform/remote/remote_messages.h"
#include "platform/remote/remote_stream.h"
#include "shared/remote_limits.h"

namespace {

using nlohmann::json;

const std::string token(32, 'a'), otherToken(32, 'b');

// A host and a guest whose messages go straight to each other (channel 1
// the guest's at the host, 7 the host's at the guest); what the guest's game
// was fed and what the host took.
struct Pair {
    std::vector<std::string> fed, taken;
    std::string bound;
    int replays = 0;
    std::optional<std::uint32_t> guestBoard;
    std::vector<RemoteOut> toGuest;  // every message the host sent, kept
    RemoteHostEnd host{2,
                       {},
                       {.input =
                            [this](const std::string& line) {
                                taken.push_back(line);
                                return line.rfind("key", 0) == 0 ? 2 : 0;
                            },
                        .bound = [this](const std::string& t) { bound = t; }}};
    RemoteGuestEnd guest{token,
                         {.line =
                              [this](const std::string& line) {
                                  fed.push_back(line);
                                  return 0;
                              },
                          .known = {},
                          .board = [this] { return guestBoard; },
                          .replayAgain = [this] { ++replays; },
                          .checkpoint =
                              [this](const std::string& text) {
                                  checkpoints.push_back(text);
                                  return takesCheckpoints;
                              }}};
    std::vector<std::string> checkpoints;
    bool takesCheckpoints = true;
    // What the line does to each of the host's messages on its way.
    std::function<std::vector<std::string>(std::string)> line = [](std::string text) {
        return std::vector<std::string>{std::move(text)};
    };

    // Carries the messages both ways until none is left.
    void carry()
    {
        for (bool any = true; any;) {
            any = false;
            for (auto& m : host.take()) {
                any = true;
                toGuest.push_back(m);
                if (m.channel == 1 && !m.text.empty())
                    for (const auto& text : line(m.text))
                        guest.heard(7, text);
            }
            for (auto& m : guest.take()) {
                any = true;
                host.heard(1, m.text);
            }
        }
    }
    void connect()
    {
        guest.opened(7);
        carry();
    }
};

std::vector<std::string> gameLines(int moves)
{
    std::vector<std::string> lines = {"at 0.000 # start 2027.01.04 02:00:00"};
    for (int i = 0; i < moves; ++i)
        lines.push_back("at " + std::to_string(i + 1) + ".000 buttons " + std::to_string(i % 2));
    return lines;
}

}  // namespace

TEST(RemoteMessages, TheHashChainIsThePagesForTheSameLines)
{
    // The values the page's chain() gives for these two lines.
    const std::uint32_t first = chainHash(chainStart, "at 0.000 # start 2027.01.04 02:00:00");
    EXPECT_EQ(first, 343315001u);
    EXPECT_EQ(chainHash(first, "at 0.312 pointer 480 150"), 1965804279u);
}

TEST(RemoteMessages, AGuestGetsTheWholeStreamThenEachNewLineAndAfterAReconnectOnlyTheRest)
{
    Pair pair;
    for (const auto& line : gameLines(3))
        pair.host.streamLine(line);
    pair.connect();
    EXPECT_EQ(pair.bound, token);
    EXPECT_EQ(pair.guest.side(), 2);
    EXPECT_EQ(pair.guest.stream().lines, gameLines(3));
    pair.guest.gameBegan();  // the game starts with the lines it had
    pair.host.streamLine("at 4.000 key n");
    pair.carry();
    EXPECT_EQ(pair.fed, std::vector<std::string>{"at 4.000 key n"});

    // Back after a break: the host sends from where the guest's stream agrees.
    pair.toGuest.clear();
    pair.host.streamLine("at 5.000 buttons 1");
    pair.host.closed(1);
    pair.connect();
    ASSERT_FALSE(pair.toGuest.empty());
    const json welcome = json::parse(pair.toGuest.front().text);
    EXPECT_EQ(welcome["from"], 5);
    EXPECT_EQ(pair.guest.stream().lines.size(), 6u);
    EXPECT_EQ(pair.fed.back(), "at 5.000 buttons 1");
    EXPECT_EQ(pair.replays, 0);
}

TEST(RemoteMessages, AGuestWhoseStreamNoLongerAgreesPlaysTheHostsAgain)
{
    Pair pair;
    for (const auto& line : gameLines(2))
        pair.host.streamLine(line);
    pair.connect();
    pair.guest.gameBegan();
    // The host's stream begins afresh with the same first line but other
    // lines (its game brought back otherwise): the guest's hash no longer agrees.
    RemoteHostEnd restarted{2, token, {.input = {}, .bound = {}}};
    for (const auto& line : {"at 0.000 # start 2027.01.04 02:00:00", "at 1.000 buttons 2"})
        restarted.streamLine(line);
    pair.guest.opened(7);
    for (auto& m : pair.guest.take())
        restarted.heard(1, m.text);
    for (auto& m : restarted.take())
        pair.guest.heard(7, m.text);
    EXPECT_EQ(pair.replays, 1);
    EXPECT_EQ(pair.guest.stream().lines.back(), "at 1.000 buttons 2");
}

TEST(RemoteMessages, AThirdDeviceIsToldTheGameIsFullAndTheChannelCloses)
{
    Pair pair;
    pair.host.streamLine(gameLines(0)[0]);
    pair.connect();
    const std::string hello =
        json{{"k", "hello"}, {"token", otherToken}, {"game", ""}, {"have", 0}, {"hash", 0}}.dump();
    pair.host.heard(9, hello);
    const auto out = pair.host.take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].channel, 9);
    EXPECT_EQ(json::parse(out[0].text)["k"], "full");
    EXPECT_TRUE(out[0].closeAfter);
    EXPECT_EQ(pair.host.guestChannel(), 1) << "the bound guest keeps the game";

    RemoteGuestEnd third{otherToken, {}};
    third.opened(9);
    third.heard(9, out[0].text);
    EXPECT_TRUE(third.full());
}

TEST(RemoteMessages, AHostileGuestsMessagesAreRefusedAndCountedByWhy)
{
    Pair pair;
    pair.host.streamLine(gameLines(0)[0]);
    pair.connect();
    const struct {
        std::string message;
        int channel;
    } hostile[] = {
        {std::string(5000, 'x'), 1},                                        // too long
        {"{not json", 1},                                                   // unreadable
        {"[1, 2]", 1},                                                      // no kind
        {R"({"k": "input", "line": 42})", 1},                               // no line
        {json{{"k", "input"}, {"line", std::string(161, 'p')}}.dump(), 1},  // a line too long
        {R"({"k": "input", "line": "key x"})", 1},                          // not its to make
        {R"({"k": "input", "line": "buttons 1"})", 5},  // from a channel not bound: ignored
    };
    for (const auto& h : hostile)
        pair.host.heard(h.channel, h.message);
    EXPECT_EQ(pair.host.refusals().oversized, 1);
    EXPECT_EQ(pair.host.refusals().unreadable, 4);
    EXPECT_EQ(pair.host.refusals().notNow, 1);
    EXPECT_EQ(pair.taken, std::vector<std::string>{"key x"});
}

TEST(RemoteMessages, AGuestWhoseBoardDiffersThreeBeatsRunningPlaysTheGameAgain)
{
    Pair pair;
    pair.host.streamLine(gameLines(0)[0]);
    pair.connect();
    pair.guest.gameBegan();
    const auto beat = [&](std::uint32_t hostBoard, std::uint32_t guestBoard) {
        pair.guestBoard = guestBoard;
        pair.host.beat(1000, {0, 0}, hostBoard);
        pair.carry();
    };
    beat(1, 2);
    beat(1, 2);
    beat(5, 5);  // agreeing again: the count starts over
    beat(1, 2);
    beat(1, 2);
    EXPECT_EQ(pair.replays, 0);
    beat(1, 2);
    EXPECT_EQ(pair.replays, 1);
    // A beat of another count of lines is not compared.
    pair.host.streamLine("at 2.000 buttons 1");
    pair.host.take();  // the guest never hears of that line
    for (int i = 0; i < 3; ++i)
        beat(1, 2);
    EXPECT_EQ(pair.replays, 1);
}

TEST(RemoteMessages, AGuestsInputsGoAgainOnANewChannelUntilABeatSaysTheHostTookEachOnce)
{
    Pair pair;
    pair.host.streamLine(gameLines(0)[0]);
    pair.connect();
    pair.guest.input("at 1.000 buttons 1");
    pair.carry();
    // The release goes on a channel the host never hears (lost in a break).
    pair.guest.input("at 1.100 buttons 0");
    pair.guest.take();
    EXPECT_EQ(pair.guest.unsent(), 2u);
    pair.host.closed(1);
    pair.connect();  // both go again: the press is not taken twice
    EXPECT_EQ(pair.taken, (std::vector<std::string>{"at 1.000 buttons 1", "at 1.100 buttons 0"}));
    pair.host.beat(1000, {0, 0}, std::nullopt);
    pair.carry();
    EXPECT_EQ(pair.guest.unsent(), 0u);
    pair.host.closed(1);
    pair.connect();
    EXPECT_EQ(pair.taken.size(), 2u) << "none taken again once the beat said so";

    // Another session (the guest started again), its inputs out of order:
    // each waits for the one before it, and none is taken twice.
    const auto input = [](int number) {
        return json{{"k", "input"},
                    {"line", "at 2.00" + std::to_string(number) + " buttons 1"},
                    {"s", "0123456789abcdef"},
                    {"n", number}}
            .dump();
    };
    for (const int number : {2, 3, 1, 2})
        pair.host.heard(1, input(number));
    EXPECT_EQ(std::vector(pair.taken.begin() + 2, pair.taken.end()),
              (std::vector<std::string>{"at 2.001 buttons 1", "at 2.002 buttons 1",
                                        "at 2.003 buttons 1"}));

    // A host started again from what its hook kept takes only what came after.
    RemoteHostEnd restarted{2,
                            token,
                            {.input =
                                 [&](const std::string& line) {
                                     pair.taken.push_back(line);
                                     return 0;
                                 },
                             .bound = {}}};
    restarted.resumeTook("0123456789abcdef", 3);
    restarted.heard(1, json{{"k", "hello"}, {"token", token}}.dump());
    for (const int number : {3, 4})
        restarted.heard(1, input(number));
    EXPECT_EQ(pair.taken.back(), "at 2.004 buttons 1");
    EXPECT_EQ(pair.taken.size(), 6u);
}

TEST(RemoteMessages, AGuestTakesThePartOfAnOverlappingBatchItLacksAndAsksAgainWhenLeftBehind)
{
    Pair pair;
    for (const auto& line : gameLines(3))
        pair.host.streamLine(line);
    pair.connect();
    pair.guest.gameBegan();
    const auto lines = gameLines(5);
    const auto batch = [&](std::size_t from, std::size_t to) {
        json given = json::array();
        for (std::size_t i = from; i < to; ++i)
            given.push_back(lines[i]);
        return json{
            {"k", "lines"}, {"game", lines[0]}, {"side", 2}, {"from", from}, {"lines", given}}
            .dump();
    };
    pair.guest.heard(7, batch(5, 6));  // ahead of a gap: kept until it is filled
    EXPECT_EQ(pair.guest.stream().lines.size(), 4u);
    pair.guest.heard(7, batch(2, 5));  // lines 2 and 3 it has
    EXPECT_EQ(pair.guest.stream().lines, lines);
    EXPECT_EQ(pair.fed, (std::vector<std::string>{lines[4], lines[5]}));
    pair.guest.heard(7, batch(1, 4));  // nothing new
    EXPECT_EQ(pair.guest.stream().lines, lines);
    EXPECT_EQ(pair.replays, 0);

    // The host has more than the guest, beat after beat: the fourth asks.
    for (const auto& line : {lines[4], lines[5], std::string("at 6.000 buttons 1")})
        pair.host.streamLine(line);
    pair.host.take();  // lost
    pair.guest.take();
    for (int beat = 1; beat <= 4; ++beat) {
        pair.host.beat(1000, {0, 0}, std::nullopt);
        for (auto& m : pair.host.take())
            pair.guest.heard(7, m.text);
        const auto asked = pair.guest.take();
        ASSERT_EQ(asked.size(), beat == 4 ? 1u : 0u) << "beat " << beat;
        for (auto& m : asked)
            pair.host.heard(1, m.text);
    }
    pair.carry();
    EXPECT_EQ(pair.guest.stream().lines.back(), "at 6.000 buttons 1");
}

TEST(RemoteConfig, TheFileNamesTheSignallingServerAndTheIceServersAsThePageHasThem)
{
    const struct {
        const char* text;
        const char* error;  // empty when read
        const char* signal = "";
        std::vector<std::string> ice = {};
        bool relay = false;
    } cases[] = {
        {"{}", "", "ws://127.0.0.1:8001/"},
        {R"({"signal": {"host": "play.example", "port": 443, "path": "sig", "secure": true}})", "",
         "wss://play.example:443/sig/"},
        {R"({"signal": {"secure": "yes", "host": 7}})", "", "ws://127.0.0.1:8001/"},
        {R"({"iceServers": [{"urls": "stun:10.0.0.1:3478"},
             {"urls": ["turn:10.0.0.1:3478?transport=udp"], "username": "a b", "credential": "p@ss:1"}],
             "iceTransportPolicy": "relay"})",
         "",
         "ws://127.0.0.1:8001/",
         {"stun:10.0.0.1:3478", "turn:a%20b:p%40ss%3A1@10.0.0.1:3478?transport=udp"},
         true},
        {R"({"iceServers": [{"urls": "turn:h:1", "username": 5}]})",
         "",
         "ws://127.0.0.1:8001/",
         {"turn::@h:1"}},
        {"not json", "not a JSON object"},
        {"[1]", "not a JSON object"},
        {R"({"signal": 3})", "\"signal\" is not an object"},
        {R"({"signal": {"port": 0}})", "\"signal\": \"port\" is not a port number"},
        {R"({"signal": {"port": "80"}})", "\"signal\": \"port\" is not a port number"},
        {R"({"iceServers": {}})", "\"iceServers\" is not a list"},
        {R"({"iceServers": ["stun:x"]})", "an ICE server is not an object with \"urls\""},
        {R"({"iceServers": [{"urls": "http://x"}]})",
         "the ICE server \"http://x\" is neither stun: nor turn:"},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto config = parseRemoteConfig(c.text, why);
        EXPECT_EQ(why, c.error) << c.text;
        if (!config)
            continue;
        EXPECT_EQ(signalUrl(config->signal, "ID", "T").substr(0, std::string(c.signal).size()),
                  c.signal)
            << c.text;
        EXPECT_EQ(config->iceServers, c.ice) << c.text;
        EXPECT_EQ(config->relayOnly, c.relay) << c.text;
    }
}

TEST(RemoteMessages, TheCodeIsTakenFromAPagesLinkOrGivenAlone)
{
    const std::string code = "0123456789abcdef0123456789abcdef";
    const struct {
        std::string link, code;
    } cases[] = {
        {"http://127.0.0.1:8000/#join=" + code, code},
        {"https://play.example/chess/#join=" + code + "&x=1", code},
        {code, code},
        {"http://h/#host=" + code + "&join=" + code, code},
        {"http://h/#join=" + code + "0", ""},                     // too long
        {"http://h/#join=" + code.substr(1), ""},                 // too short
        {"http://h/#xjoin=" + code, ""},                          // another parameter
        {"http://h/#join=0123456789ABCDEF0123456789ABCDEF", ""},  // capitals
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(remoteCodeOfLink(c.link), c.code) << c.link;
}

// The public host's nginx sends a signalling connection to a process by the
// game's code its map takes from the device's id: the host's id and every
// guest's give the same code, and two guests still have ids of their own.
TEST(RemoteMessages, BothDevicesIdsGiveThePublicHostsMapTheGamesCode)
{
    std::ifstream conf(std::string(CHESS_SOURCE_DIR) + "/dist/server/nginx-chess.conf");
    std::string line, pattern;
    while (std::getline(conf, line) && pattern.empty())
        if (const auto at = line.find("\"~");
            at != std::string::npos && line.find("chess-") != std::string::npos)
            pattern = line.substr(at + 2, line.find('"', at + 2) - at - 2);
    ASSERT_FALSE(pattern.empty()) << "no map of ids in the nginx configuration";
    // The map's pattern is "^PREFIX(?<code>[0-9a-f]{N})": its code is the N
    // lower-case hexadecimal digits after PREFIX at the id's start.
    const std::string group = "(?<code>[0-9a-f]{";
    const auto open = pattern.find(group);
    ASSERT_TRUE(pattern.rfind('^', 0) == 0 && open != std::string::npos &&
                pattern.compare(pattern.size() - 2, 2, "})") == 0)
        << "the map's pattern is not of the form this test reads: " << pattern;
    const std::string prefix = pattern.substr(1, open - 1);
    const std::size_t digits = std::stoul(pattern.substr(open + group.size()));
    const auto hexAt = [](const std::string& text, std::size_t at, std::size_t count) {
        return text.size() >= at + count &&
               std::all_of(text.begin() + at, text.begin() + at + count,
                           [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    };
    const std::string code = randomRemoteCode();
    const std::string guest = remoteGuestId(code);
    for (const std::string& id : {remoteHostId(code), guest, remoteGuestId(code)}) {
        ASSERT_TRUE(id.rfind(prefix, 0) == 0 && hexAt(id, prefix.size(), digits)) << id;
        EXPECT_EQ(id.substr(prefix.size(), digits), code) << id;
    }
    const std::string guestStart = "chess-" + code + "-";
    EXPECT_TRUE(guest.rfind(guestStart, 0) == 0 && guest.size() == guestStart.size() + 16 &&
                hexAt(guest, guestStart.size(), 16))
        << guest;
    EXPECT_NE(guest, remoteGuestId(code));
}

TEST(RemoteStream, ABeatAheadOfALineWrittenLaterDoesNotGetThatLineRefused)
{
    GuestStream stream;
    EXPECT_EQ(stream.take("at 1.000 buttons 1"), GuestStream::Taken::event);
    // The host's beat at 1.5 s, then its pointer line of 1.4 s, held back
    // until the next line came.
    stream.known(1500);
    EXPECT_EQ(stream.knownUntil(), 1500);
    EXPECT_EQ(stream.take("at 1.400 pointer 10 10"), GuestStream::Taken::event);
    EXPECT_EQ(stream.take("at 1.300 pointer 12 12"), GuestStream::Taken::refused)
        << "a line before the last line's time";
    EXPECT_EQ(stream.take("at 1.600 # over"), GuestStream::Taken::mark);
    EXPECT_EQ(stream.take("pointer 1 1"), GuestStream::Taken::refused) << "no time";
    auto events = stream.events({});
    int count = 0;
    while (events())
        ++count;
    EXPECT_EQ(count, 2);
}

TEST(RemoteStream, AProgramStartInTheHostsJournalBeginsTheStreamsTimesAfresh)
{
    HostStream stream;
    EXPECT_EQ(stream.line("at 0.000 # start 2027.01.04 02:00:00\n"),
              "at 0.000 # start 2027.01.04 02:00:00");
    EXPECT_EQ(stream.line("at 2.500 buttons 1\n"), "at 2.500 buttons 1");
    EXPECT_EQ(stream.line("# resumed 2027.01.04 02:01:00\n"), "");
    EXPECT_EQ(stream.line("at 9.000 # start 2027.01.04 02:05:00\n"),
              "at 0.000 # start 2027.01.04 02:05:00");
    EXPECT_EQ(stream.line("at 9.250 key n\n"), "at 0.250 key n");
    EXPECT_EQ(stream.gameBegin(), 9000);
}

namespace {

// A host whose stream has `lines` lines and a checkpoint after `at` of
// them, its text long enough for several parts.
const std::string checkpointText = [] {
    std::string text;
    for (int i = 0; text.size() < 2 * remoteCheckpointPart + 100; ++i)
        text += "QUJD" + std::to_string(i % 10);
    return text;
}();

void hostWithCheckpoint(Pair& pair, int lines, int at)
{
    const auto all = gameLines(lines - 1);
    for (int i = 0; i < lines; ++i) {
        pair.host.streamLine(all[static_cast<std::size_t>(i)]);
        if (i + 1 == at)
            pair.host.checkpoint(checkpointText);
    }
}

// A part of a checkpoint of the game that gameLines() begins, as a host sends it.
std::string checkpointPart(int part, int parts, std::uint32_t sum, std::string data)
{
    return json{{"k", "checkpoint"},
                {"game", gameLines(0)[0]},
                {"at", 9},
                {"hash", 1},
                {"line", "at 9.000 buttons 0"},
                {"side", 2},
                {"part", part},
                {"parts", parts},
                {"sum", sum},
                {"data", std::move(data)}}
        .dump();
}

// The first line number that each of the host's messages of lines began at.
std::vector<std::int64_t> batchesFrom(const std::vector<RemoteOut>& sent)
{
    std::vector<std::int64_t> from;
    for (const auto& m : sent)
        if (const json message = json::parse(m.text, nullptr, false);
            message.is_object() && message["k"] == "lines")
            from.push_back(message["from"]);
    return from;
}

}  // namespace

TEST(RemoteMessages, AGuestJoinsAtTheNewestCheckpointAndIsSentOnlyTheLinesAfterIt)
{
    Pair pair;
    hostWithCheckpoint(pair, 1203, 1100);
    pair.connect();
    ASSERT_EQ(pair.checkpoints, std::vector<std::string>{checkpointText});
    EXPECT_EQ(pair.guest.side(), 2);
    EXPECT_TRUE(pair.guest.cameInAtCheckpoint());
    EXPECT_EQ(batchesFrom(pair.toGuest), std::vector<std::int64_t>{1100});
    EXPECT_EQ(pair.guest.streamMessages(), 3 + 1) << "three parts and one batch";
    const StreamLines& stream = pair.guest.stream();
    EXPECT_EQ(stream.count(), 1203u);
    EXPECT_EQ(stream.game(), gameLines(0)[0]);
    EXPECT_EQ(stream.hashAt(1203), pair.host.stream().hashAt(1203))
        << "the chain goes on from there";

    // Its game gets the lines after the checkpoint, then each new one; back
    // after a break, it is sent only the rest, and no checkpoint again.
    pair.guest.gameBegan();
    pair.guest.feed();
    ASSERT_EQ(pair.fed.size(), 103u);
    EXPECT_EQ(pair.fed.front(), pair.host.stream().at(1100));
    pair.host.streamLine("at 2000.000 key n");
    pair.host.closed(1);
    pair.toGuest.clear();
    pair.connect();
    // The new line as it was written, and the welcome from where the guest was.
    EXPECT_EQ(batchesFrom(pair.toGuest), (std::vector<std::int64_t>{1203, 1203}));
    EXPECT_EQ(pair.checkpoints.size(), 1u);
    EXPECT_EQ(pair.fed.back(), "at 2000.000 key n");
    EXPECT_EQ(pair.replays, 0);

    // Once its game began, a checkpoint part out of place is refused, one
    // whole and damaged too; one whole says its copy no longer agrees: it
    // plays the game again (and, begun again, joins at the checkpoint).
    const std::uint32_t sum = chainHash(chainStart, "QUJD");
    pair.guest.heard(7, checkpointPart(3, 1, sum, "QUJD"));
    pair.guest.heard(7, checkpointPart(0, 1, sum + 1, "QUJD"));
    EXPECT_EQ(pair.guest.refusals().checkpoint, 2);
    EXPECT_EQ(pair.replays, 0);
    pair.guest.heard(7, checkpointPart(0, 1, sum, "QUJD"));
    EXPECT_EQ(pair.checkpoints.size(), 1u) << "the game that began takes no checkpoint";
    EXPECT_EQ(pair.replays, 1);
}

TEST(RemoteMessages, AGuestThatKeptPartOfTheGameBeginsAtTheCheckpointOnlyWhereItIsBehindIt)
{
    const struct {
        int guestHas;  // lines of the host's game the guest kept before its game began
        std::vector<std::int64_t> batches;
        bool atCheckpoint;
    } cases[] = {
        {0, {50}, true},
        {20, {50}, true},
        {60, {60}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guestHas);
        Pair pair;
        hostWithCheckpoint(pair, 80, 50);
        if (c.guestHas > 0) {
            // Kept from an earlier channel (a page's stored copy).
            pair.guest.opened(7);
            pair.guest.take();
            const auto kept = gameLines(c.guestHas - 1);
            pair.guest.heard(
                7, json{{"k", "lines"}, {"game", kept[0]}, {"from", 0}, {"lines", kept}}.dump());
        }
        pair.connect();
        EXPECT_EQ(batchesFrom(pair.toGuest), c.batches);
        EXPECT_EQ(pair.guest.cameInAtCheckpoint(), c.atCheckpoint);
        EXPECT_EQ(pair.guest.stream().count(), 80u);
        EXPECT_EQ(pair.guest.stream().hashAt(80), pair.host.stream().hashAt(80));
    }
}

TEST(RemoteMessages, ADamagedOrHostileCheckpointPartIsRefusedCountedAndTheGuestStillEndsRight)
{
    const struct {
        const char* what;
        std::function<std::vector<std::string>(std::string)> line;
        bool taken;  // the checkpoint still taken after the damage
    } cases[] = {
        {"a byte of a part changed",
         [](std::string text) {
             if (const auto at = text.find("QUJD5"); at != std::string::npos)
                 text[at + 1] = 'X';
             return std::vector<std::string>{text};
         },
         false},
        {"a hostile part beside each",
         [](std::string text) {
             return std::vector<std::string>{
                 checkpointPart(7, 3, 0, "QUJD"), checkpointPart(0, 1 << 20, 0, "QUJD"),
                 checkpointPart(0, 3, 0, std::string(remoteCheckpointPart + 1, 'A')), text};
         },
         true},
        {"a part that differs from one already come",
         [&](std::string text) {
             std::vector<std::string> out{text};
             if (text.find("\"part\":1") != std::string::npos) {
                 json copy = json::parse(text);
                 copy["data"] = "QUJD";
                 out.push_back(copy.dump());
             }
             return out;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair;
        pair.line = c.line;
        hostWithCheckpoint(pair, 80, 50);
        pair.connect();
        EXPECT_GE(pair.guest.refusals().checkpoint, 1);
        EXPECT_EQ(pair.guest.cameInAtCheckpoint(), c.taken);
        EXPECT_EQ(pair.checkpoints.size(), c.taken ? 1u : 0u);
        if (c.taken)
            EXPECT_EQ(pair.checkpoints[0], checkpointText);
        else
            EXPECT_EQ(pair.guest.stream().lines, pair.host.stream().lines) << "the whole stream";
        EXPECT_EQ(pair.guest.stream().hashAt(80), pair.host.stream().hashAt(80));
    }
}

TEST(RemoteMessages, ACheckpointTheGuestCannotTakeOrOfAnotherBuildGivesItTheWholeStream)
{
    // The game refuses the checkpoint's bytes: it asks for the whole stream.
    Pair refusing;
    refusing.takesCheckpoints = false;
    hostWithCheckpoint(refusing, 80, 50);
    refusing.connect();
    EXPECT_EQ(refusing.checkpoints.size(), 1u);
    EXPECT_EQ(refusing.guest.refusals().checkpoint, 1);
    EXPECT_FALSE(refusing.guest.cameInAtCheckpoint());
    EXPECT_EQ(refusing.guest.stream().lines, refusing.host.stream().lines);
    EXPECT_EQ(batchesFrom(refusing.toGuest), (std::vector<std::int64_t>{50, 0}));

    // A guest of another build says so in its hello, and is sent no checkpoint.
    Pair pair;
    hostWithCheckpoint(pair, 80, 50);
    pair.host.heard(
        1,
        json{{"k", "hello"}, {"token", token}, {"have", 0}, {"fresh", true}, {"build", "another"}}
            .dump());
    EXPECT_EQ(pair.host.otherBuilds(), 1);
    EXPECT_EQ(batchesFrom(pair.host.take()), std::vector<std::int64_t>{0});
}

TEST(RemoteMessages, AGuestsInputThatCameWhileTheHostWasNotReadyIsTakenOnceItIs)
{
    Pair pair;
    bool ready = false;
    pair.host = RemoteHostEnd{2,
                              {},
                              {.input =
                                   [&](const std::string& line) {
                                       if (!ready)
                                           return 3;
                                       pair.taken.push_back(line);
                                       return 0;
                                   },
                               .bound = {}}};
    pair.host.streamLine(gameLines(0)[0]);
    pair.connect();
    pair.guest.input("at 1.000 buttons 1");
    pair.guest.input("at 1.100 buttons 0");
    pair.carry();
    pair.host.beat(1000, {0, 0}, std::nullopt);
    pair.carry();
    EXPECT_EQ(pair.guest.unsent(), 2u) << "none said to be taken";
    EXPECT_EQ(pair.host.refusals().notNow, 0);
    ready = true;
    pair.host.ready();
    pair.host.beat(1000, {0, 0}, std::nullopt);
    pair.carry();
    EXPECT_EQ(pair.taken, (std::vector<std::string>{"at 1.000 buttons 1", "at 1.100 buttons 0"}));
    EXPECT_EQ(pair.guest.unsent(), 0u);
}
