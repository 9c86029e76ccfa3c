// The file lookup that ignores letter case, for the game's files and for the
// search of the data directory.
#include "platform/machine/find_file.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<fs::path> findFile(const fs::path& dir, const std::string& name)
{
    std::error_code error;
    if (name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    if (fs::is_regular_file(dir / name, error))
        return dir / name;
    std::vector<std::string> matches;
    for (const auto& entry : fs::directory_iterator(dir.empty() ? "." : dir, error)) {
        const std::string candidate = entry.path().filename().string();
        if (sameIgnoringCase(candidate, name) && entry.is_regular_file(error))
            matches.push_back(candidate);
    }
    if (matches.empty())
        return std::nullopt;
    return dir / *std::min_element(matches.begin(), matches.end());
}
