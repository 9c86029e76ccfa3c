// Recording a session's input as a replay script: every change of the mouse
// driver's pointer and buttons and every key, each on its own line with its
// time ("at 12.345 buttons 1"), handed whole to the host's sink as it happens,
// so that a recording cut short is a valid script up to its last full line.
// Marks, comments to the replay tool, say where the program starts afresh
// and where a game was given up and answered: the journal's game boundaries.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class InputRecorder {
public:
    // Takes one whole line; `settle` is true for lines a host should have on
    // the disk at once (buttons, keys, marks: a pointer line before them is
    // settled with them). False when the line could not be kept.
    using Sink = std::function<bool(const std::string& line, bool settle)>;

    // Starts with the comment line; a sink that fails ends the recording,
    // and `onFailure` is called once.
    bool start(Sink sink, const std::string& comment, std::function<void()> onFailure = {});
    bool recording() const { return static_cast<bool>(sink); }
    // A journal's pointer lines thinned: of a run of moves between two other
    // lines only the first is written at once, and the latest when another
    // line comes or flushPointer() is called (the host does once the pointer
    // rests). A replay sees the pointer where each press and key found it,
    // and that it moved between them, which is all the game takes from it;
    // and an hour of moving the mouse is two lines, not 200,000.
    void thinPointer(bool on) { thin = on; }
    // The game polled for input: the next line is written at least a
    // millisecond after the last, so that a replay (which polls once a
    // millisecond) sees the events the game saw in two polls in two polls,
    // not as one.
    void polled() { polledSinceLine = true; }
    void flushPointer();
    // The time of the pointer line held back, if one is: the recording is
    // written only up to it.
    std::optional<std::int64_t> heldPointerTime() const
    {
        return pending ? std::optional(pending->milliseconds) : std::nullopt;
    }
    // Times count milliseconds from the start of the script.
    void pointer(std::int64_t milliseconds, int x, int y);
    void buttons(std::int64_t milliseconds, int buttons);
    void key(std::int64_t milliseconds, const std::string& key);
    // The program starts afresh (the session's start, or a restart), the
    // mouse driver's pointer and buttons as they are; `date` as
    // "2026.12.31 13:40:05".
    void programStart(std::int64_t milliseconds, const std::string& date, int x, int y,
                      int buttons);
    // The game was given up and answered: nothing to bring back.
    void gameOver(std::int64_t milliseconds);
    // The time of day (milliseconds since midnight) at this time of the
    // recording, so that a replay's clock shows the seconds the game saw.
    void clock(std::int64_t milliseconds, std::int64_t timeOfDay);
    // The game beginning here is game `number` since the program's start.
    void gameNumber(std::int64_t milliseconds, int number);
    // A line of another recording as it stands ("pointer 10 20"), at this
    // time: the pointer and buttons it gives are the recorder's from here.
    void copied(std::int64_t milliseconds, const std::string& event);
    std::int64_t lastTime() const { return latest; }

private:
    void line(std::int64_t milliseconds, const std::string& event, bool settle);
    void write(std::int64_t milliseconds, const std::string& event, bool settle);
    Sink sink;
    std::function<void()> onFailure;
    int lastX = -1, lastY = -1, lastButtons = 0;
    std::int64_t latest = 0;
    bool thin = false;
    bool moved = false;  // a pointer line since the last other line
    bool polledSinceLine = false;
    bool wroteLine = false;
    struct Pending {
        std::int64_t milliseconds;
        int x, y;
    };
    std::optional<Pending> pending;
};

// The marks as the recorder writes them after "at T ".
inline constexpr const char* startMark = "# start ";
inline constexpr const char* overMark = "# over";
inline constexpr const char* clockMark = "# clock ";
// The number of the game that begins here among those since the program's
// start, where a journal is begun afresh after a game finished.
inline constexpr const char* gameMark = "# game ";
// The first line of a recording begins so; the date follows.
inline constexpr const char* recordingHeader = "# chess --record, ";
