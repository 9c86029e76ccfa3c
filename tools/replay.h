// The state report of the replay tool.
#pragma once

#include <string>

// The game's state and the screen's text as one JSON object.
std::string replayReport(const std::string& ended);
