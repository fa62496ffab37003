// The paint program's data (docs/paint.md): the car template picture
// pintorad/CARSHEET.BMP and a new car pintorad/SAMPLE.CAR to open.
#pragma once

#include "tools/mkdata/mkdata.h"

int mkdataPaintData(const MkdataPaths& paths, std::FILE* err);
