// The live session's polls and waits, shared by the window and the page.
#include "platform/live/live_session.h"

#include "platform/script/input_record.h"

// Paces a live game's polling, with time, input, waiting and journal writing all reached through
// hooks. Each poll and key wait first starts the session clock if it isn't running. A key poll
// then returns at once on input, waits briefly while input is recent, or sleeps as IdlePoll says
// once idle. lastInput, reset by input and by goLive, decides between the last two.
LiveSession::LiveSession(Hooks hooks) : hooks(std::move(hooks)) {}

std::int64_t LiveSession::time() const { return clock.time(hooks.now()); }

void LiveSession::record(const Event& event) { hooks.record(event, time()); }

void LiveSession::goLive(std::int64_t lastTime, std::int64_t clockAtBegin, std::int64_t timeOfDay)
{
    clock.goLive(lastTime, clockAtBegin, timeOfDay, hooks.now());
    lastInput = hooks.now();
}

void LiveSession::inputNow() { lastInput = hooks.now(); }

bool LiveSession::idle() const { return hooks.now() - lastInput > idleAfterMilliseconds; }

// At the first input poll the clock starts, the time of day marked beside it.
void LiveSession::startClock()
{
    if (!clock.start(hooks.now()))
        return;
    const std::int64_t timeOfDay = hooks.timeOfDay();
    record([&](InputRecorder& r, std::int64_t t) { r.clock(t, timeOfDay); });
}

void LiveSession::poll(InputPoll what)
{
    startClock();
    if (what != InputPoll::key)
        return;
    if (hooks.inputCame() || hooks.settledStep()) {
        inputNow();
        return;
    }
    if (hooks.nothingPending)
        hooks.nothingPending();
    if (!idle()) {
        hooks.wait(pollWaitMilliseconds);
        return;
    }
    record([](InputRecorder& r, std::int64_t) { r.flushPointer(); });  // where it came to rest
    // At a time of day of 12,300 ms the shown second is 12, so the sleep is 12,500 - 12,300 = 200
    // ms.
    const double sleep = idlePoll.sleepFor(hooks.timeOfDay());
    if (sleep <= 0) {
        if (hooks.noSleep)
            hooks.noSleep();
        return;
    }
    hooks.wait(hooks.idleSleep ? hooks.idleSleep(sleep) : sleep);
    idlePoll.slept(hooks.timeOfDay());
}

void LiveSession::waitForKey()
{
    startClock();
    hooks.settledStep();
    hooks.wait(50);
}

void LiveSession::pauseOrKey(int milliseconds)
{
    const double deadline = hooks.now() + milliseconds;
    // A wait may end early on an event that is no key, so the remainder is computed anew each
    // round.
    while (!hooks.keyWaiting() && hooks.now() < deadline)
        hooks.wait(deadline - hooks.now());
}
