// Finding the game in progress in a journal, and its events for a replay.
#include "platform/script/journal.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/script/input_record.h"

namespace {

// The time of an "at T ..." line, and the rest of it after the time.
bool timeOf(const std::string& line, std::int64_t& milliseconds, std::string& rest)
{
    if (line.rfind("at ", 0) != 0)
        return false;
    char* end = nullptr;
    const double seconds = std::strtod(line.c_str() + 3, &end);
    if (end == line.c_str() + 3 || !(seconds >= 0 && seconds < 9e12))
        return false;
    milliseconds = static_cast<std::int64_t>(seconds * 1000 + 0.5);
    rest = end;
    const auto first = rest.find_first_not_of(' ');
    rest = first == std::string::npos ? "" : rest.substr(first);
    return true;
}

}  // namespace

GameInProgress findGameInProgress(std::istream& journal)
{
    GameInProgress game;
    std::string line, rest;
    bool ended = false;
    std::streamoff offset = 0;
    // The last clock mark: the time of day at a time of the journal.
    std::optional<std::pair<std::int64_t, std::int64_t>> clock;
    try {
        for (int number = 1;; ++number) {
            const std::streamoff here = offset;
            if (!readScriptLine(journal, line, ended, number))
                break;
            offset += static_cast<std::streamoff>(line.size()) + (ended ? 1 : 0);
            if (!ended) {
                game.warning =
                    "journal line " + std::to_string(number) + " is cut short and left out";
                break;
            }
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            game.archived = line == archivedMark;
            std::int64_t time = 0;
            if (timeOf(line, time, rest) && rest.rfind(startMark, 0) == 0) {
                game = GameInProgress{.found = true,
                                      .begin = here,
                                      .beginTime = time,
                                      .lines = 0,
                                      .started = rest.substr(std::string(startMark).size()),
                                      .warning = {}};
            } else if (timeOf(line, time, rest) && rest.rfind(overMark, 0) == 0) {
                game.found = false;
            } else if (timeOf(line, time, rest) && rest.rfind(clockMark, 0) == 0) {
                char* end = nullptr;
                const char* digits = rest.c_str() + std::string(clockMark).size();
                const long long timeOfDay = std::strtoll(digits, &end, 10);
                if (end != digits && timeOfDay >= 0 && timeOfDay < 9'000'000'000'000LL)
                    clock.emplace(time, timeOfDay);
            }
            ++game.lines;
        }
    } catch (const ScriptError& error) {
        // A line far too long is no journal's: what came before it stands.
        game.warning = error.message;
    }
    constexpr std::int64_t day = 24LL * 60 * 60 * 1000;
    if (game.found && clock)
        game.clockAtBegin = ((clock->second + game.beginTime - clock->first) % day + day) % day;
    return game;
}

std::vector<JournalMark> journalMarks(std::istream& journal)
{
    std::vector<JournalMark> marks;
    std::string line, rest;
    bool ended = false;
    try {
        for (int number = 1; readScriptLine(journal, line, ended, number) && ended; ++number) {
            std::int64_t time = 0;
            if (!timeOf(line, time, rest))
                continue;
            if (rest.rfind(startMark, 0) == 0)
                marks.push_back({time, true, rest.substr(std::string(startMark).size())});
            else if (rest.rfind(overMark, 0) == 0)
                marks.push_back({time, false, {}});
        }
    } catch (const ScriptError&) {
        // what came before the far too long line stands
    }
    return marks;
}

ScriptSource gameInProgressEvents(std::istream& journal, const GameInProgress& game,
                                  std::function<void(const std::string&)> onBadLine)
{
    journal.clear();
    journal.seekg(game.begin);
    auto read = std::make_shared<ScriptSource>(readInputScript(journal, {}, game.lines));
    const std::int64_t begin = game.beginTime;
    return [read, begin, onBadLine = std::move(onBadLine)]() -> std::optional<ScriptAction> {
        if (!*read)
            return std::nullopt;
        try {
            auto action = (*read)();
            if (action)
                action->atMilliseconds -= begin;
            return action;
        } catch (const ScriptError& error) {
            *read = nullptr;  // the game comes back up to the line
            if (onBadLine)
                onBadLine(error.message);
            return std::nullopt;
        }
    };
}

void recordGameInProgress(InputRecorder& recorder, std::istream& journal,
                          const GameInProgress& game,
                          std::function<void(const std::string&)> onBadLine)
{
    const ScriptSource events = gameInProgressEvents(journal, game, std::move(onBadLine));
    while (const auto action = events()) {
        if (action->kind == ScriptAction::Kind::pointer)
            recorder.pointer(action->atMilliseconds, action->x, action->y);
        else if (action->kind == ScriptAction::Kind::buttons)
            recorder.buttons(action->atMilliseconds, action->buttons);
        else if (action->kind == ScriptAction::Kind::key)
            recorder.key(action->atMilliseconds, action->text);
    }
}

std::string journalDirectory(const char* xdgStateHome, const char* home)
{
    // The XDG rule: a relative XDG_STATE_HOME is to be ignored.
    if (xdgStateHome && *xdgStateHome == '/')
        return std::string(xdgStateHome) + "/chess";
    if (home && *home)
        return std::string(home) + "/.local/state/chess";
    return {};
}
