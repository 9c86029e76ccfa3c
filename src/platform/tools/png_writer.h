// Screenshots: the screen as an indexed-colour PNG whose palette holds the
// screen's 256 entries, so pixel values are the screen's colour indices.
#pragma once

#include <string>

// False when the file cannot be written.
bool writeScreenPng(const std::string& path);
