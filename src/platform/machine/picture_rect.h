// Where a host shows the 320 x 200 screen in an area of any size: the
// largest 4:3 rectangle that fits (each screen pixel 1.2 times as tall as
// wide), centred with black bars.
#pragma once

struct PictureRect {
    int x, y, w, h;
};

constexpr PictureRect pictureRect(int width, int height)
{
    int w = width, h = width * 3 / 4;
    if (h > height) {
        h = height;
        w = height * 4 / 3;
    }
    return {(width - w) / 2, (height - h) / 2, w, h};
}
