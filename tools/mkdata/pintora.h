// The paint program's data (docs/paint.md): the car template picture
// pintorad/CARSHEET.BMP, a new car pintorad/SAMPLE.CAR to open, and the 3D
// preview's car: pintorad/ROADCAR.3DO, CARS.3DO and PAINTCAR.MIP.
#pragma once

#include "tools/mkdata/mkdata.h"

int mkdataPaintData(const MkdataPaths& paths, std::FILE* err);
