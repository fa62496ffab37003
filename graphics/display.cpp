// DISPLAY - the current frame and the rasterisers' span tables.
//
// State: one DisplayGeometry and the two span tables, replaced together by
// gfxSetFrame whenever the display mode or the frame changes. Main thread.
// The tables hold one entry per frame row; entries persist between polygons
// (a row not reached by a polygon keeps what an earlier one left).
#include "graphics/display.h"

#include <cstddef>
#include <vector>

namespace {
DisplayGeometry geometry{};
std::vector<int32_t> table1;
std::vector<int32_t> table2;
}  // namespace

void gfxSetFrame(uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t aspectPercent) {
    geometry = {pixels, width, height, stride, aspectPercent};
    table1.assign(static_cast<std::size_t>(height > 0 ? height : 0), 0);
    table2.assign(table1.size(), 0);
}

const DisplayGeometry& gfxDisplay() { return geometry; }

int32_t* spanTable1() { return table1.data(); }
int32_t* spanTable2() { return table2.data(); }
