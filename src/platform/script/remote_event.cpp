// Reading a remote game's lines with the script reader.
#include "platform/script/remote_event.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The event of one recorded line ("pointer X Y", "buttons B", "key K"), as
// the script reader plans it; nullopt for anything else.
std::optional<ScriptAction> recordedEvent(const std::string& text)
{
    const auto space = text.find(' ');
    const std::string word = text.substr(0, space);
    // The reader plans other kinds too, a screenshot among them, so the first word is checked
    // before it sees the line. Without a space in the text, the whole text is the word.
    if (word != "pointer" && word != "buttons" && word != "key")
        return std::nullopt;
    try {
        auto actions = parseInputScript(text + "\n");
        // The caller gets one event or nothing: a text the reader plans as no action or as several
        // is refused.
        if (actions.size() != 1)
            return std::nullopt;
        return actions.front();
    } catch (const ScriptError&) {
        return std::nullopt;
    }
}

// Refuses an empty line, one over the limit and any control character. A newline inside would
// otherwise give the script reader a second line to plan. The cast to unsigned lets bytes from
// 0x80 up pass where char is signed.
bool plainLine(std::string_view line)
{
    if (line.empty() || line.size() > remoteLineLimit)
        return false;
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// The milliseconds of "at S ...", and what follows the time.
std::optional<std::int64_t> timeOf(const std::string& line, std::string& rest)
{
    if (line.rfind("at ", 0) != 0)
        return std::nullopt;
    // The search starts behind "at ", so "at 12.345 buttons 1" gives the seconds "12.345" and the
    // rest "buttons 1". Without a second space the rest is empty.
    const auto end = line.find(' ', 3);
    const std::string seconds = line.substr(3, end == std::string::npos ? end : end - 3);
    try {
        // The reader's own check of the time ("at S" alone plans nothing).
        parseInputScript("at " + seconds + "\n");
    } catch (const ScriptError&) {
        return std::nullopt;
    }
    rest = end == std::string::npos ? "" : line.substr(end + 1);
    // Rounded, not cut: 12.345 has no exact binary form, and a product just below 12345 would lose
    // a millisecond.
    return static_cast<std::int64_t>(std::llround(std::strtod(seconds.c_str(), nullptr) * 1000));
}

}  // namespace

std::optional<RemoteEvent> readRemoteInput(std::string_view line)
{
    if (!plainLine(line))
        return std::nullopt;
    auto action = recordedEvent(std::string(line));
    if (!action)
        return std::nullopt;
    action->atMilliseconds = 0;
    return RemoteEvent{.atMilliseconds = 0, .action = std::move(action), .mark = {}};
}

std::optional<RemoteEvent> readRemoteStreamLine(std::string_view text)
{
    if (!plainLine(text))
        return std::nullopt;
    const std::string line(text);
    std::string rest;
    const auto at = timeOf(line, rest);
    if (!at)
        return std::nullopt;
    RemoteEvent event{.atMilliseconds = *at, .action = std::nullopt, .mark = {}};
    // A mark keeps its "# " and is not parsed further; the event then has no action.
    if (rest.rfind("# ", 0) == 0) {
        event.mark = rest;
        return event;
    }
    // A time with nothing after it ends here, since an empty rest is no event.
    event.action = recordedEvent(rest);
    if (!event.action)
        return std::nullopt;
    // The reader saw the event without its "at", so the line's time is put in here.
    event.action->atMilliseconds = *at;
    return event;
}

std::string rebasedLine(std::string_view text, std::int64_t begin)
{
    const std::string line(text.substr(0, text.find('\n')));
    std::string rest;
    const auto at = timeOf(line, rest);
    if (!at || *at < begin)
        return {};
    // Not negative after the check above, so the remainder is a plain 0 to 999: "at 12.345 key n"
    // with begin 12000 becomes "at 0.345 key n".
    const std::int64_t t = *at - begin;
    char time[32];
    std::snprintf(time, sizeof time, "at %lld.%03lld", static_cast<long long>(t / 1000),
                  static_cast<long long>(t % 1000));
    return rest.empty() ? time : time + (" " + rest);
}

std::string remoteInputLine(const ScriptAction& action)
{
    switch (action.kind) {
    case ScriptAction::Kind::pointer:
        return "pointer " + std::to_string(action.x) + " " + std::to_string(action.y);
    case ScriptAction::Kind::buttons:
        return "buttons " + std::to_string(action.buttons);
    case ScriptAction::Kind::key:
        // A key without a name gives an empty line, not a bare "key ".
        return scriptKeyName(action.text).empty() ? "" : "key " + scriptKeyName(action.text);
    case ScriptAction::Kind::shot:
        break;
    }
    return {};
}

ScriptAction inputAction(ScriptAction::Kind kind, int x, int y, int buttons, const std::string& key)
{
    ScriptAction action;
    action.kind = kind;
    action.x = x;
    action.y = y;
    action.buttons = buttons;
    action.text = key;
    return action;
}
