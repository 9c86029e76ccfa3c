// Finding a file by name the way the game's DOS names are found on any file
// system: the exact name, else one that differs from it only in letter case.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The file `name` in `dir` (the current directory when `dir` is empty),
// whatever its kind, else the first regular file in name order that differs
// from it only in letter case; nothing when there is none, or when `name` is not a plain file name.
std::optional<std::filesystem::path> findFile(const std::filesystem::path& dir,
                                              const std::string& name);
