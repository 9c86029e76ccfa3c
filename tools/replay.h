// The state report of the replay tool.
#pragma once

#include <string>

// The game's state and the screen's text as one JSON object; `moreFields`
// are further lines of it ("  \"name\": value,\n").
// `fen` is the position with its move counters, when they are known (else
// the position's with "0 1").
std::string replayReport(const std::string& ended, const std::string& moreFields = "",
                         const std::string& fen = "");
// Text as a JSON string, quotes included.
std::string jsonQuoted(const std::string& text);
