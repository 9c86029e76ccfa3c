// Checkpoints of the whole machine: a game brought back from any checkpoint
// goes on exactly as the whole game did; bytes that are not a whole
// checkpoint of this build are refused; a checkpoint is matched with the
// journal it stands in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/live/live_checkpoints.h"
#include "platform/machine/control.h"
#include "platform/machine/machine_state.h"
#include "platform/program.h"
#include "platform/script/checkpoint.h"
#include "platform/script/input_record.h"
#include "platform/script/journal_tail.h"
#include "platform/window/checkpoint_store.h"
#include "random_play.h"
#include "support.h"

namespace {

// The machine, the program and the script player's clock, as one hash.
std::uint64_t digestNow()
{
    const ScriptPlayer::Timing timing = headlessTiming();
    return checkpointHash(programSnapshot() + machineBytes(*machineState()),
                          static_cast<std::uint64_t>(timing.now));
}

// Plays until the script is used up and the program waits; the program
// started again whenever it ends itself (the answer N), as the soak does.
void playOut()
{
    for (;;) {
        try {
            runProgram();
        } catch (const HostStop&) {
            return;
        }
    }
}

// A fresh machine brought back from `checkpoint` at the program's first
// settled moment, `events` then played on its clock until the program waits
// (or `afterSettle`, called at that moment and every later one, stops it).
void playFrom(const Checkpoint& checkpoint, ScriptSource events,
              const std::function<void(bool first)>& afterSettle = {})
{
    headlessReset();
    headlessStreamScript({});
    bool restored = false;
    headlessOnSettled([&] {
        const bool first = !std::exchange(restored, true);
        if (first) {
            ASSERT_TRUE(restoreCheckpoint(checkpoint));
            headlessResume(std::move(events), checkpoint.timing);
        }
        if (afterSettle)
            afterSettle(first);
    });
    playOut();
    headlessOnSettled({});
}

// A checkpoint taken where the program settled, as the window takes them:
// after each move placed, and at least every `spacing` actions.
struct Taken {
    std::string bytes;
    std::size_t actionsMade;  // its next action is this one of the script
    std::size_t settle;       // the number of the settled moment it was taken at
};

struct WholeGame {
    std::vector<ScriptAction> script;
    std::vector<Taken> checkpoints;
    std::map<std::size_t, std::uint64_t> digests;  // at each checkpoint's settle
    std::uint64_t end = 0;
};

constexpr std::size_t spacing = 40;

WholeGame playWhole(unsigned seed, long events)
{
    WholeGame whole;
    RandomPlay play(seed, events);
    headlessReset();
    headlessStreamScript([&] {
        auto action = play.next();
        if (action)
            whole.script.push_back(*action);
        return action;
    });
    std::size_t settles = 0, lastTaken = 0;
    std::array<int, 64> lastBoard{};
    headlessOnSettled([&] {
        ++settles;
        const ProgramView view = programView();
        const std::size_t made = headlessActionsMade();
        if (view.board == lastBoard && made - lastTaken < spacing)
            return;
        lastBoard = view.board;
        lastTaken = made;
        const auto checkpoint = takeCheckpoint({}, "", headlessTiming());
        ASSERT_TRUE(checkpoint);
        whole.checkpoints.push_back({checkpointBytes(*checkpoint), made, settles});
        whole.digests[settles] = digestNow();
    });
    playOut();
    whole.end = digestNow();
    headlessOnSettled({});
    return whole;
}

}  // namespace

