// The LZW decoder of a GIF image: reads the image's data sub-blocks from an
// open numbered file and puts the pixels straight onto the screen.
#pragma once

#include <string>

// The image as its descriptor gives it.
struct GifImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    int codeSize = 0;  // the LZW minimum code size, 0..11
};

// Where the image goes on the screen: shifted by the offsets, with the pixels
// of skipColour left out (-1 leaves out none).
struct GifPlacement {
    int xOffset = 0;
    int yOffset = 0;
    int skipColour = -1;
};

// Decodes from the first data sub-block on until the end code, a damaged
// code or the end of the picture (its last interlaced pass, or a sequential
// row passing 199). Data that ends before the end code ends the program with
// "Illegal function call".
void decodeGifImage(int channel, const std::string& fileName, const GifImage& image,
                    const GifPlacement& placement);
