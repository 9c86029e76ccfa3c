// The window program's options, as a table: a name, the value it takes (if
// any), what it sets and the line --help prints for it.
#include "platform/window/options.h"

#include <charconv>
#include <functional>

namespace {

struct OptionRow {
    const char* name;
    const char* value;  // the value's name in --help; nullptr: the option takes none
    const char* help;
    // Sets the option; returns an error text for a bad value, else "".
    std::function<std::string(Options&, const std::string&)> apply;
};

std::string setFlag(bool& flag)
{
    flag = true;
    return {};
}

const std::vector<OptionRow>& optionTable()
{
    static const std::vector<OptionRow> table = {
        {"--help", nullptr, "print this help and exit",
         [](Options& o, const std::string&) { return setFlag(o.help); }},
        {"--version", nullptr, "print the version and exit",
         [](Options& o, const std::string&) { return setFlag(o.version); }},
        {"--data", "DIR", "take the game's data files from DIR",
         [](Options& o, const std::string& v) {
             o.dataDir = v;
             return v.empty() ? std::string("--data needs a directory") : std::string();
         }},
        {"--fullscreen", nullptr, "start in full screen",
         [](Options& o, const std::string&) {
             o.fullscreen = true;
             return std::string();
         }},
        {"--window", nullptr, "start in a window",
         [](Options& o, const std::string&) {
             o.fullscreen = false;
             return std::string();
         }},
        {"--scale", "N", "start with a window of N times 320x240 (1 to 16)",
         [](Options& o, const std::string& v) {
             int n = 0;
             const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
             if (error != std::errc() || end != v.data() + v.size() || n < 1 || n > largestScale)
                 return "--scale needs a whole number from 1 to " + std::to_string(largestScale) +
                        ", not '" + v + "'";
             o.scale = n;
             return std::string();
         }},
        {"--mute", nullptr, "start without sound (Alt+M switches it on and off)",
         [](Options& o, const std::string&) { return setFlag(o.mute); }},
        {"--renderer", "NAME",
         "draw the picture with 'software' (the default: the least memory) or 'gpu' (OpenGL)",
         [](Options& o, const std::string& v) {
             if (v == "software")
                 o.renderer = Options::Renderer::software;
             else if (v == "gpu")
                 o.renderer = Options::Renderer::gpu;
             else
                 return "--renderer takes software or gpu, not '" + v + "'";
             return std::string();
         }},
        {"--new", nullptr, "start a new game, not the one left in progress",
         [](Options& o, const std::string&) { return setFlag(o.newGame); }},
        {"--record", "FILE", "write the session's input to FILE as a script for chess-replay",
         [](Options& o, const std::string& v) {
             o.recordPath = v;
             if (v == "-")
                 return std::string("--record -: the standard output carries the game's text "
                                    "screen; name a file, a FIFO or a device");
             return v.empty() ? std::string("--record needs a file") : std::string();
         }},
    };
    return table;
}

// -h is the one short name: that of --help.
constexpr const char* helpAlias = "-h";

const OptionRow* findOption(const std::string& name)
{
    for (const OptionRow& row : optionTable())
        if (name == row.name || (name == helpAlias && row.name == std::string("--help")))
            return &row;
    return nullptr;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& arguments)
{
    ParsedOptions parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i], value;
        bool hasValue = false;
        // --name=value as well as --name value
        if (const auto equals = name.find('=');
            name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        const OptionRow* row = findOption(name);
        if (!row) {
            parsed.error = name.rfind("-", 0) == 0 ? "unknown option '" + name + "'"
                                                   : "unexpected argument '" + name + "'";
            break;
        }
        if (row->value && !hasValue) {
            if (i + 1 == arguments.size()) {
                parsed.error = name + " needs a value (" + row->value + ")";
                break;
            }
            value = arguments[++i];
        } else if (!row->value && hasValue) {
            parsed.error = name + " takes no value";
            break;
        }
        parsed.error = row->apply(parsed.options, value);
        if (!parsed.error.empty())
            break;
    }
    // One line on the terminal, whatever the arguments held.
    for (char& c : parsed.error)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return parsed;
}

std::string optionsHelp(const std::string& program)
{
    std::string text =
        "usage: " + program +
        " [OPTION...]\n"
        "A chess game for two players at one screen, in the style of an early-90s VGA game.\n\n";
    for (const OptionRow& row : optionTable()) {
        const std::string alias =
            row.name == std::string("--help") ? helpAlias + std::string(", ") : "";
        std::string left =
            "  " + alias + row.name + (row.value ? std::string(" ") + row.value : "");
        left.resize(std::max<std::size_t>(left.size() + 2, 20), ' ');
        text += left + row.help + "\n";
    }
    text += "\nOf --fullscreen and --window the last one given wins.\n"
            "Keys: Alt+Enter full screen, Alt+M sound on/off, N new game, Esc give up.\n"
            "Settings (window size, full screen) are kept in $XDG_CONFIG_HOME/chess/settings.\n";
    return text;
}
