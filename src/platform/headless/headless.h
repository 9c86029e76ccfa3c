// The headless host: the screen in memory, a scripted clock, keyboard and
// pointer, no window, no sound device and no waiting. Tests and the replay
// tool run the program on it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/script/input_script.h"
#include "platform/script/script_player.h"

// Thrown by an input poll once the script is used up and the program waits.
struct HostStop {};

// A fresh machine: text screen, default palette, empty key buffer, the mouse
// driver's start state, the clock at noon, no script.
void headlessReset();
void headlessLoadScript(std::vector<ScriptAction> script);
// The script's actions as they are needed (script_player.h).
void headlessStreamScript(ScriptSource source);
void headlessOnShot(std::function<void(const std::string& name)> hook);
// Called at every look at the pointer, that is once each cycle of the
// program's input wait: after each pass of the main loop the program has been
// through at least one.
void headlessOnPointerPoll(std::function<void()> hook);
// Called when the title pause begins.
void headlessOnTitlePause(std::function<void()> hook);
// Called where the program settles, at the top of each pass of its main loop.
void headlessOnSettled(std::function<void()> hook);
// The script player's clock and where its script stands, for a checkpoint;
// and the script's actions from a checkpoint on, played on its timing.
ScriptPlayer::Timing headlessTiming();
std::size_t headlessActionsMade();
std::optional<ScriptAction> headlessPendingAction();
void headlessResume(ScriptSource source, const ScriptPlayer::Timing& timing);
// What the program printed on the start-up's text screen.
const std::string& headlessTextScreen();
// Clock time since the script began (script times count from there).
std::int64_t headlessScriptMilliseconds();
// Moves the scripted clock on.
void headlessAdvanceClock(std::int64_t milliseconds);
// Whether long idle stretches are shortened (on after a reset); the program
// cannot tell, and a test can compare.
void headlessShortenIdle(bool on);
// Clock time each key or pointer poll takes.
constexpr int headlessPollMilliseconds = scriptPollMilliseconds;
