// The FM chip on the window host. The program thread places each register
// write on the audio device's sample count and hands it over through a
// single-producer single-consumer queue; the device's callback applies the
// writes sample by sample as it makes the sound. The program sleeps whenever
// its chip clock runs ahead of what the next buffer will take.
// While nothing sounds the device is closed, so that neither its thread nor
// the sound server wakes for silence; the first input event opens it again,
// before the tone that input may bring.
#include "platform/window/opl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/host.h"
#include "platform/machine/opl_synth.h"
#include "platform/window/quiet_stderr.h"
#include "platform/window/spsc_queue.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int wantedRate = 48000;
constexpr int wantedFrames = 256;  // a buffer of about 5 ms: the device runs only while it sounds
// A burst of writes after a silence starts this far past the last sample the
// device has taken, so that it sounds soon and none of it comes too late.
constexpr std::int64_t leadMicroseconds = 1000;
// The program may run this far past the end of the next buffer, so that the
// writes of the buffer after it are in the queue even when the device asks a
// little early.
constexpr std::int64_t slackMicroseconds = 2000;
// Without a device, how far the chip clock may run ahead of the wall clock.
constexpr std::int64_t wallAheadMicroseconds = 10'000;
// A device that has asked for nothing this long has stopped; nobody waits for it.
constexpr auto stalledAfter = std::chrono::milliseconds(250);
// After this long with nothing written and nothing but silence played, the
// device is closed.
constexpr auto closeAfterSilence = std::chrono::seconds(2);

struct QueuedWrite {
    std::int64_t sample = 0;
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
    Clock::rep queuedAt = 0;
};

// What CHESS_AUDIO_STATS=1 reports when the device closes.
struct Stats {
    std::int64_t writes = 0, late = 0, bursts = 0, callbacks = 0, reopens = 0;
    Clock::duration queuedToApplied{}, longestQueuedToApplied{};
    Clock::duration rendering{}, longestRendering{};
};

struct Audio {
    SDL_AudioDeviceID device = 0;
    bool available = false;  // a device could be opened: it is opened again after a silence
    int rate = wantedRate;
    int channels = 1;
    int frames = wantedFrames;
    std::unique_ptr<OplSynth> synth;
    SpscQueue<QueuedWrite, 4096> queue;
    std::atomic<bool> muted{false};
    std::string unsaid;  // why there is no sound device, kept while muted from the start

    // The callback's side.
    std::int64_t nextSample = 0;
    std::atomic<std::int64_t> bufferStart{0};  // the first sample of the buffer made last
    std::atomic<Clock::rep> bufferTime{0};     // when it was asked for
    std::atomic<Clock::rep> heardTime{0};      // when a buffer last held a sound
    Stats stats;

    // The program's side: a write at chip time t sounds at t + offset on the
    // play clock (microseconds of the device's samples, or of the wall clock).
    bool anchored = false;
    std::int64_t offset = 0;
    std::int64_t freeUntil = 0;  // the chip clock may run to here unchecked
    Clock::time_point lastWrite{};
};

Audio audio;

