// DISPLAY - the race screen mode, the frame geometry and the span tables.
//
// State: the mode word, one DisplayGeometry and the two span tables (with
// the one level saved by gfxPushRenderSize), in this file. gfxInitDisplay
// sets the geometry for a mode; the presenter (present.cpp) points the frame
// at the surface or window frame it draws into. The tables hold one record
// per frame row; entries persist between polygons (a row not reached by a
// polygon keeps what an earlier one left). Main thread only.
#include "graphics/display.h"

#include "graphics/present.h"
#include "graphics/viewport.h"

#include <cstddef>
#include <vector>

namespace {

struct SpanTables {
    std::vector<SpanRecord> table1, table2;
    int32_t pixelCount = 0, dwordCount = 0;
};

int32_t raceScreenMode = RACE_MODE_LOW;
DisplayGeometry geometry{};
SpanTables spans;
SpanTables savedSpans;
bool renderSizePushed = false;

void sizeSpans(SpanTables& s, int32_t rows, int32_t width) {
    s.table1.assign(static_cast<std::size_t>(rows > 0 ? rows : 0), SpanRecord{});
    s.table2.assign(s.table1.size(), SpanRecord{});
    s.pixelCount = rows * width;
    s.dwordCount = s.pixelCount / 4;
}

void publishCounts() {
    geometry.pixelCount = spans.pixelCount;
    geometry.dwordCount = spans.dwordCount;
}

} // namespace

int32_t gfxRaceScreenMode() {
    return raceScreenMode;
}

int32_t gfxInitDisplay(int32_t mode) {
    gfxOpenDisplayLog();
    raceScreenMode = mode;
    switch (mode) {
    case RACE_MODE_LOW:
    case RACE_MODE_DOUBLED:
        geometry.width = geometry.stride = 320;
        geometry.height = 200;
        geometry.aspectPercent = 120;
        geometry.pixelScale = mode == RACE_MODE_DOUBLED ? 2 : 1;
        break;
    case RACE_MODE_HIGH:
        geometry.width = geometry.stride = 640;
        geometry.height = 480;
        geometry.aspectPercent = 100;
        geometry.pixelScale = 1;
        break;
    default:
        break;
    }
    sizeSpans(spans, geometry.height, geometry.width);
    publishCounts();
    return viewInitViewports();
}

void gfxShutdownDisplay() {
    spans = {};
    publishCounts();
    viewPopViewport();
}

int32_t gfxPushRenderSize(int32_t rows, int32_t width) {
    if (renderSizePushed || rows <= 0 || width <= 0) return 1;
    savedSpans = std::move(spans);
    spans = {};
    sizeSpans(spans, rows, width);
    renderSizePushed = true;
    publishCounts();
    return 0;
}

void gfxPopRenderSize() {
    if (!renderSizePushed) return;
    spans = std::move(savedSpans);
    savedSpans = {};
    renderSizePushed = false;
    publishCounts();
}

void gfxSetFrame(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                 int32_t aspectPercent) {
    geometry.framePixels = pixels;
    geometry.width = width;
    geometry.height = height;
    geometry.stride = stride;
    geometry.aspectPercent = aspectPercent;
    if (geometry.pixelScale == 0) geometry.pixelScale = 1;
    sizeSpans(spans, height, width);
    publishCounts();
}

void gfxSetFramePixels(uint8_t* pixels, int32_t stride) {
    geometry.framePixels = pixels;
    geometry.stride = stride;
}

void gfxSetSavedPixels(uint8_t* pixels) {
    geometry.savedPixels = pixels;
}

void gfxSetClientSize(int32_t width, int32_t height, bool tallDesktop) {
    geometry.clientWidth = width;
    geometry.clientHeight = height;
    geometry.tallDesktop = tallDesktop;
}

const DisplayGeometry& gfxDisplay() {
    return geometry;
}

SpanRecord* spanTable1() {
    return spans.table1.data();
}
SpanRecord* spanTable2() {
    return spans.table2.data();
}
int32_t spanTableRows() {
    return static_cast<int32_t>(spans.table1.size());
}

void gfxResetDisplay() {
    raceScreenMode = RACE_MODE_LOW;
    geometry = {};
    spans = savedSpans = {};
    renderSizePushed = false;
}
