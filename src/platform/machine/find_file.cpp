// The file lookup that ignores letter case, for the game's files and for the
// search of the data directory.
#include "platform/machine/find_file.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The names of the directory looked in last, by their lower case, each list
// in name order; listed again when the directory has changed since. A title
// picture asked for as "chess.GIF" is then found without reading the
// directory at every start.
struct Listing {
    fs::path dir;
    fs::file_time_type changed{};
    bool settled = false;  // changed well before it was listed
    std::map<std::string, std::vector<std::string>> names;
};

// A directory's change time has the grain of the system's coarse clock: a
// listing made this soon after the change may miss a second change that
// kept the same time, so it is not kept.
constexpr auto settledAfter = std::chrono::seconds(2);

Listing listing;

const std::vector<std::string>* namesLike(const fs::path& dir, const std::string& name)
{
    std::error_code error;
    const fs::path where = dir.empty() ? fs::path(".") : dir;
    const fs::path absolute = fs::absolute(where, error);
    const fs::file_time_type changed = fs::last_write_time(where, error);
    if (error)
        return nullptr;
    if (absolute != listing.dir || changed != listing.changed || !listing.settled) {
        listing = {
            absolute, changed, fs::file_time_type::clock::now() - changed > settledAfter, {}};
        for (const auto& entry : fs::directory_iterator(where, error)) {
            const std::string candidate = entry.path().filename().string();
            listing.names[lowerCase(candidate)].push_back(candidate);
        }
        for (auto& [lower, names] : listing.names)
            std::sort(names.begin(), names.end());
        if (error)
            listing = {};  // a directory that could not be read whole is read again
    }
    const auto found = listing.names.find(lowerCase(name));
    return found == listing.names.end() ? nullptr : &found->second;
}

}  // namespace

std::optional<fs::path> findFile(const fs::path& dir, const std::string& name)
{
    std::error_code error;
    if (name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    // A name that is there but is no regular file is taken as it is, so that
    // its reader names what it is (a directory, a FIFO, a device).
    if (fs::exists(fs::status(dir / name, error)))
        return dir / name;
    if (const std::vector<std::string>* names = namesLike(dir, name))
        for (const std::string& candidate : *names)
            if (fs::is_regular_file(dir / candidate, error))
                return dir / candidate;
    return std::nullopt;
}
