// Checkpoints of the whole machine: a game brought back from any checkpoint
// goes on exactly as the whole game did; bytes that are not a whole
// checkpoint of this build are refused; a checkpoint is matched with the
// journal it stands in.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/machine/control.h"
#include "platform/machine/machine_state.h"
#include "platform/program.h"
#include "platform/script/checkpoint.h"
#include "random_play.h"
#include "support.h"

namespace {

// The machine, the program and the script player's clock, as one hash.
std::uint64_t digestNow()
{
    const ScriptPlayer::Timing timing = headlessTiming();
    return checkpointHash(programSnapshot() + machineBytes(*machineState()),
                          static_cast<std::uint64_t>(timing.now));
}

// Plays until the script is used up and the program waits; the program
// started again whenever it ends itself (the answer N), as the soak does.
void playOut()
{
    for (;;) {
        try {
            runProgram();
        } catch (const HostStop&) {
            return;
        }
    }
}

// A checkpoint taken where the program settled, as the window takes them:
// after each move placed, and at least every `spacing` actions.
struct Taken {
    std::string bytes;
    std::size_t actionsMade;  // its next action is this one of the script
    std::size_t settle;       // the number of the settled moment it was taken at
};

struct WholeGame {
    std::vector<ScriptAction> script;
    std::vector<Taken> checkpoints;
    std::map<std::size_t, std::uint64_t> digests;  // at each checkpoint's settle
    std::uint64_t end = 0;
};

constexpr std::size_t spacing = 40;

WholeGame playWhole(unsigned seed, long events)
{
    WholeGame whole;
    RandomPlay play(seed, events);
    headlessReset();
    headlessStreamScript([&] {
        auto action = play.next();
        if (action)
            whole.script.push_back(*action);
        return action;
    });
    std::size_t settles = 0, lastTaken = 0;
    std::array<int, 64> lastBoard{};
    headlessOnSettled([&] {
        ++settles;
        const ProgramView view = programView();
        const std::size_t made = headlessActionsMade();
        if (view.board == lastBoard && made - lastTaken < spacing)
            return;
        lastBoard = view.board;
        lastTaken = made;
        const auto checkpoint = takeCheckpoint({}, "", headlessTiming());
        ASSERT_TRUE(checkpoint);
        whole.checkpoints.push_back({checkpointBytes(*checkpoint), made, settles});
        whole.digests[settles] = digestNow();
    });
    playOut();
    whole.end = digestNow();
    headlessOnSettled({});
    return whole;
}

}  // namespace

// Random games (the soak's play: clicks on and off the board with every
// button, keys, N, Esc with every answer, waits), each brought back from
// every one of its checkpoints and played on: at the next checkpoint (and
// from the last one, at the end) the state, the screen, the machine and the
// clock are those of the whole game, bit for bit; and so, one after another,
// to the end.
TEST(Checkpoint, EveryCheckpointGoesOnAsTheWholeGameDid)
{
    DataDirectory data;
    std::size_t tried = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const WholeGame whole = playWhole(seed, 300);
        ASSERT_GE(whole.checkpoints.size(), 3u) << "seed " << seed;
        for (const Taken& taken : whole.checkpoints) {
            std::string why;
            const auto checkpoint = checkpointOfBytes(taken.bytes, why);
            ASSERT_TRUE(checkpoint) << why;
            headlessReset();
            headlessStreamScript({});
            std::size_t settle = 0;
            std::vector<std::pair<std::size_t, std::uint64_t>> seen;
            headlessOnSettled([&] {
                if (settle == 0) {
                    ASSERT_TRUE(restoreCheckpoint(*checkpoint));
                    headlessResume(
                        [&, at = taken.actionsMade]() mutable -> std::optional<ScriptAction> {
                            if (at == whole.script.size())
                                return std::nullopt;
                            return whole.script[at++];
                        },
                        checkpoint->timing);
                    settle = taken.settle;
                } else {
                    ++settle;
                }
                if (whole.digests.count(settle))
                    seen.emplace_back(settle, digestNow());
                // The game from the next checkpoint on is that one's to show.
                if (settle > taken.settle && whole.digests.count(settle))
                    throw HostStop{};
            });
            playOut();
            headlessOnSettled({});
            for (const auto& [at, digest] : seen)
                EXPECT_EQ(digest, whole.digests.at(at))
                    << "seed " << seed << ", from the checkpoint at settle " << taken.settle
                    << ", at settle " << at;
            if (&taken == &whole.checkpoints.back())
                EXPECT_EQ(digestNow(), whole.end)
                    << "seed " << seed << ", from the last checkpoint";
            else
                EXPECT_EQ(seen.size(), 2u)
                    << "seed " << seed << ": the next checkpoint not reached";
            ++tried;
        }
    }
    std::printf("%zu checkpoints of 40 games brought back\n", tried);
}
