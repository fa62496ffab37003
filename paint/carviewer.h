// CARVIEWER - the car of the 3D preview: the race's car body loaded from the
// paint program's data folder (pintorad/ROADCAR.3DO, and CARS.3DO whose
// item 0 wears the one texture PAINTCAR.MIP), the wheels of the car's tyre
// maker (the body's own are maker 0's; SFRONTF.3DO and SREARF.3DO maker
// 1's), the camera's three view values, and the 320 x 200 picture the
// game's renderer draws it into.
//
// The viewer borrows the renderer's display for its life (graphics/
// offscreen.h): one viewer at a time. Without its car (a folder or file
// missing or damaged) every operation does nothing and the picture stays
// blank. Main thread.
#pragma once

#include "graphics/assetfile.h"
#include "graphics/objload.h"
#include "graphics/offscreen.h"

#include <cstdint>
#include <string>

class CarViewer {
  public:
    static constexpr int32_t kFrameWidth = 320, kFrameHeight = 200;
    static constexpr int32_t kBaseDistance = 41000;
    static constexpr uint8_t kClearColour = 39;
    // Where the car stands before the camera.
    static constexpr int32_t kCarX = -3500, kCarY = 0, kCarZ = 2000;

    // Loads the car from folder (through the support library's file layer,
    // against the current folder, which is kept) and draws it.
    explicit CarViewer(const std::string& folder);
    ~CarViewer();
    CarViewer(const CarViewer&) = delete;
    CarViewer& operator=(const CarViewer&) = delete;

    bool HasCar() const { return texture_ != nullptr; }
    // After a failed load, what was at fault; empty otherwise.
    const std::string& Problem() const { return problem_; }
    void Draw();
    // The view values from control positions (graphics/offscreen.h's
    // turntable); they do not redraw.
    void SetRotation(int32_t pos, int32_t range);
    void SetTilt(int32_t pos, int32_t range);
    void SetZoom(int32_t pos, int32_t range);
    uint32_t Rotation() const { return rotation_; }
    int32_t Tilt() const { return tilt_; }
    int32_t Distance() const { return distance_; }
    // The car wears texture from now on: true when it differs from the one
    // it wore. A texture of another size or level count is not taken.
    bool SetPaintTexture(const MipTexture& texture);
    // The car stands on the wheels of the tyre maker (as the game fits
    // them: clamped to 0..1); true when they changed. Without maker
    // 1's wheels in the folder the car keeps those it stands on.
    bool SetTyreMaker(int32_t maker);
    int32_t TyreMaker() const { return tyreMaker_; }
    // Whether the renderer's detail features (the car's decals among them)
    // are on while the car is drawn; on from the start.
    void ShowDecals() { decals_ = true; }
    void HideDecals() { decals_ = false; }
    bool DecalsShown() const { return decals_; }
    // The picture: palette indices of the program's palette.
    const OffscreenFrame& Frame() const { return frame_; }

  private:
    // The slot of the body's wheel k.
    ObjSlot wheelSlot(int k) const;

    OffscreenFrame frame_;
    ObjectRecord* shape_ = nullptr;
    ObjectRecord* car_ = nullptr;
    ObjSlot carItem_;
    MipTexture* texture_ = nullptr;
    static constexpr int kWheels = 4; // the body's items 0-3, 2 and 3 the rear ones
    DlNode bodyWheels_[kWheels] = {};
    ObjectRecord* makerWheels_[2] = {}; // maker 1's front and rear wheel
    int32_t tyreMaker_ = 0;
    std::string problem_;
    uint32_t rotation_ = 0;
    int32_t tilt_ = 0;
    int32_t distance_ = kBaseDistance;
    bool decals_ = true;
};
