// The headless host: input and clock come from a script, time passes only
// at polls, and nothing waits. Long idle stretches are shortened.
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/headless/headless.h"
#include "platform/headless/opl_record.h"
#include "platform/host.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/screen.h"
#include "platform/platform.h"
#include "platform/script/script_player.h"

namespace {

constexpr std::int64_t noon = 12LL * 60 * 60 * 1000;

// While nothing happens the program sees the same pointer and no key; only the
// time of day moves on, and the game only compares it with one it noted
// earlier (the message line's age, which counts the polls that see another
// second, up to 3). Any idleTail of polling shows at least two different
// seconds for hundreds of polls each, so an idle stretch longer than that
// need not be polled through: the clock jumps to idleTail before the next
// action. The program cannot tell, and a wait of a day costs what one of a
// few seconds does.
constexpr std::int64_t idleTail = 3000;

struct PointerReading {
    int x, y, buttons;
    std::size_t keysTaken;
    bool operator==(const PointerReading&) const = default;
};

struct Headless {
    std::int64_t clock = noon;
    ScriptSource script;
    std::optional<ScriptAction> next;    // the first action not yet made
    std::optional<std::int64_t> origin;  // clock time at which the script began
    std::optional<PointerReading> lastReading;
    bool shortenIdle = true;
    std::function<void(const std::string&)> onShot;
    std::function<void()> onTitlePause;
    std::function<void()> onPointerPoll;
    std::string textScreen;
};

Headless host;

bool scriptUsedUp() { return !host.next; }

std::int64_t nextActionTime() { return *host.origin + host.next->atMilliseconds; }

// The clock moves on by one poll; every action that is due happens.
void advance(std::int64_t milliseconds)
{
    host.clock += milliseconds;
    if (!host.origin)
        host.origin = host.clock;
    while (!scriptUsedUp() && nextActionTime() <= host.clock) {
        const ScriptAction action = std::move(*host.next);
        host.next = host.script ? host.script() : std::nullopt;
        if (!playIntoMachine(action) && host.onShot)
            host.onShot(action.text);
    }
}

// One more unchanged pointer poll with actions still to come.
void idlePoll()
{
    if (host.shortenIdle && host.origin)
        host.clock = std::max(host.clock, nextActionTime() - idleTail);
}

}  // namespace

void headlessReset()
{
    host = Headless{};
    screen = Screen{};
    mouseDriver = MouseDriver{};
    mouseMovedTo(mouseDriver.x, mouseDriver.y);
    clearKeyBuffer();
    closeFiles();
    oplRecordReset();
}

void headlessLoadScript(std::vector<ScriptAction> script)
{
    auto actions = std::make_shared<std::vector<ScriptAction>>(std::move(script));
    headlessStreamScript([actions, at = std::size_t{0}]() mutable -> std::optional<ScriptAction> {
        if (at == actions->size())
            return std::nullopt;
        return (*actions)[at++];
    });
}

void headlessStreamScript(ScriptSource source)
{
    host.script = std::move(source);
    host.next = host.script();
}

void headlessOnShot(std::function<void(const std::string&)> hook) { host.onShot = std::move(hook); }

void headlessOnTitlePause(std::function<void()> hook) { host.onTitlePause = std::move(hook); }

void headlessOnPointerPoll(std::function<void()> hook) { host.onPointerPoll = std::move(hook); }

const std::string& headlessTextScreen() { return host.textScreen; }

std::int64_t headlessScriptMilliseconds() { return host.origin ? host.clock - *host.origin : 0; }

void headlessAdvanceClock(std::int64_t milliseconds) { host.clock += milliseconds; }

void headlessShortenIdle(bool on) { host.shortenIdle = on; }

void hostPrintTextScreen(std::string_view text) { host.textScreen += text; }

void hostVideoTransfer(std::size_t) {}

void hostPollInput(InputPoll what)
{
    advance(headlessPollMilliseconds);
    if (what != InputPoll::pointer)
        return;
    if (host.onPointerPoll)
        host.onPointerPoll();
    // The program waits for input once the script has nothing more to give
    // and two pointer readings in a row saw no change and no key.
    const PointerReading reading{mouseDriver.x, mouseDriver.y,
                                 mouseDriver.buttons | mouseDriver.pressedUnseen, keysTaken()};
    const bool unchanged = host.lastReading && *host.lastReading == reading && !keyWaiting();
    host.lastReading = reading;
    if (unchanged && scriptUsedUp())
        throw HostStop{};
    if (unchanged)
        idlePoll();
}

void hostWaitForKey()
{
    if (scriptUsedUp() && !keyWaiting())
        throw HostStop{};
    // Nothing but this wait looks at the clock until the next action.
    if (host.shortenIdle && !keyWaiting() && host.origin)
        host.clock = std::max(host.clock, nextActionTime() - headlessPollMilliseconds);
    advance(headlessPollMilliseconds);
}

std::int64_t hostClockMilliseconds() { return host.clock; }

void hostPauseOrKey(int milliseconds)
{
    if (host.onTitlePause)
        host.onTitlePause();
    if (!keyWaiting())
        host.clock += milliseconds;
}
