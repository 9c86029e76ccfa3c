// Finding the game in progress in a journal, and its events for a replay.
#include "platform/script/journal.h"

#include <cstdlib>
#include <memory>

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
            }
            ++game.lines;
        }
    } catch (const ScriptError& error) {
        // A line far too long is no journal's: what came before it stands.
        game.warning = error.message;
    }
    return game;
}

ScriptSource gameInProgressEvents(std::istream& journal, const GameInProgress& game)
{
    journal.clear();
    journal.seekg(game.begin);
    auto read = std::make_shared<ScriptSource>(readInputScript(journal, {}, game.lines));
    const std::int64_t begin = game.beginTime;
    return [read, begin]() -> std::optional<ScriptAction> {
        auto action = (*read)();
        if (action)
            action->atMilliseconds -= begin;
        return action;
    };
}

void recordGameInProgress(InputRecorder& recorder, std::istream& journal,
                          const GameInProgress& game)
{
    const ScriptSource events = gameInProgressEvents(journal, game);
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