std::int64_t microsecondsOf(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

std::int64_t microsecondsOfSamples(std::int64_t samples)
{
    return samples * 1'000'000 / audio.rate;
}

// Rounded up, so that a time taken from a sample count falls on that sample.
std::int64_t sampleOfMicroseconds(std::int64_t microseconds)
{
    return (microseconds * audio.rate + 999'999) / 1'000'000;
}

struct PlayClock {
    std::int64_t earliest;  // writes placed before this would come too late
    std::int64_t now;       // where the sound is being made now
    std::int64_t ahead;     // how far past `now` the program may run
    bool stalled;
};

PlayClock playClock()
{
    const Clock::time_point now = Clock::now();
    if (!audio.device) {
        const std::int64_t wall = microsecondsOf(now.time_since_epoch());
        return {wall, wall, wallAheadMicroseconds, false};
    }
    // The device's clock moves in whole buffers; between two of them it is
    // carried on by the wall clock.
    const std::int64_t start = audio.bufferStart.load(std::memory_order_acquire);
    const Clock::time_point asked{
        Clock::duration(audio.bufferTime.load(std::memory_order_relaxed))};
    const std::int64_t since = microsecondsOf(now - asked) * audio.rate / 1'000'000;
    const std::int64_t made = start + std::clamp<std::int64_t>(since, 0, audio.frames);
    return {microsecondsOfSamples(start + audio.frames), microsecondsOfSamples(made),
            microsecondsOfSamples(audio.frames) + slackMicroseconds, now - asked > stalledAfter};
}

// The callback's view of the queue, which keeps the figures of each write.
struct CallbackWrites {
    Clock::time_point asked;
    std::int64_t start;
    const QueuedWrite* peek() const { return audio.queue.peek(); }
    void pop()
    {
        const QueuedWrite& w = *audio.queue.peek();
        const Clock::duration waited =
            std::max(Clock::duration{}, asked - Clock::time_point(Clock::duration(w.queuedAt)));
        Stats& s = audio.stats;
        ++s.writes;
        s.late += w.sample < start;
        s.queuedToApplied += waited;
        s.longestQueuedToApplied = std::max(s.longestQueuedToApplied, waited);
        audio.queue.pop();
    }
};

void SDLCALL fillBuffer(void*, Uint8* stream, int length)
{
    const Clock::time_point asked = Clock::now();
    const std::int64_t start = audio.nextSample;
    audio.bufferTime.store(asked.time_since_epoch().count(), std::memory_order_relaxed);
    audio.bufferStart.store(start, std::memory_order_release);
    const std::span samples(reinterpret_cast<std::int16_t*>(stream),
                            static_cast<std::size_t>(length) / sizeof(std::int16_t));
    CallbackWrites writes{asked, start};
    renderFrames(*audio.synth, start, samples, audio.channels, writes);
    if (audio.muted.load(std::memory_order_relaxed))
        std::memset(stream, 0, static_cast<std::size_t>(length));
    else if (std::any_of(samples.begin(), samples.end(), [](std::int16_t v) { return v != 0; }))
        audio.heardTime.store(asked.time_since_epoch().count(), std::memory_order_relaxed);
    audio.nextSample = start + static_cast<std::int64_t>(samples.size()) / audio.channels;

    Stats& s = audio.stats;
    const Clock::duration took = Clock::now() - asked;
    ++s.callbacks;
    s.rendering += took;
    s.longestRendering = std::max(s.longestRendering, took);
}

void printStats()
{
    const Stats& s = audio.stats;
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    std::fprintf(stderr,
                 "chess: sound through %s at %d Hz, %d channels, %d frames a buffer (%.1f ms)\n"
                 "chess: %lld writes in %lld bursts, queued to applied %.1f ms on average and "
                 "%.1f ms at most, %lld late; opened again %lld times after a silence\n"
                 "chess: %lld buffers made in %.3f ms on average and %.3f ms at most\n",
                 SDL_GetCurrentAudioDriver(), audio.rate, audio.channels, audio.frames,
                 1000.0 * audio.frames / audio.rate, static_cast<long long>(s.writes),
                 static_cast<long long>(s.bursts),
                 s.writes ? ms(s.queuedToApplied) / static_cast<double>(s.writes) : 0.0,
                 ms(s.longestQueuedToApplied), static_cast<long long>(s.late),
                 static_cast<long long>(s.reopens), static_cast<long long>(s.callbacks),
                 s.callbacks ? ms(s.rendering) / static_cast<double>(s.callbacks) : 0.0,
                 ms(s.longestRendering));
}

// Opens the device and starts it; false with the reason in `error`.
bool openDevice(std::string& error)
{
    SDL_AudioSpec wanted{};
    wanted.freq = wantedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = wantedFrames;
    wanted.callback = fillBuffer;
    SDL_AudioSpec got{};
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!device) {
        error = SDL_GetError();
        return false;
    }
    if (!audio.synth || got.freq != audio.rate)
        audio.synth = std::make_unique<OplSynth>(got.freq);
    audio.rate = got.freq;
    audio.channels = got.channels;
    audio.frames = got.samples;
    const Clock::rep now = Clock::now().time_since_epoch().count();
    audio.bufferTime.store(now);
    audio.heardTime.store(now);
    audio.lastWrite = Clock::now();
    audio.anchored = false;
    audio.device = device;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// Stops the device; the chip's state is kept for when it opens again.
void closeDevice()
{
    SDL_CloseAudioDevice(audio.device);
    audio.device = 0;
    audio.anchored = false;
    // Writes the callback did not take are of a sound that has ended.
    while (audio.queue.peek())
        audio.queue.pop();
}

void noSound(const std::string& why)
{
    std::fprintf(stderr, "chess: no sound device (%s); the game plays without sound\n",
                 why.c_str());
}

}  // namespace

void audioSetMuted(bool muted)
{
    audio.muted.store(muted, std::memory_order_relaxed);
    // Started muted, the player hears of the missing device when the sound goes on.
    if (!muted && !audio.unsaid.empty()) {
        noSound(audio.unsaid);
        audio.unsaid.clear();
    }
}

bool audioMuted() { return audio.muted.load(std::memory_order_relaxed); }

void audioOpen(bool muted)
{
    audioSetMuted(muted);
    std::string error;
    bool opened = false;
    {
        // alsa-lib above all prints its own complaints when there is no sound card.
        const QuietStandardError quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
        } else if (!(opened = openDevice(error))) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!opened) {
        if (muted)
            audio.unsaid = error.empty() ? "none could be opened" : error;
        else
            noSound(error);
        return;
    }
    audio.available = true;
}

