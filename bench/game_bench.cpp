// The game's own costs on the headless host, each beside its reference:
// a waitForInput cycle and drawBoard against the same work reading the
// square pictures' files at every draw; validateMove with scanKings; the
// title decoder against giflib's DGifSlurp on the same files; start-up to the
// first wait against the bare start of the same program. Run in the data
// copy of the data directory given as its argument (scripts/bench does); it
// adds noise.gif, 320x200 pixels of 256 colours that fill the code table again
// and again.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <gif_lib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "display/layout.h"
#include "display/pictures.h"
#include "display/title_pictures.h"
#include "game/game_state.h"
#include "game/input_step.h"
#include "game/startup.h"
#include "input/mouse.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "rules/check.h"
#include "rules/move_validation.h"

extern char** environ;

namespace {

// The game started and waiting for its first event, the idle shortening off
// so that every cycle is polled.
void toFirstWait()
{
    headlessReset();
    state = {};
    headlessLoadScript({});
    try {
        runProgram();
    } catch (const HostStop&) {
    }
    headlessShortenIdle(false);
}

// A pointer move that ends a wait after `cycles` cycles of two polls each.
void moveAfter(std::int64_t cycles, int x)
{
    ScriptAction move;
    move.atMilliseconds = headlessScriptMilliseconds() + 2 * cycles * headlessPollMilliseconds;
    move.kind = ScriptAction::Kind::pointer;
    move.x = x;
    move.y = 100;
    headlessLoadScript({move});
}

constexpr int cyclesPerWait = 1000;

void perCycle(benchmark::State& run, std::int64_t cycles)
{
    run.counters["per_cycle"] = benchmark::Counter(
        static_cast<double>(cycles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void waitForInputCycle(benchmark::State& run)
{
    toFirstWait();
    std::int64_t cycles = 0;
    int x = 302;
    for (auto _ : run) {
        x = 600 - x;
        moveAfter(cyclesPerWait, x);
        const std::int64_t before = headlessScriptMilliseconds();
        waitForInput();
        cycles += (headlessScriptMilliseconds() - before) / (2 * headlessPollMilliseconds);
    }
    perCycle(run, cycles);
}

// Each draw reads its square's description and picture file, as the game
// would with nothing kept between draws.
void drawSquareFromFiles(int row, int col)
{
    display.loadedPictures.clear();
    display.drawRow = row;
    display.drawCol = col;
    drawSquare();
}

// The cycle of waitForInput with its two draws reading files.
void waitForInputCycleReadingFiles(benchmark::State& run)
{
    toFirstWait();
    moveAfter(1 << 30, 302);  // never, in this run
    std::int64_t cycles = 0;
    for (auto _ : run) {
        for (int i = 0; i < cyclesPerWait; ++i) {
            benchmark::DoNotOptimize(pollKey());
            readPointerStatus(input.buttonCode, input.pointerX, input.pointerY);
            drawSquareFromFiles(rules.fromRow, rules.fromCol);
            drawSquareFromFiles(rules.toRow, rules.toCol);
            ageMessageLine();
        }
        cycles += cyclesPerWait;
    }
    perCycle(run, cycles);
}

void drawBoardKept(benchmark::State& run)
{
    toFirstWait();
    for (auto _ : run)
        drawBoard();
}

void drawBoardReadingFiles(benchmark::State& run)
{
    toFirstWait();
    for (auto _ : run)
        for (int col = 0; col <= 7; ++col)
            for (int row = 0; row <= 7; ++row)
                drawSquareFromFiles(row, col);
}

// Player 1's king's pawn two squares on, judged, and both kings looked at.
void validateMoveAndScanKings(benchmark::State& run)
{
    toFirstWait();
    const chess::Position start = rules.position;
    for (auto _ : run) {
        rules.pieceChosen = true;
        rules.chosenPiece = piece::pawn1;
        rules.chosenOwner = Player::one;
        rules.chosenRow = rules.fromRow = 6;
        rules.chosenCol = rules.fromCol = 4;
        rules.toRow = 4;
        rules.toCol = 4;
        input.buttonCode = 2;
        validateMove();
        scanKings();
        benchmark::DoNotOptimize(rules.toRow);
    }
    if (rules.toRow != 4)
        run.SkipWithError("the move was refused");
    rules.position = start;
}

void titleDecoder(benchmark::State& run, const char* name)
{
    headlessReset();
    setGraphicsMode();
    for (auto _ : run)
        showTitlePicture(name, 0, 0, -1);
}

void giflibSlurp(benchmark::State& run, const char* name)
{
    const std::string file = std::string(name) + ".gif";
    for (auto _ : run) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
        if (!gif || DGifSlurp(gif) != GIF_OK) {
            run.SkipWithError("giflib cannot read the file");
            break;
        }
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[0]);
        DGifCloseFile(gif, &error);
    }
}

void startUpToFirstWait(benchmark::State& run)
{
    for (auto _ : run)
        toFirstWait();
}

// The headless program as a process: the time it takes and its peak
// resident memory. A script it cannot read stops it at once: the bare start.
// With an output option, its file is written to "replay.out".
void replayProcess(benchmark::State& run, const char* script, const char* output = nullptr)
{
    const std::string replay = CHESS_REPLAY;
    long peakKilobytes = 0;
    for (auto _ : run) {
        std::vector<char*> argv = {const_cast<char*>(replay.c_str()), const_cast<char*>("--data"),
                                   const_cast<char*>(".")};
        if (output) {
            argv.push_back(const_cast<char*>(output));
            argv.push_back(const_cast<char*>("replay.out"));
        }
        argv.push_back(const_cast<char*>(script));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        if (posix_spawn(&child, replay.c_str(), &quiet, nullptr, argv.data(), environ) != 0) {
            run.SkipWithError("cannot start chess-replay");
            break;
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        posix_spawn_file_actions_destroy(&quiet);
        peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
    }
    run.counters["peak_rss_mb"] = static_cast<double>(peakKilobytes) / 1024.0;
}

// Scripts for the replay tool: a refused move over and over (a choose and a
// place, each with its tones); games of knight moves to and fro and a pawn's
// step, each ended by N after 21 moves (for --pgn-out); the pointer moved about with a
// refused move in every hundred events (for --opl: 121 register writes each);
// and waits of a second and of a day.
void writeScripts()
{
    for (const int events : {1000, 100000, 1000000}) {
        const std::string count = std::to_string(events);
        std::ofstream refused("events" + count + ".txt");
        for (int i = 0; i < events / 2; ++i)
            refused << (i % 2 ? "left 6 1\nright 2 2\n" : "left 6 0\nright 3 5\n");
        std::ofstream games("games" + count + ".txt");
        const std::string knights = "left 7 1\nright 5 2\nleft 0 1\nright 2 2\n"
                                    "left 5 2\nright 7 1\nleft 2 2\nright 0 1\n";
        for (int line = 0; line < events;) {
            for (int i = 0; i < 5; ++i, line += 8)
                games << knights;
            // A pawn's step, so that the board is no longer the start
            // position, then N and the new board's slide.
            games << "left 6 4\nright 4 4\nmove 5 5\nkey n\nwait 4\n";
            line += 5;
        }
        std::ofstream tones("tones" + count + ".txt");
        for (int line = 0; line < events; line += 100) {
            tones << "left 6 0\nright 3 5\n";
            for (int i = 0; i < 98; ++i)
                tones << "move " << 10 + i % 2 << " 10\n";
        }
    }
    std::ofstream("wait1.txt") << "wait 1\nleft 6 0\n";
    std::ofstream("waitday.txt") << "wait 86400\nleft 6 0\n";
}

void writeNoiseGif(const char* name)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(name, false, &error);
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(i),
                                                static_cast<GifByteType>(255 - i),
                                                static_cast<GifByteType>(i * 7)};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifPutScreenDesc(gif, 320, 200, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, 320, 200, false, nullptr);
    std::mt19937 random(9);
    std::vector<GifPixelType> line(320);
    for (int y = 0; y < 200; ++y) {
        for (auto& pixel : line)
            pixel = static_cast<GifPixelType>(random() % 256);
        EGifPutLine(gif, line.data(), 320);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
}

}  // namespace

BENCHMARK(waitForInputCycle);
BENCHMARK(waitForInputCycleReadingFiles);
BENCHMARK(drawBoardKept)->Unit(benchmark::kMicrosecond);
BENCHMARK(drawBoardReadingFiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(validateMoveAndScanKings);
BENCHMARK_CAPTURE(titleDecoder, chess, "chess")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(giflibSlurp, chess, "chess")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(titleDecoder, ymchess, "ymchess")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(giflibSlurp, ymchess, "ymchess")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(titleDecoder, noise, "noise")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(giflibSlurp, noise, "noise")->Unit(benchmark::kMicrosecond);
BENCHMARK(startUpToFirstWait)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(replayProcess, toFirstWait, "/dev/null")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(replayProcess, bare, "/nonexistent")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(replayProcess, waitSecond, "wait1.txt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(replayProcess, waitDay, "waitday.txt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(replayProcess, events1000, "events1000.txt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(replayProcess, events100000, "events100000.txt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(replayProcess, events1000000, "events1000000.txt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(replayProcess, pgnOut1000, "games1000.txt", "--pgn-out")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(replayProcess, pgnOut100000, "games100000.txt", "--pgn-out")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(replayProcess, pgnOut1000000, "games1000000.txt", "--pgn-out")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(replayProcess, opl1000, "tones1000.txt", "--opl")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(replayProcess, opl100000, "tones100000.txt", "--opl")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(replayProcess, opl1000000, "tones1000000.txt", "--opl")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench-game [BENCHMARK OPTIONS] DATA_COPY_DIR\n");
        return 2;
    }
    std::filesystem::current_path(argv[1]);
    writeNoiseGif("noise.gif");
    writeScripts();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
