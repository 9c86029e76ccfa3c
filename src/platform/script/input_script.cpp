// Reading input scripts into timed actions.
#include "platform/script/input_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/machine/file_reader.h"
#include "platform/machine/key_names.h"
#include "platform/script/decimal_text.h"
#include "platform/script/input_record.h"
#include "shared/board_place.h"

namespace {

constexpr int moveMilliseconds = 20;    // time a pointer move takes
constexpr int pressMilliseconds = 100;  // how long a click holds the button
constexpr int keyMilliseconds = 20;
constexpr double longestScriptSeconds = 9e12;
// A journal's lines read ahead while a button is held, at most.
constexpr std::size_t readAheadLimit = 4096;

// Board squares as the game lays them out in play.
constexpr int boardLeft = boardPlace::leftInPlay, boardTop = boardPlace::top,
              squareSize = boardPlace::squareSize;

class Planner {
public:
    void moveTo(int x, int y)
    {
        add(ScriptAction::Kind::pointer, x, y);
        pointerX = x;
        pointerY = y;
        time += moveMilliseconds;
    }

    // A person's click: onto the spot (away and back when already there, so
    // the program sees a move), the buttons down, held, and up.
    void click(int x, int y, int buttons)
    {
        if (x == pointerX && y == pointerY)
            moveTo(x == 638 ? x - 2 : x + 2, y);
        moveTo(x, y);
        ScriptAction& down = add(ScriptAction::Kind::buttons, 0, 0);
        down.buttons = buttons;
        time += pressMilliseconds;
        add(ScriptAction::Kind::buttons, 0, 0);
        time += moveMilliseconds;
    }

    void key(const std::string& key)
    {
        add(ScriptAction::Kind::key, 0, 0).text = key;
        time += keyMilliseconds;
    }

    void shot(const std::string& name) { add(ScriptAction::Kind::shot, 0, 0).text = name; }

    // The pointer and the buttons as the mouse driver has them, for recorded
    // sessions: no planning, just the event.
    void pointer(int x, int y)
    {
        add(ScriptAction::Kind::pointer, x, y);
        pointerX = x;
        pointerY = y;
        time += moveMilliseconds;
    }

    void buttons(int buttons)
    {
        add(ScriptAction::Kind::buttons, 0, 0).buttons = buttons;
        time += moveMilliseconds;
    }

    // The clock set to a time from the start; never back past an action or
    // an earlier "at" (a journal's marks are times too). A journal's time
    // that goes back (a damaged digit before it) is taken as the last one.
    bool at(std::int64_t milliseconds)
    {
        if (milliseconds < latest && !clampTimes)
            return false;
        milliseconds = std::max(milliseconds, latest);
        time = latest = milliseconds;
        return true;
    }

    void wait(double seconds) { time += static_cast<std::int64_t>(std::llround(seconds * 1000)); }

    std::vector<ScriptAction> actions;
    bool clampTimes = false;

    // Where the plan stands, to go back to when a line turns out damaged.
    struct Mark {
        std::size_t actions;
        std::int64_t time, latest;
        int pointerX, pointerY;
    };
    Mark mark() const { return {actions.size(), time, latest, pointerX, pointerY}; }
    void restore(const Mark& m)
    {
        actions.resize(m.actions);
        time = m.time;
        latest = m.latest;
        pointerX = m.pointerX;
        pointerY = m.pointerY;
    }

private:
    ScriptAction& add(ScriptAction::Kind kind, int x, int y)
    {
        actions.push_back(
            {.atMilliseconds = time, .kind = kind, .x = x, .y = y, .buttons = 0, .text = {}});
        latest = time;
        return actions.back();
    }

    std::int64_t time = 0;
    std::int64_t latest = 0;  // the last action's or "at" time, kept when the actions are taken
    int pointerX = 320, pointerY = 100;  // where the mouse driver starts
};

int buttonsOf(const std::string& word)
{
    if (word == "left" || word == "leftxy")
        return 1;
    if (word == "right" || word == "rightxy")
        return 2;
    if (word == "both" || word == "bothxy")
        return 3;
    return 0;
}

}  // namespace