// Random games (the soak's play: clicks on and off the board with every
// button, keys, N, Esc with every answer, waits), each brought back from
// every one of its checkpoints and played on: at the next checkpoint (and
// from the last one, at the end) the state, the screen, the machine and the
// clock are those of the whole game, bit for bit; and so, one after another,
// to the end.
TEST(Checkpoint, EveryCheckpointGoesOnAsTheWholeGameDid)
{
    DataDirectory data;
    std::size_t tried = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const WholeGame whole = playWhole(seed, 300);
        ASSERT_GE(whole.checkpoints.size(), 3u) << "seed " << seed;
        for (const Taken& taken : whole.checkpoints) {
            std::string why;
            const auto checkpoint = checkpointOfBytes(taken.bytes, why);
            ASSERT_TRUE(checkpoint) << why;
            std::size_t settle = taken.settle;
            std::vector<std::pair<std::size_t, std::uint64_t>> seen;
            const ScriptSource rest =
                [&, at = taken.actionsMade]() mutable -> std::optional<ScriptAction> {
                if (at == whole.script.size())
                    return std::nullopt;
                return whole.script[at++];
            };
            playFrom(*checkpoint, rest, [&](bool first) {
                if (!first)
                    ++settle;
                if (whole.digests.count(settle))
                    seen.emplace_back(settle, digestNow());
                // The game from the next checkpoint on is that one's to show.
                if (settle > taken.settle && whole.digests.count(settle))
                    throw HostStop{};
            });
            for (const auto& [at, digest] : seen)
                EXPECT_EQ(digest, whole.digests.at(at))
                    << "seed " << seed << ", from the checkpoint at settle " << taken.settle
                    << ", at settle " << at;
            if (&taken == &whole.checkpoints.back())
                EXPECT_EQ(digestNow(), whole.end)
                    << "seed " << seed << ", from the last checkpoint";
            else
                EXPECT_EQ(seen.size(), 2u)
                    << "seed " << seed << ": the next checkpoint not reached";
            ++tried;
        }
    }
    std::printf("%zu checkpoints of 40 games brought back\n", tried);
}

namespace {

// A checkpoint's bytes changed after it was written.
struct Spoiled {
    const char* what;
    std::function<void(std::string&)> spoil;
    const char* why;
};

// The bytes' checksum made right again, as a checkpoint of another build
// written whole would have it.
void resum(std::string& bytes)
{
    const std::uint64_t sum = checkpointHash(std::string_view(bytes).substr(0, bytes.size() - 8));
    std::memcpy(bytes.data() + bytes.size() - 8, &sum, 8);
}

}  // namespace

TEST(Checkpoint, BytesThatAreNotAWholeCheckpointOfThisBuildArePassedOver)
{
    DataDirectory data;
    runGame("left 6 4\nright 4 4\n");
    const auto taken = takeCheckpoint({}, "", headlessTiming());
    ASSERT_TRUE(taken);
    const std::string bytes = checkpointBytes(*taken);
    const std::size_t buildAt = 8 + 4 + 8;  // magic, version, the id's length
    const Spoiled cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, "not a checkpoint"},
        {"a journal", [](std::string& b) { b = "# chess --record, 2026.12.31 10:00:00\n"; },
         "not a checkpoint"},
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }, "damaged"},
        {"a byte of the screen changed", [](std::string& b) { b[b.size() / 2] ^= 1; }, "damaged"},
        {"its sum changed", [](std::string& b) { b.back() ^= 0x40; }, "damaged"},
        {"a byte of the build's id changed", [&](std::string& b) { b[buildAt] ^= 1; }, "damaged"},
        {"another version", [](std::string& b) { b[8] ^= 2; }, "of another version"},
        {"another build, written whole",
         [&](std::string& b) {
             b[buildAt] = b[buildAt] == 'f' ? '0' : 'f';
             resum(b);
         },
         "of another build"},
        {"a longer build id, written whole",
         [&](std::string& b) {
             b[buildAt - 8] += 1;  // the id's length
             resum(b);
         },
         "of another build"},
    };
    for (const Spoiled& c : cases) {
        std::string spoiled = bytes;
        c.spoil(spoiled);
        std::string why;
        EXPECT_FALSE(checkpointOfBytes(spoiled, why)) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
    }
    // Whole, it puts back the machine and the program it was taken of.
    const std::uint64_t before = digestNow();
    std::string why;
    const auto whole = checkpointOfBytes(bytes, why);
    ASSERT_TRUE(whole) << why;
    runGame("left 6 3\nright 4 3\nleft 1 4\nright 3 4\n");
    ASSERT_NE(digestNow(), before);
    ASSERT_TRUE(restoreCheckpoint(*whole));
    headlessResume({}, whole->timing);
    EXPECT_EQ(digestNow(), before);
}

