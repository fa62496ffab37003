// The paint program's data (docs/paint.md): the car template picture
// pintorad/CARSHEET.BMP, the pit crew window's
// pictures (paint/crewart.h) and a new car pintorad/SAMPLE.CAR to open.
#pragma once

#include "tools/mkdata/mkdata.h"

int mkdataPaintData(const MkdataPaths& paths, std::FILE* err);