std::string scriptKey(const std::string& name)
{
    if (name.size() == 1)
        return name;
    // Names are read in any case, with the other common names of two keys.
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "escape")
        lower = "esc";
    else if (lower == "return")
        lower = "enter";
    return namedKey(KeyNaming::script, lower);
}

std::string scriptKeyName(const std::string& key)
{
    if (key.size() == 1 && key[0] > ' ' && key[0] < 0x7F && key[0] != '#')
        return key;
    return keyName(KeyNaming::script, key);
}

namespace {

// A whole number, or nullopt when the word is none.
std::optional<long> wholeNumber(const std::string& word)
{
    long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

// Seconds from 0 on, or nullopt when the word is none. A session has no
// length limit; only a time the clock cannot hold (about 290 million years)
// is refused.
std::optional<double> seconds(const std::string& word)
{
    // As strtod reads it, not from_chars: the web build's library has no
    // floating from_chars.
    char* end = nullptr;
    const double value = readDecimal(word.c_str(), &end);
    if (word.empty() || end != word.c_str() + word.size() ||
        !(value >= 0 && value <= longestScriptSeconds))
        return std::nullopt;
    return value;
}

// The text with its unprintable bytes escaped, a NUL as "\0", another as
// "\xNN", so that a damaged line is shown whole.
std::string printable(const std::string& text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            shown += "\\0";
        } else if (byte < 0x20 || byte >= 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

// Plans one line of a script; a line it cannot read throws ScriptError with
// its number, the line and why.
void planLine(Planner& plan, std::string line, int number)
{
    if (const auto hash = line.find('#'); hash != std::string::npos)
        line.erase(hash);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    std::istringstream words(line);
    std::string word;
    if (!(words >> word))
        return;
    const auto fail = [&](const std::string& why) {
        throw ScriptError{
            printable("script line " + std::to_string(number) + ": " + line + ": " + why)};
    };
    // The word after `what`, which the line must have.
    const auto next = [&](const std::string& what) {
        std::string value;
        if (!(words >> value))
            fail(word + " needs " + what);
        return value;
    };
    const auto lineEnds = [&] {
        if (std::string rest; words >> rest)
            fail("'" + rest + "' after the end of a " + word + " line");
    };
    // A whole number named `name` from `low` to `high`, `where` says of what.
    const auto whole = [&](const std::string& name, int low, int high, const std::string& where) {
        const std::string text = next("a " + name);
        const auto value = wholeNumber(text);
        if (!value)
            fail(name + " '" + text + "' is not a whole number");
        if (*value < low || *value > high)
            fail(name + " " + text + " is " + where + " (" + std::to_string(low) + " to " +
                 std::to_string(high) + ")");
        return static_cast<int>(*value);
    };
    const auto pixel = [&](const std::string& where, int width) {
        const int x = whole("x", 0, width - 1, where);
        const int y = whole("y", 0, 199, where);
        lineEnds();
        return std::pair<int, int>(x, y);
    };
    if (word == "at") {
        // "at S": what follows on the line happens S seconds from the start.
        const std::string text = next("a time in seconds");
        const auto at = seconds(text);
        if (!at)
            fail("the time '" + text + "' is not a number of seconds, 0 or more");
        if (!plan.at(static_cast<std::int64_t>(std::llround(*at * 1000))))
            fail("the time " + text + " is before that of the event before");
        if (!(words >> word))
            return;
    }
    if (word == "left" || word == "right" || word == "both") {
        const int row = whole("row", 0, 7, "off the board");
        const int column = whole("column", 0, 7, "off the board");
        lineEnds();
        const int x = boardLeft + squareSize * column + squareSize / 2;
        const int y = boardTop + squareSize * row + squareSize / 2;
        plan.click(2 * x, y, buttonsOf(word));
    } else if (word == "leftxy" || word == "rightxy" || word == "bothxy") {
        const auto [x, y] = pixel("off the screen", 320);
        plan.click(2 * x, y, buttonsOf(word));
    } else if (word == "move") {
        const auto [x, y] = pixel("off the screen", 320);
        plan.moveTo(2 * x, y);
    } else if (word == "pointer") {
        const auto [x, y] = pixel("outside the mouse driver's range", 640);
        plan.pointer(x, y);
    } else if (word == "buttons") {
        const int buttons = whole("buttons", 0, 3, "no state of the mouse buttons");
        lineEnds();
        plan.buttons(buttons);
    } else if (word == "key") {
        const std::string name = next("a key name");
        lineEnds();
        if (scriptKey(name).empty())
            fail("no key is named '" + name +
                 "' (a character, esc, enter, space, backspace, tab, up, down, left, right, "
                 "home, end, pageup, pagedown, insert, delete, hash, f1 to f10)");
        plan.key(scriptKey(name));
    } else if (word == "wait") {
        const std::string text = next("a number of seconds");
        lineEnds();
        const auto wait = seconds(text);
        if (!wait)
            fail("'" + text + "' is not a number of seconds, 0 or more");
        plan.wait(*wait);
    } else if (word == "shot") {
        const std::string name = next("a picture name");
        lineEnds();
        // The name becomes a file name: plain characters only, no path.
        if (name[0] == '.' ||
            name.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") !=
                std::string::npos)
            fail("the picture name '" + name +
                 "' may hold only letters, digits, '.', '_' and '-', and not begin with '.'");
        plan.shot(name);
    } else {
        fail("'" + word +
             "' is no script word (left, right, both, leftxy, rightxy, bothxy, move, key, wait, "
             "shot, pointer, buttons, at)");
    }
}

}  // namespace

bool readScriptLine(std::istream& in, std::string& line, bool& ended, int number)
{
    line.clear();
    ended = false;
    std::streambuf* buffer = in.rdbuf();
    if (!buffer || !in.good())
        return false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return !line.empty();
        }
        if (c == '\n') {
            ended = true;
            return true;
        }
        if (line.size() >= scriptLineLimit)
            throw ScriptError{"script line " + std::to_string(number) + " is longer than " +
                              std::to_string(scriptLineLimit) + " characters"};
        line += static_cast<char>(c);
    }
}

