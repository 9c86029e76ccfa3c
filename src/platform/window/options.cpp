// The window program's options, as a table: a name, the value it takes (if
// any), what it sets and the line --help prints for it.
#include "platform/window/options.h"

#include <charconv>

#include "platform/start/option_table.h"

namespace {

using Row = OptionRow<Options>;

// Turns the command line into an Options value and prints the help, both from one static table.
// Each row pairs a name, its value's placeholder (null for a plain switch) and its help line with
// a setter that writes into Options. The setters written out here return an empty string when they
// accept the value and the message for the user when they refuse it. parseOptions hands the table
// to parseCommandLine, and optionsHelp hands the same table to optionLines, so a new option needs
// just a new row.
const std::vector<Row>& optionTable()
{
    static const std::vector<Row> table = {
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
             // --window clears this same field, so whichever of the two is applied last decides.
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
             // from_chars takes no leading space or plus sign and stops at the first character
             // that does not fit, so the end has to be compared as well: "3x" yields 3 but stops
             // before the x and is refused. An empty value or a number too large for int comes
             // back as an error, and "-2" parses but falls below 1.
             const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
             if (error != std::errc() || end != v.data() + v.size() || n < 1 || n > largestScale)
                 return "--scale needs a whole number from 1 to " + std::to_string(largestScale) +
                        ", not '" + v + "'";
             // Reached only by a number within the range; a refused one leaves the earlier scale
             // in place. The help line spells out its 16, while the check uses largestScale, so
             // the two have to be changed together.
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
             // Written as std::string() because a lambda's return statements must all deduce the
             // same type, and the refusal above is a std::string.
             return std::string();
         }},
        {"--speak", nullptr,
         "read each move and the game's messages aloud through speech-dispatcher",
         [](Options& o, const std::string&) { return setFlag(o.speak); }},
        {"--coordinates", nullptr,
         "show a-h under the board and 1-8 beside it, outside the picture",
         [](Options& o, const std::string&) {
             o.coordinates = true;
             return std::string();
         }},
        {"--no-coordinates", nullptr, "show the picture alone, without them",
         [](Options& o, const std::string&) {
             // The opposite of --coordinates on the same field, so here too the last one applied
             // holds.
             o.coordinates = false;
             return std::string();
         }},
        {"--new", nullptr, "start a new game, not the one left in progress",
         [](Options& o, const std::string&) { return setFlag(o.newGame); }},
        {"--record", "FILE", "write the session's input to FILE as a script for chess-replay",
         [](Options& o, const std::string& v) {
             o.recordPath = v;
             // Only the exact value "-" is refused for this reason. Other names are stored without
             // being opened, so an unwritable file does not show up here.
             if (v == "-")
                 return std::string("--record -: the standard output carries the game's text "
                                    "screen; name a file, a FIFO or a device");
             return v.empty() ? std::string("--record needs a file") : std::string();
         }},
        {"--remote", nullptr,
         "host a remote game: print the link for the other player, who plays on their own device",
         [](Options& o, const std::string&) { return setFlag(o.remote); }},
        {"--side", "N",
         "the side this device plays in the remote game it hosts: 1 (grey) or 2 (red)",
         [](Options& o, const std::string& v) {
             // Compared as text, not as a number, so "01" and "+1" are refused as well. Past this
             // check the value is "1" or "2", which is why the next line needs to test for just
             // one of them.
             if (v != "1" && v != "2")
                 return "--side takes 1 or 2, not '" + v + "'";
             o.side = v == "2" ? 2 : 1;
             return std::string();
         }},
        {"--join", "LINK", "join the remote game of LINK, from the player who hosts it",
         [](Options& o, const std::string& v) {
             o.join = v;
             return v.empty() ? std::string("--join needs the link") : std::string();
         }},
        {"--remote-config", "FILE",
         "take a remote game's signalling server and ICE servers from FILE (JSON, as "
         "scripts/web's)",
         [](Options& o, const std::string& v) {
             // Only the name is stored; the file is neither opened nor parsed at this point.
             o.remoteConfig = v;
             return v.empty() ? std::string("--remote-config needs a file") : std::string();
         }},
    };
    return table;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& arguments)
{
    ParsedOptions parsed;
    // Setters write straight into parsed.options, some of them before they check their value, so
    // when error is set the options may be partly filled.
    parsed.error = parseCommandLine(optionTable(), arguments, parsed.options);
    return parsed;
}

std::string optionsHelp(const std::string& program)
{
    std::string text =
        "usage: " + program +
        " [OPTION...]\n"
        "A chess game for two players at one screen, in the style of an early-90s VGA game.\n\n";
    text += optionLines(optionTable());
    // Unlike the option lines, this text is written by hand: a new pair of opposite options or a
    // changed key has to be entered here too.
    text += "\nOf --fullscreen and --window, and of --coordinates and --no-coordinates, the last\n"
            "one given wins.\n"
            "Keys: Alt+Enter full screen, Alt+M sound on/off, N new game, Esc give up;\n"
            "a move typed as its squares or as written (e2e4, Qh4+; Backspace corrects) and\n"
            "Enter plays it; the arrows walk the board, Enter or Space chooses and places;\n"
            "L the last move, ?e4 ?n ?h and Enter ask the board; with --speak, P reads out\n"
            "where the pieces stand, Ctrl stops the speech, F2 files as words, F3 fewer words.\n"
            "Settings (window size, full screen, coordinates) are kept in "
            "$XDG_CONFIG_HOME/chess/settings.\n";
    return text;
}
