// A remote game's messages between the two devices, without a network: the
// host's and the guest's ends paired through their outboxes, and the
// configuration file that names the servers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>

#include "platform/remote/remote_config.h"
#include "platform/remote/remote_messages.h"
#include "platform/remote/remote_stream.h"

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
                          .replayAgain = [this] { ++replays; }}};

    // Carries the messages both ways until none is left.
    void carry()
    {
        for (bool any = true; any;) {
            any = false;
            for (auto& m : host.take()) {
                any = true;
                toGuest.push_back(m);
                if (m.channel == 1 && !m.text.empty())
                    guest.heard(7, m.text);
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
    if (const auto named = pattern.find("?<code>"); named != std::string::npos)
        pattern.erase(named, 7);  // std::regex has no named groups
    const std::regex map(pattern);
    const std::string code = randomRemoteCode();
    const std::string guest = remoteGuestId(code);
    for (const std::string& id : {remoteHostId(code), guest, remoteGuestId(code)}) {
        std::smatch found;
        ASSERT_TRUE(std::regex_search(id, found, map)) << id;
        EXPECT_EQ(found[1].str(), code) << id;
    }
    EXPECT_TRUE(std::regex_match(guest, std::regex("chess-" + code + "-[0-9a-f]{16}"))) << guest;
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
