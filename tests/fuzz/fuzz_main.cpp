// One libFuzzer program per target: CHESS_FUZZ_TARGET names the function.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return CHESS_FUZZ_TARGET(data, size);
}

// Findings are written where the program was started unless the command
// says otherwise, never into the scratch directory an input runs in.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0)
            return 0;
    static std::vector<char*> arguments(*argv, *argv + *argc);
    static std::string prefix =
        "-artifact_prefix=" + (std::filesystem::current_path() / "").string();
    arguments.insert(arguments.begin() + 1, prefix.data());
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
    return 0;
}
