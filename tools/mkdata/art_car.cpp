// The car body and the field's paint. The body is a box of a body with a
// nose, four wheels and a driver, each a convex box whose faces are drawn
// only from outside. The body's and nose's faces are textured polygons
// with no texture of their own: each car of the field is a texture node
// (its paint: team colour, stripe, number) over the shared body, so one
// body carries every paint; drawn bare it shows its flat colours.
#include "tools/mkdata/art.h"

#include "graphics/dlbuild.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kFoot = 6000;
constexpr uint32_t kDetailCar = 1u << 4;

// A box from (x0, y0, z0) to (x1, y1, z1) (x forward, y left, z up): one
// front-only face per side, its plane facing outward, so a convex box needs
// no other ordering. Painted faces carry texture coordinates that put the
// paint upright as seen from outside, the stripe along the car.
int32_t box(DlBuilder& b, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
            int32_t colour, bool painted) {
    // Painted boxes shade their faces through the paint's 4 shades.
    const int32_t shadeStep = painted ? 1 : 0;
    const int32_t xs[2] = {x0, x1}, ys[2] = {y0, y1}, zs[2] = {z0, z1};
    constexpr int32_t kUnit = 1 << 14;
    struct Corner {
        int i, j, k;
        int16_t u, v;
    };
    // Unpainted faces share the box's eight corners, so each is transformed once.
    std::array<int32_t, 8> shared{};
    if (!painted)
        for (int n = 0; n < 8; ++n) shared[size_t(n)] = b.vertex(xs[n & 1], ys[(n >> 1) & 1], zs[n >> 2], 0, 0);
    const auto face = [&](ViewPlane plane, const std::array<Corner, 4>& corners, int32_t shade) {
        std::vector<int32_t> v;
        for (const Corner& c : corners)
            v.push_back(painted ? b.vertex(xs[c.i], ys[c.j], zs[c.k], c.u, c.v)
                                : shared[size_t(c.i + 2 * c.j + 4 * c.k)]);
        const int32_t poly = painted ? b.texPoly(kDetailCar, colour + shade * shadeStep, v)
                                     : b.poly(colour + shade * shadeStep, v);
        return b.plane(DL_FRONT_ONLY, plane, {poly});
    };
    return b.group({
        // Front and back: u across, v down.
        face({kUnit, 0, 0, -int64_t(kUnit) * x1},
             {{{1, 0, 1, 0, 0}, {1, 1, 1, 63, 0}, {1, 1, 0, 63, 63}, {1, 0, 0, 0, 63}}}, 2),
        face({-kUnit, 0, 0, int64_t(kUnit) * x0},
             {{{0, 1, 1, 0, 0}, {0, 0, 1, 63, 0}, {0, 0, 0, 63, 63}, {0, 1, 0, 0, 63}}}, 2),
        // Sides: u along the car from the viewer's left, v down.
        face({0, kUnit, 0, -int64_t(kUnit) * y1},
             {{{1, 1, 1, 0, 0}, {0, 1, 1, 63, 0}, {0, 1, 0, 63, 63}, {1, 1, 0, 0, 63}}}, 1),
        face({0, -kUnit, 0, int64_t(kUnit) * y0},
             {{{0, 0, 1, 0, 0}, {1, 0, 1, 63, 0}, {1, 0, 0, 63, 63}, {0, 0, 0, 0, 63}}}, 1),
        // Top: u along the car, v across it.
        face({0, 0, kUnit, -int64_t(kUnit) * z1},
             {{{0, 1, 1, 0, 0}, {1, 1, 1, 63, 0}, {1, 0, 1, 63, 63}, {0, 0, 1, 0, 63}}}, 3),
        face({0, 0, -kUnit, int64_t(kUnit) * z0},
             {{{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 1, 0, 0, 0}}}, 0),
    });
}

} // namespace

ObjectFile artCarBody() {
    DlBuilder b;
    const int32_t f = kFoot;
    const int32_t body = box(b, -7 * f, -3 * f, f / 2, 7 * f, 3 * f, 2 * f, ART_CAR, true);
    const int32_t nose = box(b, 7 * f, -2 * f, f / 2, 10 * f, 2 * f, f + f / 2, ART_CAR, true);
    const int32_t wheel = box(b, -f - f / 2, -f / 2, 0, f + f / 2, f / 2, 3 * f, ART_TYRE, false);
    const int32_t driver = box(b, -f, -f, 0, f, f, 2 * f, ART_YELLOW, false);
    const int32_t wheelX = 6 * f, wheelY = 3 * f + f / 2;
    std::vector<int32_t> items;
    for (const int32_t x : {wheelX, -wheelX})
        for (const int32_t y : {wheelY, -wheelY}) items.push_back(b.place(x, y, 0, 0, 0, 0, wheel));
    items.push_back(b.place(-f, 0, 2 * f, 0, 0, 0, driver));
    std::vector<int32_t> parts = {body, nose};
    parts.insert(parts.end(), items.begin(), items.end());
    return b.file(b.items(b.group(parts), items));
}

