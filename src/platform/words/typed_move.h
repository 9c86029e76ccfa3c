// A move typed as text ("e2e4", "e2 e4", "e2-e4"), played as the two clicks
// the game expects: the left button on the piece (choose), then the right
// button on its square (place), each let go and followed by a small stir of
// the pointer, as a hand on a mouse does, so that the game takes each click
// as an event of its own.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/program.h"

struct TypedMove {
    int fromRow = 0, fromCol = 0, toRow = 0, toCol = 0;
};

// The move the text names, or nothing with a sentence that says what is wrong.
struct TypedMoveReading {
    std::optional<TypedMove> move;
    std::string problem;
};
TypedMoveReading readTypedMove(std::string_view text);

// Why the move cannot be begun in the game as it is, in one sentence ("There
// is no piece on e3.", "The pawn on e7 is player 2's.", "Answer Y or N
// first."); "" when its clicks may be made, the game's own rules then
// deciding what happens.
std::string typedMoveProblem(const ProgramView& view, const TypedMove& move);

// One step of the clicks: the pointer at (x, y) of the mouse driver's
// 640x200 space with these buttons held.
struct PointerStep {
    int x = 0, y = 0, buttons = 0;
};

// The steps of typed moves, handed to the game one at a time as it polls
// for input with nothing pending. After a step the game takes a few polls
// to see it and to finish with it (the drain after an event), and only then
// waits for the next: a step made sooner would be taken as part of the last.
// A press that the game would throw away until the pointer moves (after a
// key, a new game) comes after a stir of the pointer, so no click is lost.
class TypedMoveClicks {
public:
    static constexpr int quietPolls = 6;  // polls with nothing pending between two steps

    // A move typed as its squares or as players write it ("Nf3"): its
    // clicks begun, and "", or the sentence that says why it is no move or
    // cannot be made now. One typed while the last is still being played is
    // read once that is done (and a sentence then is `late`).
    std::string enter(std::string_view text, const ProgramView& view);
    void play(const TypedMove& move);
    // One click of `button` (1 choose, 2 place) on a board square; one
    // step of the pointer, as it comes (a tap's).
    void click(int row, int col, int button);
    void step(const PointerStep& next) { steps.push_back(next); }
    bool pending() const { return !steps.empty() || !waiting.empty(); }
    // At a poll with nothing pending: the step due now, if any.
    std::optional<PointerStep> next(const ProgramView& view);
    // Why a move read late cannot be made, once ("" when none).
    std::string late();
    // Something to do once the clicks under way are made, against the view
    // as it is then: its sentence, when it has one, comes as `late`.
    using Deferred = std::function<std::string(const ProgramView&)>;
    void whenDone(Deferred action) { waiting.push_back(std::move(action)); }
    // For a host whose view lags behind the game it plays into: stirs
    // before every press, whatever the view says.
    void stirBeforeEachPress(bool on) { alwaysStir = on; }

private:
    std::string enterNow(std::string_view text, const ProgramView& view);

    std::deque<PointerStep> steps;
    std::deque<Deferred> waiting;  // moves typed, and clicks asked, while the last was played
    std::string lateProblem;
    int pollsSinceStep = quietPolls;
    int stirs = 0;  // stirs made for the press now due
    bool alwaysStir = false;
};
