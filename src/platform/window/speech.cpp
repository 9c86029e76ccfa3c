// The game read aloud through speech-dispatcher's client library, opened
// with dlopen so that neither the build nor the program needs it, and called
// only from the speech thread.
#include "platform/window/speech.h"

#include <dlfcn.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#if __has_include(<libspeechd.h>)
#include <libspeechd.h>
#define CHESS_HAS_SPEECHD 1
#else
#define CHESS_HAS_SPEECHD 0
#endif

using SpeechClock = std::chrono::steady_clock;

struct Speech::Shared {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::string> queue;
    std::function<void(const std::string&)> giveUp;
    bool givenUp = false;
    bool stop = false;
    bool cancel = false;  // what the server says is to stop
    // While the server is asked something: since when, and the deadline.
    std::optional<SpeechClock::time_point> askedSince;
    std::chrono::milliseconds deadline{0};

    // Gives speech up with the reason, once; with the lock held.
    void fail(const std::string& why)
    {
        if (givenUp)
            return;
        givenUp = true;
        queue.clear();
        if (giveUp)
            giveUp(why);
    }
};

namespace {

// The sentences a queue holds while the server is behind: the latest are kept.
constexpr std::size_t queueLimit = 64;

#if CHESS_HAS_SPEECHD
// The server's reason, on the one line.
std::string oneLine(char* error)
{
    std::string reason = error ? error : "";
    std::free(error);
    for (char& c : reason)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    while (!reason.empty() && reason.back() == ' ')
        reason.pop_back();
    return reason;
}

void speak(const std::shared_ptr<Speech::Shared>& shared)
{
    void* library = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const std::lock_guard<std::mutex> guard(shared->lock);
        shared->fail("speech-dispatcher's library (libspeechd.so.2) is not installed");
        return;
    }
    // The library stays loaded: a call given up on may still be under way.
    const auto openTo = reinterpret_cast<decltype(&spd_open2)>(dlsym(library, "spd_open2"));
    const auto sayText = reinterpret_cast<decltype(&spd_say)>(dlsym(library, "spd_say"));
    const auto close = reinterpret_cast<decltype(&spd_close)>(dlsym(library, "spd_close"));
    const auto cancel = reinterpret_cast<decltype(&spd_cancel)>(dlsym(library, "spd_cancel"));
    if (!openTo || !sayText || !close || !cancel) {
        const std::lock_guard<std::mutex> guard(shared->lock);
        shared->fail(
            "speech-dispatcher's library (libspeechd.so.2) lacks spd_open2, spd_say, spd_cancel or "
            "spd_close");
        return;
    }
    {
        const std::lock_guard<std::mutex> guard(shared->lock);
        shared->askedSince = SpeechClock::now();
        shared->deadline = Speech::connectDeadline;
    }
    char* error = nullptr;
    // The address is the desktop's own (or SPEECHD_ADDRESS); the server starts if need be.
    SPDConnection* connection =
        openTo("chess", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    std::unique_lock<std::mutex> guard(shared->lock);
    shared->askedSince.reset();
    if (!connection) {
        const std::string reason = oneLine(error);
        shared->fail("speech-dispatcher did not answer" +
                     (reason.empty() ? "" : " (" + reason + ")"));
        return;
    }
    std::free(error);
    for (;;) {
        shared->wake.wait(
            guard, [&] { return shared->stop || shared->givenUp || !shared->queue.empty(); });
        if (shared->stop || shared->givenUp)
            break;
        const std::string text = std::move(shared->queue.front());
        shared->queue.pop_front();
        shared->askedSince = SpeechClock::now();
        shared->deadline = Speech::sayDeadline;
        guard.unlock();
        sayText(connection, SPD_MESSAGE, text.c_str());
        guard.lock();
        shared->askedSince.reset();
    }
    guard.unlock();
    close(connection);
}
#endif

}  // namespace

Speech::~Speech()
{
    if (!shared)
        return;
    const std::lock_guard<std::mutex> guard(shared->lock);
    shared->stop = true;
    shared->giveUp = nullptr;
    shared->wake.notify_all();
    // The thread ends by itself (it holds its own share); one held up by
    // the server is not waited for.
}

void Speech::start(std::function<void(const std::string& why)> giveUp)
{
    shared = std::make_shared<Shared>();
    shared->giveUp = std::move(giveUp);
#if CHESS_HAS_SPEECHD
    std::thread([keep = shared] { speak(keep); }).detach();
#else
    const std::lock_guard<std::mutex> guard(shared->lock);
    shared->fail(
        "this build of the game has no speech (speech-dispatcher's header libspeechd.h was "
        "missing when it was built)");
#endif
}

bool Speech::on() const
{
    if (!shared)
        return false;
    const std::lock_guard<std::mutex> guard(shared->lock);
    return !shared->givenUp;
}

void Speech::check()
{
    if (!shared)
        return;
    const std::lock_guard<std::mutex> guard(shared->lock);
    if (shared->askedSince && SpeechClock::now() - *shared->askedSince > shared->deadline)
        shared->fail("speech-dispatcher did not answer within " +
                     std::to_string(shared->deadline.count() / 1000) + " s");
}

void Speech::stop()
{
    if (!shared)
        return;
    const std::lock_guard<std::mutex> guard(shared->lock);
    shared->queue.clear();
    shared->cancel = true;
    shared->wake.notify_one();
}

void Speech::say(const std::string& text)
{
    check();
    if (!shared || text.empty())
        return;
    const std::lock_guard<std::mutex> guard(shared->lock);
    if (shared->givenUp)
        return;
    shared->queue.push_back(text);
    while (shared->queue.size() > queueLimit)
        shared->queue.pop_front();
    shared->wake.notify_one();
}
