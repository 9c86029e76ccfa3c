// Files written whole or not at all: temporary file, checked writes, sync, rename.
#include "platform/machine/file_writer.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string directoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// This process's own descriptor as the path names it where it was typed:
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N (or this process's
// number in place of "self"). Any other path, -1: a symlink planted at an
// output's path never leads to a descriptor, a device or another process.
int ownDescriptor(const std::string& path)
{
    if (path == "/dev/stdout")
        return 1;
    if (path == "/dev/stderr")
        return 2;
    std::string number;
    for (const std::string& directory : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                         "/proc/" + std::to_string(::getpid()) + "/fd/"})
        if (path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0)
            number = path.substr(directory.size());
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(number);
}

// A hidden name beside the file with a random part, never a fixed ".new".
std::string temporaryName(const std::string& target)
{
    const auto slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    unsigned long long stamp = 0;
    if (::getrandom(&stamp, sizeof stamp, 0) != static_cast<ssize_t>(sizeof stamp))
        stamp = static_cast<unsigned long long>(::getpid()) << 32 ^
                static_cast<unsigned long long>(
                    std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%012llx", stamp & 0xffffffffffffull);
    return (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + "." + name +
           suffix;
}

}  // namespace

FileWriter::FileWriter(std::string path) : target(std::move(path))
{
    if (const int descriptor = ownDescriptor(target); descriptor >= 0) {
        // The standard output (a terminal, a pipe or a file): written where
        // it stands, never truncated or replaced; but never a block device.
        through = true;
        file = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        struct stat open {};
        if (file < 0)
            fail("cannot write", errno);
        else if (::fstat(file, &open) == 0 && S_ISBLK(open.st_mode))
            fail("cannot write", ENOTSUP, "a block device");
        return;
    }
    // What stands at the path itself: a symlink is never followed.
    struct stat there {};
    if (::lstat(target.c_str(), &there) != 0 || S_ISREG(there.st_mode) || S_ISLNK(there.st_mode)) {
        makeTemporary();
        return;
    }
    if (S_ISDIR(there.st_mode)) {
        fail("cannot write", EISDIR);
        return;
    }
    if (!S_ISFIFO(there.st_mode) && !S_ISCHR(there.st_mode)) {
        fail("cannot write", ENOTSUP,
             S_ISBLK(there.st_mode) ? "a block device" : "not a file, a FIFO or a terminal");
        return;
    }
    // A FIFO, a character device: its reader gets the bytes; it is never
    // replaced. Opened without following a link put there since, and checked
    // to be what it was.
    through = true;
    file = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    struct stat open {};
    if (file < 0)
        fail("cannot write", errno);
    else if (::fstat(file, &open) != 0 || (open.st_mode & S_IFMT) != (there.st_mode & S_IFMT) ||
             open.st_rdev != there.st_rdev)
        fail("cannot write", ENOTSUP, "it changed as it was opened");
}

bool FileWriter::makeTemporary()
{
    // Made with 0666, which the umask (or a default ACL) narrows as for any
    // new file; a regular file replaced lends its mode, but no set-id bit.
    int error = EEXIST;
    for (unsigned attempt = 0; attempt < 100 && file < 0 && error == EEXIST; ++attempt) {
        temporary = temporaryName(target);
        file =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        error = file < 0 ? errno : 0;
    }
    if (file < 0) {
        temporary.clear();
        return fail("cannot write", error);
    }
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(file, old.st_mode & 0777);
    return true;
}

FileWriter::~FileWriter()
{
    if (!committed)
        abort();
    else if (file >= 0)
        ::close(file);
}

bool FileWriter::fail(const char* what, int number, const char* why)
{
    if (problem.empty())
        problem = std::string(what) + " " + target + ": " + (why ? why : std::strerror(number));
    if (!committed)
        abort();
    return false;
}

bool FileWriter::write(std::string_view bytes)
{
    if (!ok() || file < 0)
        return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(file, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fail("cannot write", n < 0 ? errno : ENOSPC);
            if (!committed)
                abort();
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool FileWriter::sync()
{
    if (!ok() || file < 0)
        return false;
    if (::fdatasync(file) != 0 && errno != EINVAL)
        return fail("cannot write", errno);
    return true;
}

bool FileWriter::commit(bool keepOpen)
{
    if (!ok() || file < 0 || committed)
        return false;
    if (::fsync(file) != 0 && errno != EINVAL) {
        fail("cannot write", errno);
        abort();
        return false;
    }
    if (!keepOpen) {
        const int closing = file;
        file = -1;
        if (::close(closing) != 0) {
            fail("cannot write", errno);
            abort();
            return false;
        }
    }
    if (through) {
        committed = true;
        return true;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        fail("cannot replace", errno);
        abort();
        return false;
    }
    committed = true;
    // The rename itself on the disk.
    const int directory = ::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return true;
}

void FileWriter::abort()
{
    if (file >= 0 && !committed) {
        ::close(file);
        file = -1;
    }
    if (!temporary.empty() && !committed) {
        ::unlink(temporary.c_str());
        temporary.clear();
    }
}

std::string writeWholeFile(const std::string& path, std::string_view contents)
{
    FileWriter writer(path);
    writer.write(contents);
    writer.commit();
    return writer.error();
}
