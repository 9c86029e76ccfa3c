// Screenshots: the screen as an indexed-colour PNG whose palette holds the
// screen's 256 entries, so pixel values are the screen's colour indices.
#pragma once

#include <string>

// Written whole or not at all; the error naming the file, empty on success.
std::string writeScreenPng(const std::string& path);
