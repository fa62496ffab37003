// CARMODEL - the car as the paint program hands it to the car file: the
// panel colour table (one entry per body panel, its region code as id, in
// panel order) and the texture the car wears in the game (the body polygons
// of the sheet packed into 128 x 256 texels of 7 levels, graphics/carsheet.h).
// Plain data; the canvas writes it, the document saves it.
#pragma once

#include "graphics/assetfile.h"
#include "shell/carpaint.h"

#include <array>
#include <vector>

struct PaintCarModel {
    std::vector<CarColour> colours;
    MipTexture texture;
};

// A new car: every panel in the default body colour, a blank texture.
PaintCarModel paintNewCarModel();
// Puts a composed sheet into the texture: its body polygons into level 0,
// a slot panel's pixels in the panel's colour (the game has no slots), then
// the smaller levels rebuilt in the sheet's palette.
void paintSetTexture(PaintCarModel& model, const std::vector<uint8_t>& sheet,
                     const std::array<uint32_t, 256>& palette);
// The sheet of the texture: its body polygons, 0 elsewhere.
std::vector<uint8_t> paintTextureSheet(const PaintCarModel& model);
// A new car's driver record: John Doe of Zoltown.
DriverEntry paintNewDriver();
