// The mouse services: the routines built from their data lines, the driver's
// functions behind them, and the call made before the routines exist.
#include <gtest/gtest.h>

#include <string>

#include "game/game_state.h"
#include "input/mouse.h"
#include "platform/headless/headless.h"
#include "platform/machine/control.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/screen_text.h"
#include "rules/board.h"

using namespace std::string_literals;

namespace {

// Checks the mouse services at two levels: the machine-code bytes of the call routines, and the
// driver's state as the services change it and the status call reports it. The tests share the
// globals state and mouseDriver, so the headless platform and the game state are reset before each
// one. The tests that reach the driver first build the call routine and then run the setup. The
// last test leaves out the build to see the program stop.
class Mouse : public testing::Test {
protected:
    void SetUp() override
    {
        headlessReset();
        state = {};
    }
};

}  // namespace

TEST_F(Mouse, TheRoutinesAreBuiltFromTheirDataLines)
{
    buildMouseCallRoutine();
    const std::string& call = state.mouseCallRoutine;
    ASSERT_EQ(call.size(), 57u);
    EXPECT_EQ(static_cast<unsigned char>(call[0]), 0x55);   // push bp
    EXPECT_EQ(static_cast<unsigned char>(call[29]), 0xCD);  // int 33h
    EXPECT_EQ(static_cast<unsigned char>(call[30]), 0x33);
    // The s suffix keeps the final zero byte in the expected text, so bytes 54 to 56 are compared
    // in full and close the 57.
    EXPECT_EQ(call.substr(54), "\xCA\x08\x00"s);  // retf 8
    mouseSetup();
    const auto& routine = state.interruptCallRoutine;
    EXPECT_EQ(routine[0], 0x55);
    EXPECT_EQ(routine[25], 0xCD);
    EXPECT_EQ(routine[26], 0x33);  // the number of the last call, 0x21 as built
    EXPECT_EQ(routine[52], 0x00);
    EXPECT_EQ(routine[50], 0xCA);
}

TEST_F(Mouse, SetupIsUndoneByTheResetThatFollowsIt)
{
    buildMouseCallRoutine();
    mouseSetup();
    EXPECT_EQ(mouseDriver.xMin, 1);
    EXPECT_EQ(mouseDriver.xMax, 319);
    EXPECT_EQ(mouseDriver.mickeysDown, 60);
    EXPECT_TRUE(mousePointerShown());
    // The reset answers -1, hides the pointer and widens the ranges again, so what the setup chose
    // is lost and the pointer needs a new show.
    EXPECT_EQ(mouseReset(), -1);
    EXPECT_FALSE(mousePointerShown());
    EXPECT_EQ(mouseDriver.xMax, 639);
    EXPECT_EQ(mouseDriver.yMax, 199);
    mouseShow();
    EXPECT_TRUE(mousePointerShown());
    // The words match by exact case and length: even a trailing space makes one ignored.
    for (const char* ignored : {"on", "OFF", "Off "}) {
        mouseSwitch(ignored);
        EXPECT_TRUE(mousePointerShown()) << ignored;
    }
    mouseSwitch("Off");
    EXPECT_FALSE(mousePointerShown());
    mouseSwitch("On");
    EXPECT_TRUE(mousePointerShown());
}

TEST_F(Mouse, TheStatusReportsButtonsAndThePositionInsideTheRanges)
{
    buildMouseCallRoutine();
    mouseSetup();
    mouseReset();
    std::int16_t buttons = 0, x = 0, y = 0;
    // Both values lie beyond the reset's ranges, so 900 reads back as 639, which halves to 319,
    // and 250 as 199.
    mouseMovedTo(900, 250);
    mouseButtonsAre(3);
    readPointerStatus(buttons, x, y);
    EXPECT_EQ(buttons, 3);
    EXPECT_EQ(x / 2, 319);
    EXPECT_EQ(y, 199);
    mouseRange(10, 20, 30, 40);
    mouseButtonsAre(2);
    readPointerStatus(buttons, x, y);
    EXPECT_EQ(buttons, 2);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 40);
    // Only x is out of range here: 5 is raised to the minimum 10, while 35 lies within 30 to 40
    // and stays.
    mousePlace(5, 35);
    readPointerStatus(buttons, x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 35);
}

TEST_F(Mouse, ACallBeforeTheRoutineIsBuiltStopsTheProgram)
{
    std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    try {
        callInterrupt(0x33, ax, bx, cx, dx);
        FAIL() << "the call went through";
    } catch (const ProgramJump& jump) {
        EXPECT_EQ(jump.to, Jump::end);
    }
    EXPECT_EQ(headlessTextScreen(), "Mouse error, program stopped\n");
}
