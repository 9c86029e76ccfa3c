// The window program's journals on the disk: which one a start takes over,
// what goes to the archive and what is removed, and the journal begun afresh
// as each game finishes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/window/session_journal.h"

namespace fs = std::filesystem;

namespace {

class JournalDirectory : public ::testing::Test {
protected:
    JournalDirectory()
    {
        static std::mt19937_64 random{std::random_device{}()};
        dir = fs::temp_directory_path() / ("chess-journals-" + std::to_string(random()));
        fs::create_directories(dir);
    }
    ~JournalDirectory() override
    {
        for (const int fd : held)
            ::close(fd);
        std::error_code error;
        fs::remove_all(dir, error);
    }
    // A journal file, written `age` seconds ago.
    void write(const std::string& name, const std::string& content, int age = 0) const
    {
        std::ofstream(dir / name, std::ios::binary) << content;
        const timespec when[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
        ::utimensat(AT_FDCWD, (dir / name).c_str(), when, 0);
    }
    // Held by another running program.
    void hold(const std::string& name)
    {
        const int fd = ::open((dir / name).c_str(), O_RDWR);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        held.push_back(fd);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& entry : fs::directory_iterator(dir))
            all.push_back(entry.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The names beginning so.
    std::vector<std::string> named(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& name : names())
            if (name.rfind(prefix, 0) == 0)
                found.push_back(name);
        return found;
    }
    GameInProgress start(SessionJournal& journal, bool fresh, std::vector<std::string> archive)
    {
        const GameInProgress game = journal.start(dir.string(), std::move(archive), fresh,
                                                  "2026.12.31 12:00:00", {10, 20, 0}, resumed);
        journal.archiver.waitUntilDone(std::chrono::seconds(30));
        return game;
    }
    fs::path dir;
    std::vector<int> held;
    std::ifstream resumed;
};

const std::string header = "# chess --record, 2026.12.31 10:00:00\n";
std::string game(const std::string& date, const std::string& events)
{
    return header + "at 0.000 # start " + date +
           "\nat 0.000 pointer 320 100\nat 0.000 buttons 0\n" + events;
}
const std::string played = "at 1.000 pointer 300 120\nat 1.100 buttons 1\nat 1.200 buttons 0\n";
const std::string idle = "at 1.000 pointer 300 120\n";
// "true" keeps every journal's games; "false" keeps none.
const std::vector<std::string> keeps = {"/bin/true"}, keepsNone = {"/bin/false"};

}  // namespace

TEST_F(JournalDirectory, AStartTakesOverTheGamePlayedLastAndPutsTheOthersAside)
{
    write("journal-20261231-090000-11", game("2026.12.31 09:00:00", played + "at 2.0 butt"), 60);
    write("journal-20261231-100000-12", game("2026.12.31 10:00:00", played), 30);
    write("journal-20261231-110000-13", game("2026.12.31 11:00:00", idle), 10);
    write("journal-20261231-113000-14", game("2026.12.31 11:30:00", played), 0);
    hold("journal-20261231-113000-14");  // a copy still running
    write(".journal-AbCdEf", "half a copy");
    write(".journal-GhIjKl", "a copy being written");
    hold(".journal-GhIjKl");
    SessionJournal journal;
    const GameInProgress found = start(journal, false, keepsNone);

    // The played game written last by a program that has ended comes back.
    ASSERT_TRUE(found.found);
    EXPECT_EQ(found.started, "2026.12.31 10:00:00");
    EXPECT_TRUE(journal.recording());
    const std::string mine = "journal-20261231-120000-" + std::to_string(::getpid());
    EXPECT_EQ(fs::path(journal.path()).filename(), mine);
    // The older one is put aside for the archive, its game ended as it stood
    // (the cut line gone); it stays, as nothing could keep its games.
    const auto finished = named("finished-");
    ASSERT_EQ(finished.size(), 1u) << ::testing::PrintToString(names());
    EXPECT_EQ(read(finished[0]), game("2026.12.31 09:00:00", played) + "at 1.200 # over\n");
    // The game never played is gone, the running copy's journal and copy stay.
    EXPECT_EQ(names(), (std::vector<std::string>{".journal-GhIjKl", finished[0],
                                                 "journal-20261231-113000-14", mine}));
    // Taken over, the journal goes on after its last whole line.
    journal.recorder.key(journal.timeOf(5000), "a");
    EXPECT_EQ(read(mine), game("2026.12.31 10:00:00", played) +
                              "# resumed 2026.12.31 12:00:00\nat 5.000 key a\n");
}

TEST_F(JournalDirectory, ANewStartPutsEveryGameAsideAndTheArchiveTakesThem)
{
    write("journal-20261231-100000-12", game("2026.12.31 10:00:00", played), 30);
    write("finished-20261231-080000-10-1", game("2026.12.31 08:00:00", played + "at 3.0 # over\n"));
    SessionJournal journal;
    EXPECT_FALSE(start(journal, true, keeps).found);
    // Kept, both are gone; the new journal begins with its start.
    const std::string mine = "journal-20261231-120000-" + std::to_string(::getpid());
    EXPECT_EQ(names(), std::vector<std::string>{mine});
    EXPECT_EQ(read(mine), "# chess --record, 2026.12.31 12:00:00\n"
                          "at 0.000 # start 2026.12.31 12:00:00\n"
                          "at 0.000 pointer 10 20\nat 0.000 buttons 0\n");
}

TEST_F(JournalDirectory, AnOlderProgramsJournalIsCopiedThinAndItsFinishedGamesArchived)
{
    std::string moves;
    for (int t = 1000; t < 9000; t += 16)
        moves += "at " + std::to_string(t / 1000) + "." +
                 std::to_string(1000 + t % 1000).substr(1) + " pointer " + std::to_string(t % 600) +
                 " 50\n";
    write("journal", game("2026.12.31 10:00:00", moves + "at 9.000 buttons 1\n"));
    SessionJournal journal;
    const GameInProgress found = start(journal, false, keepsNone);
    ASSERT_TRUE(found.found);
    const std::string mine = "journal-20261231-120000-" + std::to_string(::getpid());
    EXPECT_EQ(named("finished-"), std::vector<std::string>{"finished-journal-1"});
    // 500 moves of the pointer before the press: the last (the first follows
    // the move to where the game began).
    EXPECT_EQ(read(mine), "# chess --record, 2026.12.31 10:00:00\n"
                          "at 0.000 # start 2026.12.31 10:00:00\n"
                          "at 0.000 pointer 10 20\nat 0.000 buttons 0\n"
                          "at 0.000 pointer 320 100\nat 8.984 pointer 584 50\n"
                          "at 9.000 buttons 1\n");
    // The game comes back from the copy.
    const ScriptSource source = gameInProgressEvents(resumed, found);
    int count = 0;
    while (source())
        ++count;
    EXPECT_EQ(count, 5);
}

TEST_F(JournalDirectory, EachFinishedGameLeavesForTheArchiveAndTheNextBeginsAfresh)
{
    SessionJournal journal;
    start(journal, false, keepsNone);
    const std::string first = journal.path();
    const MouseNow mouse{30, 40, 0};
    // The start's own new game, then a game played and the new-game key.
    journal.jump(Jump::newGame, 0, "", mouse, 0, false);
    EXPECT_EQ(journal.path(), first);
    journal.recorder.buttons(1000, 1);
    journal.recorder.key(2000, "n");
    journal.jump(Jump::newGame, 2000, "", mouse, 43200000, false);
    journal.archiver.waitUntilDone(std::chrono::seconds(30));
    const std::string second = journal.path();
    EXPECT_NE(second, first);
    EXPECT_FALSE(fs::exists(first));
    ASSERT_EQ(named("finished-").size(), 1u);
    EXPECT_NE(read(named("finished-")[0]).find("at 2.000 key n\n"), std::string::npos);
    EXPECT_EQ(read(fs::path(second).filename()),
              "# chess --record, 2026.12.31 12:00:00\n"
              "at 2.000 # start 2026.12.31 12:00:00\nat 2.000 pointer 30 40\n"
              "at 2.000 buttons 0\nat 2.000 # game 2\nat 2.000 # clock 43200000\n");
    // Given up and answered: the journal ends, over, and leaves too.
    journal.recorder.buttons(3000, 2);
    journal.jump(Jump::end, 4000, "", mouse, 0, false);
    journal.archiver.waitUntilDone(std::chrono::seconds(30));
    EXPECT_FALSE(journal.recording());
    EXPECT_TRUE(named("journal-").empty());
    ASSERT_EQ(named("finished-").size(), 2u);
    const std::string last = read(named("finished-")[1]);
    EXPECT_EQ(last.substr(last.size() - 16), "at 4.000 # over\n");
}

TEST_F(JournalDirectory, AGameReplayedAtTheStartIsCountedNotWrittenAgain)
{
    SessionJournal journal;
    start(journal, false, keepsNone);
    const std::string path = journal.path();
    const std::string before = read(fs::path(path).filename());
    // The brought-back game's own new games, as the replay plays them.
    journal.jump(Jump::newGame, 0, "", {}, 0, true);
    journal.jump(Jump::newGame, 100, "", {}, 0, true);
    EXPECT_EQ(journal.path(), path);
    EXPECT_EQ(read(fs::path(path).filename()), before);
    // Live, the next is game 3.
    journal.jump(Jump::newGame, 200, "", {}, 0, false);
    EXPECT_NE(read(fs::path(journal.path()).filename()).find("# game 3\n"), std::string::npos);
}
