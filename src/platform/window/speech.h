// --speak: the game's words read aloud by speech-dispatcher, the desktop's
// screen-reader voice, through its client library (libspeechd), which is
// opened only when asked for: the program runs without it, and says so in
// one line when --speak finds none.
#pragma once

#include <string>

class Speech {
public:
    Speech() = default;
    Speech(const Speech&) = delete;
    Speech& operator=(const Speech&) = delete;
    ~Speech();

    // Connects to speech-dispatcher; false, with the reason, when it cannot.
    bool open(std::string& why);
    bool on() const { return connection != nullptr; }
    // Queued after what is being said, never cutting it off.
    void say(const std::string& text);

private:
    void* library = nullptr;
    void* connection = nullptr;
    void* sayText = nullptr;  // spd_say and spd_close, as the library has them
    void* close = nullptr;
};
