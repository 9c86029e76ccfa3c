// The inputs the fuzzers found faults with, kept under tests/fuzz/regressions/
// and run through the same targets in every build of the suite (the
// sanitizers' build catches what they caught).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/fuzz_targets.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

TEST(FuzzRegressions, KeptInputsEndInAnOrderlyWay)
{
    const struct {
        const char* target;
        int (*run)(const std::uint8_t*, std::size_t);
    } targets[] = {{"setup", fuzzSetupFile},
                   {"picture", fuzzSquarePicture},
                   {"title", fuzzTitlePicture},
                   {"script", fuzzScript},
                   {"settings", fuzzSettings},
                   {"chess-options", fuzzWindowCommandLine},
                   {"remote-messages", fuzzRemoteMessages}};
    const fs::path kept = fs::path(CHESS_SOURCE_DIR) / "tests" / "fuzz" / "regressions";
    const fs::path before = fs::current_path();
    int inputs = 0;
    for (const auto& t : targets) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(kept / t.target, error)) {
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            EXPECT_EQ(t.run(bytes.data(), bytes.size()), 0);
            EXPECT_EQ(fs::current_path(), before) << "left in the scratch directory";
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0);
}
