// MIRRORS - the rear-view mirrors (see mirrors.h).
//
// Each mirror looks back along an axis 70 degrees to its side of the view
// heading; a car is placed across the mirror by its offset across that axis
// over its depth behind, and down it by its distance band. Our car set
// paints its cars with textures and carries no colour substitution of its
// own, so each car's pairs come from its paint's flat colour. The pace car
// on a model of its own wears no paint: it takes the pictures of its own
// body that follow the race car's in the roll, drawn in their own colours
// (a roll without them leaves it out of the mirrors).
#include "presentation/mirrors.h"

#include "graphics/display.h"
#include "graphics/objload.h"
#include "graphics/viewport.h"
#include "presentation/carmodels.h"
#include "presentation/carset.h"
#include "presentation/dashlayout.h"
#include "sim/car.h"
#include "sim/track.h"
#include "support/err.h"
#include "support/file.h"
#include "support/fxmath.h"
#include "support/lib.h"
#include "support/wrap.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kBandDistance[kMirrorBands + 1] = {
    6000,   48000,  54000,  60000,  72000,  78000,  90000,  108000, 120000, 138000,  156000,
    180000, 210000, 246000, 294000, 348000, 426000, 534000, 696000, 972000, 1536000};
constexpr uint32_t kMirrorAxis = 835132529u; // 70 degrees
constexpr int32_t kDirections = 32;
constexpr size_t kCarPictures = size_t(kMirrorBands * kDirections); // each body's
// The sky and the road behind, in the generated race palette.
constexpr uint8_t kSky = 104, kRoad = 60;

struct MirrorState {
    const DashLayout* layout = &dashLayout(false);
    std::unique_ptr<SpriteRoll> cars;
    std::array<std::vector<uint8_t>, 2> pixels;
    std::array<ImageBuffer, 2> pictures{};
};
MirrorState m;

int32_t firstShown() { return (m.layout->mirrorWidth - m.layout->mirrorShown) / 2; }

} // namespace

int mirrorLoadArt() {
    mirrorFreeArt();
    const bool high = gfxRaceScreenMode() == RACE_MODE_HIGH;
    m.layout = &dashLayout(high);
    if (fileChdir(libHomeDir()) != 0 || !(m.cars = rollLoad(high ? "ROL\\HCARS.ROL" : "ROL\\CARS.ROL")) ||
        m.cars->sprites.size() < kCarPictures) {
        m.cars.reset();
        errFlag = 1;
        return 1;
    }
    for (int32_t k = 0; k < 2; ++k) {
        m.pixels[size_t(k)].assign(size_t(m.layout->mirrorWidth) * size_t(m.layout->mirrorHeight), kRoad);
        m.pictures[size_t(k)] = {m.layout->mirrorWidth, m.layout->mirrorHeight, m.layout->mirrorWidth, 0, m.pixels[size_t(k)].data()};
    }
    return 0;
}

void mirrorFreeArt() {
    m.cars.reset();
    for (int32_t k = 0; k < 2; ++k) {
        m.pixels[size_t(k)].clear();
        m.pictures[size_t(k)] = {};
    }
}

int32_t mirrorBand(int32_t distance) {
    for (int32_t i = 0; i < kMirrorBands; ++i)
        if (distance > kBandDistance[i] && distance <= kBandDistance[i + 1]) return i;
    return kMirrorBands;
}

void mirrorClear() {
    if (!m.cars) return;
    const DashLayout& l = *m.layout;
    for (ImageBuffer& p : m.pictures)
        for (int32_t y = 0; y < l.mirrorHeight; ++y)
            std::fill_n(p.pixels + y * p.stride + firstShown(), l.mirrorShown, y < l.mirrorSkyRows ? kSky : kRoad);
}

bool mirrorPlace(int32_t mirror, int32_t dx, int32_t dy, uint32_t heading, MirrorPlace& out) {
    const DashLayout& l = *m.layout;
    const uint32_t axis = mirror == 0 ? heading - kMirrorAxis : heading + kMirrorAxis;
    const int64_t c = fxCos(axis), s = fxSin(axis);
    const int64_t depth = (dx * c + dy * s) >> 30;
    if (depth > 0) return false;
    const int64_t across = (dx * s - dy * c) >> 30;
    int64_t divisor = 3000 - depth;
    if (divisor == 0) divisor = 1;
    const int64_t x = across * (l.mirrorWidth / 15) / divisor + l.mirrorWidth / 2;
    const int32_t band = mirrorBand(fxHypot(dx, dy));
    if (x < 0 || x >= l.mirrorWidth || band >= kMirrorBands) return false;
    out = {int32_t(x), (l.mirrorRowScale - 1) * band / 19 + 1, band};
    return true;
}

void mirrorDrawCar(uint32_t relative, int32_t dx, int32_t dy, uint32_t heading, int32_t paint) {
    if (!m.cars) return;
    const bool pace = paint == kPaceCarSlot && carPaceCarObject();
    if (pace && m.cars->sprites.size() < 2 * kCarPictures) return;
    const int32_t flat = std::max(carSetPaintColour(paint), 0) & 0xFF;
    const int32_t words[] = {0, 2, 1, flat, 2, std::min(flat + 1, 255)};
    const PairList pairs{words, pace ? 0 : 6};
    const size_t first = pace ? kCarPictures : 0;
    const int32_t d = int32_t(relative >> 26);
    const bool mirrored = d >= kDirections;
    for (int32_t k = 0; k < 2; ++k) {
        MirrorPlace at{};
        if (!mirrorPlace(k, dx, dy, heading, at)) continue;
        const PackedSprite& car = m.cars->sprites[first + size_t(at.band * kDirections + (mirrored ? 63 - d : d))];
        const ImageBuffer& picture = m.pictures[size_t(k)];
        SpriteWindow w{};
        if (!spriteClip(car, picture, at.x, at.y, {0, 0, picture.width, picture.height}, w)) continue;
        if (mirrored) {
            std::swap(w.skipLeft, w.cutRight);
            gfxDrawSpriteSubstMirrored(w, kSpriteFirstColour, pairs);
        } else {
            gfxDrawSpriteSubst(w, kSpriteFirstColour, pairs);
        }
    }
}

void mirrorBlit() {
    if (!m.cars) return;
    const DashLayout& l = *m.layout;
    const ImageBuffer& frame = viewDrawTarget();
    if (!frame.pixels) return;
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t x0 = k == 0 ? l.mirrorLeftX : l.mirrorRightX;
        for (int32_t y = 0; y < l.mirrorHeight && l.mirrorTop + y < frame.height; ++y) {
            const int32_t n = std::min(l.mirrorShown, frame.width - x0);
            if (n > 0)
                std::copy_n(m.pictures[size_t(k)].pixels + y * l.mirrorWidth + firstShown(), n,
                            frame.pixels + (l.mirrorTop + y) * frame.stride + x0);
        }
    }
}

void mirrorReset() {
    mirrorFreeArt();
    m.layout = &dashLayout(false);
}
