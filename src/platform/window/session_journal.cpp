// The session's journal: its start, its new beginnings at each finished
// game, and its end.
#include "platform/window/session_journal.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

void withoutJournal(const std::string& why)
{
    std::fprintf(stderr, "chess: %s; the game goes on without its journal\n", why.c_str());
}

namespace {

void say(const std::string& path, const std::string& what)
{
    std::fprintf(stderr, "chess: %s: %s\n", path.c_str(), what.c_str());
}

std::string timeText(std::int64_t milliseconds)
{
    char text[40];
    std::snprintf(text, sizeof text, "at %lld.%03lld ", static_cast<long long>(milliseconds / 1000),
                  static_cast<long long>(milliseconds % 1000));
    return text;
}

}  // namespace

bool SessionJournal::begin(const std::string& path, std::shared_ptr<Descriptor> descriptor,
                           const std::string& comment)
{
    file.adopt(std::move(descriptor), path);
    recorder.thinPointer(true);
    const bool started = recorder.start(
        [this](const std::string& line, bool settle) {
            if (tap)
                tap(line);
            if (!file.write(line))
                return false;
            const std::int64_t here = written;
            written += static_cast<std::int64_t>(line.size());
            last.assign(line, 0, line.size() - 1);
            read.take(last, here, written);
            if (settle)
                file.settle();
            return true;
        },
        comment, [this] { withoutJournal(file.error()); });
    if (!started)
        withoutJournal(file.error());
    return started;
}

// A journal nobody takes over: its games into the archive, the one in
// progress as it stood.
void SessionJournal::putAside(const OrphanJournal& orphan, const GameInProgress& game)
{
    removeCheckpoints(orphan.path);
    if (!game.found && game.archived) {
        ::unlink(orphan.path.c_str());  // an old journal whose games are all kept
        return;
    }
    if (game.found) {
        // The cut last line goes; the game ends there.
        if (::ftruncate(orphan.lock->fd, game.wholeEnd) == 0) {
            ::lseek(orphan.lock->fd, 0, SEEK_END);
            const std::string over = timeText(game.lastTime) + overMark + "\n";
            if (::write(orphan.lock->fd, over.data(), over.size()) < 0)
                say(orphan.path, "cannot mark its game as ended");
        }
    }
    const std::string finished = moveToFinished(orphan.path);
    archiver.add(finished.empty() ? orphan.path : finished, orphan.lock);
}

