// Random play through the real main loop on the headless host: clicks of
// every button on and off the board, pointer moves and keys, with the game
// state checked for soundness at every cycle of the input wait.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "game/game_state.h"
#include "game/startup.h"
#include "platform/headless/headless.h"
#include "platform/machine/control.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "rules/invariants.h"
#include "support.h"

namespace {

// A script of `events` random events. Clicks mostly land on the board, where
// they can choose and move pieces; the rest go anywhere on the screen.
std::string randomScript(std::uint64_t seed, int events)
{
    std::mt19937_64 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static const char* const buttons[] = {"left", "left", "right", "right", "both"};
    static const char* const keys[] = {"a", "x", "1", "space", "enter", "up", "f1"};
    std::ostringstream script;
    for (int i = 0; i < events; ++i) {
        const int kind = pick(100);
        if (kind < 80)
            script << buttons[pick(5)] << ' ' << pick(8) << ' ' << pick(8) << '\n';
        else if (kind < 87)
            script << buttons[pick(5)] << "xy " << pick(320) << ' ' << pick(200) << '\n';
        else if (kind < 94)
            script << "move " << pick(320) << ' ' << pick(200) << '\n';
        else if (kind < 99)
            script << "key " << keys[pick(7)] << '\n';
        else if (pick(4) == 0)
            script << "key n\n";
        else  // give up, answer something else first, then play again
            script << "key esc\nkey q\nkey y\n";
    }
    return script.str();
}

}  // namespace

TEST(RandomPlay, NoClickSequenceBreaksTheBoard)
{
    DataDirectory data;
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string fault;
        long checks = 0;
        headlessReset();
        headlessOnPointerPoll([&] {
            // The board is in play from the first cycle of the input wait on.
            ++checks;
            if (fault.empty())
                fault = invariantFault();
            if (!fault.empty())
                throw HostStop{};
        });
        headlessLoadScript(parseInputScript(randomScript(seed, 2500)));
        EXPECT_EQ(fatalMessageOf([] {
                      try {
                          runProgram();
                      } catch (const HostStop&) {
                      }
                  }),
                  "");
        EXPECT_EQ(fault, "");
        EXPECT_GT(checks, 2500);
    }
}
