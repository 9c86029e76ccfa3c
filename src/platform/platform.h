// What the game takes from its machine: the 320x200 screen with its palette and
// text cells, keyboard, clock, files, I/O ports and program control. Only the
// platform's own files reach the window, the sound device or the file system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int screenWidth = 320;
constexpr int screenHeight = 200;

// A stored picture: 16-bit width x 8, 16-bit height, then width x height
// colour bytes row by row.
using StoredPicture = std::vector<std::uint8_t>;

// Screen
void setGraphicsMode();
void clearScreen();
void setTextColour(int colour);
void moveTextCursor(int row, int column);
void moveTextCursorColumn(int column);  // the row stays
void printText(std::string_view text, bool endLine);
void drawBoxOutline(int x1, int y1, int x2, int y2, int colour);
void grabRect(int x1, int y1, int x2, int y2, StoredPicture& buffer);
void putPicture(int x, int y, const StoredPicture& buffer);
int readPixel(int x, int y);
void setPixel(int offset, int colour);
// `count` pixels in a row from offset on, as many setPixel calls would.
void setPixels(int offset, const std::uint8_t* colours, int count);
void resetPalette();
void setPaletteEntry(int index, long value);

// Ports: 0x3C7..0x3C9 the palette, 0x388/0x389 the FM chip.
void writePort(int port, int value);
int readPort(int port);

// Keyboard and clock
std::string pollKey();
std::string waitKey();
std::string timeOfDay();
void waitSecondOrKey();

// Files, by channel number
std::string currentDirectory();
void openTextFile(int channel, const std::string& path);
void openRawFile(int channel, const std::string& path);
double readNumber(int channel);
std::string readTextItem(int channel);
std::vector<std::uint8_t> readBytes(int channel, int count);
int readWord(int channel);
void closeFile(int channel);
void closeFiles();
void readPictureFile(const std::string& name, StoredPicture& buffer);
// Whether a file of this name is there (letter case aside), as the open would find it.
bool fileExists(const std::string& path);

// A number read from a file, as the whole number it stands for (nearest,
// halves to even). One that is not finite or does not fit ends the program.
int wholeNumber(double value, std::string_view what);

// The program is at the top of its main loop, where its state and the
// machine's are all the next event depends on: a host may keep a checkpoint
// of both here, or put one back.
void programSettled();

// Program control: these never return.
[[noreturn]] void restartProgram();
[[noreturn]] void endProgram();
[[noreturn]] void jumpToNewGame();
[[noreturn]] void fatalError(std::string_view message, std::string_view subject = {});

// Software interrupts: 0x33 reaches the mouse driver (functions 0 reset,
// 1 show, 2 hide, 3 status, 4 place, 7 and 8 ranges, 15 ratio), positions in
// its 640x200 space. Other interrupts do nothing.
void softwareInterrupt(int number, std::int16_t& ax, std::int16_t& bx, std::int16_t& cx,
                       std::int16_t& dx);
