// The settings file: "name=value" lines; unknown names, bad lines and values
// out of range are passed over.
#include "platform/window/settings.h"

#include <charconv>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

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
    return {};
}

WindowSettings readSettings(const fs::path& file)
{
    WindowSettings settings;
    if (file.empty())
        return settings;
    std::ifstream in(file);
    int width = 0, height = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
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
    }
    if (width >= smallestWindowWidth && height >= smallestWindowHeight &&
        width <= largestWindowSide && height <= largestWindowSide) {
        settings.width = width;
        settings.height = height;
    }
    return settings;
}

bool writeSettings(const fs::path& file, const WindowSettings& settings)
{
    if (file.empty())
        return false;
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    // Written beside it and renamed, so that a crash never leaves half a file.
    const fs::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "# The chess window as it was last left.\n"
            << "width=" << settings.width << "\n"
            << "height=" << settings.height << "\n"
            << "fullscreen=" << (settings.fullscreen ? 1 : 0) << "\n";
        if (!out.flush())
            return false;
    }
    fs::rename(temporary, file, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}
