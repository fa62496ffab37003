// DECALS - the car taken out as a picture: the 420 x 420 work image with the
// program palette, as PCX when the name ends in "pcx" (any case) and as an
// 8-bit BMP otherwise, written whole or not at all. No state.
#pragma once

#include "paint/canvas.h"

#include <string>

bool paintExportDecals(const PaintCanvas& canvas, const std::string& path, std::string* why);
