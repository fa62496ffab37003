// The 3D preview's car (see carviewer.h).
#include "paint/carviewer.h"

#include "graphics/detail.h"
#include "graphics/viewport.h"
#include "support/err.h"
#include "support/file.h"
#include "support/os.h"

#include <algorithm>
#include <utility>

// Loads by bare file names, so the current folder is switched for the loads and put back
// afterwards. A failure leaves texture_ null, which makes HasCar false and turns the closing Draw
// into a no-op.
CarViewer::CarViewer(const std::string& folder) : frame_(kFrameWidth, kFrameHeight) {
    frame_.Fill(kClearColour);
    char back[osMaxDir + 1] = {};
    if (!frame_.Ready()) {
        problem_ = "the renderer is taken";
    } else if (fileGetCwd(back) != 0 || fileChdir(folder.c_str()) != 0) {
        problem_ = folder + ": no such folder";
    } else {
        shape_ = objLoad("ROADCAR.3DO");
        // Loaded only once the shape is there, so a null car_ stands for either failure and one
        // test covers both.
        if (shape_) car_ = objLoad("CARS.3DO");
        if (!car_) problem_ = objLoadProblem();
        if (car_) {
            // A missing maker wheel is not reported as a problem; SetTyreMaker checks for both
            // before fitting them.
            makerWheels_[0] = objLoad("SFRONTF.3DO");
            makerWheels_[1] = objLoad("SREARF.3DO");
        }
        fileChdir(back);
    }
    if (car_) {
        carItem_ = objGetItem(car_, 0);
        // Item 0 is a texture node over the body; the texture is the car's paint.
        if (carItem_.object && car_->textures.size() == 1) texture_ = car_->textures[0];
        else problem_ = "CARS.3DO: item 0 is not a painted car";
        // Remembers the body's own wheels before any are swapped, so maker 0 can be fitted again
        // later.
        for (int k = 0; k < kWheels; ++k) bodyWheels_[k] = objSlotModel(wheelSlot(k));
    }
    errClear();
    Draw();
}

CarViewer::~CarViewer() {
    // The loader frees the last loaded first.
    if (makerWheels_[1]) objFree(makerWheels_[1]);
    if (makerWheels_[0]) objFree(makerWheels_[0]);
    if (car_) objFree(car_);
    if (shape_) objFree(shape_);
    errClear();
}

void CarViewer::Draw() {
    if (!HasCar()) return;
    frame_.Fill(kClearColour);
    Viewport* before = viewCurrentViewport();
    viewSelectViewport(frame_.ViewportOf());
    // The detail word and the viewport are shared with other drawing, so both are saved here and
    // restored after the car is drawn.
    const uint32_t detail = detailWord();
    if (decals_) detailOn(-1);
    else detailOff(-1);
    turntableDraw(carItem_, {kCarX, kCarY, kCarZ, rotation_, tilt_, distance_});
    detailSetWord(detail);
    if (before) viewSelectViewport(before);
    errClear();
}

void CarViewer::SetRotation(int32_t pos, int32_t range) {
    if (HasCar() && range >= 2) rotation_ = turntableHeading(uint32_t(pos), uint32_t(range));
}

void CarViewer::SetTilt(int32_t pos, int32_t range) {
    if (HasCar() && range > 0) tilt_ = turntableTilt(pos, range);
}

void CarViewer::SetZoom(int32_t pos, int32_t range) {
    if (HasCar()) distance_ = turntableDistance(kBaseDistance, pos, range);
}

ObjSlot CarViewer::wheelSlot(int k) const { return objChildSlot(objGetItem(shape_, k)); }

bool CarViewer::SetTyreMaker(int32_t maker) {
    // Out-of-range makers go to the nearest end: 5 becomes 1 and -3 becomes 0.
    const int32_t fitted = std::clamp(maker, 0, 1);
    if (!HasCar() || fitted == tyreMaker_ || (fitted == 1 && (!makerWheels_[0] || !makerWheels_[1])))
        return false;
    for (int k = 0; k < kWheels; ++k) {
        // Wheels 0 and 1 take the front model, 2 and 3 the rear one.
        ObjectRecord* wheel = makerWheels_[k >= 2 ? 1 : 0];
        objSetSlotModel(wheelSlot(k), fitted == 0 ? bodyWheels_[k] : DlNode{wheel, wheel->root});
    }
    tyreMaker_ = fitted;
    return true;
}

bool CarViewer::SetPaintTexture(const MipTexture& texture) {
    if (!HasCar() || texture.width != texture_->width || texture.height != texture_->height ||
        texture.levelCount() != texture_->levelCount())
        return false;
    // The texel scale is the car's, set when its object bound the texture.
    MipTexture worn = texture;
    // Copied before the comparison, so a texture that differs in its scale alone does not count as
    // a change. The assignment below writes into the car's own texture object, so texture_ stays
    // valid.
    worn.texelScale = texture_->texelScale;
    if (worn == *texture_) return false;
    *texture_ = std::move(worn);
    return true;
}
