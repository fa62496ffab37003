// CARMODEL - the car as the paint program hands it to the car file: the
// panel colour table (one entry per body panel, its region code as id, in
// panel order) and the texture the car wears, the 420 x 420 sheet with its
// reduced levels. Plain data; the canvas writes it, the document saves it.
#pragma once

#include "graphics/assetfile.h"
#include "shell/carpaint.h"

#include <vector>

// Levels of the car's texture: 420, 210, 105 and 52 x 53.
inline constexpr int32_t kCarTextureLevels = 4;

struct PaintCarModel {
    std::vector<CarColour> colours;
    MipTexture texture;
};

// A new car: every panel in the default body colour, a blank texture.
PaintCarModel paintNewCarModel();
// Puts a composed sheet into the texture: level 0 is the sheet, each further
// level takes every other column and row of the one before.
void paintSetTexture(PaintCarModel& model, const std::vector<uint8_t>& sheet);
// The sheet (level 0) of the texture.
std::vector<uint8_t> paintTextureSheet(const PaintCarModel& model);
// A new car's driver record: John Doe of Zoltown.
DriverEntry paintNewDriver();
