#include "frontend/garageview.h"

#include "graphics/detail.h"
#include "graphics/dlrender.h"
#include "graphics/objload.h"
#include "graphics/viewport.h"
#include "presentation/camera.h"
#include "presentation/carmodels.h"
#include "presentation/carset.h"
#include "presentation/stamps.h"
#include "resources/rcdata.h"
#include "sim/car.h"
#include "sim/roster.h"
#include "sim/setup.h"
#include "support/err.h"
#include "support/file.h"
#include "support/fxmath.h"
#include "support/lib.h"

#include <QPainter>


namespace {

constexpr int32_t kCamberGaugeSteps = 28;
constexpr int32_t kSteerGaugeSteps = 24;
constexpr int32_t kCamberGaugeFirst = 7;
constexpr int32_t kSteerGaugeFirst = 36;

// The overlay positions of data resource 7998: six rows of four corners
// (camber gauge x and y, second image x and y, third image x and y).
int32_t overlayPosition(int row, int corner) {
    const std::span<const uint8_t> bytes = resRcData(7998);
    const size_t at = 4 * size_t(row * 4 + corner);
    if (at + 4 > bytes.size()) return 0;
    return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                   uint32_t(bytes[at + 3]) << 24);
}

// The scene: one room, the player's car, the garage camera.
struct GarageScene {
    Viewport* viewport = nullptr;
    ObjectRecord* room = nullptr;
    ObjSlot car{};
    bool ownCars = false; // the car set's models were loaded for the view
    CameraPose camera{};
    uint32_t savedDetail = 0;
};
GarageScene scene;

int32_t sceneFail(const char* text) {
    errorBox(text);
    errFlag = 1;
    return 1;
}

// Loads OBJS\garage.3do and points the camera at the player's car; 0, or
// 1 after the error box.
int32_t GarageSceneLoad(Viewport* viewport) {
    scene.viewport = viewport;
    errClear();
    if (fileChdir(libHomeDir()) != 0) return sceneFail("Can't change to home dir.");
    if (fileChdir("OBJS") != 0) return sceneFail("Can't change to garage dir.");
    scene.room = objLoad("garage.3do");
    fileChdir(libHomeDir());
    if (!scene.room) return sceneFail("Can't load garage.");
    // Before the weekend's first session no car set is loaded: the view
    // loads the models itself.
    scene.ownCars = offscreenLoadCarModels();
    camResetZoom();
    scene.savedDetail = detailWord();
    detailOn(-1);
    camSetMode(kCamFlight);
    scene.car = rosterCarModel(carSessionSetup().playerSlot);
    carHideCockpitFigure();
    camSetCarViewpoint(0);
    scene.camera = camPose();
    return 0;
}

void GarageSceneFree() {
    carShowCockpitFigure();
    camSetCutPending(true);
    detailSetWord(scene.savedDetail);
    // The object cache frees only its latest load: the view's own models
    // came after the room.
    if (scene.ownCars) rosterFreeCarModels();
    objFree(scene.room);
    scene = {};
}

// The garage camera turned by `turn` round the car's upright axis.
void GarageSceneDraw(uint32_t turn) {
    Viewport* main = viewCurrentViewport();
    viewSelectViewport(scene.viewport);
    viewSetFieldOfView(BinaryAngle(scene.camera.zoom));
    carSetModelWheels(1, rosterTireIndex(carSessionSetup().playerSlot));
    const CameraPose& c = scene.camera;
    const int64_t cos = fxCos(turn), sin = fxSin(turn);
    const int32_t x = int32_t((c.x * cos - c.y * sin) >> 30), y = int32_t((c.x * sin + c.y * cos) >> 30);
    if (viewPushCamera(x, y, c.z, BinaryAngle(c.heading) + turn, BinaryAngle(c.pitch), BinaryAngle(c.bank))) {
        // The car stands on the floor at the room's origin, round which the
        // camera's viewpoints lie.
        dlDrawObject(scene.room);
        if (scene.car.object) dlDrawObject(scene.car);
        viewPop();
    }
    if (main) viewSelectViewport(main);
}

} // namespace

