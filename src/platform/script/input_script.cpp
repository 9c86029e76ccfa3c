// Reading input scripts into timed actions.
#include "platform/script/input_script.h"

#include <cmath>
#include <memory>
#include <sstream>

#include "platform/machine/key_names.h"
#include "shared/board_place.h"

namespace {

constexpr int moveMilliseconds = 20;    // time a pointer move takes
constexpr int pressMilliseconds = 100;  // how long a click holds the button
constexpr int keyMilliseconds = 20;

// Board squares as the game lays them out in play.
constexpr int boardLeft = boardPlace::leftInPlay, boardTop = boardPlace::top,
              squareSize = boardPlace::squareSize;

class Planner {
public:
    void moveTo(int x, int y)
    {
        add(ScriptAction::Kind::pointer, x, y);
        pointerX = x;
        pointerY = y;
        time += moveMilliseconds;
    }

    // A person's click: onto the spot (away and back when already there, so
    // the program sees a move), the buttons down, held, and up.
    void click(int x, int y, int buttons)
    {
        if (x == pointerX && y == pointerY)
            moveTo(x == 638 ? x - 2 : x + 2, y);
        moveTo(x, y);
        ScriptAction& down = add(ScriptAction::Kind::buttons, 0, 0);
        down.buttons = buttons;
        time += pressMilliseconds;
        add(ScriptAction::Kind::buttons, 0, 0);
        time += moveMilliseconds;
    }

    void key(const std::string& key)
    {
        add(ScriptAction::Kind::key, 0, 0).text = key;
        time += keyMilliseconds;
    }

    void shot(const std::string& name) { add(ScriptAction::Kind::shot, 0, 0).text = name; }

    // The pointer and the buttons as the mouse driver has them, for recorded
    // sessions: no planning, just the event.
    void pointer(int x, int y)
    {
        add(ScriptAction::Kind::pointer, x, y);
        pointerX = x;
        pointerY = y;
        time += moveMilliseconds;
    }

    void buttons(int buttons)
    {
        add(ScriptAction::Kind::buttons, 0, 0).buttons = buttons;
        time += moveMilliseconds;
    }

    // The clock set to a time from the start; never back past an action.
    bool at(std::int64_t milliseconds)
    {
        if (!actions.empty() && milliseconds < actions.back().atMilliseconds)
            return false;
        time = milliseconds;
        return true;
    }

    void wait(double seconds) { time += static_cast<std::int64_t>(std::llround(seconds * 1000)); }

    std::vector<ScriptAction> actions;

private:
    ScriptAction& add(ScriptAction::Kind kind, int x, int y)
    {
        actions.push_back(
            {.atMilliseconds = time, .kind = kind, .x = x, .y = y, .buttons = 0, .text = {}});
        return actions.back();
    }

    std::int64_t time = 0;
    int pointerX = 320, pointerY = 100;  // where the mouse driver starts
};

int buttonsOf(const std::string& word)
{
    if (word == "left" || word == "leftxy")
        return 1;
    if (word == "right" || word == "rightxy")
        return 2;
    if (word == "both" || word == "bothxy")
        return 3;
    return 0;
}

}  // namespace

std::string scriptKey(const std::string& name)
{
    if (name.size() == 1)
        return name;
    return namedKey(KeyNaming::script, name);
}

std::string scriptKeyName(const std::string& key)
{
    if (key.size() == 1 && key[0] > ' ' && key[0] < 0x7F && key[0] != '#')
        return key;
    return keyName(KeyNaming::script, key);
}

namespace {

// Plans one line of a script; a line it cannot read throws ScriptError naming it.
void planLine(Planner& plan, std::string line, int number)
{
    if (const auto hash = line.find('#'); hash != std::string::npos)
        line.erase(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word))
        return;
    const auto fail = [&]() {
        throw ScriptError{"script line " + std::to_string(number) + ": " + line};
    };
    const auto two = [&](int low1, int high1, int low2, int high2) {
        long a = 0, b = 0;
        std::string rest;
        if (!(words >> a >> b) || (words >> rest) || a < low1 || a > high1 || b < low2 || b > high2)
            fail();
        return std::pair<int, int>(static_cast<int>(a), static_cast<int>(b));
    };
    if (word == "at") {
        // "at S": what follows on the line happens S seconds from the start.
        double seconds = 0;
        if (!(words >> seconds) || !(seconds >= 0 && seconds <= 86400) ||
            !plan.at(static_cast<std::int64_t>(std::llround(seconds * 1000))))
            fail();
        if (!(words >> word))
            return;
    }
    if (word == "left" || word == "right" || word == "both") {
        const auto [row, column] = two(0, 7, 0, 7);
        const int x = boardLeft + squareSize * column + squareSize / 2;
        const int y = boardTop + squareSize * row + squareSize / 2;
        plan.click(2 * x, y, buttonsOf(word));
    } else if (word == "leftxy" || word == "rightxy" || word == "bothxy") {
        const auto [x, y] = two(0, 319, 0, 199);
        plan.click(2 * x, y, buttonsOf(word));
    } else if (word == "move") {
        const auto [x, y] = two(0, 319, 0, 199);
        plan.moveTo(2 * x, y);
    } else if (word == "pointer") {
        const auto [x, y] = two(0, 639, 0, 199);
        plan.pointer(x, y);
    } else if (word == "buttons") {
        long buttons = 0;
        std::string rest;
        if (!(words >> buttons) || (words >> rest) || buttons < 0 || buttons > 3)
            fail();
        plan.buttons(static_cast<int>(buttons));
    } else if (word == "key") {
        std::string name, rest;
        if (!(words >> name) || (words >> rest) || scriptKey(name).empty())
            fail();
        plan.key(scriptKey(name));
    } else if (word == "wait") {
        double seconds = 0;
        std::string rest;
        if (!(words >> seconds) || (words >> rest) || !(seconds >= 0 && seconds <= 86400))
            fail();
        plan.wait(seconds);
    } else if (word == "shot") {
        std::string name, rest;
        // The name becomes a file name: plain characters only, no path.
        if (!(words >> name) || (words >> rest) || name[0] == '.' ||
            name.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") !=
                std::string::npos)
            fail();
        plan.shot(name);
    } else {
        fail();
    }
}

}  // namespace

std::vector<ScriptAction> parseInputScript(const std::string& text)
{
    Planner plan;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
        planLine(plan, line, number);
    return plan.actions;
}

std::function<std::optional<ScriptAction>()> readInputScript(std::istream& in)
{
    struct Reading {
        Planner plan;
        std::size_t taken = 0;
        int number = 0;
    };
    auto reading = std::make_shared<Reading>();
    return [&in, reading]() -> std::optional<ScriptAction> {
        auto& r = *reading;
        while (r.taken == r.plan.actions.size()) {
            r.plan.actions.clear();
            r.taken = 0;
            std::string line;
            if (!std::getline(in, line))
                return std::nullopt;
            planLine(r.plan, line, ++r.number);
        }
        return std::move(r.plan.actions[r.taken++]);
    };
}
