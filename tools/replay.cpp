// chess-replay: runs the game on the headless host from a script of input
// events and prints the state it ends in.
//   chess-replay [--data DIR] [--shot-dir DIR] [--title-shot NAME] [--opl FILE] [--wav FILE]
//                SCRIPT
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "game/startup.h"
#include "platform/control.h"
#include "platform/headless.h"
#include "platform/opl_record.h"
#include "platform/png_writer.h"
#include "replay.h"

namespace fs = std::filesystem;

namespace {

int usage()
{
    std::cerr << "usage: chess-replay [--data DIR] [--shot-dir DIR] [--title-shot NAME]"
                 " [--opl FILE] [--wav FILE] SCRIPT\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dataDir = ".", shotDir = ".", titleShot, scriptPath;
    std::string oplPath, wavPath;  // the FM chip's register writes and their sound
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue)
            dataDir = argv[++i];
        else if (arg == "--shot-dir" && hasValue)
            shotDir = argv[++i];
        else if (arg == "--title-shot" && hasValue)
            titleShot = argv[++i];
        else if (arg == "--opl" && hasValue)
            oplPath = fs::absolute(argv[++i]).string();
        else if (arg == "--wav" && hasValue)
            wavPath = fs::absolute(argv[++i]).string();
        else if (scriptPath.empty() && (arg == "-" || arg.rfind("--", 0) != 0))
            scriptPath = arg;
        else
            return usage();
    }
    if (scriptPath.empty())
        return usage();

    std::string scriptText;
    if (scriptPath == "-") {
        scriptText.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::ifstream in(scriptPath);
        if (!in) {
            std::cerr << "chess-replay: cannot read " << scriptPath << "\n";
            return 2;
        }
        scriptText.assign(std::istreambuf_iterator<char>(in), {});
    }

    headlessReset();
    try {
        headlessLoadScript(parseInputScript(scriptText));
    } catch (const ScriptError& error) {
        std::cerr << "chess-replay: " << error.message << "\n";
        return 2;
    }
    std::error_code error;
    const fs::path shots = fs::absolute(shotDir, error);
    const auto shoot = [&](const std::string& name) {
        const fs::path file = shots / (name + ".png");
        if (!writeScreenPng(file.string()))
            std::cerr << "chess-replay: cannot write " << file.string() << "\n";
    };
    headlessOnShot(shoot);
    if (!titleShot.empty())
        headlessOnTitlePause([&] { shoot(titleShot); });
    fs::current_path(dataDir, error);
    if (error) {
        std::cerr << "chess-replay: no directory " << dataDir << "\n";
        return 2;
    }

    std::string ended;
    int status = 0;
    try {
        runProgram();
        ended = "endProgram";
    } catch (const HostStop&) {
        ended = "waiting";
    } catch (const FatalError& fatal) {
        ended = fatal.message;
        status = 1;
    }
    if (!oplPath.empty() && !writeOplLog(oplPath)) {
        std::cerr << "chess-replay: cannot write " << oplPath << "\n";
        status = 1;
    }
    if (!wavPath.empty() && !writeOplWav(wavPath)) {
        std::cerr << "chess-replay: cannot write " << wavPath << "\n";
        status = 1;
    }
    std::cerr << headlessTextScreen();
    std::cout << replayReport(ended);
    return status;
}
