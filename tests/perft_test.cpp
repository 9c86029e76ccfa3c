// The chess core's move counts against the published perft tables and
// against Stockfish, and its judgement of single moves against its own list.
// This binary links the core alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "chess/chess.h"
#include "perft_positions.h"
#include "stockfish.h"

namespace {

using namespace chess;

// Positions reached from the start by random legal moves, castling, taking
// in passing and promotion picked often when they come up and pawns pushed
// often; a walk stops early now and then where one of them is on offer.
std::vector<Position> randomPositions(std::uint64_t seed, int count)
{
    std::mt19937_64 random(seed);
    std::vector<Position> positions;
    while (static_cast<int>(positions.size()) < count) {
        Position position = startPosition();
        const int plies = static_cast<int>(random() % 80);
        for (int ply = 0; ply < plies; ++ply) {
            const MoveList moves = legalMoves(position);
            if (moves.empty())
                break;
            std::vector<Move> special, pawnMoves;
            for (const Move& m : moves) {
                const Piece piece = position.at(m.from);
                const bool castles =
                    piece.type == PieceType::king && std::abs(colOf(m.to) - colOf(m.from)) == 2;
                const bool inPassing =
                    piece.type == PieceType::pawn && m.to == position.passedSquare;
                if (castles || inPassing || m.promotion != PieceType::none)
                    special.push_back(m);
                if (piece.type == PieceType::pawn)
                    pawnMoves.push_back(m);
            }
            if (!special.empty() && random() % 3 == 0)
                break;
            // Pawns pushed often, so that promotions come up.
            const Move move =
                !special.empty() && random() % 2 == 0     ? special[random() % special.size()]
                : !pawnMoves.empty() && random() % 3 == 0 ? pawnMoves[random() % pawnMoves.size()]
                                                          : moves[random() % moves.size()];
            position = play(position, move);
        }
        positions.push_back(position);
    }
    return positions;
}

}  // namespace

TEST(PerftCore, CountsEqualThePublishedTables)
{
    for (const PerftTable& t : publishedPerft) {
        const auto position = positionFromFen(t.fen);
        ASSERT_TRUE(position) << t.name;
        for (std::size_t depth = 1; depth <= t.counts.size(); ++depth)
            EXPECT_EQ(perft(*position, static_cast<int>(depth)), t.counts[depth - 1])
                << t.name << " at depth " << depth;
    }
}

TEST(PerftCore, CountsEqualStockfishOnRandomPositions)
{
    Stockfish stockfish;
    ASSERT_TRUE(stockfish.running()) << Stockfish::path;
    const std::vector<Position> positions = randomPositions(15, 300);
    int castlings = 0, inPassing = 0, promotions = 0, checks = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Position& position = positions[i];
        for (const Move& m : legalMoves(position)) {
            const PieceType type = position.at(m.from).type;
            castlings += type == PieceType::king && std::abs(colOf(m.to) - colOf(m.from)) == 2;
            inPassing += type == PieceType::pawn && m.to == position.passedSquare;
            promotions += m.promotion == PieceType::queen;
        }
        checks += inCheck(position, position.sideToMove);
        const std::string fen = fenOf(position);
        constexpr int depth = 3;
        const Stockfish::Perft reference = stockfish.perft(fen, depth);
        std::map<std::string, std::uint64_t> mine;
        std::uint64_t total = 0;
        for (const Move& move : legalMoves(position))
            total += mine[uciOf(move)] = perft(play(position, move), depth - 1);
        ASSERT_EQ(mine, reference.byMove) << "position " << i << ": " << fen;
        ASSERT_EQ(total, reference.nodes) << "position " << i << ": " << fen;
    }
    // The positions hold what a move generator most often gets wrong.
    EXPECT_GT(castlings, 20);
    EXPECT_GT(inPassing, 10);
    EXPECT_GT(promotions, 10);
    EXPECT_GT(checks, 5);
    std::printf("%d castlings, %d in passing, %d promotions to a queen, %d checks\n", castlings,
                inPassing, promotions, checks);
}

// Every move from any square to any square, with and without each piece of a
// promotion, is judged legal exactly when the list holds it; a move judged
// against the king's safety is one of the piece's rule all the same, so
// playing it leaves the mover in check.
TEST(PerftCore, JudgingAMoveAgreesWithTheList)
{
    const std::vector<PieceType> promotions = {PieceType::none,   PieceType::knight,
                                               PieceType::bishop, PieceType::rook,
                                               PieceType::queen,  PieceType::king};
    for (const Position& position : randomPositions(16, 150)) {
        const MoveList list = legalMoves(position);
        for (Square from = 0; from < 64; ++from)
            for (Square to = 0; to < 64; ++to)
                for (PieceType promotion : promotions) {
                    const Move move{from, to, promotion};
                    const bool listed = std::find(list.begin(), list.end(), move) != list.end();
                    const Verdict verdict = judgeMove(position, move);
                    ASSERT_EQ(verdict == Verdict::legal, listed)
                        << fenOf(position) << " " << uciOf(move);
                    if (verdict == Verdict::leavesKingAttacked) {
                        ASSERT_TRUE(inCheck(play(position, move), position.sideToMove))
                            << fenOf(position) << " " << uciOf(move);
                    }
                }
    }
}

TEST(PerftCore, FenAndUciReadBackAsWrittenAndBadMovesAreNoMoves)
{
    for (const PerftTable& t : publishedPerft) {
        const auto position = positionFromFen(t.fen);
        ASSERT_TRUE(position);
        EXPECT_EQ(positionFromFen(fenOf(*position)), position) << t.name;
    }
    for (const char* bad :
         {"", "8/8/8 w - - 0 1", "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq -",
          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -"})
        EXPECT_FALSE(positionFromFen(bad)) << bad;
    // Squares off the board are no move, not a fault.
    for (const Move& off : {Move{-1, 8}, Move{52, 64}, Move{64, 0}})
        EXPECT_EQ(judgeMove(startPosition(), off), Verdict::againstThePieceRule);
    for (const char* uci : {"e2e4", "a7a8q", "h2h1n"})
        EXPECT_EQ(uciOf(*moveFromUci(uci)), uci);
    for (const char* bad : {"e2e", "e2e9", "i2e4", "a7a8k", "a7a8Q", "e2e4qq"})
        EXPECT_FALSE(moveFromUci(bad)) << bad;
}