uint32_t garageDragTurn(int32_t dx, int32_t w) {
    if (w <= 0) return 0;
    return uint32_t(int64_t(dx) * 0x80000000ll / w);
}

std::vector<GarageStamp> garageOverlayStamps(int32_t viewpoint, const std::array<int32_t, 4>& cambers,
                                             int32_t steerLock) {
    if (viewpoint == 1) return {{0, 0, 0}};
    if (viewpoint >= 7 && viewpoint <= 10) return {{viewpoint - 6, 0, 0}};
    if (viewpoint >= 13 && viewpoint <= 16) {
        const int corner = viewpoint - 13;
        const int32_t range = setupCamberMax() - setupCamberMin();
        int32_t e = ((cambers[size_t(corner)] - setupCamberMin()) * kCamberGaugeSteps + range / 2) / range;
        if (corner == 0 || corner == 2) e = kCamberGaugeSteps - e;
        return {{kCamberGaugeFirst + e, overlayPosition(0, corner), overlayPosition(1, corner)},
                {5, overlayPosition(2, corner), overlayPosition(3, corner)},
                {6, overlayPosition(4, corner), overlayPosition(5, corner)}};
    }
    if (viewpoint == 18) {
        const int32_t range = setupSteerLockMax() - setupSteerLockMin();
        return {{kSteerGaugeFirst + ((steerLock - setupSteerLockMin()) * kSteerGaugeSteps + range / 2) / range, 0, 0}};
    }
    return {};
}

void GarageCameraStep() {
    // The car's placement has a zero pose, so the camera's own pose is the
    // garage camera's in the car's frame.
    scene.camera = camPose();
    scene.camera.zoom = int32_t(camZoom());
}

torvaGarageBMWindow::torvaGarageBMWindow(TWindow* parent, int id, int x, int y, int w, int h)
    : TControl(parent, id, {}, x, y, w, h) {
    setFocusPolicy(Qt::NoFocus);
}

torvaGarageBMWindow::~torvaGarageBMWindow() {
    if (sceneLoaded_) GarageSceneFree();
    if (ownRolls_) stampFreeRolls();
}

void torvaGarageBMWindow::SetupWindow() {
    TControl::SetupWindow();
    errClear();
    if (width() < 2 || height() < 2) return;
    picture_ = std::make_unique<OffscreenView>(width(), height());
    if (!picture_->Ready() || GarageSceneLoad(picture_->ViewportOf()) != 0) return;
    sceneLoaded_ = true;
    // The gauges; without them the car shows alone (the box has said why).
    if (!stampGarageRoll()) ownRolls_ = stampLoadRolls() == 0;
    errClear();
}

void torvaGarageBMWindow::Paint(QPainter& painter, bool, const QRect&) {
    if (!sceneLoaded_ || target_ < 0) return;
    errClear();
    picture_->Fill(0);
    GarageSceneDraw(turn_);
    const ImageBuffer target = picture_->Target();
    if (const SpriteRoll* roll = stampGarageRoll())
        for (const GarageStamp& s : garageOverlayStamps(turn_ == 0 ? overlay_ : -1, cambers_, steerLock_))
            stampDraw(target, s.x, s.y, *roll, s.image);
    painter.drawImage(0, 0, picture_->Image());
}

void torvaGarageBMWindow::EvLButtonDown(Qt::KeyboardModifiers, QPoint at) {
    if (!sceneLoaded_) return;
    SetCapture();
    dragging_ = true;
    dragFrom_ = at.x();
    turnFrom_ = turn_;
}

void torvaGarageBMWindow::EvMouseMove(Qt::KeyboardModifiers, QPoint at) {
    if (!dragging_) return;
    turn_ = turnFrom_ + garageDragTurn(at.x() - dragFrom_, width());
    update();
}

void torvaGarageBMWindow::EvLButtonUp(Qt::KeyboardModifiers, QPoint) {
    if (!dragging_) return;
    dragging_ = false;
    ReleaseCapture();
}
