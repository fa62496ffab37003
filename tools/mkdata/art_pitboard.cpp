// The pit board's art, in both resolutions:
//   ROL/PITBRD.ROL, ROL/HPITBRD.ROL    sprite 0: the change mark of the tyre
//                                      page (10 x 6 and 17 x 12), a tick in
//                                      the board's highlight colour
#include "tools/mkdata/art2d.h"

#include <filesystem>
#include <string>

namespace {

// The board's highlighted text colour.
constexpr uint8_t kMarkColour = 158;

PackedSprite changeMark(bool high) {
    const int32_t w = high ? 17 : 10, h = high ? 12 : 6, t = high ? 2 : 1;
    Canvas c(w, h);
    // Down from the left to a third of the way, then up to the top right.
    const double bottomX = (w - 1) / 3.0;
    c.line(0, (h - 1) / 2.0, bottomX, h - 1 - (t - 1) / 2.0, t, kMarkColour);
    c.line(bottomX, h - 1 - (t - 1) / 2.0, w - 1 - (t - 1) / 2.0, 0, t, kMarkColour);
    return c.sprite();
}

} // namespace

SpriteRoll artPitBoardRoll(bool high) {
    SpriteRoll roll;
    roll.sprites.push_back(changeMark(high));
    return roll;
}

int mkdataPitBoardArt(const MkdataPaths& paths, std::FILE* err) {
    const std::filesystem::path rol = std::filesystem::path(paths.home) / "ROL";
    for (const bool high : {false, true})
        if (!artWriteFile(rol / (high ? "HPITBRD.ROL" : "PITBRD.ROL"), rolEncode(artPitBoardRoll(high)), err)) return 1;
    return 0;
}