GameInProgress SessionJournal::start(const std::string& directory, std::vector<std::string> archive,
                                     bool fresh, const std::string& date, MouseNow mouse,
                                     std::ifstream& resumed)
{
    dir = directory;
    programDate = date;
    archiver.setCommand(std::move(archive));
    archiver.onFailure = [](const std::string& why) {
        std::fprintf(stderr,
                     "chess: the finished games could not all be kept (%s); their journal stays "
                     "for a later start\n",
                     why.c_str());
    };
    if (directory.empty()) {
        withoutJournal("no place for the journal (neither XDG_STATE_HOME nor HOME is set)");
        return {};
    }
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    GameInProgress game;
    const OrphanJournal* taken = nullptr;
    const std::vector<OrphanJournal> orphans = takeOrphanJournals(directory, archiver);
    std::optional<FoundCheckpoint> takenCheckpoint;
    JournalReading takenReading;
    for (const OrphanJournal& orphan : orphans) {
        std::ifstream in(orphan.path, std::ios::binary);
        // Read from its newest checkpoint on, else from its start.
        std::optional<FoundCheckpoint> checkpoint;
        if (!fresh && !taken)
            checkpoint = newestCheckpoint(orphan.path, in);
        JournalReading reading = checkpoint ? checkpoint->reading : readJournal(in);
        GameInProgress found = reading.result();
        if (!found.warning.empty())
            say(orphan.path, found.warning);
        if (!fresh && !taken && found.found && found.played) {
            // Its damaged lines are named as the game is brought back.
            taken = &orphan;
            game = std::move(found);
            takenCheckpoint = std::move(checkpoint);
            takenReading = std::move(reading);
            continue;
        }
        if (!found.damaged.empty())
            say(orphan.path, found.damaged + " (and so is any other damaged line)");
        if (found.found && !found.played && found.alone) {
            removeCheckpoints(orphan.path);
            ::unlink(orphan.path.c_str());  // a game begun and never played: nothing to keep
        } else
            putAside(orphan, found);
    }
    removeStrayCheckpoints(directory);
    const std::string path = journalName(directory, stampOf(date));
    // A journal holding this game alone goes on, taken over; an older
    // program's is copied, its pointer lines thinned.
    const bool older = taken && taken->path.substr(taken->path.rfind('/') + 1) == "journal";
    if (taken && game.alone && !older) {
        if (::ftruncate(taken->lock->fd, game.wholeEnd) != 0 ||
            !moveToFreeName(taken->path, path)) {
            withoutJournal("cannot take over " + taken->path);
            resumed.open(taken->path, std::ios::binary);
            return game;
        }
        moveCheckpoints(taken->path, path);
        resumed.open(path, std::ios::binary);
        ::lseek(taken->lock->fd, 0, SEEK_END);
        // The journal goes on from its last whole line, and its checkpoint
        // with it.
        read = std::move(takenReading);
        written = game.wholeEnd;
        resumeFrom = std::move(takenCheckpoint);
        // Games an older program finished before it go to the archive now;
        // the journal stays, as its last game goes on.
        if (game.newGameKey)
            archiver.add(path, {}, Archiver::keep);
        base = game.beginTime;
        adoptedLast = game.lastTime;
        number = game.number;
        programDate = game.started;
        begin(path, taken->lock, "resumed " + date);
        return game;
    }
    if (taken) {
        // Its game is copied into a journal of its own, which takes its
        // name once whole; the journal it came from goes to the archive.
        resumed.open(taken->path, std::ios::binary);
        std::string temporary, problem;
        auto copy = makeTemporaryJournal(directory, temporary, problem);
        const std::string header = std::string(recordingHeader).substr(2) + game.started;
        removeCheckpoints(taken->path);  // the copy's lines stand elsewhere
        if (!copy || !begin(temporary, copy, header)) {
            withoutJournal(problem.empty() ? file.error() : problem);
            return game;
        }
        recordGameInProgress(recorder, resumed, game, date, mouse.x, mouse.y, mouse.buttons,
                             [&](const std::string& why) { say(taken->path, why); });
        if (!recorder.recording() || !file.settled() || !moveToFreeName(temporary, path)) {
            withoutJournal(file.error().empty() ? "cannot write " + path : file.error());
            ::unlink(temporary.c_str());
            recorder = InputRecorder{};
            return game;
        }
        file.renamed(path);
        number = game.number;
        programDate = game.started;
        if (game.archived)
            ::unlink(taken->path.c_str());
        else if (const std::string finished = moveToFinished(taken->path); !finished.empty())
            archiver.add(finished, taken->lock);
        // The game comes back from the copy.
        resumed.close();
        resumed.clear();
        resumed.open(path, std::ios::binary);
        GameInProgress copied = findGameInProgress(resumed);
        copied.clockAtBegin = game.clockAtBegin;
        return copied;
    }
    std::string made, problem;
    auto journal = makeJournal(directory, stampOf(date), made, problem);
    if (!journal) {
        withoutJournal(problem);
        return {};
    }
    if (begin(made, journal, std::string(recordingHeader).substr(2) + date))
        recorder.programStart(0, date, mouse.x, mouse.y, mouse.buttons);
    return {};
}

std::int64_t SessionJournal::lastTime() const
{
    return std::max(recorder.lastTime(), adoptedLast) - base;
}

// The journal of the game just finished goes to the archive.
void SessionJournal::finishJournal()
{
    removeCheckpoints(file.path());
    const std::string finished = moveToFinished(file.path());
    std::shared_ptr<Descriptor> descriptor = file.release();
    if (!finished.empty())
        archiver.add(finished, std::move(descriptor));
}

void SessionJournal::jump(Jump jump, std::int64_t sessionTime, const std::string& date,
                          MouseNow mouse, std::int64_t timeOfDay, bool replaying)
{
    const std::int64_t time = timeOf(sessionTime);
    if (jump == Jump::newGame && !gameBegun) {
        gameBegun = true;  // the program start's own first game
        return;
    }
    if (replaying) {
        // The brought-back game's own history: counted, written already.
        number = jump == Jump::newGame ? number + 1 : 1;
        gameBegun = jump == Jump::newGame;
        return;
    }
    if (!recorder.recording())
        return;
    if (jump != Jump::newGame)
        recorder.gameOver(time);
    if (jump == Jump::end) {
        finishJournal();
        recorder = InputRecorder{};
        return;
    }
    number = jump == Jump::newGame ? number + 1 : 1;
    gameBegun = jump == Jump::newGame;
    if (jump == Jump::restart)
        programDate = date;
    // The next game's journal, begun before the last one is let go: a
    // journal that cannot be begun leaves the games in the one there is.
    std::string made, problem;
    auto next = makeJournal(dir, stampOf(date), made, problem);
    if (next) {
        finishJournal();
        // The events' times go on from the session's.
        read = {};
        last.clear();
        written = 0;
        base = 0;
        adoptedLast = 0;
        if (!begin(made, next, std::string(recordingHeader).substr(2) + programDate))
            return;
    }
    const std::int64_t begun = timeOf(sessionTime);
    recorder.programStart(begun, programDate, mouse.x, mouse.y, mouse.buttons);
    if (number > 1)
        recorder.gameNumber(begun, number);
    recorder.clock(begun, timeOfDay);
}

bool SessionJournal::end(bool gameFinished)
{
    if (!gameFinished)
        return true;
    return archiver.waitUntilDone(std::chrono::seconds(5));
}
