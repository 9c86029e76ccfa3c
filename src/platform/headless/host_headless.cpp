// The headless host: input and clock come from a script, time passes only
// at polls, and nothing waits. Long idle stretches are shortened.
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/headless/headless.h"
#include "platform/headless/opl_record.h"
#include "platform/host.h"
#include "platform/machine/control.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/screen.h"
#include "platform/platform.h"

namespace {

// 12 * 60 * 60 * 1000 gives 43,200,000 milliseconds since midnight, the unit
// hostClockMilliseconds() returns.
constexpr std::int64_t noon = 12LL * 60 * 60 * 1000;

// The hooks start empty, and calling an empty std::function throws, so each caller tests its hook
// first.
struct Headless {
    ScriptPlayer player{nullptr, noon};
    std::function<void(const std::string&)> onShot;
    std::function<void()> onTitlePause;
    std::function<void()> onPointerPoll;
    std::function<void()> onSettled;
    std::string textScreen;
};

Headless host;

}  // namespace

void headlessReset()
{
    // Replacing the whole state also drops the script, the printed text and every hook, so a test
    // sets its hooks after the reset, not before.
    host = Headless{};
    screen = Screen{};
    mouseDriver = MouseDriver{};
    mouseMovedTo(mouseDriver.x, mouseDriver.y);
    clearKeyBuffer();
    closeFiles();
    oplRecordReset();
    resetProgramJumpCount();
}

void headlessLoadScript(std::vector<ScriptAction> script)
{
    // The source must be copyable to fit in a std::function. Behind a shared pointer, a copy takes
    // along only the pointer and its position, not the whole list.
    auto actions = std::make_shared<std::vector<ScriptAction>>(std::move(script));
    headlessStreamScript([actions, at = std::size_t{0}]() mutable -> std::optional<ScriptAction> {
        if (at == actions->size())
            return std::nullopt;
        return (*actions)[at++];
    });
}

void headlessStreamScript(ScriptSource source)
{
    // The player is replaced whole, so the idle setting is saved across the change and the new
    // player starts at the old one's clock instead of going back to noon.
    const bool shorten = host.player.shortenIdle;
    host.player = ScriptPlayer(std::move(source), host.player.clock());
    host.player.shortenIdle = shorten;
    // The hook is looked up when a shot is made, so headlessOnShot() works before or after a
    // script is loaded.
    host.player.onShot = [](const std::string& name) {
        if (host.onShot)
            host.onShot(name);
    };
}

void headlessOnShot(std::function<void(const std::string&)> hook) { host.onShot = std::move(hook); }

void headlessOnTitlePause(std::function<void()> hook) { host.onTitlePause = std::move(hook); }

void headlessOnPointerPoll(std::function<void()> hook) { host.onPointerPoll = std::move(hook); }

void headlessOnSettled(std::function<void()> hook) { host.onSettled = std::move(hook); }

ScriptPlayer::Timing headlessTiming() { return host.player.timing(); }

std::size_t headlessActionsMade() { return host.player.actionsMade(); }

std::optional<ScriptAction> headlessPendingAction() { return host.player.pendingAction(); }

void headlessResume(ScriptSource source, const ScriptPlayer::Timing& timing)
{
    // The stream comes first because it builds a new player; a timing set before it would be lost
    // with the old one.
    headlessStreamScript(std::move(source));
    host.player.resume(timing);
}

void hostProgramSettled()
{
    if (host.onSettled)
        host.onSettled();
}

const std::string& headlessTextScreen() { return host.textScreen; }

std::int64_t headlessScriptMilliseconds() { return host.player.scriptMilliseconds(); }

void headlessAdvanceClock(std::int64_t milliseconds)
{
    host.player.setClock(host.player.clock() + milliseconds);
}

void headlessShortenIdle(bool on) { host.player.shortenIdle = on; }

void hostPrintTextScreen(std::string_view text) { host.textScreen += text; }

void hostVideoTransfer(std::size_t) {}

void hostPollInput(InputPoll what)
{
    // The script's due events happen before the hook runs, so the hook sees their effect. A key
    // poll ends here and never stops the run.
    host.player.poll();
    if (what != InputPoll::pointer)
        return;
    // The hook runs ahead of the stop check, so it is also called on the poll that throws
    // HostStop.
    if (host.onPointerPoll)
        host.onPointerPoll();
    // The program waits for input the script does not have.
    if (host.player.waitsAfterPointerPoll())
        throw HostStop{};
}

void hostWaitForKey()
{
    if (host.player.waitsForKey())
        throw HostStop{};
}

std::int64_t hostClockMilliseconds() { return host.player.clock(); }

void hostPauseOrKey(int milliseconds)
{
    // Called before the pause moves on the player's clock, so the hook still reads the time at
    // which the pause began.
    if (host.onTitlePause)
        host.onTitlePause();
    host.player.pause(milliseconds);
}
