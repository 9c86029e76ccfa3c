// Scripts of input events for the headless host: clicks on board squares or
// screen pixels, pointer moves, keys, waits and screenshots, laid out on the
// clock the way a person would make them; or, as the window program records
// them, each event of the mouse driver and the keyboard at its time.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

struct ScriptAction {
    enum class Kind { pointer, buttons, key, shot };
    std::int64_t atMilliseconds = 0;  // from the start of the script
    Kind kind = Kind::pointer;
    int x = 0, y = 0;  // pointer, in the mouse driver's 640x200 space
    int buttons = 0;
    std::string text;  // the key, or the shot's name
};

struct ScriptError {
    std::string message;
};

// Reads the script text; a line it cannot read throws ScriptError naming it.
std::vector<ScriptAction> parseInputScript(const std::string& text);
// The same actions, read from `in` a line at a time as they are asked for
// (nullopt after the last), so that a long script takes no more memory than
// a short one; `in` must outlive the reader. A line longer than
// scriptLineLimit throws ScriptError.
//
// A last line without its line end was cut short (a full disk, a killed
// recorder): it is left out, with `onCutLine` told once, when it cannot be
// read or the script is a recording, whose every line ends. At most
// `lineCount` lines are read.
std::function<std::optional<ScriptAction>()>
readInputScript(std::istream& in, std::function<void(const std::string& warning)> onCutLine = {},
                std::size_t lineCount = static_cast<std::size_t>(-1));

// The same for a journal, which a power cut or a damaged disk may have
// spoilt: a line that cannot be read (too long, not a script line, a NUL) is
// passed over with `onBadLine` told, a time that goes back is taken as the one
// before it, and a last line without its end is left out, `onBadLine` told.
// `firstLine` is the number of the first line read, for the names.
std::function<std::optional<ScriptAction>()>
readJournalScript(std::istream& in, std::function<void(const std::string& warning)> onBadLine = {},
                  std::size_t lineCount = static_cast<std::size_t>(-1), int firstLine = 1);

// One line of `in` into `line`, without its end; false at the end of the
// input. `ended`: whether it had its line end. Throws ScriptError for a line
// longer than scriptLineLimit (`number` names it).
bool readScriptLine(std::istream& in, std::string& line, bool& ended, int number);

// The key the keyboard delivers for a script key name ("n", "esc", "f1", ...);
// empty when the name is unknown.
std::string scriptKey(const std::string& name);
// The script name of a key the keyboard delivers; empty when it has none.
std::string scriptKeyName(const std::string& key);