namespace {

const std::string journalText = "# chess --record, 2026.12.31 10:00:00\n"
                                "at 0.000 # start 2026.12.31 10:00:00\n"
                                "at 0.000 pointer 320 100\n"
                                "at 0.000 buttons 0\n"
                                "at 0.000 # clock 36000000\n"
                                "at 2.000 pointer 300 140\n"
                                "at 2.100 buttons 1\n"
                                "at 2.200 buttons 0\n"  // the checkpoint stands after this line
                                "at 3.000 pointer 300 100\n"
                                "at 3.100 buttons 2\n"
                                "at 3.200 buttons 0\n";
const std::string checkpointLine = "at 2.200 buttons 0";

// A checkpoint after `checkpointLine` of `text`, holding the reading up to it.
Checkpoint checkpointIn(const std::string& text)
{
    const std::size_t end = text.find(checkpointLine) + checkpointLine.size() + 1;
    std::istringstream prefix(text.substr(0, end));
    Checkpoint checkpoint;
    checkpoint.reading = readJournal(prefix);
    checkpoint.lastLineLength = static_cast<std::uint32_t>(checkpointLine.size());
    checkpoint.lastLineHash = checkpointHash(checkpointLine);
    return checkpoint;
}

}  // namespace

// Read on from its checkpoint, a journal gives the game a whole reading
// gives; a journal that is not the checkpoint's, or whose game ended or
// began afresh after it, gives none.
TEST(Checkpoint, AJournalReadOnFromItsCheckpointGivesTheGameOfAWholeReading)
{
    const Checkpoint checkpoint = checkpointIn(journalText);
    struct Case {
        const char* what;
        std::string journal;
        bool matches;
    };
    std::string otherLine = journalText;
    otherLine.replace(otherLine.find(checkpointLine), checkpointLine.size(), "at 2.300 buttons 0");
    const Case cases[] = {
        {"as it was", journalText, true},
        {"with its cut last line", journalText + "at 4.000 poin", true},
        {"with a damaged line after it", journalText + "at 4.000 bogus\nat 5.000 key n\n", true},
        {"another journal's line where it stood", otherLine, false},
        {"cut before it", journalText.substr(0, journalText.find(checkpointLine)), false},
        {"its game given up after it", journalText + "at 4.000 # over\n", false},
        {"a new start after it", journalText + "at 4.000 # start 2026.12.31 10:01:00\n", false},
    };
    // Read from the whole text, and from its tail alone, from the
    // checkpoint's last line on (as the page reads its stored chunks).
    const std::int64_t from = checkpoint.reading.game.wholeEnd - checkpoint.lastLineLength - 1;
    for (const Case& c : cases) {
        std::istringstream journal(c.journal);
        const auto game = gameFromCheckpoint(journal, checkpoint);
        ASSERT_EQ(game.has_value(), c.matches) << c.what;
        const auto tailOf = [&](JournalTail& tail) {
            tail.str(c.journal.substr(std::min(static_cast<std::size_t>(from), c.journal.size())),
                     from);
        };
        JournalTail tail;
        tailOf(tail);
        const auto fromTail = gameFromCheckpoint(tail, checkpoint);
        ASSERT_EQ(fromTail.has_value(), c.matches) << c.what << ", from its tail";
        if (!game)
            continue;
        std::istringstream whole(c.journal);
        const GameInProgress expected = findGameInProgress(whole);
        EXPECT_EQ(std::tie(game->begin, game->beginLine, game->beginTime, game->lines,
                           game->clockAtBegin, game->wholeEnd, game->lastTime, game->played,
                           game->newGameKey, game->number, game->warning, game->damaged),
                  std::tie(expected.begin, expected.beginLine, expected.beginTime, expected.lines,
                           expected.clockAtBegin, expected.wholeEnd, expected.lastTime,
                           expected.played, expected.newGameKey, expected.number, expected.warning,
                           expected.damaged))
            << c.what;
        EXPECT_EQ(std::tie(fromTail->begin, fromTail->lines, fromTail->wholeEnd, fromTail->lastTime,
                           fromTail->played, fromTail->damaged),
                  std::tie(game->begin, game->lines, game->wholeEnd, game->lastTime, game->played,
                           game->damaged))
            << c.what << ", from its tail";
        // The events after it are the whole reading's after it, from the
        // whole text and from the tail.
        std::istringstream again(c.journal);
        const ScriptSource after = eventsAfterCheckpoint(again, *game, checkpoint);
        JournalTail tailAgain;
        tailOf(tailAgain);
        const ScriptSource afterTail = eventsAfterCheckpoint(tailAgain, *fromTail, checkpoint);
        std::istringstream all(c.journal);
        const ScriptSource events = gameInProgressEvents(all, expected);
        std::vector<std::int64_t> times, tailTimes, allTimes;
        while (const auto action = after())
            times.push_back(action->atMilliseconds);
        while (const auto action = afterTail())
            tailTimes.push_back(action->atMilliseconds);
        EXPECT_EQ(tailTimes, times) << c.what << ", from its tail";
        while (const auto action = events())
            allTimes.push_back(action->atMilliseconds);
        ASSERT_GE(allTimes.size(), times.size()) << c.what;
        EXPECT_EQ(times,
                  std::vector<std::int64_t>(
                      allTimes.end() - static_cast<std::ptrdiff_t>(times.size()), allTimes.end()))
            << c.what;
        EXPECT_EQ(times.front(), 3000) << c.what;
    }
}

