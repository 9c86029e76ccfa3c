// Files by channel number, read whole when opened: the item reader of text
// files, raw bytes and words, and the picture files. Names are looked up in
// the current directory, taking a name that differs only in letter case when
// the exact one is absent.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/machine/file_reader.h"
#include "platform/machine/find_file.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Serves numbered channels from memory: opening one finds the file, reads it whole within a cap
// and stores its bytes with a read position. The item readers and the byte readers then advance
// that position, each accepting only channels opened in its own mode. Failures on these paths go
// to fatalError, which throws, while fileProblem and readBoundedFile hand back a message instead.
// Picture files use the same whole-file read but take no channel.
enum class FileMode { text, raw };

struct OpenFile {
    std::string name;
    FileMode mode;
    std::vector<std::uint8_t> bytes;
    // The next unread byte; it never passes bytes.size(), which readBytes relies on.
    std::size_t position = 0;
};

// An entry here means the channel is open; closing erases it together with its bytes.
std::map<int, OpenFile> channels;

constexpr char endOfText = 0x1A;  // DOS text files may end with Ctrl-Z

// The file name relative to the current directory: the program names files
// as currentDirectory() + "\" + name.
std::string localName(const std::string& path)
{
    // In /games/chess, the path "/games/chess\setup.txt" becomes "setup.txt"; a path without that
    // prefix and backslash comes back unchanged.
    const std::string directory = currentDirectory();
    if (path.compare(0, directory.size(), directory) == 0 && path.size() > directory.size() &&
        path[directory.size()] == '\\')
        return path.substr(directory.size() + 1);
    return path;
}

// What a file of this kind is, for its message.
std::string kindProblem(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "Is a directory";
    if (S_ISFIFO(mode))
        return "Is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "Is a device";
    return "Not a regular file";
}

// Opened without blocking (a FIFO would wait for a writer), then checked.
int openChecked(const std::string& path, std::size_t limit, std::string& problem, off_t& size)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) {
        problem = errno == ENOENT || errno == ENOTDIR ? "File not found" : "Cannot open file";
        return -1;
    }
    // The open descriptor is examined, not the path, so the file checked is the very one that will
    // be read.
    struct stat about {};
    if (::fstat(file, &about) != 0)
        problem = "Cannot open file";
    else
        problem = kindProblem(about.st_mode);
    // A limit of 0 skips this test, and a file of exactly the limit passes.
    if (problem.empty() && limit > 0 && static_cast<std::size_t>(about.st_size) > limit)
        problem = "File too large";
    if (!problem.empty()) {
        ::close(file);
        return -1;
    }
    // Set on success only; the caller then owns the descriptor and must close it.
    size = about.st_size;
    return file;
}

std::vector<std::uint8_t> readWholeFile(const std::string& name)
{
    const auto found = findFile({}, name);
    if (!found)
        fatalError("File not found", name);
    std::string bytes;
    if (const std::string problem = readBoundedFile(found->string(), dataFileLimit, bytes);
        !problem.empty())
        fatalError(problem, name);
    return {bytes.begin(), bytes.end()};
}

void openFile(int channel, const std::string& path, FileMode mode)
{
    if (channel < 1 || channel > 255)
        fatalError("Bad file number", std::to_string(channel));
    const std::string name = localName(path);
    if (channels.count(channel) != 0)
        fatalError("File already open", name);
    // The right side is evaluated first, so a file that can't be read throws before the channel
    // gets an entry.
    channels[channel] = OpenFile{name, mode, readWholeFile(name)};
}

// The reference points into the map and holds until the channel is closed.
OpenFile& channelFile(int channel, FileMode mode)
{
    const auto found = channels.find(channel);
    if (found == channels.end())
        fatalError("Bad file number", std::to_string(channel));
    if (found->second.mode != mode)
        fatalError("Bad file mode", found->second.name);
    return found->second;
}

// Used by the text readers only: in a raw file the byte 0x1A is ordinary data.
bool atEnd(const OpenFile& file)
{
    return file.position >= file.bytes.size() || file.bytes[file.position] == endOfText;
}

// Bytes are unsigned, 0 to 255, so -1 can't be mistaken for one.
int peek(const OpenFile& file) { return atEnd(file) ? -1 : file.bytes[file.position]; }

bool isBlank(int c) { return c == ' ' || c == '\t'; }
bool isLineEnd(int c) { return c == '\r' || c == '\n'; }

// After an item: blanks, then one comma or one line end (CR, LF or CR LF).
void skipSeparator(OpenFile& file)
{
    // Just one separator is taken, so readNumber gets 1, 0 and 2 from "1,,2".
    while (isBlank(peek(file)))
        ++file.position;
    const int c = peek(file);
    if (c == ',' || c == '\n') {
        ++file.position;
    } else if (c == '\r') {
        ++file.position;
        if (peek(file) == '\n')
            ++file.position;
    }
}

}  // namespace

std::string fileProblem(const std::string& path, std::size_t limit)
{
    std::string problem;
    off_t size = 0;
    const int file = openChecked(path, limit, problem, size);
    if (file >= 0)
        ::close(file);
    return problem;
}

