// The journal directory: the journals of running copies, of ended sessions
// and of finished games, and the archive's thread.
#include "platform/window/journal_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

// Decides what becomes of each file in the journal directory, using flock as the sign that
// somebody still uses it. takeOrphanJournals sorts the files by name prefix: leftovers are
// deleted, finished journals go to Archiver::add, and unheld session journals return to the caller
// still locked. Archiver::add fills one process-wide queue, whose detached thread runs the archive
// command for one journal at a time. The remaining functions create or rename journals without
// replacing an existing file, relying on O_EXCL and link to fail with EEXIST.
extern char** environ;

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The file opened and locked, or empty when it is not a regular file or
// another program holds it.
std::shared_ptr<Descriptor> lockFile(const std::string& path, std::int64_t* modified = nullptr)
{
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO or device that bears a
    // journal's name from stalling the start. The flag is cleared again once the file proves
    // regular and is locked.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    auto file = std::make_shared<Descriptor>(fd);
    struct stat status {};
    // flock belongs to the opened file, not to the process, so a journal this program already
    // holds through another open counts as held too. LOCK_NB makes that an immediate refusal
    // instead of a wait.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return {};
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (modified)
        *modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
                    status.st_mtim.tv_nsec;
    return file;
}

std::vector<std::string> namesIn(const std::string& directory)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    // readdir gives no useful order; sorting fixes the order in which finished journals are
    // queued. A directory that cannot be opened yields an empty list, not an error.
    std::sort(names.begin(), names.end());
    return names;
}

// The archive's one thread and its queue; never destroyed, as the program
// may end while it works (a journal not yet done stays for a later start).
struct ArchiveQueue {
    std::mutex mutex;
    std::condition_variable changed;
    struct Job {
        std::vector<std::string> command;
        std::string journal;
        std::shared_ptr<Descriptor> lock;
        // A copy taken when the job was queued; it is called on the archive's thread, not on the
        // one that called add.
        std::function<void(const std::string&)> onFailure;
        bool keep = false;
    };
    std::deque<Job> jobs;
    // Both are guarded by mutex. busy covers the job already taken off jobs, and running records
    // that the thread was started.
    bool busy = false, running = false;

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return !jobs.empty(); });
            Job job = std::move(jobs.front());
            jobs.pop_front();
            // Set before the mutex is released: otherwise waitUntilDone could find the queue empty
            // and report the journals done while the last one is still being worked on.
            busy = true;
            lock.unlock();
            archive(job);
            // The job's share of the lock is given up before busy is cleared, so whoever
            // waitUntilDone wakes does not find this job still holding it.
            job.lock.reset();
            lock.lock();
            busy = false;
            changed.notify_all();
        }
    }

    static void archive(const ArchiveQueue::Job& job)
    {
        const auto failed = [&](const std::string& why) {
            if (job.onFailure)
                job.onFailure(why);
        };
        if (job.lock)
            syncNow(job.lock->fd);
        std::vector<std::string> arguments = job.command;
        arguments.push_back(job.journal);
        // argv points into the strings of arguments, so that vector must be complete before this
        // loop and stay unchanged until the spawn.
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (const int stream : {0, 1, 2})
            posix_spawn_file_actions_addopen(&actions, stream, "/dev/null",
                                             stream ? O_WRONLY : O_RDONLY, 0);
        // The journal's lock goes with it, so that no other start archives
        // the same journal while it does, even once this program has ended.
        if (job.lock)
            posix_spawn_file_actions_adddup2(&actions, job.lock->fd, 3);
        // In a session of its own: a Ctrl+C that ends the game leaves it to finish.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Its signals unblocked: this program takes its stop signals on a thread.
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        // The signal mask set above counts only because its flag is named here; the same holds for
        // the new session.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
        pid_t child = 0;
        const int error = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        // posix_spawn returns its error number instead of setting errno, hence strerror(error).
        if (error != 0)
            return failed("cannot start " + arguments[0] + ": " + std::strerror(error));
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A child ended by a signal counts as a failure just like a nonzero exit status. Returning
        // here skips the unlink, so the journal remains for a later start.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return failed("chess-replay could not keep them all");
        if (!job.keep && ::unlink(job.journal.c_str()) == 0)
            syncDirectory(job.journal);
    }
};

ArchiveQueue& archiveQueue()
{
    // One queue serves all Archiver objects, so waitUntilDone also waits for journals that another
    // Archiver added.
    static ArchiveQueue* const one = new ArchiveQueue;
    return *one;
}

std::shared_ptr<Descriptor> newLockedFile(const std::string& path, std::string& error, int flags)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | flags, 0600);
    if (fd < 0) {
        // Building the message may change errno, and makeJournal reads it afterwards to tell a
        // taken name from a real failure.
        const int number = errno;
        error = "cannot write " + path + ": " + std::strerror(number);
        errno = number;
        return {};
    }
    auto file = std::make_shared<Descriptor>(fd);
    ::flock(fd, LOCK_EX | LOCK_NB);
    return file;
}

}  // namespace