void audioClose()
{
    if (!audio.available)
        return;
    if (audio.device)
        closeDevice();
    if (const char* stats = std::getenv("CHESS_AUDIO_STATS"); stats && *stats == '1')
        printStats();
    audio.available = false;
    audio.synth.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void audioWake()
{
    if (!audio.available || audio.device)
        return;
    std::string error;
    const QuietStandardError quiet;
    if (!openDevice(error))
        audio.available = false;  // gone since: the game goes on without sound
    ++audio.stats.reopens;
}

std::optional<Clock::time_point> audioIdle()
{
    if (!audio.device)
        return std::nullopt;
    const Clock::time_point heard{Clock::duration(audio.heardTime.load(std::memory_order_relaxed))};
    const Clock::time_point closeAt = std::max(heard, audio.lastWrite) + closeAfterSilence;
    if (Clock::now() < closeAt)
        return closeAt;
    closeDevice();
    return std::nullopt;
}

namespace {

bool skipping = false;

}  // namespace

void audioSkip(bool on)
{
    skipping = on;
    audio.anchored = false;  // the sound after it starts afresh
}

void hostFmRegisterWrite(std::int64_t chipMicroseconds, int reg, int value)
{
    if (skipping)
        return;
    audioWake();  // a sound that no input brought
    audio.lastWrite = Clock::now();
    const PlayClock clock = playClock();
    std::int64_t play = chipMicroseconds + audio.offset;
    if (!audio.anchored || play < clock.earliest) {
        // After a silence, or when the program fell behind the sound.
        audio.anchored = true;
        play = clock.earliest + leadMicroseconds;
        audio.offset = play - chipMicroseconds;
        audio.freeUntil = std::numeric_limits<std::int64_t>::min();
        ++audio.stats.bursts;
    }
    if (!audio.device)
        return;
    const QueuedWrite write{sampleOfMicroseconds(play), static_cast<std::uint8_t>(reg),
                            static_cast<std::uint8_t>(value),
                            Clock::now().time_since_epoch().count()};
    // The pacing keeps the queue far from full; should the device hang, the
    // write is dropped rather than the program.
    while (!audio.queue.push(write)) {
        if (playClock().stalled)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void hostFmClock(std::int64_t chipMicroseconds)
{
    if (skipping)
        return;
    if (!audio.anchored || chipMicroseconds <= audio.freeUntil)
        return;
    for (;;) {
        const PlayClock clock = playClock();
        const std::int64_t excess = chipMicroseconds + audio.offset - (clock.now + clock.ahead);
        if (excess <= 0) {
            audio.freeUntil = chipMicroseconds - excess;
            return;
        }
        if (clock.stalled)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(std::max<std::int64_t>(excess, 500)));
    }
}