// The window's store: of the journal's two checkpoints the newest that
// matches is taken, and the journal is read on from it; with none taken the
// journal is read from its start, as if there were no checkpoints.
TEST(Checkpoint, TheWindowTakesTheNewestMatchingCheckpointOrReadsTheJournalFromItsStart)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("checkpoints-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "checkpoints");
    const std::string journalPath = (dir / "journal-20261231-100000-1").string();
    std::ofstream(journalPath, std::ios::binary) << journalText;
    // Another journal's: the same but for the line where it stands.
    Checkpoint other = checkpointIn(journalText);
    other.lastLineHash ^= 1;
    const auto keep = [&](const std::string& name, const Checkpoint& checkpoint) {
        std::ofstream(dir / "checkpoints" / name, std::ios::binary) << checkpointBytes(checkpoint);
    };
    std::istringstream whole(journalText);
    const GameInProgress expected = findGameInProgress(whole);
    struct Case {
        const char* what;
        const char* newest;  // "" none, "match", "other", "spoiled"
        const char* older;
        bool taken;
    };
    const Case cases[] = {
        {"none", "", "", false},
        {"the newest matches", "match", "other", true},
        {"only the older matches", "other", "match", true},
        {"the newest spoiled", "spoiled", "match", true},
        {"neither matches", "other", "spoiled", false},
    };
    for (const Case& c : cases) {
        for (const auto& [name, kind] : {std::pair{"journal-20261231-100000-1", c.newest},
                                         std::pair{"journal-20261231-100000-1.old", c.older}}) {
            std::filesystem::remove(dir / "checkpoints" / name);
            if (std::string(kind) == "match")
                keep(name, checkpointIn(journalText));
            else if (std::string(kind) == "other")
                keep(name, other);
            else if (std::string(kind) == "spoiled")
                std::ofstream(dir / "checkpoints" / name) << "CHESSCKP and then nothing";
        }
        std::ifstream in(journalPath, std::ios::binary);
        const auto found = newestCheckpoint(journalPath, in);
        ASSERT_EQ(found.has_value(), c.taken) << c.what;
        const GameInProgress game = found ? found->reading.result() : readJournal(in).result();
        EXPECT_EQ(
            std::tie(game.found, game.begin, game.lines, game.wholeEnd, game.lastTime, game.played),
            std::tie(expected.found, expected.begin, expected.lines, expected.wholeEnd,
                     expected.lastTime, expected.played))
            << c.what;
    }
    std::filesystem::remove_all(dir);
}

