// Files written whole or not at all: temporary file, checked writes, sync, rename.
#include "platform/machine/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

FileWriter::FileWriter(std::string path) : target(std::move(path))
{
    const auto slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // A hidden name beside it, unique (mkstemp), never a fixed ".new".
    temporary = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + "." +
                name + ".XXXXXX";
    file = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0) {
        fail("cannot write", errno);
        temporary.clear();
        return;
    }
    // The mode a new file would get (mkstemp makes it 0600).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat old {};
    ::fchmod(file, ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~mask));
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
