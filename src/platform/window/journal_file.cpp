// The journal's appends and the thread that brings them to the disk.
#include "platform/window/journal_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// The one sync thread: it brings the last file asked for to the disk, as
// often as it is asked, each fdatasync taking all that was written before.
// It is never stopped: the program may end while it waits for the disk
// (what was written is in the kernel), so its state is never destroyed.
class Syncer {
public:
    std::uint64_t ask(std::shared_ptr<Descriptor> file)
    {
        std::lock_guard lock(mutex);
        wanted = std::move(file);
        ++asked;
        if (!running) {
            running = true;
            std::thread([this] { run(); }).detach();
        }
        wake.notify_all();
        return asked;
    }

    // Waits until the ask numbered `number` is done.
    void waitFor(std::uint64_t number)
    {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return done >= number; });
    }

private:
    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return wanted != nullptr; });
            const std::shared_ptr<Descriptor> file = std::move(wanted);
            const std::uint64_t number = asked;
            lock.unlock();
            if (!syncNow(file->fd))
                file->syncError = errno ? errno : EIO;
            lock.lock();
            done = number;
            finished.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, finished;
    std::shared_ptr<Descriptor> wanted;
    std::uint64_t asked = 0, done = 0;
    bool running = false;
};

Syncer& syncer()
{
    static Syncer* const one = new Syncer;  // lives as long as its thread
    return *one;
}

}  // namespace

Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close(fd);
}

bool syncNow(int fd)
{
    while (::fdatasync(fd) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

bool syncDirectory(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void JournalFile::adopt(std::shared_ptr<Descriptor> descriptor, std::string path)
{
    file = std::move(descriptor);
    name = std::move(path);
    problem.clear();
    written = 0;
}

bool JournalFile::fail(const char* what, int number)
{
    if (problem.empty())
        problem = std::string("cannot ") + what + " " + name + ": " + std::strerror(number);
    return false;
}

bool JournalFile::write(std::string_view bytes)
{
    if (!file)
        return false;
    if (const int error = file->syncError.load())
        return fail("keep", error);
    while (!bytes.empty()) {
        const ssize_t n = ::write(file->fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("write", n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void JournalFile::settle()
{
    if (file)
        written = syncer().ask(file);
}

bool JournalFile::settled()
{
    if (!file)
        return false;
    syncer().waitFor(written);
    return file->syncError.load() == 0;
}

std::shared_ptr<Descriptor> JournalFile::release()
{
    written = 0;
    return std::move(file);
}
