// The paint program's data (docs/paint.md): the car template picture
// pintorad/CARSHEET.BMP, the pit crew window's pictures (paint/crewart.h), a
// new car pintorad/SAMPLE.CAR to open, and the 3D preview's car:
// pintorad/ROADCAR.3DO, CARS.3DO and PAINTCAR.MIP.
#pragma once

#include "tools/mkdata/mkdata.h"

#include <array>
#include <cstdint>

int mkdataPaintData(const MkdataPaths& paths, std::FILE* err);
// The program palette the template carries: the race palette as a race
// shows it (the circuits' palette with the main window's colours over
// 10-50), so every colour the car is painted in looks the same in both.
std::array<uint32_t, 256> mkdataProgramPalette();
