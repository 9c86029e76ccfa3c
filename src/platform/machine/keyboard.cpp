// Keyboard and clock: the key buffer, key polls and waits, the time of day
// and the title pause.
#include "platform/machine/keyboard.h"

#include <cstdio>
#include <deque>

#include "platform/host.h"
#include "platform/platform.h"

namespace {

std::deque<std::string> keyBuffer;
std::size_t takenCount = 0;

std::string takeKey()
{
    std::string key = keyBuffer.front();
    keyBuffer.pop_front();
    ++takenCount;
    return key;
}

}  // namespace

void pushKey(const std::string& key)
{
    if (!key.empty() && keyBuffer.size() < keyBufferSize)
        keyBuffer.push_back(key);
}

bool keyWaiting() { return !keyBuffer.empty(); }

void clearKeyBuffer() { keyBuffer.clear(); }

std::size_t keysTaken() { return takenCount; }

std::vector<std::string> keysWaiting() { return {keyBuffer.begin(), keyBuffer.end()}; }

void restoreKeyboard(const std::vector<std::string>& keys, std::size_t taken)
{
    keyBuffer.assign(keys.begin(), keys.end());
    takenCount = taken;
}

std::string pollKey()
{
    hostPollInput(InputPoll::key);
    return keyBuffer.empty() ? std::string() : takeKey();
}

std::string waitKey()
{
    while (keyBuffer.empty())
        hostWaitForKey();
    // One character: an extended key answers with its leading 0.
    return takeKey().substr(0, 1);
}

std::string timeOfDay()
{
    constexpr std::int64_t day = 24 * 60 * 60;
    const std::int64_t seconds = ((hostClockMilliseconds() + 500) / 1000) % day;  // half up
    // The input wait asks at every cycle: the text is made once a second.
    static std::int64_t madeFor = -1;
    static std::string text;
    if (seconds != madeFor) {
        char made[16];
        std::snprintf(made, sizeof made, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
        text = made;
        madeFor = seconds;
    }
    return text;
}

void waitSecondOrKey()
{
    constexpr int eighteenTicks = 18 * 10000 / 182;  // ticks of the 18.2 Hz clock, in ms
    hostPauseOrKey(eighteenTicks);
}
