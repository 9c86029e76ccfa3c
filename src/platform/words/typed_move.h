// A move typed as text ("e2e4", "e2 e4", "e2-e4"), played as the two clicks
// the game expects: the left button on the piece (choose), then the right
// button on its square (place), each let go and followed by a small stir of
// the pointer, as a hand on a mouse does, so that the game takes each click
// as an event of its own.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

struct TypedMove {
    int fromRow = 0, fromCol = 0, toRow = 0, toCol = 0;
};

// The move the text names, or nothing with a sentence that says what is wrong.
struct TypedMoveReading {
    std::optional<TypedMove> move;
    std::string problem;
};
TypedMoveReading readTypedMove(std::string_view text);

// One step of the clicks: the pointer at (x, y) of the mouse driver's
// 640x200 space with these buttons held.
struct PointerStep {
    int x = 0, y = 0, buttons = 0;
};

// The steps of typed moves, handed to the game one at a time, each when it
// waits for input with nothing pending.
class TypedMoveClicks {
public:
    void play(const TypedMove& move);
    bool pending() const { return !steps.empty(); }
    std::optional<PointerStep> next();
    void clear() { steps.clear(); }

private:
    std::deque<PointerStep> steps;
};
