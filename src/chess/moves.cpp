// The moves of a position: the legal ones listed with the pinned pieces and
// the checks in view, one move judged, a move played, attacks and check.
#include <bit>

#include "chess/attacks.h"
#include "chess/chess.h"

namespace chess {

namespace {

using namespace attacks;

// Two routes answer what is legal, and they must agree. legalMoves finds the checking and pinned
// pieces first and masks each piece's reach with what they leave open, so it plays no move.
// judgeMove tests the piece's own rule on a single move, then plays it on a copy and looks at the
// mover's king. Both lean on attackersTo, castlingOpen and takesInPassing, so a change there
// reaches both. play trusts its caller for the piece's rule, and perft runs legalMoves and play
// against each other down a tree. Squares, bitboards and king squares are read side by side, so a
// position must come in with these in step.
std::size_t index(Color c) { return static_cast<std::size_t>(c); }
std::size_t index(PieceType t) { return static_cast<std::size_t>(t); }

// The set must not be empty: countr_zero of 0 is 64, which is no square, so the loops test the set
// before each call. Subtracting 1 flips the lowest set bit and the zeros below it, so the AND
// drops just that bit: 10100 in binary gives square 2 and leaves 10000.
Square popFirst(Bitboard& b)
{
    const Square s = std::countr_zero(b);
    b &= b - 1;
    return s;
}

Bitboard ofType(const Position& p, PieceType t) { return p.byType[index(t)]; }
Bitboard occupancy(const Position& p) { return p.byColor[0] | p.byColor[1]; }
Bitboard diagonalMovers(const Position& p)
{
    return ofType(p, PieceType::bishop) | ofType(p, PieceType::queen);
}
Bitboard straightMovers(const Position& p)
{
    return ofType(p, PieceType::rook) | ofType(p, PieceType::queen);
}

// The pieces of `by` that attack the square with the board occupied as
// `occupied`, leaving out the squares of `gone`.
Bitboard attackersTo(const Position& p, Square s, Color by, Bitboard occupied, Bitboard gone = 0)
{
    // `occupied` decides only what blocks a line; the attackers themselves still come from p. A
    // piece taken off in `occupied` would therefore go on attacking unless `gone` names it too.
    const Bitboard theirs = p.byColor[index(by)] & ~gone;
    // Looks outward from s: a knight, king or line piece on s reaches the squares from which its
    // like attacks s. Pawns attack one way only, so the table of the other colour is used: a white
    // pawn on e4 (36) attacks d5 (27), and from 27 the black table holds 36.
    return theirs &
           ((pawn[index(opposite(by))][s] & ofType(p, PieceType::pawn)) |
            (knight[s] & ofType(p, PieceType::knight)) | (king[s] & ofType(p, PieceType::king)) |
            (bishop(s, occupied) & diagonalMovers(p)) | (rook(s, occupied) & straightMovers(p)));
}

// Each side's castlings: the king's and the rook's squares before and after,
// the squares that must be empty and those the king stands on, passes and
// reaches, none of which may be attacked.
struct Castling {
    std::uint8_t right;
    Square kingFrom, kingTo, rookFrom, rookTo;
    // The two sets differ for the long castling: the rook crosses the b-file square, so 57 must be
    // empty for White, but the king does not, so it may be attacked.
    Bitboard empty, safe;
};
constexpr Bitboard squares(std::initializer_list<Square> list)
{
    Bitboard b = 0;
    for (Square s : list)
        b |= bit(s);
    return b;
}
// The outer index is Color, White's pair first.
constexpr std::array<std::array<Castling, 2>, 2> castlings = {{
    {{{castling::whiteShort, 60, 62, 63, 61, squares({61, 62}), squares({60, 61, 62})},
      {castling::whiteLong, 60, 58, 56, 59, squares({57, 58, 59}), squares({60, 59, 58})}}},
    {{{castling::blackShort, 4, 6, 7, 5, squares({5, 6}), squares({4, 5, 6})},
      {castling::blackLong, 4, 2, 0, 3, squares({1, 2, 3}), squares({4, 3, 2})}}},
}};

// The rights a move from or onto a square ends: the king's home square ends
// both of its side, a rook's corner the one of that corner.
constexpr std::array<std::uint8_t, 64> makeRightsLost()
{
    std::array<std::uint8_t, 64> lost{};
    for (const auto& side : castlings)
        for (const Castling& c : side) {
            // Bits gather where castlings share a square: lost[60] becomes 1 | 2 = 3, while
            // lost[63] is 1. Squares that are no king's or rook's home stay 0 and end nothing.
            lost[static_cast<std::size_t>(c.kingFrom)] |= c.right;
            lost[static_cast<std::size_t>(c.rookFrom)] |= c.right;
        }
    return lost;
}
constexpr std::array<std::uint8_t, 64> rightsLost = makeRightsLost();

bool castlingOpen(const Position& p, const Castling& c, Color us)
{
    const Bitboard occupied = occupancy(p);
    // Rights alone are not enough: king and rook are looked up on the board as well, so a right
    // read from a FEN without its pieces opens no castling.
    if (!(p.castlingRights & c.right) || p.kings[index(us)] != c.kingFrom ||
        p.at(c.rookFrom) != Piece{PieceType::rook, us} || (occupied & c.empty))
        return false;
    // The king's home square is in this set, so a king in check cannot castle. judgeMove depends
    // on that, because after play it sees only the square the king has reached.
    for (Bitboard safe = c.safe; safe;)
        if (attackersTo(p, popFirst(safe), opposite(us), occupied))
            return false;
    return true;
}

// Square numbers grow down the board, so White's step is negative: e2 (52) to e3 (44).
constexpr int forward(Color c) { return c == Color::white ? -8 : 8; }
constexpr int startRow(Color c) { return c == Color::white ? 6 : 1; }
constexpr int lastRow(Color c) { return c == Color::white ? 0 : 7; }

void addPawnMove(MoveList& list, Square from, Square to, Color us)
{
    // On the last row a move goes in with a piece each time and never bare, matching judgeMove,
    // which refuses a bare one.
    if (rowOf(to) != lastRow(us)) {
        list.push({from, to});
        return;
    }
    for (PieceType t : {PieceType::queen, PieceType::rook, PieceType::bishop, PieceType::knight})
        list.push({from, to, t});
}

// The pawn taken in passing onto the passed square stands behind it.
bool takesInPassing(const Position& p, Square from, Square to, Color us)
{
    // One step back from the passed square: White taking onto d6 (19) removes the pawn on 19 + 8 =
    // 27, d5.
    const Square taken = to - forward(us);
    // The order matters. Once the pawn table has shown `to` to be a diagonal step from `from`,
    // `taken` lies on the row of `from` and can be read. `to` itself must be on the board, since
    // bit cannot shift by noSquare; legalMoves tests for that before calling.
    return to == p.passedSquare && (pawn[index(us)][from] & bit(to)) &&
           p.at(to).type == PieceType::none && p.at(taken) == Piece{PieceType::pawn, opposite(us)};
}

}  // namespace

bool attacked(const Position& position, Square square, Color by)
{
    return attackersTo(position, square, by, occupancy(position)) != 0;
}

bool inCheck(const Position& position, Color side)
{
    const Square k = position.kings[index(side)];
    // A side without a king is never in check, and the test keeps -1 from being used as a table
    // index.
    return k != noSquare && attacked(position, k, opposite(side));
}

MoveList legalMoves(const Position& p)
{
    MoveList list;
    const Color us = p.sideToMove, them = opposite(us);
    const Bitboard ours = p.byColor[index(us)], theirs = p.byColor[index(them)];
    const Bitboard occupied = ours | theirs;
    const Square k = p.kings[index(us)];

    Bitboard checkers = 0, pinned = 0;
    if (k != noSquare) {
        checkers = attackersTo(p, k, them, occupied);
        for (Bitboard to = king[k] & ~ours; to;) {
            const Square s = popFirst(to);
            // The king is lifted off the board for the test, or it would shield the square behind
            // it: with a rook on e8 checking a king on e4, e3 would seem free.
            if (!attackersTo(p, s, them, occupied ^ bit(k)))
                list.push({k, s});
        }
        // Against two checkers only the king can help, and its moves are already listed, which is
        // why they come first. Below this point there is at most one checker.
        if (std::popcount(checkers) > 1)
            return list;
        // Lines are drawn as on an empty board to find enemy line pieces aimed at the king through
        // whatever stands between. One piece of ours alone in between is pinned; two shield each
        // other, and a checker has none in between.
        Bitboard snipers =
            theirs & ((rook(k, 0) & straightMovers(p)) | (bishop(k, 0) & diagonalMovers(p)));
        while (snipers) {
            const Bitboard inBetween = between[k][popFirst(snipers)] & occupied;
            if (std::popcount(inBetween) == 1 && (inBetween & ours))
                pinned |= inBetween;
        }
    }
    // Out of check, a move must take the checking piece or step between.
    const Bitboard targets =
        ~ours & (checkers ? between[k][std::countr_zero(checkers)] | checkers : ~Bitboard{0});
    // A pinned piece may still move along its line, up to and including the piece that pins it.
    const auto allowed = [&](Square from) {
        return (pinned & bit(from)) ? targets & line[k][from] : targets;
    };

    // Pinned knights are left out altogether, since a knight's jump always leaves the line it
    // stands on.
    for (Bitboard from = ours & ofType(p, PieceType::knight) & ~pinned; from;) {
        const Square s = popFirst(from);
        for (Bitboard to = knight[s] & targets; to;)
            list.push({s, popFirst(to)});
    }
    // Queens pass through this loop and the next, once for their diagonals and once for their
    // straight lines, so no move is listed twice.
    for (Bitboard from = ours & diagonalMovers(p); from;) {
        const Square s = popFirst(from);
        for (Bitboard to = bishop(s, occupied) & allowed(s); to;)
            list.push({s, popFirst(to)});
    }
    for (Bitboard from = ours & straightMovers(p); from;) {
        const Square s = popFirst(from);
        for (Bitboard to = rook(s, occupied) & allowed(s); to;)
            list.push({s, popFirst(to)});
    }
    for (Bitboard from = ours & ofType(p, PieceType::pawn); from;) {
        const Square s = popFirst(from);
        const Bitboard mask = allowed(s);
        const Square one = s + forward(us);
        // A pawn already on its last row would step off the board: a white one on a8 (0) gives -8.
        if (one >= 0 && one < 64 && !(occupied & bit(one))) {
            if (mask & bit(one))
                addPawnMove(list, s, one, us);
            // Tried even when the mask rules out the single step: with a king on a4 checked by a
            // rook on h4, e2e4 blocks the check and e2e3 does not.
            const Square two = one + forward(us);
            if (rowOf(s) == startRow(us) && !(occupied & bit(two)) && (mask & bit(two)))
                list.push({s, two});
        }
        for (Bitboard to = pawn[index(us)][s] & theirs & mask; to;)
            addPawnMove(list, s, popFirst(to), us);
        if (p.passedSquare != noSquare && takesInPassing(p, s, p.passedSquare, us)) {
            // The two pawns leave one row at once, which may open a line onto
            // the king: look at the board as it will be.
            const Square to = p.passedSquare, taken = to - forward(us);
            // This test replaces the mask, which would refuse taking a checking pawn in passing,
            // as the capture does not land on it. Passing `taken` as gone stops that pawn from
            // counting as an attacker. With a king on a5, pawns on e5 and d5 and a rook on h5,
            // taking onto d6 clears 28 and 27, and the rook attacks the king.
            const Bitboard after = (occupied ^ bit(s) ^ bit(taken)) | bit(to);
            if (k == noSquare || !attackersTo(p, k, them, after, bit(taken)))
                list.push({s, to});
        }
    }
    if (k != noSquare && !checkers)
        for (const Castling& c : castlings[index(us)])
            if (castlingOpen(p, c, us))
                list.push({c.kingFrom, c.kingTo});
    return list;
}

Verdict judgeMove(const Position& p, Move move)
{
    const Color us = p.sideToMove;
    // Must come first, because the squares index the board and the tables below.
    if (move.from < 0 || move.from > 63 || move.to < 0 || move.to > 63 || move.from == move.to)
        return Verdict::againstThePieceRule;
    const Piece piece = p.at(move.from);
    if (piece.type == PieceType::none || piece.color != us)
        return Verdict::againstThePieceRule;
    // The attack sets below include squares of the mover's own pieces; this test is what rules
    // those out.
    const Piece target = p.at(move.to);
    if (target.type != PieceType::none && target.color == us)
        return Verdict::againstThePieceRule;
    const bool promotes = piece.type == PieceType::pawn && rowOf(move.to) == lastRow(us);
    const bool promotionPiece =
        move.promotion == PieceType::knight || move.promotion == PieceType::bishop ||
        move.promotion == PieceType::rook || move.promotion == PieceType::queen;
    if (promotes != (move.promotion != PieceType::none) || (promotes && !promotionPiece))
        return Verdict::againstThePieceRule;

    const Bitboard occupied = occupancy(p), to = bit(move.to);
    bool reaches = false;
    switch (piece.type) {
    case PieceType::pawn: {
        const Square one = move.from + forward(us);
        // Straight steps need an empty square and diagonal ones an enemy on it. A diagonal onto an
        // empty square is left to takesInPassing, where a blocked double step also ends and fails.
        if (target.type == PieceType::none && move.to == one)
            reaches = true;
        else if (target.type == PieceType::none && rowOf(move.from) == startRow(us) &&
                 move.to == one + forward(us) && !(occupied & bit(one)))
            reaches = true;
        else if (target.type != PieceType::none)
            reaches = (pawn[index(us)][move.from] & to) != 0;
        else
            reaches = takesInPassing(p, move.from, move.to, us);
        break;
    }
    case PieceType::knight:
        reaches = (knight[move.from] & to) != 0;
        break;
    case PieceType::bishop:
        reaches = (bishop(move.from, occupied) & to) != 0;
        break;
    case PieceType::rook:
        reaches = (rook(move.from, occupied) & to) != 0;
        break;
    case PieceType::queen:
        reaches = ((bishop(move.from, occupied) | rook(move.from, occupied)) & to) != 0;
        break;
    case PieceType::king:
        reaches = (king[move.from] & to) != 0;
        // The king table never holds a square two columns away, so for a castling castlingOpen
        // alone decides.
        for (const Castling& c : castlings[index(us)])
            if (move.from == c.kingFrom && move.to == c.kingTo)
                reaches = castlingOpen(p, c, us);
        break;
    case PieceType::none:
        break;
    }
    if (!reaches)
        return Verdict::againstThePieceRule;
    return inCheck(play(p, move), us) ? Verdict::leavesKingAttacked : Verdict::legal;
}

Position play(const Position& p, Move move)
{
    Position next = p;
    const Piece piece = p.at(move.from);
    const Color us = piece.color;
    next.passedSquare = noSquare;
    if (piece.type == PieceType::pawn) {
        // Asks p and not next, whose passed square has just been cleared.
        if (takesInPassing(p, move.from, move.to, us))
            next.put(move.to - forward(us), {});
        // A double step differs by 16: e2e4 is 36 - 52 = -16 and leaves 44, e3. It is set even
        // when no enemy pawn can take there, and it counts when positions are compared.
        if (move.to - move.from == 2 * forward(us))
            next.passedSquare = move.from + forward(us);
    }
    next.put(move.from, {});
    // put drops the bits of a captured piece itself, so an ordinary capture needs no step of its
    // own.
    next.put(move.to, move.promotion != PieceType::none ? Piece{move.promotion, us} : piece);
    if (piece.type == PieceType::king)
        for (const Castling& c : castlings[index(us)])
            if (move.from == c.kingFrom && move.to == c.kingTo &&
                p.at(c.rookFrom) == Piece{PieceType::rook, us}) {
                next.put(c.rookFrom, {});
                next.put(c.rookTo, {PieceType::rook, us});
            }
    // Both ends count, so a rook taking a rook from h1 to h8 ends a right of each side: 15 & ~(1 |
    // 4) = 10.
    next.castlingRights &=
        static_cast<std::uint8_t>(~(rightsLost[static_cast<std::size_t>(move.from)] |
                                    rightsLost[static_cast<std::size_t>(move.to)]));
    next.sideToMove = opposite(p.sideToMove);
    return next;
}

std::uint64_t perft(const Position& position, int depth)
{
    if (depth <= 0)
        return 1;
    const MoveList moves = legalMoves(position);
    // Legal moves are the leaves here, so they are counted without being played: 20 from the start
    // position. A position without moves adds 0 at any depth above zero.
    if (depth == 1)
        return moves.size();
    std::uint64_t nodes = 0;
    for (const Move& move : moves)
        nodes += perft(play(position, move), depth - 1);
    return nodes;
}

}  // namespace chess
