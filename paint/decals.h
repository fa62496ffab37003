// DECALS - the car taken out as a picture: the 420 x 420 work image with the
// program palette, as PCX when the name ends in "pcx" (any case) and as an
// 8-bit BMP otherwise, written whole or not at all. No state.
#pragma once

#include "paint/canvas.h"

#include <QImage>

#include <string>

bool paintExportDecals(const PaintCanvas& canvas, const std::string& path, std::string* why);

struct FloatingPicture;

// A picture's colours taken into the paint palette: each pixel becomes the
// program palette's entry nearest to its colour; 0 stays 0 (transparent),
// 25-175 stay, any other entry becomes the nearest of 25-175.
FloatingPicture paintMapPicture(const QImage& picture, const std::array<uint32_t, 256>& palette);

// A decal file: PCX when the name ends in "pcx" (any case), else an 8-bit
// BMP. False, with the message for the user, when it cannot be taken.
bool paintReadDecal(const std::string& path, const std::array<uint32_t, 256>& palette, FloatingPicture& out,
                    std::string* why);
