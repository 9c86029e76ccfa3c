// A journal file: each line appended with write(2) on the thread that makes
// it, so that the kernel holds it before the picture that follows (a kill
// loses nothing shown), and brought to the disk by fdatasync on a thread of
// its own, in order, so that no click waits for the disk.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

// An open file, closed when the last holder lets it go; its lock goes with it.
struct Descriptor {
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    const int fd;
    std::atomic<int> syncError{0};  // the errno of a failed fdatasync, 0 while all is well
};

class JournalFile {
public:
    // Appends to `file` (opened for writing), named `path`.
    void adopt(std::shared_ptr<Descriptor> file, std::string path);
    // The bytes whole, or false with error() (a failed sync counts too).
    bool write(std::string_view bytes);
    // What was written goes to the disk now, off this thread.
    void settle();
    // Waits until what was written is on the disk (or the sync failed).
    bool settled();
    // The file given up: its descriptor, for whoever keeps it from here.
    std::shared_ptr<Descriptor> release();
    const std::string& path() const { return name; }
    void renamed(std::string path) { name = std::move(path); }
    const std::string& error() const { return problem; }

private:
    bool fail(const char* what, int number);
    std::shared_ptr<Descriptor> file;
    std::string name, problem;
    std::uint64_t written = 0;  // the number of the last write asked to settle
};

// Syncs the file and its directory now, on this thread.
bool syncNow(int fd);
bool syncDirectory(const std::string& path);
