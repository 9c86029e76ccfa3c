// The settings file: "name=value" lines; unknown names, bad lines and values
// out of range are passed over.
#include "platform/window/settings.h"

#include <charconv>
#include <sstream>
#include <string>

#include "platform/machine/file_reader.h"
#include "platform/machine/file_writer.h"

namespace fs = std::filesystem;

namespace {

// The text must be a number from end to end: "12" passes, while "", "12x", " 12", "+12" and a
// number too large for an int are refused.
bool wholeNumber(const std::string& text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

fs::path settingsPath(const char* xdgConfigHome, const char* home)
{
    // The XDG rule: a relative XDG_CONFIG_HOME is to be ignored.
    if (xdgConfigHome && *xdgConfigHome == '/')
        return fs::path(xdgConfigHome) / "chess" / "settings";
    if (home && *home)
        return fs::path(home) / ".config" / "chess" / "settings";
    // The empty path is passed on as it is: readSettings answers it with the defaults,
    // writeSettings with an error.
    return {};
}

WindowSettings readSettings(const fs::path& file, std::string* problem)
{
    WindowSettings settings;
    if (file.empty())
        return settings;
    std::string text;
    const std::string why = readBoundedFile(file.string(), settingsFileLimit, text);
    // A missing file is the first start; anything else odd is worth a word.
    if (problem && !why.empty() && why != "File not found")
        *problem = why + ": " + file.string();
    // After a failed read the stream is empty, so the loop does not run and the defaults are
    // returned.
    std::istringstream in(why.empty() ? text : std::string());
    // Held apart from the settings until the whole file is read, since the two are only accepted
    // as a pair.
    int width = 0, height = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        // Split at the first '=' with no trimming, so "width = 800" is passed over. When a name
        // comes twice, the later valid value wins.
        const std::string name = line.substr(0, equals), text = line.substr(equals + 1);
        int value = 0;
        if (!wholeNumber(text, value))
            continue;
        if (name == "width")
            width = value;
        else if (name == "height")
            height = value;
        else if (name == "fullscreen" && (value == 0 || value == 1))
            settings.fullscreen = value == 1;
        else if (name == "coordinates" && (value == 0 || value == 1))
            settings.coordinates = value == 1;
    }
    // One bad side drops both: width=800 with height=100 leaves 0 and 0, the default size. A saved
    // 0 is refused here too and so comes back as 0.
    if (width >= smallestWindowWidth && height >= smallestWindowHeight &&
        width <= largestWindowSide && height <= largestWindowSide) {
        settings.width = width;
        settings.height = height;
    }
    return settings;
}

std::string writeSettings(const fs::path& file, const WindowSettings& settings)
{
    if (file.empty())
        return "no place for the settings (neither XDG_CONFIG_HOME nor HOME is set)";
    std::error_code error;
    // A failure here is not reported by itself; the returned text is writeWholeFile's alone.
    fs::create_directories(file.parent_path(), error);
    std::ostringstream text;
    // readSettings skips this line for its '#', and takes the flags below only as 0 or 1.
    text << "# The chess window as it was last left.\n"
         << "width=" << settings.width << "\n"
         << "height=" << settings.height << "\n"
         << "fullscreen=" << (settings.fullscreen ? 1 : 0) << "\n"
         << "coordinates=" << (settings.coordinates ? 1 : 0) << "\n";
    return writeWholeFile(file.string(), text.str());
}
