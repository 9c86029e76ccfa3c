// Moves typed as text, and the clicks that play them.
#include "platform/words/typed_move.h"

#include <cctype>
#include <vector>

#include "platform/words/game_words.h"
#include "platform/words/written_move.h"
#include "shared/board_place.h"

namespace {

// Reads typed moves and plays them as pointer steps that a host fetches one poll at a time. Text
// goes from enter through the reader and typedMoveProblem to play, which queues a press and a
// release for each of the two squares. Text that arrives while steps are queued waits as a
// deferred action, which next runs against the view of that moment, and its complaint is fetched
// through late.
struct SquareReading {
    int row = 0, col = 0;
};

}  // namespace

TypedMoveReading readTypedMove(std::string_view text)
{
    // The squares are the letter-digit pairs; blanks and a dash between them are allowed.
    std::string squares;
    for (const char c : text) {
        if (c == ' ' || c == '-' || c == '\t')
            continue;
        // tolower is undefined for negative values, which a plain char may hold, hence the cast.
        squares += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (squares.empty())
        return {std::nullopt, "Type a move as two squares, such as e2e4."};
    std::vector<SquareReading> found;
    std::string::size_type at = 0;
    while (at < squares.size()) {
        // An odd length leaves a single character at the end: "e2e" gives "e", which is refused
        // and quoted.
        const std::string pair = squares.substr(at, 2);
        if (pair.size() < 2 || pair[0] < 'a' || pair[0] > 'h' || pair[1] < '1' || pair[1] > '8')
            return {std::nullopt, "\"" + pair +
                                      "\" is not a square: a square is a letter a to h "
                                      "and a digit 1 to 8, such as e2."};
        // For "e2" this is row 6, column 4, as row 0 is rank 8.
        found.push_back({'8' - pair[1], pair[0] - 'a'});
        at += 2;
    }
    if (found.size() != 2)
        return {std::nullopt,
                "A move is two squares, the piece's and where it goes, such as e2e4."};
    return {TypedMove{found[0].row, found[0].col, found[1].row, found[1].col}, ""};
}

std::string typedMoveProblem(const ProgramView& view, const TypedMove& move)
{
    if (view.question)
        return "Answer Y or N first.";
    if (!view.inPlay)
        return "No game is on the board yet.";
    // The rows and columns must be 0 to 7, which the readers ensure. The target is not looked at
    // here.
    const int code = view.board[static_cast<std::size_t>(move.fromRow * 8 + move.fromCol)];
    const std::string from = spokenSquare(move.fromRow, move.fromCol);
    const int owner = pieceOwner(code);
    if (owner == 0)
        return "There is no piece on " + from + ".";
    if (owner != view.playerToMove)
        return "The " + pieceKindName(code) + " on " + from + " is player " +
               std::to_string(owner) + "'s.";
    return "";
}

std::string TypedMoveClicks::enter(std::string_view text, const ProgramView& view)
{
    // Behind a move still being played the board is not yet what it makes it.
    if (pending()) {
        // The text is copied because the caller's buffer may be gone when this runs. It also holds
        // this, so the object must stay in place while actions wait.
        whenDone([this, later = std::string(text)](const ProgramView& now) {
            return enterNow(later, now);
        });
        return "";
    }
    return enterNow(text, view);
}

std::string TypedMoveClicks::enterNow(std::string_view text, const ProgramView& view)
{
    const TypedMoveReading reading = readWrittenMove(text, view);
    if (!reading.move)
        return reading.problem;
    if (std::string problem = typedMoveProblem(view, *reading.move); !problem.empty())
        return problem;
    play(*reading.move);
    return "";
}

std::string TypedMoveClicks::late()
{
    std::string problem;
    // The swap empties the stored sentence, so it is given once.
    problem.swap(lateProblem);
    return problem;
}

void TypedMoveClicks::click(int row, int col, int button)
{
    // The centre of a square in the driver's space, which counts half pixels across.
    const int x =
        boardPlace::leftInPlay + boardPlace::squareSize * col + boardPlace::squareSize / 2;
    const int y = boardPlace::top + boardPlace::squareSize * row + boardPlace::squareSize / 2;
    // The release lands one half pixel beside the press, so it is also a movement.
    steps.push_back({2 * x, y, button});
    steps.push_back({2 * x + 1, y, 0});
}

void TypedMoveClicks::play(const TypedMove& move)
{
    click(move.fromRow, move.fromCol, 1);
    click(move.toRow, move.toCol, 2);
}

std::optional<PointerStep> TypedMoveClicks::next(const ProgramView& view)
{
    // Counting stops at quietPolls, so a long idle time cannot overflow it. After a step five
    // polls give nothing and the sixth gives the next.
    if (pollsSinceStep < quietPolls)
        ++pollsSinceStep;
    if (pollsSinceStep < quietPolls)
        return std::nullopt;
    if (steps.empty() && !waiting.empty()) {
        const Deferred action = std::move(waiting.front());
        // Removed before it runs, so that pending() no longer counts it if the action itself calls
        // enter.
        waiting.pop_front();
        lateProblem = action(view);
    }
    if (steps.empty())
        return std::nullopt;
    pollsSinceStep = 0;
    const PointerStep step = steps.front();
    // The press stays at the front of the queue while stirs go out, each spaced like any other
    // step.
    if (step.buttons != 0 && (view.awaitingMovement || (alwaysStir && stirs < 2))) {
        // A half pixel off the press, then the other half: the pointer moves
        // whichever of them it stood on.
        ++stirs;
        // With the press at x = 300 the stirs alternate between 301 and 302, neither of them the
        // press's own position.
        return PointerStep{step.x ^ (stirs % 2 == 1 ? 1 : 2), step.y, 0};
    }
    stirs = 0;
    steps.pop_front();
    return step;
}
