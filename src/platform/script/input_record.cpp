// The input recorder: one write a line, so a killed program leaves whole lines.
#include "platform/script/input_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/script/input_script.h"

InputRecorder::~InputRecorder()
{
    if (file >= 0)
        ::close(file);
}

bool InputRecorder::open(const std::string& path, const std::string& comment)
{
    file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    const std::string text = "# " + comment + "\n";
    return ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void InputRecorder::open(std::function<void(const std::string&)> lines, const std::string& comment)
{
    sink = std::move(lines);
    if (!comment.empty())
        sink("# " + comment + "\n");
}

void InputRecorder::line(std::int64_t milliseconds, const std::string& event)
{
    if (!recording())
        return;
    // Events are kept in the order they came, the clock never going back.
    lastTime = std::max(lastTime, milliseconds);
    char time[32];
    std::snprintf(time, sizeof time, "at %lld.%03lld ", static_cast<long long>(lastTime / 1000),
                  static_cast<long long>(lastTime % 1000));
    const std::string text = time + event + "\n";
    if (sink) {
        sink(text);
        return;
    }
    if (::write(file, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        ::close(file);  // a full disk ends the recording, not the game
        file = -1;
    }
}

void InputRecorder::pointer(std::int64_t milliseconds, int x, int y)
{
    if (x == lastX && y == lastY)
        return;
    lastX = x;
    lastY = y;
    line(milliseconds, "pointer " + std::to_string(x) + " " + std::to_string(y));
}

void InputRecorder::buttons(std::int64_t milliseconds, int buttons)
{
    if (buttons == lastButtons)
        return;
    lastButtons = buttons;
    line(milliseconds, "buttons " + std::to_string(buttons));
}

void InputRecorder::key(std::int64_t milliseconds, const std::string& key)
{
    const std::string name = scriptKeyName(key);
    if (!name.empty())
        line(milliseconds, "key " + name);
}
