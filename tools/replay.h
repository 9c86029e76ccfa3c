// The state report of the replay tool.
#pragma once

#include <string>

// The game's state and the screen's text as one JSON object; `moreFields`
// are further lines of it ("  \"name\": value,\n").
std::string replayReport(const std::string& ended, const std::string& moreFields = "");
// Text as a JSON string, quotes included.
std::string jsonQuoted(const std::string& text);
