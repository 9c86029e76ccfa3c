// The window's checkpoint files: their names, their writing on a thread of
// their own, their reading at start.
#include "platform/window/checkpoint_store.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/machine/file_reader.h"
#include "platform/machine/file_writer.h"

namespace {

std::string directoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    // A bare name gives the current directory, so "a.log" leads to "./checkpoints/a.log" and
    // "state/a.log" to "state/checkpoints/a.log".
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string newestPath(const std::string& journalPath)
{
    return directoryOf(journalPath) + "/checkpoints/" + nameOf(journalPath);
}

std::string olderPath(const std::string& journalPath) { return newestPath(journalPath) + ".old"; }

}  // namespace

std::optional<FoundCheckpoint> newestCheckpoint(const std::string& journalPath,
                                                std::istream& journal)
{
    std::optional<FoundCheckpoint> best;
    // Both files are tried, each on its own merits, so a damaged newest one still leaves the older
    // to start from.
    for (const std::string& path : {newestPath(journalPath), olderPath(journalPath)}) {
        std::string bytes;
        if (!fileProblem(path, 0).empty())
            continue;  // none kept
        std::string why = readBoundedFile(path, checkpointLimit, bytes);
        std::optional<Checkpoint> checkpoint;
        if (why.empty())
            checkpoint = checkpointOfBytes(bytes, why);
        std::optional<GameInProgress> game;
        // Bytes that read well are not enough: the journal itself must still bear the checkpoint
        // out.
        if (checkpoint && !(game = gameFromCheckpoint(journal, *checkpoint)))
            why = "not of its journal as it stands";
        if (!checkpoint || !game) {
            std::fprintf(stderr, "chess: %s: a checkpoint %s; passed over\n", path.c_str(),
                         why.c_str());
            continue;
        }
        // The one reaching further into the journal wins, and a tie keeps the first. With ends at
        // 900 and 700 the older is dropped here, which spares a second reading of the journal.
        if (best && best->checkpoint.reading.game.wholeEnd >= checkpoint->reading.game.wholeEnd)
            continue;
        // An earlier reading may have run into the end of the stream, and a seek on a failed
        // stream does nothing, so the flags go first.
        journal.clear();
        journal.seekg(checkpoint->reading.game.wholeEnd);
        JournalReading reading = readJournal(journal, checkpoint->reading);
        // The checkpoint is moved from only after the reading above has used it.
        best = FoundCheckpoint{std::move(*checkpoint), std::move(reading)};
    }
    // Read from its start when no checkpoint is taken.
    journal.clear();
    journal.seekg(0);
    return best;
}

void moveCheckpoints(const std::string& fromJournal, const std::string& toJournal)
{
    ::rename(newestPath(fromJournal).c_str(), newestPath(toJournal).c_str());
    ::rename(olderPath(fromJournal).c_str(), olderPath(toJournal).c_str());
}

void removeCheckpoints(const std::string& journalPath)
{
    ::unlink(newestPath(journalPath).c_str());
    ::unlink(olderPath(journalPath).c_str());
}

void removeStrayCheckpoints(const std::string& directory)
{
    const std::string dir = directory + "/checkpoints";
    DIR* listing = ::opendir(dir.c_str());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string journal = name;
        // "a.log.old" is checked against the journal "a.log", so both checkpoints of a journal
        // stay or go together.
        if (journal.size() > 4 && journal.compare(journal.size() - 4, 4, ".old") == 0)
            journal.resize(journal.size() - 4);
        struct stat info {};
        // A temporary file of a writer that did not finish goes too.
        if (name[0] == '.' || ::stat((directory + "/" + journal).c_str(), &info) != 0)
            ::unlink((dir + "/" + name).c_str());
    }
    ::closedir(listing);
}

CheckpointWriter::~CheckpointWriter()
{
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so that the thread cannot miss it between testing its condition and
        // going to sleep.
        stopping = true;
    }
    changed.notify_all();
    // There is no thread to join when nothing was ever handed over. Otherwise the join lasts until
    // a job still pending is dealt with.
    if (thread.joinable())
        thread.join();
}

void CheckpointWriter::write(const std::string& journalPath, std::string bytes)
{
    {
        std::lock_guard lock(mutex);
        // A job not yet taken up is overwritten here; one already being written is the thread's
        // own copy and is not touched.
        pending = Job{journalPath, std::move(bytes), std::nullopt, 0};
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
    }
    changed.notify_all();
}

void CheckpointWriter::writeAt(const std::string& journalPath, Checkpoint checkpoint,
                               std::int64_t offset)
{
    {
        std::lock_guard lock(mutex);
        // The empty bytes and the filled checkpoint tell run() to make the reading first.
        pending = Job{journalPath, {}, std::move(checkpoint), offset};
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
    }
    changed.notify_all();
}

namespace {

// The journal's lines up to `offset`, for the checkpoint's reading.
bool readUpTo(const std::string& journalPath, std::int64_t offset, Checkpoint& checkpoint)
{
    std::ifstream journal(journalPath, std::ios::binary);
    std::string prefix(static_cast<std::size_t>(std::max<std::int64_t>(offset, 0)), '\0');
    // A journal shorter than the offset fails the read: with 800 bytes and an offset of 900 no
    // checkpoint comes of it.
    return journal.read(prefix.data(), static_cast<std::streamsize>(prefix.size())) &&
           readJournalUpTo(prefix, checkpoint);
}

}  // namespace

void CheckpointWriter::drain(std::chrono::milliseconds longest)
{
    std::unique_lock lock(mutex);
    // Both are tested, since a job leaves `pending` before its file is written. When the time runs
    // out this returns just the same.
    changed.wait_for(lock, longest, [this] { return !pending && !busy; });
}

std::string CheckpointWriter::problem() const
{
    std::lock_guard lock(mutex);
    return firstProblem;
}

void CheckpointWriter::run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return pending || stopping; });
        // Tested before `stopping` counts, so a job handed over just before the end is still
        // written.
        if (!pending)
            return;  // stopping, all written
        Job job = std::move(*pending);
        pending.reset();
        // Set before the mutex is released, so drain() never finds the writer idle in the middle
        // of a job.
        busy = true;
        lock.unlock();
        const std::string& journal = job.journal;
        std::string bytes = std::move(job.bytes);
        if (job.unread && readUpTo(journal, job.offset, *job.unread))
            bytes = checkpointBytes(*job.unread);
        // Nothing to write: this turns back before the rename below, so the checkpoints on disk
        // keep their names.
        if (bytes.empty()) {
            lock.lock();
            busy = false;
            changed.notify_all();
            continue;
        }
        ::mkdir((directoryOf(journal) + "/checkpoints").c_str(),
                0700);  // as private as the journal
        // The one before stays until the new one is whole, under its own name.
        ::rename(newestPath(journal).c_str(), olderPath(journal).c_str());
        FileWriter file(newestPath(journal));
        const bool written = file.write(bytes) && file.commit();
        lock.lock();
        busy = false;
        // Only the first failure is kept and printed; later jobs are still tried.
        if (!written && !told) {
            told = true;
            firstProblem = file.error();
            std::fprintf(stderr, "chess: %s; the game goes on without checkpoints\n",
                         file.error().c_str());
        }
        // The thread and drain() wait on the same condition, so all are woken.
        changed.notify_all();
    }
}
