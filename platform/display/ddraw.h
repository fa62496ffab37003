// The full-screen display stand-in: an exclusive 8-bit display mode with a
// flipping chain of one back buffer, off-screen surfaces, one palette, locks
// that hand out memory with a row pitch, and stretching blits.
//
// Surfaces are memory. The primary surface's front buffer is what the
// screen shows (displayScreen()): each flip swaps the front and back
// buffers - so the back buffer keeps the picture shown before - and shows the
// new front; a palette change on the attached palette is shown at once. The
// pitch of a lock is the width rounded up to 8 plus ddSetPitchExtra bytes, so
// callers must use the pitch, not the width.
//
// Faults are injected per operation: ddInjectFaults(op, {codes}) makes the
// next calls of that operation return those codes, one per call, before it
// works again; ddLoseSurfaces marks every surface lost, as a mode switch by
// another program would, until each is restored. ddSetAvailable(false)
// plays a system without the library. ddReset puts all of this back.
//
// Main thread only.
#pragma once

#include "platform/display/screen.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

enum DdResult : int32_t {
    DD_OK = 0,
    DDERR_GENERIC = 1,
    DDERR_WASSTILLDRAWING = 2,
    DDERR_SURFACELOST = 3,
    DDERR_SURFACEBUSY = 4,
    DDERR_NOTLOCKED = 5,
    DDERR_INVALIDMODE = 6,
    DDERR_NOEXCLUSIVEMODE = 7,
    DDERR_INVALIDPARAMS = 8,
};

enum class DdOp {
    Create,
    CooperativeLevel,
    DisplayMode,
    CreateSurface,
    GetBackBuffer,
    Lock,
    Unlock,
    Flip,
    Blt,
    Restore,
    Count
};

// Cooperative levels.
enum : uint32_t {
    DDSCL_FULLSCREEN = 0x01,
    DDSCL_ALLOWREBOOT = 0x02,
    DDSCL_NORMAL = 0x08,
    DDSCL_EXCLUSIVE = 0x10,
    DDSCL_ALLOWMODEX = 0x40,
};

// What a surface is.
enum : uint32_t {
    DDSCAPS_PRIMARY = 0x01,
    DDSCAPS_FLIP = 0x02,
    DDSCAPS_COMPLEX = 0x04,
    DDSCAPS_BACKBUFFER = 0x08,
    DDSCAPS_OFFSCREEN = 0x10,
    DDSCAPS_SYSTEMMEMORY = 0x20,
};

struct DdRect {
    int32_t left, top, right, bottom;
};

struct DdSurfaceDesc {
    uint32_t caps = 0;
    int32_t width = 0, height = 0; // off-screen surfaces; primaries take the mode's
    int32_t backBufferCount = 0;   // flipping primaries
};

// 8-bit components.
struct DdColour {
    uint8_t red, green, blue, flags;
};

class DdDevice;

class DdPalette {
  public:
    void getEntries(int32_t first, int32_t count, DdColour* out) const;
    // Changes entries; shown at once when attached to the visible primary.
    DdResult setEntries(int32_t first, int32_t count, const DdColour* in);
    ScreenColours colours() const;

  private:
    friend class DdDevice;
    explicit DdPalette(DdDevice* device) : device_(device) {}
    DdDevice* device_;
    DdColour entries_[256]{};
};

class DdSurface {
  public:
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    uint32_t caps() const { return caps_; }

    DdResult lock(uint8_t** bits, int32_t* pitch);
    DdResult unlock();
    bool isLocked() const { return locked_; }
    // DDERR_SURFACELOST while lost, else DD_OK.
    DdResult isLost() const;
    DdResult restore();
    // Primary only: swaps front and back and shows the new front.
    DdResult flip();
    // The back buffer of a flipping primary.
    DdResult getAttachedSurface(uint32_t caps, DdSurface** out);
    // Copies src's rectangle into this one's, stretched to its size.
    DdResult blt(const DdRect& dest, DdSurface* src, const DdRect& source);
    DdResult setPalette(DdPalette* palette);
    DdResult setColourKey(uint8_t low, uint8_t high);
    uint8_t colourKeyLow() const { return keyLow_; }
    int32_t pitch() const { return pitch_; }
    // Memory of the surface, for tests: row y starts at y x pitch.
    const uint8_t* memory() const { return memory_->data(); }

  private:
    friend class DdDevice;
    friend void ddLoseSurfaces();
    DdSurface(DdDevice* device, uint32_t caps, int32_t width, int32_t height);
    void show();

    DdDevice* device_;
    uint32_t caps_;
    int32_t width_, height_, pitch_;
    std::shared_ptr<std::vector<uint8_t>> memory_;
    DdSurface* backBuffer_ = nullptr; // flipping primary: its attached back buffer
    DdPalette* palette_ = nullptr;
    bool locked_ = false;
    bool lost_ = false;
    uint8_t keyLow_ = 0, keyHigh_ = 0;
};

struct DdCaps {
    uint32_t hardwareCaps; // 0 when the blitter is emulated
    uint32_t emulationCaps;
};

class DdDevice {
  public:
    ~DdDevice();
    DdResult getCaps(DdCaps* hardware, DdCaps* emulation) const;
    DdResult setCooperativeLevel(uint32_t flags);
    // 8 bits per pixel only, in one of the listed modes, with exclusive access.
    DdResult setDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel);
    DdResult restoreDisplayMode();
    DdResult createSurface(const DdSurfaceDesc& desc, DdSurface** out);
    // Releasing a primary releases its back buffer.
    void releaseSurface(DdSurface* surface);
    DdResult createPalette(const DdColour* entries, DdPalette** out);
    void releasePalette(DdPalette* palette);
    // The 256 entries the desktop shows (the system colours).
    void getSystemPalette(DdColour* out) const;

    bool exclusive() const { return (level_ & DDSCL_EXCLUSIVE) != 0; }
    int32_t modeWidth() const { return modeWidth_; }
    int32_t modeHeight() const { return modeHeight_; }
    int32_t surfaceCount() const { return static_cast<int32_t>(surfaces_.size()); }

  private:
    friend class DdSurface;
    friend class DdPalette;
    friend DdResult ddCreate(DdDevice** out);
    friend void ddLoseSurfaces();
    DdDevice() = default;
    void showPrimary();

    uint32_t level_ = DDSCL_NORMAL;
    int32_t modeWidth_ = 0, modeHeight_ = 0;
    bool windowOpen_ = false;
    std::vector<std::unique_ptr<DdSurface>> surfaces_;
    std::vector<std::unique_ptr<DdPalette>> palettes_;
};

// Whether the library exists on this system (a settable probe).
bool ddAvailable();
void ddSetAvailable(bool available);
// Creates the device; DDERR_GENERIC when the library is unavailable.
DdResult ddCreate(DdDevice** out);
void ddRelease(DdDevice* device);
// Devices created and not released.
int32_t ddLiveDevices();

void ddSetHardwareBlit(bool on);
void ddSetPitchExtra(int32_t bytes);
void ddInjectFaults(DdOp op, std::initializer_list<DdResult> codes);
void ddLoseSurfaces();
// Calls made of an operation since the last reset (including failed ones).
int32_t ddCallCount(DdOp op);
void ddReset();
