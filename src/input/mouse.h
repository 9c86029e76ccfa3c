// The mouse services: the two interrupt routines built from the data lines
// and the mouse operations on top of them.
#pragma once

#include <cstdint>
#include <string>

void restoreDataLines();        // the reading position back to the first data line
void restoreSecondDataBlock();  // the reading position to the interrupt routine's lines
void buildMouseCallRoutine();
void callMouse(std::int16_t& reg1, std::int16_t& reg2, std::int16_t& reg3, std::int16_t& reg4);
std::int16_t callInterrupt(std::int16_t number, std::int16_t& reg1, std::int16_t& reg2,
                           std::int16_t& reg3, std::int16_t& reg4);
std::int16_t mouseReset();
void mouseShow();
void mouseRange(std::int16_t xMin, std::int16_t xMax, std::int16_t yMin, std::int16_t yMax);
void mouseRatio(std::int16_t h);
void mousePlace(std::int16_t x, std::int16_t y);
void mouseSwitch(const std::string& text);
void mouseSetup();
void readPointerStatus(std::int16_t& buttons, std::int16_t& x, std::int16_t& y);