void Archiver::add(std::string journal, std::shared_ptr<Descriptor> lock, Keep keep)
{
    // Without a command the journal is left where it is, and the lock passed in is dropped on
    // return.
    if (archiveCommand.empty())
        return;
    ArchiveQueue& queue = archiveQueue();
    std::lock_guard guard(queue.mutex);
    queue.jobs.push_back(
        {archiveCommand, std::move(journal), std::move(lock), onFailure, keep == Archiver::keep});
    if (!queue.running) {
        queue.running = true;
        std::thread([&queue] { queue.run(); }).detach();
    }
    // The archive's thread and waitUntilDone wait on the same condition variable, so waking just
    // one could wake the wrong one. A thread started just now misses nothing, as it checks jobs
    // before it sleeps.
    queue.changed.notify_all();
}

bool Archiver::waitUntilDone(std::chrono::milliseconds longest)
{
    ArchiveQueue& queue = archiveQueue();
    std::unique_lock lock(queue.mutex);
    return queue.changed.wait_for(lock, longest, [&] { return queue.jobs.empty() && !queue.busy; });
}

std::vector<OrphanJournal> takeOrphanJournals(const std::string& directory, Archiver& archiver)
{
    std::vector<OrphanJournal> orphans;
    for (const std::string& name : namesIn(directory)) {
        const std::string path = directory + "/" + name;
        if (startsWith(name, ".journal")) {
            // A copy that a killed start left half written: what it copied is
            // still in the journal it was copied from.
            if (lockFile(path))
                ::unlink(path.c_str());
        } else if (startsWith(name, "finished-")) {
            if (auto lock = lockFile(path))
                archiver.add(path, std::move(lock));
        } else if (name == "journal" || startsWith(name, "journal-")) {
            OrphanJournal orphan{path, {}, 0};
            orphan.lock = lockFile(path, &orphan.modified);
            // Journals that running copies hold fail to lock and are passed over here.
            if (orphan.lock)
                orphans.push_back(std::move(orphan));
        }
    }
    // Stable, so journals with equal times stay in the name order that namesIn gave them.
    std::stable_sort(
        orphans.begin(), orphans.end(),
        [](const OrphanJournal& a, const OrphanJournal& b) { return a.modified > b.modified; });
    return orphans;
}

std::string journalName(const std::string& directory, const std::string& stamp)
{
    return directory + "/journal-" + stamp + "-" + std::to_string(::getpid());
}

std::shared_ptr<Descriptor> makeJournal(const std::string& directory, const std::string& stamp,
                                        std::string& path, std::string& error)
{
    const std::string base = journalName(directory, stamp);
    path = base;
    // Tries at most 98 names: the base, then base-2 up to base-98. Any failure other than EEXIST
    // ends the search at once, since another name would not help. Clearing error each time leaves
    // it empty on success after a taken name.
    for (int n = 2; n < 100; ++n) {
        error.clear();
        if (auto file = newLockedFile(path, error, O_APPEND))
            return file;
        if (!error.empty() && errno != EEXIST)
            return {};
        path = base + "-" + std::to_string(n);
    }
    return {};
}

std::shared_ptr<Descriptor> makeTemporaryJournal(const std::string& directory, std::string& path,
                                                 std::string& error)
{
    path = directory + "/.journal-XXXXXX";
    // mkostemp writes the name it chose over the X's, so path tells the caller the real file.
    const int fd = ::mkostemp(path.data(), O_CLOEXEC | O_APPEND);
    if (fd < 0) {
        error = "cannot write in " + directory + ": " + std::strerror(errno);
        return {};
    }
    auto file = std::make_shared<Descriptor>(fd);
    ::flock(fd, LOCK_EX | LOCK_NB);
    return file;
}

std::string moveToFinished(const std::string& journal)
{
    // "/s/journal-20261231-134005-412" splits into "/s/" and the name, loses the 8 characters of
    // "journal-", and becomes "/s/finished-20261231-134005-412-1". A lone "journal" becomes
    // "finished-journal-1". Without a slash, npos + 1 wraps to 0 and the whole string is the name.
    const auto slash = journal.rfind('/');
    const std::string directory = journal.substr(0, slash + 1);
    std::string name = journal.substr(slash + 1);
    name = startsWith(name, "journal-") ? name.substr(8) : name;
    // Linked, not renamed: a finished journal of the same name stays.
    for (int sequence = 1; sequence < 1000; ++sequence) {
        const std::string finished =
            directory + "finished-" + name + "-" + std::to_string(sequence);
        // The new name exists before the old one goes, so a stop in between leaves the file under
        // both names, never under none. It stays the same file, so open descriptors and locks
        // remain valid.
        if (::link(journal.c_str(), finished.c_str()) == 0) {
            ::unlink(journal.c_str());
            syncDirectory(finished);
            return finished;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool moveToFreeName(const std::string& from, const std::string& to)
{
    // Tries `to` itself, then to-2 up to to-99. As in moveToFinished, only a taken name leads to
    // another try.
    for (int n = 1; n < 100; ++n) {
        const std::string name = n == 1 ? to : to + "-" + std::to_string(n);
        if (::link(from.c_str(), name.c_str()) == 0) {
            ::unlink(from.c_str());
            syncDirectory(name);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

std::string stampOf(const std::string& date)
{
    // Digits are kept, a space becomes '-', and other characters such as '.' and ':' are dropped.
    // A date with neither digits nor spaces gives "game", so the journal's name has no empty part.
    std::string stamp;
    for (const char c : date)
        if (std::isdigit(static_cast<unsigned char>(c)))
            stamp += c;
        else if (c == ' ')
            stamp += '-';
    return stamp.empty() ? "game" : stamp;
}
