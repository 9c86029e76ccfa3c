// --speak: the game's words read aloud by speech-dispatcher, the desktop's
// screen-reader voice, through its client library (libspeechd), which is
// opened only when asked for: the program runs without it, and says so in
// one line when --speak finds none. The library is called only from a
// thread of its own, behind a queue: a speech server that is slow, or never
// answers, holds up neither the game nor its end.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class Speech {
public:
    // How long the server may take to answer the connection, and to take a
    // sentence, before speech is given up.
    static constexpr std::chrono::milliseconds connectDeadline{3000};
    static constexpr std::chrono::milliseconds sayDeadline{5000};

    Speech() = default;
    Speech(const Speech&) = delete;
    Speech& operator=(const Speech&) = delete;
    ~Speech();

    // Connects to speech-dispatcher on the speech thread. `giveUp` is told,
    // once, why there is no speech (no library, no server, no answer within
    // a deadline), on whichever thread finds it.
    void start(std::function<void(const std::string& why)> giveUp);
    // Speech was asked for and not given up.
    bool on() const;
    // Queued after what is being said, never cutting it off; never waits.
    // It also looks at the deadlines.
    void say(const std::string& text);
    // Looks at the deadlines: the speech given up, said once, when one passed.
    void check();
    // What is being said stops, and what waits to be said is dropped.
    void stop();

    struct Shared;

private:
    std::shared_ptr<Shared> shared;
};