namespace {

// A random game's journal as a recorder writes it, a line an action.
std::string journalOf(const std::vector<ScriptAction>& script)
{
    std::string text;
    InputRecorder recorder;
    recorder.start(
        [&](const std::string& line, bool) {
            text += line;
            return true;
        },
        "chess --record, 2026.12.31 10:00:00");
    recorder.programStart(0, "2026.12.31 10:00:00", 320, 100, 0);
    recorder.clock(0, 36'000'000);
    for (const ScriptAction& action : script) {
        if (action.kind == ScriptAction::Kind::pointer) {
            recorder.pointer(action.atMilliseconds, action.x, action.y);
        } else if (action.kind == ScriptAction::Kind::buttons) {
            recorder.buttons(action.atMilliseconds, action.buttons);
            // The pointer moved while the button was held, now and then.
            if (action.buttons != 0 && action.atMilliseconds % 3 == 0)
                recorder.pointer(action.atMilliseconds + 1, 21, 100);
        } else {
            recorder.key(action.atMilliseconds, action.text);
        }
    }
    return text;
}

}  // namespace

// A journal replayed keeps checkpoints as it goes (the window and the page
// keep the latest): each stands after the line of the event read and not
// yet made, carries that event, and gets its reading of the journal up to
// there afterwards. Brought back from each, the game ends as the whole
// replay does.
TEST(Checkpoint, ACheckpointTakenWhileAJournalIsReplayedGoesOnAsTheReplayDid)
{
    DataDirectory data;
    std::size_t tried = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        const std::string journal = journalOf(playWhole(seed, 300).script);
        std::istringstream whole(journal);
        const GameInProgress game = findGameInProgress(whole);
        // As the window and the page keep them, but every one of them.
        std::vector<std::pair<Checkpoint, std::int64_t>> taken;
        LiveCheckpoints keeper(1024);
        headlessReset();
        headlessStreamScript(gameInProgressEvents(whole, game));
        headlessOnSettled([&] {
            const std::streamoff at = whole.tellg();
            if (keeper.replayDue(at))
                keeper.whileReplaying(at, headlessTiming(), headlessPendingAction(),
                                      lineEndingAt(journal, static_cast<std::size_t>(at)),
                                      game.beginTime);
            if (auto kept = keeper.replayOver(0))
                taken.push_back(std::move(*kept));
        });
        playOut();
        const std::uint64_t end = digestNow();
        ASSERT_GE(taken.size(), 2u) << "seed " << seed;
        for (auto& [checkpoint, offset] : taken) {
            ASSERT_TRUE(readJournalUpTo(std::string_view(journal).substr(0, offset), checkpoint));
            std::string why;
            const auto read = checkpointOfBytes(checkpointBytes(checkpoint), why);
            ASSERT_TRUE(read) << why;
            std::istringstream again(journal);
            const auto from = gameFromCheckpoint(again, *read);
            ASSERT_TRUE(from) << "seed " << seed;
            playFrom(*read, eventsAfterCheckpoint(again, *from, *read));
            EXPECT_EQ(digestNow(), end) << "seed " << seed << ", from offset " << offset;
            ++tried;
        }
        headlessOnSettled({});
    }
    std::printf("%zu checkpoints of replayed journals brought back\n", tried);
}
