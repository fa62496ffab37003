// The car body: a box of a body with a cockpit, four wheels and a driver,
// each a convex box whose faces are drawn only from outside.
#include "tools/mkdata/art.h"

#include "graphics/dlbuild.h"

namespace {

constexpr int32_t kFoot = 6000;

// A box from (x0, y0, z0) to (x1, y1, z1): one front-only face per side,
// its plane facing outward, so a convex box needs no other ordering.
int32_t box(DlBuilder& b, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
            int32_t colour) {
    const int32_t xs[2] = {x0, x1}, ys[2] = {y0, y1}, zs[2] = {z0, z1};
    int32_t v[2][2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) v[i][j][k] = b.vertex(xs[i], ys[j], zs[k]);
    constexpr int32_t kUnit = 1 << 14;
    const auto face = [&](ViewPlane plane, std::vector<int32_t> corners, int32_t shade) {
        return b.plane(DL_FRONT_ONLY, plane, {b.poly(colour + shade, corners)});
    };
    return b.group({
        face({kUnit, 0, 0, -int64_t(kUnit) * x1}, {v[1][0][0], v[1][1][0], v[1][1][1], v[1][0][1]},
             2),
        face({-kUnit, 0, 0, int64_t(kUnit) * x0}, {v[0][0][0], v[0][1][0], v[0][1][1], v[0][0][1]},
             2),
        face({0, kUnit, 0, -int64_t(kUnit) * y1}, {v[0][1][0], v[1][1][0], v[1][1][1], v[0][1][1]},
             1),
        face({0, -kUnit, 0, int64_t(kUnit) * y0}, {v[0][0][0], v[1][0][0], v[1][0][1], v[0][0][1]},
             1),
        face({0, 0, kUnit, -int64_t(kUnit) * z1}, {v[0][0][1], v[1][0][1], v[1][1][1], v[0][1][1]},
             3),
        face({0, 0, -kUnit, int64_t(kUnit) * z0}, {v[0][0][0], v[1][0][0], v[1][1][0], v[0][1][0]},
             0),
    });
}

} // namespace

ObjectFile artCarBody() {
    DlBuilder b;
    const int32_t f = kFoot;
    const int32_t body = box(b, -7 * f, -3 * f, f / 2, 7 * f, 3 * f, 2 * f, ART_CAR);
    const int32_t nose = box(b, 7 * f, -2 * f, f / 2, 10 * f, 2 * f, f + f / 2, ART_CAR + 4);
    const int32_t wheel = box(b, -f - f / 2, -f / 2, 0, f + f / 2, f / 2, 3 * f, ART_TYRE);
    const int32_t driver = box(b, -f, -f, 0, f, f, 2 * f, ART_CAR + 8);
    const int32_t wheelX = 6 * f, wheelY = 3 * f + f / 2;
    std::vector<int32_t> items;
    for (const int32_t x : {wheelX, -wheelX})
        for (const int32_t y : {wheelY, -wheelY}) items.push_back(b.place(x, y, 0, 0, 0, 0, wheel));
    items.push_back(b.place(-f, 0, 2 * f, 0, 0, 0, driver));
    std::vector<int32_t> parts = {body, nose};
    parts.insert(parts.end(), items.begin(), items.end());
    return b.file(b.items(b.group(parts), items));
}
