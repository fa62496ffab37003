// An 8-bit picture: the drawing target of the 2D blits and the renderer.
#pragma once

#include <cstdint>

struct ImageBuffer {
    int32_t width;
    int32_t height;
    int32_t stride;  // bytes from one row to the next
    int32_t reserved;
    uint8_t* pixels;  // top row first
};
