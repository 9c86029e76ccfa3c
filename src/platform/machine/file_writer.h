// A file written whole or not at all: the bytes go to a temporary file with a
// unique name in the same directory, every write is checked, and commit()
// syncs it and renames it over the old file. Until then, and whenever a step
// fails, the old file stays as it was and the temporary file is removed.
// After a commit the file stays open: further writes append to it (a journal
// or a recording, each line synced as it is written).
//
// What stands at the path (never followed if it is a symlink) decides how it
// is written:
// - a regular file, a symlink, or nothing: replaced as above. The new file
//   has the mode of the regular file it replaces without its set-id and
//   sticky bits, else 0666 less the umask; a symlink is replaced by the new
//   file whatever it points to (a file, a FIFO, a device, a descriptor);
// - a FIFO or a character device, or one of this process's descriptors named
//   as such (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N): written
//   through, never replaced; the bytes go as they are written;
// - a directory, a block device, a socket: the writer fails with a message.
#pragma once

#include <string>
#include <string_view>

class FileWriter {
public:
    // Makes the temporary file beside `path` (not yet visible under its name),
    // or opens what stands there to write through it.
    explicit FileWriter(std::string path);
    ~FileWriter();  // aborts unless committed
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // False once any step failed; the first failure is kept in error().
    bool ok() const { return problem.empty(); }
    bool write(std::string_view bytes);
    // The data written so far on the disk (fdatasync).
    bool sync();
    // Synced, closed (unless kept open for appending), renamed over the file,
    // the directory synced. False (and the temporary file removed) when a
    // step fails.
    bool commit(bool keepOpen = false);
    // The temporary file removed, the old file untouched.
    void abort();
    // "cannot write FILE: No space left on device"
    const std::string& error() const { return problem; }
    const std::string& path() const { return target; }

private:
    // Keeps the first failure ("cannot write FILE: WHY", the error's words
    // unless `why` is given) and aborts.
    bool fail(const char* what, int number, const char* why = nullptr);
    bool makeTemporary();
    std::string target, temporary;
    int file = -1;
    bool committed = false;
    bool through = false;
    std::string problem;
};

// The whole contents at once; the error (empty on success) names the file.
std::string writeWholeFile(const std::string& path, std::string_view contents);
