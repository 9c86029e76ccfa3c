// The mouse services. The program keeps two small 8086 routines as hex text:
// one loads four variables into AX..DX and calls the mouse driver, the other
// calls the interrupt whose number stands in its byte 26. They are built as
// on the original machine; the calls themselves reach the platform's own
// interrupt service, which does what the bytes would do.
#include "input/mouse.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "input/input_state.h"
#include "platform/platform.h"

namespace {

const std::array<const char*, 7> dataLines = {
    // mouseCallRoutine
    "55,89,E5,8B,5E,0C,8B,07,50,8B,5E,0A,8B,07,50,8B",
    "5E,08,8B,0F,8B,5E,06,8B,17,5B,58,1E,07,CD,33,53",
    "8B,5E,0C,89,07,58,8B,5E,0A,89,07,8B,5E,08,89,0F",
    "8B,5E,06,89,17,5D,CA,08,00",
    // interruptCallRoutine
    "55,8b,ec,56,57,8b,76,0c,8b,04,8b,76,0a,8b,1c,8b,76,08,8b,0c,8b,76,06,8b",
    "14,cd,21,8b,76,0c,89,04,8b,76,0a,89,1c,8b,76,08,89,0c,8b,76,06,89,14,5f",
    "5e,5d,ca,08,00",
};
constexpr std::size_t secondBlockLine = 4;
constexpr int interruptNumberOffset = 26;
constexpr int mouseInterrupt = 0x33;

struct DataItems {
    std::vector<std::string> items;  // every item of the data lines, in order
    std::size_t secondBlock = 0;     // the index of the interrupt routine's first item
};

// The data lines as the reading position sees them, item by item.
const DataItems& dataItems()
{
    static const DataItems data = [] {
        DataItems all;
        for (std::size_t line = 0; line < dataLines.size(); ++line) {
            if (line == secondBlockLine)
                all.secondBlock = all.items.size();
            const std::string text = dataLines[line];
            std::size_t start = 0;
            for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos;
                 start = comma + 1)
                all.items.push_back(text.substr(start, comma - start));
            all.items.push_back(text.substr(start));
        }
        return all;
    }();
    return data;
}

// The next item as a byte: "&H" + item read as a hexadecimal number.
std::uint8_t readDataByte()
{
    const auto& items = dataItems().items;
    if (input.dataReadPosition >= items.size())
        fatalError("Out of DATA");
    const std::string& item = items[input.dataReadPosition++];
    return static_cast<std::uint8_t>(std::strtol(item.c_str(), nullptr, 16));
}

}  // namespace

void restoreDataLines() { input.dataReadPosition = 0; }

void restoreSecondDataBlock() { input.dataReadPosition = dataItems().secondBlock; }

void buildMouseCallRoutine()
{
    input.mouseCallRoutine.assign(57, ' ');
    restoreDataLines();
    for (std::size_t position = 0; position < 57; ++position)
        input.mouseCallRoutine[position] = static_cast<char>(readDataByte());
}

void callMouse(std::int16_t& reg1, std::int16_t& reg2, std::int16_t& reg3, std::int16_t& reg4)
{
    softwareInterrupt(mouseInterrupt, reg1, reg2, reg3, reg4);
}

std::int16_t callInterrupt(std::int16_t number, std::int16_t& reg1, std::int16_t& reg2,
                           std::int16_t& reg3, std::int16_t& reg4)
{
    const auto& routine = input.interruptCallRoutine;
    if (routine[0] == 0 && routine[1] == 0) {
        printText("Mouse error, program stopped", true);
        endProgram();
    }
    input.interruptCallRoutine[interruptNumberOffset] = static_cast<std::uint8_t>(number & 0xFF);
    softwareInterrupt(input.interruptCallRoutine[interruptNumberOffset], reg1, reg2, reg3, reg4);
    return reg1;
}

std::int16_t mouseReset()
{
    std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
    callMouse(ax, bx, cx, dx);
    return ax;
}

void mouseShow()
{
    std::int16_t ax = 1, bx = 0, cx = 0, dx = 0;
    callMouse(ax, bx, cx, dx);
}

void mouseRange(std::int16_t xMin, std::int16_t xMax, std::int16_t yMin, std::int16_t yMax)
{
    std::int16_t ax = 7, bx = 0;
    callInterrupt(mouseInterrupt, ax, bx, xMin, xMax);
    ax = 8, bx = 0;
    callInterrupt(mouseInterrupt, ax, bx, yMin, yMax);
}

void mouseRatio(std::int16_t h)
{
    std::int16_t ax = 15, bx = 0, down = static_cast<std::int16_t>(2 * h);
    callInterrupt(mouseInterrupt, ax, bx, h, down);
}

void mousePlace(std::int16_t x, std::int16_t y)
{
    std::int16_t ax = 4, bx = 0;
    callInterrupt(mouseInterrupt, ax, bx, x, y);
}

void mouseSwitch(const std::string& text)
{
    std::int16_t bx = 0, cx = 0, dx = 0;
    if (text == "On") {
        std::int16_t ax = 1;
        callInterrupt(mouseInterrupt, ax, bx, cx, dx);
    } else if (text == "Off") {
        std::int16_t ax = 2;
        callInterrupt(mouseInterrupt, ax, bx, cx, dx);
    }
}

void mouseSetup()
{
    restoreSecondDataBlock();
    for (std::size_t i = 0; i < input.interruptCallRoutine.size(); ++i)
        input.interruptCallRoutine[i] = readDataByte();
    mouseRange(1, 319, 1, 199);
    mouseRatio(30);
    mousePlace(200, 100);
    mouseSwitch("On");
}

void readPointerStatus(std::int16_t& buttons, std::int16_t& x, std::int16_t& y)
{
    std::int16_t ax = 3;
    callInterrupt(mouseInterrupt, ax, buttons, x, y);
}
