// Moves typed as text, and the clicks that play them.
#include "platform/words/typed_move.h"

#include <cctype>
#include <vector>

#include "shared/board_place.h"

namespace {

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
        squares += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (squares.empty())
        return {std::nullopt, "Type a move as two squares, such as e2e4."};
    std::vector<SquareReading> found;
    std::string::size_type at = 0;
    while (at < squares.size()) {
        const std::string pair = squares.substr(at, 2);
        if (pair.size() < 2 || pair[0] < 'a' || pair[0] > 'h' || pair[1] < '1' || pair[1] > '8')
            return {std::nullopt, "\"" + pair +
                                      "\" is not a square: a square is a letter a to h "
                                      "and a digit 1 to 8, such as e2."};
        found.push_back({'8' - pair[1], pair[0] - 'a'});
        at += 2;
    }
    if (found.size() != 2)
        return {std::nullopt,
                "A move is two squares, the piece's and where it goes, such as e2e4."};
    return {TypedMove{found[0].row, found[0].col, found[1].row, found[1].col}, ""};
}

void TypedMoveClicks::play(const TypedMove& move)
{
    // The centre of a square in the driver's space, which counts half pixels across.
    const auto centre = [](int row, int col) {
        const int x =
            boardPlace::leftInPlay + boardPlace::squareSize * col + boardPlace::squareSize / 2;
        const int y = boardPlace::top + boardPlace::squareSize * row + boardPlace::squareSize / 2;
        return PointerStep{2 * x, y, 0};
    };
    for (const auto& [square, button] : {std::pair{centre(move.fromRow, move.fromCol), 1},
                                         std::pair{centre(move.toRow, move.toCol), 2}}) {
        steps.push_back({square.x, square.y, button});
        steps.push_back({square.x + 1, square.y, 0});
    }
}

std::optional<PointerStep> TypedMoveClicks::next()
{
    if (pollsSinceStep < quietPolls)
        ++pollsSinceStep;
    if (steps.empty() || pollsSinceStep < quietPolls)
        return std::nullopt;
    pollsSinceStep = 0;
    const PointerStep step = steps.front();
    steps.pop_front();
    return step;
}
