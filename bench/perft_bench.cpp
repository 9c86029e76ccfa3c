// The chess core's perft speed beside Stockfish's `go perft` on the same
// positions in the same run: one line per position, "name nodes
// core-seconds stockfish-seconds", then the totals.
#include <chrono>
#include <cstdio>

#include "chess/chess.h"
#include "perft_positions.h"
#include "stockfish.h"

// Runs each published position through the chess core and then through one shared Stockfish
// object, adding a time to the totals only when both node counts equal the published one; the
// first disagreement ends the run with status 1 and no totals line.
int main()
{
    Stockfish stockfish;
    if (!stockfish.running()) {
        std::fprintf(stderr, "no %s\n", Stockfish::path);
        return 1;
    }
    double coreTotal = 0, stockfishTotal = 0;
    std::uint64_t nodesTotal = 0;
    for (const PerftTable& t : publishedPerft) {
        const chess::Position position = *chess::positionFromFen(t.fen);
        // The number of published counts sets the depth, and the last count is the one to meet:
        // with five counts, perft runs to depth 5 and must give the fifth.
        const int depth = static_cast<int>(t.counts.size());
        // The FEN is already parsed here, so the core's time covers the perft call alone.
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t nodes = chess::perft(position, depth);
        const double core =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Stockfish::Perft reference = stockfish.perft(t.fen, depth);
        if (nodes != t.counts.back() || reference.nodes != nodes) {
            std::fprintf(stderr, "%s: %llu nodes, Stockfish %llu, published %llu\n", t.name,
                         static_cast<unsigned long long>(nodes),
                         static_cast<unsigned long long>(reference.nodes),
                         static_cast<unsigned long long>(t.counts.back()));
            return 1;
        }
        std::printf("perft %s/%d %llu %.4f %.4f\n", t.name, depth,
                    static_cast<unsigned long long>(nodes), core, reference.seconds);
        coreTotal += core;
        stockfishTotal += reference.seconds;
        nodesTotal += nodes;
    }
    std::printf("perft total %llu %.4f %.4f\n", static_cast<unsigned long long>(nodesTotal),
                coreTotal, stockfishTotal);
}
