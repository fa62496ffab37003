// The garage room of the garage's 3D car view, OBJS/GARAGE.3DO: a tiled
// floor under the car, three walls with a skirting band, a door at the back
// and a ceiling, a box round the camera's viewpoints (at most 16 feet from
// the car). The camera is always inside, where no face of a box hides
// another, so the faces need no ordering.
#include "tools/mkdata/art.h"
#include "tools/mkdata/art2d.h"

#include "graphics/dlbuild.h"

#include <filesystem>

namespace {

constexpr int32_t kFoot = 6000;
// The room about the car, which stands with its wheels on the floor.
constexpr int32_t kHalfLength = 20 * kFoot, kHalfWidth = 16 * kFoot;
constexpr int32_t kFloor = 0, kCeiling = 15 * kFoot;
constexpr int32_t kTile = 4 * kFoot;
constexpr int32_t kSkirting = 2 * kFoot;

struct Corner {
    int32_t x, y, z;
};

int32_t quad(DlBuilder& b, int32_t colour, Corner a, Corner c, Corner d, Corner e) {
    return b.poly(colour, {b.vertex(a.x, a.y, a.z), b.vertex(c.x, c.y, c.z), b.vertex(d.x, d.y, d.z),
                           b.vertex(e.x, e.y, e.z)});
}

// A wall from corner p to corner q (seen from inside, p on the left): its
// skirting band below and the painted wall above.
void wall(DlBuilder& b, std::vector<int32_t>& faces, Corner p, Corner q) {
    faces.push_back(quad(b, ART_CONCRETE + 1, {p.x, p.y, kSkirting}, {q.x, q.y, kSkirting}, {q.x, q.y, kFloor},
                         {p.x, p.y, kFloor}));
    faces.push_back(quad(b, ART_CONCRETE + 5, {p.x, p.y, kCeiling}, {q.x, q.y, kCeiling}, {q.x, q.y, kSkirting},
                         {p.x, p.y, kSkirting}));
}

} // namespace

ObjectFile artGarageRoom() {
    DlBuilder b;
    std::vector<int32_t> faces;
    // The floor in two greys, tile by tile.
    for (int32_t x = -kHalfLength; x < kHalfLength; x += kTile)
        for (int32_t y = -kHalfWidth; y < kHalfWidth; y += kTile) {
            const bool dark = ((x + y) / kTile) % 2 != 0;
            faces.push_back(quad(b, dark ? ART_ASPHALT + 6 : ART_ASPHALT + 10, {x, y, kFloor},
                                 {x + kTile, y, kFloor}, {x + kTile, y + kTile, kFloor}, {x, y + kTile, kFloor}));
        }
    const Corner fl{kHalfLength, kHalfWidth, 0}, fr{kHalfLength, -kHalfWidth, 0};
    const Corner rl{-kHalfLength, kHalfWidth, 0}, rr{-kHalfLength, -kHalfWidth, 0};
    wall(b, faces, fl, fr); // ahead of the car: the door
    wall(b, faces, fr, rr);
    wall(b, faces, rr, rl);
    wall(b, faces, rl, fl);
    faces.push_back(quad(b, ART_CONCRETE + 3, {kHalfLength - 1, 8 * kFoot, 10 * kFoot},
                         {kHalfLength - 1, -8 * kFoot, 10 * kFoot}, {kHalfLength - 1, -8 * kFoot, kSkirting},
                         {kHalfLength - 1, 8 * kFoot, kSkirting}));
    faces.push_back(quad(b, ART_CONCRETE + 6, {kHalfLength, kHalfWidth, kCeiling}, {-kHalfLength, kHalfWidth, kCeiling},
                         {-kHalfLength, -kHalfWidth, kCeiling}, {kHalfLength, -kHalfWidth, kCeiling}));
    return b.file(b.group(faces));
}

int mkdataGarageArt(const MkdataPaths& paths, std::FILE* err) {
    const std::filesystem::path dir = std::filesystem::path(paths.home) / "OBJS";
    return artWriteFile(dir / "GARAGE.3DO", objEncodeFile(artGarageRoom()), err) ? 0 : 1;
}
