// The fuzz targets, run in a scratch directory of their own process so that
// parallel workers never share a file, and left again after each input so
// that the fuzzer's own paths keep meaning what they meant.
#include "fuzz_targets.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "display/pictures.h"
#include "display/title_pictures.h"
#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/machine/control.h"
#include "platform/platform.h"
#include "platform/remote/remote_messages.h"
#include "platform/script/checkpoint.h"
#include "platform/script/input_script.h"
#include "platform/script/journal.h"
#include "platform/script/remote_event.h"
#include "platform/window/options.h"
#include "platform/window/settings.h"
#include "rules/board.h"
#include "rules/setup_file.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The scratch directory: made by mkdtemp (a name nobody can have made
// beforehand, only this user's), and removed once this process ends, however
// it ends: a small shell waits for the end of a pipe only this process holds
// open, which comes also when libFuzzer ends a run with _Exit on its time
// limit, or a signal kills it.
const fs::path& scratchDirectory()
{
    static const fs::path directory = [] {
        std::string pattern = (fs::temp_directory_path() / "chess-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("chess fuzz: mkdtemp");
            std::abort();
        }
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) == 0) {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            std::string script = "cat > /dev/null; rm -rf -- \"$0\"";
            std::vector<char*> argv = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                                       script.data(), pattern.data(), nullptr};
            pid_t cleaner = 0;
            posix_spawn(&cleaner, "/bin/sh", &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            close(ends[0]);  // ends[1] stays open, unseen by any program started later
        }
        return fs::path(pattern);
    }();
    return directory;
}

void writeFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Runs the reader on a fresh headless machine in the scratch directory; its
// own fatal end is one of the outcomes allowed.
int inScratch(const std::function<void()>& read)
{
    const fs::path previous = fs::current_path();
    fs::current_path(scratchDirectory());
    headlessReset();
    state = {};
    setGraphicsMode();
    try {
        read();
    } catch (const FatalError&) {
    }
    closeFiles();
    fs::current_path(previous);
    return 0;
}

}  // namespace

int inScratchDirectory(const std::function<void()>& run)
{
    const fs::path previous = fs::current_path();
    fs::current_path(scratchDirectory());
    run();
    // Nothing a run wrote is kept for the next.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(scratchDirectory(), error))
        fs::remove_all(entry.path(), error);
    fs::current_path(previous);
    return 0;
}

namespace {

int word(const std::uint8_t* at) { return static_cast<std::int16_t>(at[0] | at[1] << 8); }

}  // namespace

int fuzzSetupFile(const std::uint8_t* data, std::size_t size)
{
    return inScratch([&] {
        writeFile("chessdat.dat", data, size);
        readSetupFile();
    });
}

int fuzzSquarePicture(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    return inScratch([&] {
        const std::size_t description = std::min<std::size_t>(data[0], size - 1);
        writeFile("wsq.tpc", data + 1, description);
        writeFile("wsq.PIC", data + 1 + description, size - 1 - description);
        display.squareSize = 20;
        display.boardLeft = 131;
        display.boardTop = 20;
        rules.shadeGrid[3][3] = 1;  // an empty light square: the picture wsq
        display.drawRow = display.drawCol = 3;
        drawSquare();
    });
}

int fuzzTitlePicture(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    return inScratch([&] {
        writeFile("title.gif", data + 6, size - 6);
        showTitlePicture("title", word(data), word(data + 2), word(data + 4));
    });
}

int fuzzScript(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    try {
        const auto read = readInputScript(in, [](const std::string&) {});
        while (read()) {
        }
    } catch (const ScriptError&) {
    }
    // And as a journal: the game in progress, its events, its marks.
    std::istringstream journal(text);
    const GameInProgress game = findGameInProgress(journal);
    if (game.found) {
        const ScriptSource events = gameInProgressEvents(journal, game);
        std::int64_t last = 0;
        while (const auto action = events()) {
            if (action->atMilliseconds < last)
                std::abort();  // a journal's events never go back in time
            last = action->atMilliseconds;
        }
    }
    journal.clear();
    journal.seekg(0);
    journalMarks(journal);
    // And each line as a remote game's message: an input or a stream line.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (const auto input = readRemoteInput(line); input && !input->action)
            std::abort();  // an input taken is always one event
        if (const auto event = readRemoteStreamLine(line);
            event && (event->atMilliseconds < 0 || (!event->action && event->mark.empty())))
            std::abort();  // a stream line taken has a time, and an event or a mark
        rebasedLine(line, 1000);
    }
    return 0;
}

int fuzzRemoteMessages(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> messages;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\0', at), text.size());
        messages.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    RemoteHostEnd host(
        2, {},
        {.input = [](const std::string& line) { return readRemoteInput(line) ? 0 : 1; },
         .bound = {}});
    RemoteGuestEnd guest(
        std::string(32, 'a'),
        {.line = [](const std::string& line) { return readRemoteStreamLine(line) ? 0 : 1; },
         .known = {},
         .board = [] { return std::optional<std::uint32_t>(7); },
         .replayAgain = {},
         .checkpoint =
             [](const std::string& given) {
                 std::string why;
                 const auto bytes = checkpointBytesOfText(given);
                 return bytes && checkpointOfBytes(*bytes, why);
             }});
    guest.opened(7);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i == messages.size() / 2)
            guest.gameBegan();
        guest.heard(7, messages[i]);
        host.heard(1, messages[i]);
        host.streamLine(messages[i]);
        if (guest.stream().count() < guest.stream().base ||
            !guest.stream().hashAt(guest.stream().count()))
            std::abort();  // the stream always knows its chain where it ends
    }
    guest.take();
    host.take();
    return 0;
}

int fuzzSettings(const std::uint8_t* data, std::size_t size)
{
    return inScratch([&] {
        writeFile("settings", data, size);
        const WindowSettings settings = readSettings("settings");
        if (settings.width != 0 &&
            (settings.width < smallestWindowWidth || settings.width > largestWindowSide ||
             settings.height < smallestWindowHeight || settings.height > largestWindowSide))
            std::abort();  // a size the window may not have
    });
}

int fuzzWindowCommandLine(const std::uint8_t* data, std::size_t size)
{
    // The arguments, one between each pair of NUL bytes.
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back() += static_cast<char>(data[i]);
    }
    const ParsedOptions parsed = parseOptions(arguments);
    if (parsed.error.find('\n') != std::string::npos)
        std::abort();  // the error is one line
    if (parsed.error.empty() && parsed.options.scale != 0 &&
        (parsed.options.scale < 1 || parsed.options.scale > largestScale))
        std::abort();
    return 0;
}
