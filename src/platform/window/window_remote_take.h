// A remote game's host in the window: an input event from either side taken
// into the game when the rule of who may act lets that side make it now.
#pragma once

#include <array>

#include "platform/script/input_script.h"

// An event from `side` (1 or 2): true when taken (or, for N and Y, asked).
bool windowRemoteTake(int side, const ScriptAction& action);
// The question waiting for the other side's answer: {what, the side that asked}.
std::array<int, 2> windowRemoteAsks();
// The game asked its question or had it answered.
void windowRemoteQuestionChanged(bool asking);

// The window takes an event in as if made at its own mouse and keyboard
// (window_input.cpp): into the machine and the journal.
void takePointer(int x, int y);
void takeButtons(int buttons);
void takeKey(const std::string& key);
