// The board's cells read from the position, the codes of pieces, the choice,
// the snapshot of a move and the reset of a game.
#include "rules/board.h"

#include "platform/platform.h"

namespace {

// Translates between piece codes and the chess position that holds the game, and keeps the choice
// and the snapshot beside it. Cells are read from the position, with the shade grid supplying the
// code of an empty square, so pieces are stored in one place. resetRules builds the starting
// position through positionOfGrid, and takeSnapshot has to run before a move for restoreSnapshot
// to undo it. A type's place in this array fixes its code, so the order must not change.
constexpr std::array<chess::PieceType, 6> typesByCode = {
    chess::PieceType::pawn, chess::PieceType::knight, chess::PieceType::bishop,
    chess::PieceType::rook, chess::PieceType::king,   chess::PieceType::queen};

// Narrower than the bounds of Board: board() accepts a cell outside these squares but gives it the
// dark square's code.
bool inPlay(int row, int col) { return row >= 0 && row <= 7 && col >= 0 && col <= 7; }

}  // namespace

std::size_t Board::index(int row, int column)
{
    if (row < first || row > last || column < first || column > last)
        fatalError("Subscript out of range", "board");
    // Subtracting first makes the cell at (first, first) index 0, whatever number the bounds start
    // from.
    return static_cast<std::size_t>((row - first) * side + (column - first));
}

int ownerOf(PieceCode code)
{
    if (code < piece::first || code > piece::last)
        return 0;
    return code % 2 == 1 ? 1 : 2;
}

PieceCode codeOf(chess::Piece piece)
{
    for (std::size_t i = 0; i < typesByCode.size(); ++i)
        if (typesByCode[i] == piece.type)
            return piece::first + 2 * static_cast<int>(i) +
                   (piece.color == chess::Color::white ? 1 : 0);
    return piece::darkSquare;
}

std::optional<chess::Piece> pieceOf(PieceCode code)
{
    if (code < piece::first || code > piece::last)
        return std::nullopt;
    return chess::Piece{typesByCode[static_cast<std::size_t>((code - piece::first) / 2)],
                        code % 2 == 1 ? chess::Color::white : chess::Color::black};
}

PlayerToMove& PlayerToMove::operator=(Player player)
{
    // Assigning a player writes through to the position, so whose turn it is has no second copy to
    // fall out of step.
    position->sideToMove = colorOf(player);
    return *this;
}

PieceCode RulesState::board(int row, int col) const
{
    if (row < Board::first || row > Board::last || col < Board::first || col > Board::last)
        fatalError("Subscript out of range", "board");
    if (!inPlay(row, col))
        return piece::darkSquare;
    const chess::Piece piece = position.at(squareOf(row, col));
    // The position knows nothing of shades, so an empty square takes its code from the grid.
    return piece.type == chess::PieceType::none ? shadeGrid[row][col] : codeOf(piece);
}

void putCode(int row, int col, PieceCode code)
{
    if (!inPlay(row, col) || code < piece::darkSquare || code > piece::last)
        fatalError("Subscript out of range", "board");
    // A shade code has no piece and so clears the square; the shade itself is not stored.
    rules.position.put(squareOf(row, col), pieceOf(code).value_or(chess::Piece{}));
}

chess::Position positionOfGrid(const Grid8& codes, Player toMove)
{
    chess::Position position;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            if (const auto piece = pieceOf(codes[row][col]))
                position.put(squareOf(row, col), *piece);
    position.sideToMove = colorOf(toMove);
    // A king on its home square may castle towards a rook of its own in a corner.
    struct Right {
        std::uint8_t right;
        int row, rookCol;
        PieceCode king, rook;
    };
    constexpr std::array<Right, 4> rights = {{
        {chess::castling::whiteShort, 7, 7, piece::king1, piece::rook1},
        {chess::castling::whiteLong, 7, 0, piece::king1, piece::rook1},
        {chess::castling::blackShort, 0, 7, piece::king2, piece::rook2},
        {chess::castling::blackLong, 0, 0, piece::king2, piece::rook2},
    }};
    // The grid has no history, so the right rests on placement alone: king1 at (7, 4) with rook1
    // at (7, 7) gives the short one.
    for (const Right& r : rights)
        if (codes[r.row][4] == r.king && codes[r.row][r.rookCol] == r.rook)
            position.castlingRights |= r.right;
    return position;
}

bool ownPieceChosen()
{
    // An empty chosenOwner equals no player, so a choice without an owner fails here.
    return rules.pieceChosen && isPiece(rules.chosenPiece) &&
           rules.chosenOwner == Player(rules.currentPlayer);
}

void takeSnapshot() { rules.beforeMove = rules.position; }

// Brings back the whole position, side to move and castling rights included. The snapshot stays,
// so restoring twice gives the same result.
void restoreSnapshot() { rules.position = rules.beforeMove; }

void resetRules()
{
    // Must come before the snapshot below, which would otherwise keep the finished game's
    // position.
    rules.position = positionOfGrid(rules.startGrid, Player::one);
    rules.beforeMove = rules.position;  // until the first move, a take-back gives the start
    // The choice, the check and the refusal belong to the old game and would otherwise carry over.
    rules.pieceChosen = false;
    rules.chosenPiece = piece::darkSquare;
    rules.chosenName.clear();
    rules.chosenOwner.reset();
    rules.playerInCheck.reset();
    rules.lastRefusal = Refusal::none;
}