namespace {

// The parts of the damage word where the body has them: a box (x0, y0, z0,
// x1, y1, z1 in feet / 2) and whether it takes the car's paint.
struct PartBox {
    int32_t x0, y0, z0, x1, y1, z1;
    bool painted;
};
constexpr PartBox kPartBoxes[16] = {
    {9, 5, 0, 15, 9, 6, false},         // left front wheel
    {9, -9, 0, 15, -5, 6, false},       // right front wheel
    {-15, 5, 0, -9, 9, 6, false},       // left rear wheel
    {-15, -9, 0, -9, -5, 6, false},     // right rear wheel
    {17, 1, 1, 21, 7, 2, true},         // left front wing half
    {17, -7, 1, 21, -1, 2, true},       // right front wing half
    {14, -4, 1, 20, 4, 3, true},        // nose
    {11, 3, 2, 13, 5, 3, false},        // left front suspension
    {11, -5, 2, 13, -3, 3, false},      // right front suspension
    {-13, 3, 2, -11, 5, 3, false},      // left rear suspension
    {-13, -5, 2, -11, -3, 3, false},    // right rear suspension
    {-16, -2, 1, -13, 2, 3, false},     // gearbox
    {-18, -6, 5, -15, 6, 6, true},      // rear wing
    {-15, -3, 3, -13, 3, 5, true},      // rear piece
    {-12, -3, 4, -6, 3, 6, true},       // engine cover
    {-13, -5, 1, -7, 5, 4, true},       // rear structure
};

// Part i's box with its top brought down to `height` eighths of it.
int32_t partBox(DlBuilder& b, int i, int32_t height) {
    const PartBox& p = kPartBoxes[i];
    const int32_t h = kFoot / 2;
    const int32_t z1 = p.z0 * h + (p.z1 - p.z0) * h * height / 8;
    return box(b, p.x0 * h, std::min(p.y0, p.y1) * h, p.z0 * h, p.x1 * h,
               std::max(p.y0, p.y1) * h, std::max(z1, p.z0 * h + 1),
               p.painted ? ART_CAR : (i < 4 ? ART_TYRE : ART_CONCRETE + 2), p.painted);
}

} // namespace

ObjectFile artCarDamagedBody() {
    DlBuilder b;
    const int32_t f = kFoot;
    const int32_t tub = box(b, -5 * f, -2 * f, f / 2, 6 * f, 2 * f, 2 * f, ART_CAR, true);
    std::vector<int32_t> items;
    for (int i = 0; i < 16; ++i) {
        items.push_back(b.place(0, 0, 0, 0, 0, 0, partBox(b, i, 8)));
        // The part's mounting, a thin dark plate under it.
        const PartBox& p = kPartBoxes[i];
        const int32_t h = f / 2;
        const int32_t mount = box(b, p.x0 * h, std::min(p.y0, p.y1) * h, p.z0 * h - h / 4,
                                  p.x1 * h, std::max(p.y0, p.y1) * h, p.z0 * h, ART_BLACK, false);
        items.push_back(b.place(0, 0, 0, 0, 0, 0, mount));
    }
    const int32_t driver = box(b, -f, -f, 0, f, f, 2 * f, ART_YELLOW, false);
    items.push_back(b.place(-f, 0, 2 * f, 0, 0, 0, driver));
    std::vector<int32_t> parts = {tub};
    parts.insert(parts.end(), items.begin(), items.end());
    return b.file(b.items(b.group(parts), items));
}

ObjectFile artCarPieces() {
    DlBuilder b;
    std::vector<int32_t> items;
    for (int i = 0; i < 16; ++i) {
        items.push_back(b.place(0, 0, 0, 0, 0, 0, partBox(b, i, 5))); // dented
        items.push_back(b.place(0, 0, 0, 0, 0, 0, partBox(b, i, 2))); // crushed
    }
    return b.file(b.items(b.end(), items));
}

std::vector<NamedTexture> artCarPaints() {
    std::vector<NamedTexture> paints;
    const std::vector<MkdataDriverCar> cars = mkdataDriverCars();
    for (size_t i = 0; i < cars.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        paints.push_back({"CAR" + std::string(n.size() < 2 ? "0" : "") + n,
                          artCarPaint(cars[i].team, cars[i].number)});
    }
    return paints;
}

ObjectFile artCarSet() {
    DlBuilder b;
    const std::vector<NamedTexture> paints = artCarPaints();
    const std::vector<MkdataDriverCar> drivers = mkdataDriverCars();
    std::vector<int32_t> cars = {b.group({DlBuilder::subObject(0)})}; // the pace car, bare
    std::vector<std::string> names;
    for (size_t i = 0; i < paints.size(); ++i) {
        cars.push_back(b.texture(int32_t(i), artTeamColour(drivers[i].team) + 2,
                                 DlBuilder::subObject(0)));
        names.push_back(paints[i].name);
    }
    return b.file(b.items(b.end(), cars), names, {}, {"ROADCAR"});
}
