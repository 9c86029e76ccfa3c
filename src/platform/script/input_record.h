// Recording a session's input as a replay script: every change of the mouse
// driver's pointer and buttons and every key, each on its own line with its
// time ("at 12.345 buttons 1"), written at once so that a recording cut
// short is a valid script up to its last full line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Starts the file with a comment line; false when it cannot be written.
    bool open(const std::string& path, const std::string& comment);
    // Hands each line, line end included, to `sink` instead of a file; an
    // empty comment writes none (a journal that goes on).
    void open(std::function<void(const std::string&)> sink, const std::string& comment);
    bool recording() const { return file >= 0 || sink; }
    // Times count milliseconds from the start of the script.
    void pointer(std::int64_t milliseconds, int x, int y);
    void buttons(std::int64_t milliseconds, int buttons);
    void key(std::int64_t milliseconds, const std::string& key);

private:
    void line(std::int64_t milliseconds, const std::string& event);
    int file = -1;
    std::function<void(const std::string&)> sink;
    int lastX = -1, lastY = -1, lastButtons = 0;
    std::int64_t lastTime = 0;
};