std::vector<ScriptAction> parseInputScript(const std::string& text)
{
    std::istringstream lines(text);
    const auto read = readInputScript(lines);
    std::vector<ScriptAction> actions;
    while (auto action = read())
        actions.push_back(std::move(*action));
    return actions;
}

namespace {

using ActionSource = std::function<std::optional<ScriptAction>()>;

// The rest of a line too long to read, up to its end.
void skipLine(std::istream& in)
{
    std::streambuf* buffer = in.rdbuf();
    for (int c = buffer->sbumpc(); c != '\n'; c = buffer->sbumpc())
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return;
        }
}

// One whole line of a journal, which a damaged disk may have spoilt, planned
// so that the damage costs the events of that line alone:
// - a line that cannot be read is named and passed over; when its end was
//   lost and the next line runs into it, that next line is read from its own
//   "at";
// - a line the same as the one before is a doubled line, passed over: the
//   recorder writes only changes;
// - a press of the buttons already held, or of another button alone, is a
//   release and a press: the release was on a damaged line.
template <class Tell>
void readJournalLine(Planner& plan, std::size_t taken, const std::string& line, int number,
                     std::string& lastLine, int& held, const Tell& tell)
{
    if (!line.empty() && line == lastLine) {
        tell(printable("script line " + std::to_string(number) + ": " + line) +
             ": the line before it again; it is left out");
        return;
    }
    lastLine = line;
    const Planner::Mark before = plan.mark();
    try {
        planLine(plan, line, number);
    } catch (const ScriptError& error) {
        plan.restore(before);
        tell(error.message + "; it is left out");
        if (const std::size_t at = line.rfind("at "); at != std::string::npos && at > 0) {
            try {
                planLine(plan, line.substr(at), number);
            } catch (const ScriptError&) {
                plan.restore(before);
            }
        }
    }
    std::vector<ScriptAction>& actions = plan.actions;
    for (std::size_t i = before.actions; i < actions.size(); ++i) {
        if (actions[i].kind != ScriptAction::Kind::buttons)
            continue;
        const int buttons = actions[i].buttons;
        if (buttons != 0 && held != 0 && (buttons == held || (buttons & held) == 0)) {
            // The release goes where it was lost: after the press, before
            // the pointer moved on, when the press is still to be taken.
            std::size_t press = i;
            while (press > taken && actions[press - 1].kind != ScriptAction::Kind::buttons)
                --press;
            const bool found = press > taken;
            const std::size_t at = found ? press : i;
            ScriptAction release = actions[i];
            release.buttons = 0;
            if (found)
                release.atMilliseconds =
                    actions[press - 1].atMilliseconds +
                    (actions[at].atMilliseconds - actions[press - 1].atMilliseconds) / 2;
            actions.insert(actions.begin() + static_cast<std::ptrdiff_t>(at), release);
            ++i;
        }
        held = actions[i].buttons;
    }
}

