// Debian's Stockfish as a reference, spoken to over a pipe: the legal moves
// after moves from the start, and perft counts of a position, move by move,
// with the time its `go perft` took.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class Stockfish {
public:
    static constexpr const char* path = "/usr/games/stockfish";

    Stockfish()
    {
        int toEngine[2], fromEngine[2];
        if (pipe(toEngine) != 0 || pipe(fromEngine) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(toEngine[0], 0);
            dup2(fromEngine[1], 1);
            close(toEngine[1]);
            close(fromEngine[0]);
            execl(path, path, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toEngine[0]);
        close(fromEngine[1]);
        in = fdopen(toEngine[1], "w");
        out = fdopen(fromEngine[0], "r");
    }
    ~Stockfish()
    {
        if (in) {
            std::fputs("quit\n", in);
            std::fclose(in);
        }
        if (out)
            std::fclose(out);
        if (pid > 0)
            waitpid(pid, nullptr, 0);
    }
    Stockfish(const Stockfish&) = delete;
    Stockfish& operator=(const Stockfish&) = delete;

    bool running() const { return pid > 0 && in && out; }

    // The legal moves after the moves from the start, in UCI notation, and
    // the position as FEN.
    std::vector<std::string> legalMoves(const std::string& moves, std::string& fen)
    {
        std::fprintf(in, "position startpos moves %s\nd\ngo perft 1\n", moves.c_str());
        std::fflush(in);
        std::vector<std::string> legal;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out)) {
            const std::string line(buffer);
            if (line.rfind("Fen: ", 0) == 0)
                fen = line.substr(5, line.find(' ', 5) - 5);
            else if (line.rfind("Nodes searched", 0) == 0)
                break;
            else if (line.size() >= 7 && line[4] == ':')
                legal.push_back(line.substr(0, 4));
            else if (line.size() >= 8 && line[5] == ':')
                legal.push_back(line.substr(0, 5));
        }
        return legal;
    }

    struct Perft {
        std::map<std::string, std::uint64_t> byMove;  // "e2e4" -> nodes below it
        std::uint64_t nodes = 0;
        double seconds = 0;  // from the command to the total
    };

    // `go perft depth` from the position of a FEN.
    Perft perft(const std::string& fen, int depth)
    {
        Perft result;
        std::fprintf(in, "position fen %s\nisready\n", fen.c_str());
        std::fflush(in);
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out) && std::string(buffer) != "readyok\n") {
        }
        const auto start = std::chrono::steady_clock::now();
        std::fprintf(in, "go perft %d\n", depth);
        std::fflush(in);
        while (std::fgets(buffer, sizeof buffer, out)) {
            const std::string line(buffer);
            if (line.rfind("Nodes searched: ", 0) == 0) {
                result.nodes = std::stoull(line.substr(16));
                break;
            }
            const auto colon = line.find(": ");
            if (colon == 4 || colon == 5)
                result.byMove[line.substr(0, colon)] = std::stoull(line.substr(colon + 2));
        }
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    }

private:
    pid_t pid = -1;
    FILE* in = nullptr;
    FILE* out = nullptr;
};
