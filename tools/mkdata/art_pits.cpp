// The pit crew at the player's stop, OBJS/PITS.3DO: four tyre men at the
// wheels, the jack man behind the car with the air jack, and the fueller
// beside the fuel rig on the garage side, all built of diamonds. Item 0
// stands for a pit lane on the road's left, item 1 is its mirror image.
#include "tools/mkdata/art.h"
#include "tools/mkdata/art2d.h"

#include "graphics/dlbuild.h"

#include <filesystem>

namespace {

constexpr int32_t kFoot = 6000;

// A crew member standing at (x, y): legs, overalls and helmet.
int32_t figure(DlBuilder& b, int32_t x, int32_t y, int32_t crouch) {
    const int32_t f = kFoot;
    const int32_t hip = 3 * f / 2 - crouch;
    return b.group({artDiamond(b, x, y, hip / 2, f / 3, f / 2, hip / 2, ART_DARK_RED, 1),
                    artDiamond(b, x, y, hip + f, f / 2, 2 * f / 3, f, ART_KERB_RED, 1),
                    artDiamond(b, x, y, hip + 5 * f / 2, f / 3, f / 3, f / 2, ART_WHITE, 1)});
}

// The crew for a garage side of +1 (left) or -1.
int32_t crew(DlBuilder& b, int32_t side) {
    const int32_t f = kFoot;
    std::vector<int32_t> parts;
    for (int32_t x : {6 * f, -6 * f})
        for (int32_t y : {6 * f, -6 * f}) parts.push_back(figure(b, x, y, f / 2)); // the tyre men, kneeling
    parts.push_back(figure(b, -14 * f, 0, 0));                                     // the jack man
    parts.push_back(artDiamond(b, -11 * f, 0, f / 2, 3 * f, f / 2, f / 2, ART_YELLOW, 1)); // the air jack
    parts.push_back(figure(b, -f, side * 7 * f, 0));                                // the fueller
    parts.push_back(artDiamond(b, -f, side * 12 * f, 3 * f, 3 * f / 2, 3 * f / 2, 3 * f, ART_CONCRETE + 4, 1)); // the rig
    parts.push_back(artDiamond(b, -f, side * 9 * f, 4 * f, f / 4, 2 * f, f / 4, ART_BLACK, -1)); // its hose
    return b.group(parts);
}

} // namespace

ObjectFile artPitCrew() {
    DlBuilder b;
    const int32_t left = crew(b, 1), right = crew(b, -1);
    return b.file(b.items(b.end(), {left, right}));
}

int mkdataPitCrewArt(const MkdataPaths& paths, std::FILE* err) {
    const std::filesystem::path dir = std::filesystem::path(paths.home) / "OBJS";
    return artWriteFile(dir / "PITS.3DO", objEncodeFile(artPitCrew()), err) ? 0 : 1;
}