ActionSource readScript(std::istream& in, std::function<void(const std::string&)> onCutLine,
                        std::size_t lineCount, bool journal, int firstLine = 1)
{
    struct Reading {
        Planner plan;
        std::size_t taken = 0;
        int number = 0;
        bool recording = false;  // its every line ends: a last one without an end was cut
        std::string lastLine;    // a journal's line before, to find a doubled one
        int held = 0;            // the buttons as its last buttons line left them
        bool finished = false;   // no line is left to read
    };
    auto reading = std::make_shared<Reading>();
    reading->plan.clampTimes = journal;
    const int skipped = firstLine - 1;  // lines before the first read
    return [&in, reading, onCutLine = std::move(onCutLine), lineCount, journal,
            skipped]() -> std::optional<ScriptAction> {
        auto& r = *reading;
        const auto tell = [&](const std::string& warning) {
            if (onCutLine)
                onCutLine(warning);
        };
        // While a journal's buttons are held, its lines are read ahead to
        // the next buttons line, which may show a release lost before it.
        const auto holding = [&] {
            return journal && r.held != 0 && !r.finished &&
                   r.plan.actions.size() - r.taken < readAheadLimit;
        };
        while (r.taken == r.plan.actions.size() || holding()) {
            if (r.taken == r.plan.actions.size()) {
                r.plan.actions.clear();
                r.taken = 0;
            }
            const auto finish = [&]() -> bool {
                r.finished = true;
                return r.taken < r.plan.actions.size();
            };
            std::string line;
            bool ended = false;
            if (r.finished || static_cast<std::size_t>(r.number) >= lineCount) {
                if (finish())
                    break;
                return std::nullopt;
            }
            try {
                if (!readScriptLine(in, line, ended, r.number + 1 + skipped)) {
                    if (finish())
                        break;
                    return std::nullopt;
                }
            } catch (const ScriptError& error) {
                if (!journal)
                    throw;
                ++r.number;
                skipLine(in);
                tell(error.message + "; it is left out");
                continue;
            }
            ++r.number;
            if (r.number == 1)
                r.recording = line.rfind(recordingHeader, 0) == 0;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (ended && !journal) {
                planLine(r.plan, line, r.number + skipped);
                continue;
            }
            if (ended) {
                readJournalLine(r.plan, r.taken, line, r.number + skipped, r.lastLine, r.held,
                                tell);
                continue;
            }
            // The last line, without its end.
            const auto cut = [&] {
                tell("script line " + std::to_string(r.number + skipped) +
                     " is cut short and left out");
                return finish();
            };
            if (r.recording || journal) {
                if (cut())
                    break;
                return std::nullopt;
            }
            try {
                planLine(r.plan, line, r.number + skipped);
            } catch (const ScriptError&) {
                if (cut())
                    break;
                return std::nullopt;
            }
        }
        return std::move(r.plan.actions[r.taken++]);
    };
}

}  // namespace

ActionSource readInputScript(std::istream& in, std::function<void(const std::string&)> onCutLine,
                             std::size_t lineCount)
{
    return readScript(in, std::move(onCutLine), lineCount, false);
}

ActionSource readJournalScript(std::istream& in, std::function<void(const std::string&)> onBadLine,
                               std::size_t lineCount, int firstLine)
{
    return readScript(in, std::move(onBadLine), lineCount, true, firstLine);
}
