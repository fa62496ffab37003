// GARAGEVIEW - torvaGarageBMWindow, the garage dialog's 3D view: the
// player's car standing in the garage room (OBJS\garage.3do), drawn by the
// game's renderer into an off-screen 8-bit picture from the flying car
// camera, with a gauge from the garage stamps over it once the camera has
// arrived at a viewpoint that has one (see garageview.cpp).
//
// State: the window's picture and colours, its target and overlay
// viewpoints, the four cambers and the steering lock it shows; the scene
// (the room, the car item, the garage camera) is module state in
// garageview.cpp, one instance. The renderer draws into the view's
// off-screen picture (offscreenview.h) from set-up to destruction.
// Main thread, between sessions.
#pragma once

#include "frontend/offscreenview.h"
#include "platform/ui/controls.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// One gauge image of the garage stamps and where its offset point goes.
struct GarageStamp {
    int32_t image, x, y;
    bool operator==(const GarageStamp&) const = default;
};

// The gauge over the picture for an overlay viewpoint: the fuel gauge (1),
// a shock gauge (7-10), a corner's camber gauge (13-16, cambers in
// hundredths of a degree by corner) or the steering-lock gauge (18); none
// for another viewpoint or -1.
std::vector<GarageStamp> garageOverlayStamps(int32_t viewpoint, const std::array<int32_t, 4>& cambers,
                                             int32_t steerLock);

// The turn of the car's view for a drag of dx pixels across a view w pixels
// wide: the width is half a turn, to the right turning the camera
// anticlockwise round the car (a binary angle, 2^32 a full turn).
uint32_t garageDragTurn(int32_t dx, int32_t w);

class torvaGarageBMWindow : public TControl {
    Q_OBJECT
  public:
    torvaGarageBMWindow(TWindow* parent, int id, int x, int y, int w, int h);
    ~torvaGarageBMWindow() override;

    void SetupWindow() override;
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;
    // Dragging with the left button turns the camera round the car; no
    // gauge shows while it is turned, and the next viewpoint the dialog
    // flies to starts unturned.
    void EvLButtonDown(Qt::KeyboardModifiers, QPoint at) override;
    void EvMouseMove(Qt::KeyboardModifiers, QPoint at) override;
    void EvLButtonUp(Qt::KeyboardModifiers, QPoint at) override;

    // The viewpoint the dialog wants (-1: none, nothing painted) and the one
    // whose gauge is drawn (-1: none, the camera is on its way).
    int32_t TargetViewpoint() const { return target_; }
    void SetTargetViewpoint(int32_t n) {
        if (n != target_) turn_ = 0;
        target_ = n;
    }
    int32_t OverlayViewpoint() const { return overlay_; }
    void SetOverlayViewpoint(int32_t n) { overlay_ = n; }
    void SetCamber(int corner, int32_t hundredths) { cambers_[size_t(corner & 3)] = hundredths; }
    void SetSteerLock(int32_t lock) { steerLock_ = lock; }
    uint32_t Turn() const { return turn_; }
    // Whether the room and the car are loaded (false: the view stays blank).
    bool SceneLoaded() const { return sceneLoaded_; }

  private:
    std::unique_ptr<OffscreenView> picture_;
    bool sceneLoaded_ = false;
    bool ownRolls_ = false; // the stamp rolls were loaded for the view
    int32_t target_ = -1;
    int32_t overlay_ = -1;
    std::array<int32_t, 4> cambers_{};
    int32_t steerLock_ = 10;
    uint32_t turn_ = 0;
    bool dragging_ = false;
    int32_t dragFrom_ = 0;     // the pointer's x where the drag began
    uint32_t turnFrom_ = 0;    // the turn then
};

// The garage camera's step of a dialog tick, before camUpdate: the current
// camera pose and zoom become the garage camera's.
void GarageCameraStep();