std::string readBoundedFile(const std::string& path, std::size_t limit, std::string& bytes)
{
    std::string problem;
    off_t size = 0;
    const int file = openChecked(path, limit, problem, size);
    if (file < 0)
        return problem;
    // Never more than the cap, should the file grow while it is read.
    const std::size_t most = limit > 0 ? limit : static_cast<std::size_t>(-1);
    // Cleared only after a successful open; if the open fails, the caller's old contents remain.
    bytes.clear();
    // The size is only a hint for the reservation; the loop reads until the end, whatever the
    // length has become.
    bytes.reserve(std::min(static_cast<std::size_t>(size), most));
    std::vector<char> chunk(65536);
    for (;;) {
        const ssize_t n = ::read(file, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = "Cannot read file";
            break;
        }
        if (n == 0)
            break;
        // Tested before appending, so bytes stays within the cap. On this or a read error it keeps
        // the part already read, so callers must look at the returned problem.
        if (bytes.size() + static_cast<std::size_t>(n) > most) {
            problem = "File too large";
            break;
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
    }
    ::close(file);
    return problem;
}

std::string currentDirectory()
{
    // With an error code, a current directory that can't be determined gives "." rather than an
    // exception.
    std::error_code error;
    const fs::path path = fs::current_path(error);
    return error ? std::string(".") : path.string();
}

void openTextFile(int channel, const std::string& path) { openFile(channel, path, FileMode::text); }

void openRawFile(int channel, const std::string& path) { openFile(channel, path, FileMode::raw); }

double readNumber(int channel)
{
    OpenFile& file = channelFile(channel, FileMode::text);
    // Empty lines are skipped before a number, whereas readTextItem returns an empty item for one.
    while (isBlank(peek(file)) || isLineEnd(peek(file)))
        ++file.position;
    if (atEnd(file))
        fatalError("Input past end of file", file.name);
    std::string token;
    for (int c = peek(file); c != -1 && c != ',' && !isBlank(c) && !isLineEnd(c); c = peek(file)) {
        token += static_cast<char>(c);
        ++file.position;
    }
    skipSeparator(file);
    // Like the BASIC reader: the longest leading number, 0 when there is none.
    std::replace_if(
        token.begin(), token.end(), [](char c) { return c == 'd' || c == 'D'; }, 'E');
    // With the exponent letter replaced, "1.5D2" is parsed as "1.5E2" and gives 150; "12x" gives
    // 12.
    return std::strtod(token.c_str(), nullptr);
}

std::string readTextItem(int channel)
{
    OpenFile& file = channelFile(channel, FileMode::text);
    while (isBlank(peek(file)))
        ++file.position;
    if (atEnd(file))
        fatalError("Input past end of file", file.name);
    std::string item;
    // Quotes keep commas, line ends and outer blanks in the item. What follows the closing quote
    // is dropped up to the next comma or line end: "a, b" x,7 yields a, b and then 7. Without a
    // closing quote the item runs to the end of the text.
    if (peek(file) == '"') {
        ++file.position;
        for (int c = peek(file); c != -1 && c != '"'; c = peek(file)) {
            item += static_cast<char>(c);
            ++file.position;
        }
        if (peek(file) == '"')
            ++file.position;
        while (peek(file) != -1 && peek(file) != ',' && !isLineEnd(peek(file)))
            ++file.position;
    } else {
        for (int c = peek(file); c != -1 && c != ',' && !isLineEnd(c); c = peek(file)) {
            item += static_cast<char>(c);
            ++file.position;
        }
        // Only an unquoted item loses its trailing blanks.
        while (!item.empty() && isBlank(item.back()))
            item.pop_back();
    }
    skipSeparator(file);
    return item;
}

std::vector<std::uint8_t> readBytes(int channel, int count)
{
    OpenFile& file = channelFile(channel, FileMode::raw);
    // A negative count is refused before the cast could turn it into a huge one. Comparing with
    // the bytes left, rather than adding to the position, avoids overflow.
    if (count < 0 || file.bytes.size() - file.position < static_cast<std::size_t>(count))
        fatalError("Input past end of file", file.name);
    const auto first = file.bytes.begin() + static_cast<std::ptrdiff_t>(file.position);
    file.position += count;
    return {first, first + count};
}

int readWord(int channel)
{
    const auto bytes = readBytes(channel, 2);
    // Low byte first: 0x34 then 0x12 gives 0x1234, or 4660. The result is 0 to 65535, never
    // negative.
    return bytes[0] | bytes[1] << 8;
}

bool fileExists(const std::string& path) { return findFile({}, localName(path)).has_value(); }

void closeFile(int channel) { channels.erase(channel); }

bool anyFileOpen() { return !channels.empty(); }

void closeFiles() { channels.clear(); }

void readPictureFile(const std::string& name, StoredPicture& buffer)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(localName(name));
    if (bytes.empty())
        fatalError("Input past end of file", name);
    if (bytes[0] != 0xFD)
        fatalError("Bad file mode", name);
    if (bytes.size() < 7)
        fatalError("Input past end of file", name);
    // Also low byte first: 0x80 and 0x3E give 16000. The size test above must come before this, as
    // it makes both bytes and the subtraction below valid.
    const std::size_t length = bytes[5] | bytes[6] << 8;
    if (bytes.size() - 7 < length)
        fatalError("Input past end of file", name);
    if (length > buffer.size())
        fatalError("Picture larger than its description", name);
    // Bytes in the file after this length are ignored, and the buffer beyond it keeps its former
    // contents.
    std::copy_n(bytes.begin() + 7, length, buffer.begin());
}

int wholeNumber(double value, std::string_view what)
{
    // Far beyond anything a board cell, a counter or a size can mean.
    constexpr double limit = 1e9;
    // This also rejects NaN and infinities, and the limit fits an int, so the cast below is
    // defined.
    if (!std::isfinite(value) || std::fabs(value) > limit)
        fatalError("Overflow", what);
    // So 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));  // the default rounding: halves to even
}
