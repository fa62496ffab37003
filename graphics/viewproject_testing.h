// Where a world point lands in the current display's full-screen picture
// seen from a camera, for tests of what places cameras.
#pragma once

#include "graphics/view.h"
#include "graphics/viewport.h"

#include <cstdint>

// false when the point lies outside the view; the viewports start afresh.
inline bool viewProjectPoint(int32_t x, int32_t y, int32_t z, BinaryAngle heading, BinaryAngle pitch,
                             BinaryAngle bank, BinaryAngle viewAngle, const int32_t point[3],
                             int32_t* sx, int32_t* sy) {
    viewInitViewports();
    viewSetFieldOfView(viewAngle);
    if (!viewPushCamera(x, y, z, heading, pitch, bank)) return false;
    ModelVertex v{nullptr, point[0], point[1], point[2], 0, 0};
    const ViewVertex* seen = viewTransformPoint(&v);
    const bool inside = seen && seen->outcode == 0;
    if (inside) {
        *sx = seen->screenX;
        *sy = seen->screenY;
    }
    viewPop();
    viewSetFieldOfView(0x40000000u);
    return inside;
}
