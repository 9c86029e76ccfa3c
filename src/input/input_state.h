// The input's share of the game state: the latest input event and the two
// interrupt routines the mouse is reached through.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The latest input event as a command: none yet, a key typed (the new-game
// key N, in either case, on its own), a left click (choose) or a right click
// (place).
enum class Command : std::uint8_t { none, key, newGameKey, choose, place };

struct InputState {
    // The latest input event
    Command command = Command::none;
    std::int16_t buttonCode = 0;              // 1 left, 2 right, 3 both, 0 none
    std::int16_t pointerX = 0, pointerY = 0;  // the pointer in the driver's 640 x 200 space
    bool pointerOnBoard = false;  // whether the latest event came with the pointer over the board
    // The input wait throws away a click until the pointer moves: the drain
    // after an event, which a click at the same spot does not end.
    bool awaitingMovement = false;
    // The input wait has looked at the keys and the pointer once and found
    // nothing new: every event so far is taken in, and a key typed now is
    // the wait's to take (not thrown away with what is left of an event).
    bool waitingForInput = false;

    // The mouse routines
    std::string mouseCallRoutine;                         // the mouse call routine's bytes
    std::array<std::uint8_t, 53> interruptCallRoutine{};  // the interrupt routine's bytes
    std::size_t dataReadPosition = 0;                     // the next data line to read
};

// The input's state, inside the game's aggregate.
extern InputState& input;
