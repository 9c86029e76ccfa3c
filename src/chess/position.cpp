// Positions as values: putting pieces, the start position, FEN and UCI.
#include <cctype>

#include "chess/attacks.h"
#include "chess/chess.h"

namespace chess {

namespace {

// Text and values are converted both ways here, with this string as the link between piece letters
// and PieceType: a letter's index is the enum's value, so the two must keep one order.
// positionFromFen checks the form of the text and builds the board through put, which keeps
// squares, bitboards and king squares in step. Whether the parts make sense together is a separate
// question, answered by positionFault, which recounts them from the squares. Moves are likewise
// read without a board, so a well-formed one may still be illegal.
constexpr std::string_view letters = " pnbrqk";

std::size_t index(Color c) { return static_cast<std::size_t>(c); }
std::size_t index(PieceType t) { return static_cast<std::size_t>(t); }

std::optional<PieceType> typeOfLetter(char letter)
{
    // Case is dropped here, so callers that care about it look at the letter themselves. The cast
    // to unsigned char is needed because tolower is undefined for negative values.
    const auto at =
        letters.find(static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
    // Index 0 is the blank that stands for none; without this test a space would count as a piece.
    if (at == std::string_view::npos || at == 0)
        return std::nullopt;
    return static_cast<PieceType>(at);
}

std::string squareName(Square s)
{
    // Ranks fall as rows grow: 52 is column 4, row 6, so "e2". squareOfName undoes this, '8' - '2'
    // giving row 6 again.
    return {static_cast<char>('a' + colOf(s)), static_cast<char>('8' - rowOf(s))};
}

std::optional<Square> squareOfName(std::string_view name)
{
    if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8')
        return std::nullopt;
    return squareAt('8' - name[1], name[0] - 'a');
}

}  // namespace

void Position::put(Square s, Piece piece)
{
    const Piece old = at(s);
    const Bitboard b = attacks::bit(s);
    // The old piece's bits go before the new one's are set; the other way round, putting a piece
    // onto its own like would erase it.
    if (old.type != PieceType::none) {
        byColor[index(old.color)] &= ~b;
        byType[index(old.type)] &= ~b;
        // Forgets the king's square only if it is this one, so removing a second king of the
        // colour leaves the recorded one alone.
        if (old.type == PieceType::king && kings[index(old.color)] == s)
            kings[index(old.color)] = noSquare;
    }
    // An empty square is stored in one form whatever colour came with it, so that comparing
    // positions does not tell empty squares apart.
    squares[static_cast<std::size_t>(s)] = piece.type == PieceType::none ? Piece{} : piece;
    if (piece.type != PieceType::none) {
        byColor[index(piece.color)] |= b;
        byType[index(piece.type)] |= b;
        if (piece.type == PieceType::king)
            kings[index(piece.color)] = s;
    }
}

Position startPosition()
{
    // Dereferenced without a test, so this text must stay a FEN that positionFromFen accepts.
    return *positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

std::optional<Position> positionFromFen(std::string_view fen)
{
    std::vector<std::string_view> fields;
    for (std::size_t at = 0; at < fen.size();) {
        // At the last field find gives npos, cut here to the text's length; end + 1 then stops the
        // loop. Repeated spaces make no empty fields.
        const std::size_t end = std::min(fen.find(' ', at), fen.size());
        if (end > at)
            fields.push_back(fen.substr(at, end - at));
        at = end + 1;
    }
    if (fields.size() < 4)
        return std::nullopt;
    Position position;
    int row = 0, col = 0;
    for (const char c : fields[0]) {
        if (c == '/') {
            if (col != 8)
                return std::nullopt;
            // row may run past 7 in a text with too many rows. The piece branch refuses row 8,
            // which keeps put on the board, and the test after the loop refuses rows made of
            // digits.
            ++row, col = 0;
        } else if (c >= '1' && c <= '8') {
            col += c - '0';
        } else if (const auto type = typeOfLetter(c); type && row < 8 && col < 8) {
            position.put(
                squareAt(row, col++),
                {*type, std::isupper(static_cast<unsigned char>(c)) ? Color::white : Color::black});
        } else {
            return std::nullopt;
        }
        // Catches a digit that overshoots, such as "p8", which brings col to 9.
        if (col > 8)
            return std::nullopt;
    }
    // Exactly seven slashes and a full last row; the slash branch has checked the rows before it.
    if (row != 7 || col != 8)
        return std::nullopt;
    if (fields[1] != "w" && fields[1] != "b")
        return std::nullopt;
    position.sideToMove = fields[1] == "w" ? Color::white : Color::black;
    if (fields[2] != "-")
        for (const char c : fields[2]) {
            // The place in "KQkq" is the bit's number in the castling constants: K gives 1 << 0 =
            // 1, q gives 1 << 3 = 8. A repeated letter changes nothing.
            const auto right = std::string_view("KQkq").find(c);
            if (right == std::string_view::npos)
                return std::nullopt;
            position.castlingRights |= static_cast<std::uint8_t>(1 << right);
        }
    if (fields[3] != "-") {
        const auto square = squareOfName(fields[3]);
        if (!square)
            return std::nullopt;
        position.passedSquare = *square;
    }
    return position;
}

std::string fenOf(const Position& position, int halfmoveClock, int fullmoveNumber)
{
    std::string fen;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int col = 0; col < 8; ++col) {
            const Piece piece = position.at(squareAt(row, col));
            if (piece.type == PieceType::none) {
                ++empty;
                continue;
            }
            // A run of empty squares is written when a piece ends it, and again after the loop for
            // one that reaches the edge: a lone white pawn on the e-file gives "4P3". A run is at
            // most 8, so one digit is enough.
            if (empty)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            const char letter = letters[index(piece.type)];
            fen += piece.color == Color::white ? static_cast<char>(std::toupper(letter)) : letter;
        }
        if (empty)
            fen += static_cast<char>('0' + empty);
        if (row < 7)
            fen += '/';
    }
    fen += position.sideToMove == Color::white ? " w " : " b ";
    std::string rights;
    // Rising bits give the fixed order KQkq whatever order was read: rights of 9 come out as "Kq".
    for (int right = 0; right < 4; ++right)
        if (position.castlingRights & (1 << right))
            rights += "KQkq"[right];
    fen += rights.empty() ? "-" : rights;
    fen += ' ';
    fen += position.passedSquare == noSquare ? "-" : squareName(position.passedSquare);
    return fen + " " + std::to_string(halfmoveClock) + " " + std::to_string(fullmoveNumber);
}

std::string positionFault(const Position& position)
{
    std::array<Bitboard, 2> byColor{};
    std::array<Bitboard, 7> byType{};
    std::array<int, 2> kingCount{};
    for (Square s = 0; s < 64; ++s) {
        const Piece piece = position.at(s);
        if (piece.type == PieceType::none)
            continue;
        // Must precede the indexing below, which a value outside the enums would carry past the
        // arrays.
        if (index(piece.type) > index(PieceType::king) || index(piece.color) > 1)
            return "no piece on " + squareName(s);
        byColor[index(piece.color)] |= attacks::bit(s);
        byType[index(piece.type)] |= attacks::bit(s);
        if (piece.type == PieceType::king) {
            ++kingCount[index(piece.color)];
            // Also catches a second king of one colour, since only one square can be recorded. The
            // count is thus needed just to tell whether there is a king at all; a side with none
            // passes if its square is noSquare.
            if (position.kings[index(piece.color)] != s)
                return "a king on " + squareName(s) + " not where the kings stand";
        }
    }
    // byType for none stays 0 in the recount, so a stray bit there is reported too.
    if (byColor != position.byColor || byType != position.byType)
        return "the bitboards differ from the squares";
    for (Color c : {Color::white, Color::black})
        if (kingCount[index(c)] == 0 && position.kings[index(c)] != noSquare)
            return "a king's square without a king";
    struct Right {
        std::uint8_t right;
        Square king, rook;
        Color color;
    };
    // These squares repeat those of the castlings table in moves.cpp and must stay equal to them.
    for (const Right& r : {Right{castling::whiteShort, 60, 63, Color::white},
                           Right{castling::whiteLong, 60, 56, Color::white},
                           Right{castling::blackShort, 4, 7, Color::black},
                           Right{castling::blackLong, 4, 0, Color::black}})
        if ((position.castlingRights & r.right) &&
            (position.at(r.king) != Piece{PieceType::king, r.color} ||
             position.at(r.rook) != Piece{PieceType::rook, r.color}))
            return "a castling right without its king and rook at home";
    if (position.passedSquare != noSquare) {
        const Square s = position.passedSquare;
        // The passed square belongs to the side that has just moved. After e2e4 it is 44, on row
        // 5, with the pawn on 44 - 8 = 36.
        const Color mover = opposite(position.sideToMove);
        const int row = mover == Color::white ? 5 : 2;
        const Square pawnAt = s + (mover == Color::white ? -8 : 8);
        // Range and row are tested before the board is read; on row 5 or 2 the pawn's square is on
        // the board as well.
        if (s < 0 || s > 63 || rowOf(s) != row || position.at(s).type != PieceType::none ||
            position.at(pawnAt) != Piece{PieceType::pawn, mover})
            return "a square to take in passing with no pawn that passed it";
    }
    return "";
}

std::string uciOf(Move move)
{
    std::string uci = squareName(move.from) + squareName(move.to);
    if (move.promotion != PieceType::none)
        uci += letters[index(move.promotion)];
    return uci;
}

std::optional<Move> moveFromUci(std::string_view uci)
{
    if (uci.size() != 4 && uci.size() != 5)
        return std::nullopt;
    const auto from = squareOfName(uci.substr(0, 2)), to = squareOfName(uci.substr(2, 2));
    if (!from || !to)
        return std::nullopt;
    Move move{*from, *to};
    if (uci.size() == 5) {
        const auto type = typeOfLetter(uci[4]);
        // Only the lower-case letters n, b, r and q pass: "e7e8Q" is refused here because
        // typeOfLetter ignores case. A bare "e7e8" is accepted, and judgeMove refuses it for a
        // pawn.
        if (!type || *type == PieceType::pawn || *type == PieceType::king ||
            std::isupper(static_cast<unsigned char>(uci[4])))
            return std::nullopt;
        move.promotion = *type;
    }
    return move;
}

}  // namespace chess
