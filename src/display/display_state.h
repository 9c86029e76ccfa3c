// The display's share of the game state: where the board is on the screen,
// the message line, and the square pictures kept in memory.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A picture kept from its files: the sizes of its description and its data.
struct LoadedPicture {
    std::array<double, 5> description{};
    std::vector<std::uint8_t> buffer;
};

struct DisplayState {
    int drawCol = 0, drawRow = 0;  // the board cell that drawing and picture naming act on

    // The message line
    std::string messageText;  // its 25 characters
    std::string messageTime;  // the time of day it was posted
    int messageAge = 0;       // input-wait cycles since then, for its fading

    // The board's place, and the slide of a new game
    int squareSize = 0;                     // a square's side in pixels
    int boardLeft = 0, boardTop = 0;        // screen x of column 0, y of row 0
    int panelWidth = 0;                     // the left panel's width
    int slideStopX = 0;                     // where the sliding board stops
    bool panelShown = false;                // the status panel is drawn: a game is on the board
    bool sliding = false;                   // the board slides into place
    std::vector<std::uint8_t> slideBuffer;  // one strip of the board as it slides

    // Square pictures
    std::string pictureName;                  // the picture of the working cell, or the one to load
    std::array<double, 5> pictureSpec{};      // the numbers of its description file
    std::vector<std::uint8_t> pictureBuffer;  // its stored picture
    std::map<std::string, LoadedPicture> loadedPictures;  // every picture read so far
};

// The display's state, inside the game's aggregate.
extern DisplayState& display;
