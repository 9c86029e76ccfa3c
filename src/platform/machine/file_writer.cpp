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

// The path, its symlinks followed one at a time, names a descriptor when it
// passes through a directory of /proc: /dev/stdout, /dev/fd/1. One of this
// process's own is returned as its number (shared with whoever writes it
// too), another as -2; a path that names none, -1.
int namedDescriptor(std::string path)
{
    for (int links = 0; links < 40; ++links) {
        char* real = ::realpath(directoryOf(path).c_str(), nullptr);
        if (!real)
            return -1;
        const std::string directory = real;
        std::free(real);
        if (directory.rfind("/proc/", 0) == 0) {
            const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd";
            const std::string name = path.substr(path.rfind('/') + 1);
            if (directory != own || name.empty() ||
                name.find_first_not_of("0123456789") != std::string::npos || name.size() > 9)
                return -2;
            return std::stoi(name);
        }
        std::string link(4096, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size())
            return -1;
        link.resize(static_cast<std::size_t>(length));
        path = link[0] == '/' ? link : directory + "/" + link;
    }
    return -1;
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
    if (const int descriptor = namedDescriptor(target); descriptor != -1) {
        // A descriptor (the standard output, sent to a terminal, a pipe or a
        // file): written where it stands, never truncated or replaced.
        through = true;
        file = descriptor >= 0 ? ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0)
                               : ::open(target.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
        if (file < 0)
            fail("cannot write", errno);
        return;
    }
    struct stat there {};
    if (::stat(target.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
        if (S_ISDIR(there.st_mode)) {
            fail("cannot write", EISDIR);
            return;
        }
        // A FIFO, a device: its reader gets the bytes; it is never replaced.
        through = true;
        file = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (file < 0)
            fail("cannot write", errno);
        return;
    }
    makeTemporary();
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

bool FileWriter::fail(const char* what, int number)
{
    if (problem.empty())
        problem = std::string(what) + " " + target + ": " + std::strerror(number);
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
