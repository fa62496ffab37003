// The full-screen display stand-in; see ddraw.h.
//
// State: the probe and fault settings and the list of live devices, in this
// file; each device owns its surfaces and palettes. The display modes the
// stand-in offers are those of the race screen (320x200, 640x400, 640x480).
#include "platform/display/ddraw.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>

namespace {

// Test settings shared by all devices. faults and calls are indexed by DdOp, which is why Count
// must stay the last enumerator.
struct Settings {
    bool available = true;
    bool hardwareBlit = false;
    int32_t pitchExtra = 0;
    std::array<std::deque<DdResult>, static_cast<size_t>(DdOp::Count)> faults;
    std::array<int32_t, static_cast<size_t>(DdOp::Count)> calls{};
};
Settings settings;
std::vector<DdDevice*> liveDevices;

// Counts the call and returns the next injected code for it, DD_OK when none.
DdResult nextFault(DdOp op) {
    const auto i = static_cast<size_t>(op);
    // Counted before the queue is looked at, so calls that fail by injection or by a later state
    // check count too.
    ++settings.calls[i];
    auto& queue = settings.faults[i];
    if (queue.empty()) return DD_OK;
    const DdResult code = queue.front();
    queue.pop_front();
    return code;
}

// Width and height pairs; setDisplayMode accepts an exact match only.
constexpr std::array<std::array<int32_t, 2>, 3> kModes = {{{320, 200}, {640, 400}, {640, 480}}};

} // namespace

// --- palette ---------------------------------------------------------------

void DdPalette::getEntries(int32_t first, int32_t count, DdColour* out) const {
    // Stops at entry 255, so a range reaching past the end fills only the first part of out.
    for (int32_t i = 0; i < count && first + i < 256; ++i) out[i] = entries_[first + i];
}

DdResult DdPalette::setEntries(int32_t first, int32_t count, const DdColour* in) {
    if (first < 0 || count < 0 || first + count > 256) return DDERR_INVALIDPARAMS;
    std::copy(in, in + count, entries_ + first);
    // The screen gets colours together with pixels, so a palette change means sending the whole
    // picture again.
    device_->showPrimary();
    return DD_OK;
}

ScreenColours DdPalette::colours() const {
    ScreenColours c{};
    for (int i = 0; i < 256; ++i)
        c[i] =
            uint32_t{entries_[i].red} << 16 | uint32_t{entries_[i].green} << 8 | entries_[i].blue;
    return c;
}

// --- surfaces --------------------------------------------------------------

DdSurface::DdSurface(DdDevice* device, uint32_t caps, int32_t width, int32_t height)
    : device_(device), caps_(caps), width_(width), height_(height),
      pitch_(((width + 7) & ~7) + settings.pitchExtra),
      memory_(std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(pitch_) * height)) {}

// An injected fault returns before any state changes, so the surface is not locked and the outputs
// are not written. The pointer handed out is meant for use until unlock; flip refuses to swap
// memory while either buffer is locked.
DdResult DdSurface::lock(uint8_t** bits, int32_t* pitch) {
    if (const DdResult fault = nextFault(DdOp::Lock)) return fault;
    if (lost_) return DDERR_SURFACELOST;
    if (locked_) return DDERR_SURFACEBUSY;
    locked_ = true;
    *bits = memory_->data();
    *pitch = pitch_;
    return DD_OK;
}

DdResult DdSurface::unlock() {
    if (const DdResult fault = nextFault(DdOp::Unlock)) return fault;
    if (lost_) return DDERR_SURFACELOST;
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    return DD_OK;
}

DdResult DdSurface::isLost() const {
    return lost_ ? DDERR_SURFACELOST : DD_OK;
}

// Clears the flags only; the pixels stay as they were. Restoring a back buffer on its own does not
// restore its primary.
DdResult DdSurface::restore() {
    if (const DdResult fault = nextFault(DdOp::Restore)) return fault;
    // A lost surface's lock ends with it; restoring a primary restores its chain.
    lost_ = locked_ = false;
    if (backBuffer_) backBuffer_->lost_ = backBuffer_->locked_ = false;
    return DD_OK;
}

DdResult DdSurface::flip() {
    if (const DdResult fault = nextFault(DdOp::Flip)) return fault;
    if (!backBuffer_) return DDERR_INVALIDPARAMS;
    if (lost_ || backBuffer_->lost_) return DDERR_SURFACELOST;
    if (locked_ || backBuffer_->locked_) return DDERR_SURFACEBUSY;
    // Swaps the pointers and copies no pixels. This works because createSurface makes both buffers
    // in one call, with equal size and pitch.
    std::swap(memory_, backBuffer_->memory_);
    show();
    return DD_OK;
}

DdResult DdSurface::getAttachedSurface(uint32_t caps, DdSurface** out) {
    if (const DdResult fault = nextFault(DdOp::GetBackBuffer)) return fault;
    if (!(caps & DDSCAPS_BACKBUFFER) || !backBuffer_) return DDERR_INVALIDPARAMS;
    *out = backBuffer_;
    return DD_OK;
}

// Stretches by picking the nearest earlier source pixel, without blending. Rectangles exclude
// their right and bottom edges and must lie wholly inside their surfaces; nothing is clipped.
DdResult DdSurface::blt(const DdRect& dest, DdSurface* src, const DdRect& source) {
    if (const DdResult fault = nextFault(DdOp::Blt)) return fault;
    if (lost_ || src->lost_) return DDERR_SURFACELOST;
    if (locked_ || src->locked_) return DDERR_SURFACEBUSY;
    const int32_t dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    const int32_t sw = source.right - source.left, sh = source.bottom - source.top;
    const auto inside = [](const DdRect& r, const DdSurface& s) {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
               r.right <= s.width_ && r.bottom <= s.height_;
    };
    // Refusing empty rectangles here also keeps the divisions by dh and dw below from dividing by
    // zero.
    if (!inside(dest, *this) || !inside(source, *src)) return DDERR_INVALIDPARAMS;
    uint8_t* to = memory_->data();
    const uint8_t* from = src->memory_->data();
    for (int32_t y = 0; y < dh; ++y) {
        // Stretching 200 rows to 400 maps y = 399 to 399 * 200 / 400 = 199, so the last row stays
        // inside the source. The 64-bit product cannot overflow.
        const int32_t sy = source.top + static_cast<int32_t>(int64_t{y} * sh / dh);
        uint8_t* row = to + static_cast<size_t>(dest.top + y) * pitch_ + dest.left;
        const uint8_t* srow = from + static_cast<size_t>(sy) * src->pitch_ + source.left;
        for (int32_t x = 0; x < dw; ++x) row[x] = srow[int64_t{x} * sw / dw];
    }
    return DD_OK;
}

// The surface keeps a bare pointer; the device owns the palette, and releasePalette clears this
// pointer. A null palette detaches the current one.
DdResult DdSurface::setPalette(DdPalette* palette) {
    palette_ = palette;
    if (caps_ & DDSCAPS_PRIMARY) show();
    return DD_OK;
}

DdResult DdSurface::setColourKey(uint8_t low, uint8_t high) {
    keyLow_ = low;
    keyHigh_ = high;
    return DD_OK;
}

void DdSurface::show() {
    // Without a palette the pixel indices have no colours, and without a window there is nowhere
    // to show them, so both cases pass silently.
    if (!(caps_ & DDSCAPS_PRIMARY) || !palette_ || !device_->windowOpen_) return;
    displayScreen().showPicture(memory_->data(), width_, height_, pitch_, palette_->colours());
}

// --- device ----------------------------------------------------------------

DdDevice::~DdDevice() {
    if (windowOpen_) displayScreen().closeWindow();
}

DdResult DdDevice::getCaps(DdCaps* hardware, DdCaps* emulation) const {
    if (hardware) hardware->hardwareCaps = hardware->emulationCaps = settings.hardwareBlit ? 1 : 0;
    if (emulation) emulation->hardwareCaps = emulation->emulationCaps = 1;
    return DD_OK;
}

DdResult DdDevice::setCooperativeLevel(uint32_t flags) {
    if (const DdResult fault = nextFault(DdOp::CooperativeLevel)) return fault;
    // Exclusive access needs the full-screen flag as well: 0x10 alone is refused, 0x11 is taken. A
    // refused call keeps the former level.
    if ((flags & DDSCL_EXCLUSIVE) && !(flags & DDSCL_FULLSCREEN)) return DDERR_INVALIDPARAMS;
    level_ = flags;
    return DD_OK;
}

// Call setCooperativeLevel with the exclusive flag first. The mode size is stored only after every
// check has passed, and later primaries take their size from it; existing surfaces keep theirs.
DdResult DdDevice::setDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) {
    if (const DdResult fault = nextFault(DdOp::DisplayMode)) return fault;
    if (!exclusive()) return DDERR_NOEXCLUSIVEMODE;
    const bool listed = std::any_of(kModes.begin(), kModes.end(),
                                    [&](const auto& m) { return m[0] == width && m[1] == height; });
    if (!listed || bitsPerPixel != 8) return DDERR_INVALIDMODE;
    // Only the first mode set opens the window; a later change finds windowOpen_ set and keeps it.
    if (!windowOpen_ && !displayScreen().openWindow("", width, height, true)) return DDERR_GENERIC;
    displayScreen().showWindow(true);
    windowOpen_ = true;
    modeWidth_ = width;
    modeHeight_ = height;
    return DD_OK;
}

DdResult DdDevice::restoreDisplayMode() {
    if (windowOpen_) displayScreen().closeWindow();
    windowOpen_ = false;
    // Zero means no mode is set, which makes createSurface fall back to the desktop size.
    modeWidth_ = modeHeight_ = 0;
    return DD_OK;
}

DdResult DdDevice::createSurface(const DdSurfaceDesc& desc, DdSurface** out) {
    if (const DdResult fault = nextFault(DdOp::CreateSurface)) return fault;
    int32_t width = desc.width, height = desc.height;
    if (desc.caps & DDSCAPS_PRIMARY) {
        // A primary ignores the size in desc.
        width = modeWidth_ ? modeWidth_ : displayDesktop().width;
        height = modeHeight_ ? modeHeight_ : displayDesktop().height;
        if ((desc.caps & DDSCAPS_FLIP) && (!exclusive() || desc.backBufferCount != 1))
            return DDERR_INVALIDPARAMS;
    } else if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        return DDERR_INVALIDPARAMS;
    }
    surfaces_.push_back(std::unique_ptr<DdSurface>(new DdSurface(this, desc.caps, width, height)));
    // The raw pointer stays valid when the next push_back grows the vector, since only the
    // unique_ptrs move, not the surfaces.
    DdSurface* surface = surfaces_.back().get();
    if (desc.caps & DDSCAPS_FLIP) {
        surfaces_.push_back(
            std::unique_ptr<DdSurface>(new DdSurface(this, DDSCAPS_BACKBUFFER, width, height)));
        surface->backBuffer_ = surfaces_.back().get();
    }
    *out = surface;
    return DD_OK;
}

void DdDevice::releaseSurface(DdSurface* surface) {
    if (!surface) return;
    // Read before the erase, which destroys the surface holding it. When it is null it matches
    // nothing, as the list holds no null entries.
    DdSurface* back = surface->backBuffer_;
    std::erase_if(surfaces_, [&](const auto& s) { return s.get() == surface || s.get() == back; });
}

DdResult DdDevice::createPalette(const DdColour* entries, DdPalette** out) {
    palettes_.push_back(std::unique_ptr<DdPalette>(new DdPalette(this)));
    // Reads exactly 256 entries, so the caller must supply a full table.
    std::copy(entries, entries + 256, palettes_.back()->entries_);
    *out = palettes_.back().get();
    return DD_OK;
}

void DdDevice::releasePalette(DdPalette* palette) {
    // Detach the palette everywhere before freeing it, or the next show() would read freed memory.
    for (auto& s : surfaces_)
        if (s->palette_ == palette) s->palette_ = nullptr;
    std::erase_if(palettes_, [&](const auto& p) { return p.get() == palette; });
}

void DdDevice::getSystemPalette(DdColour* out) const {
    const ScreenColours& sys = displaySystemColours();
    for (int i = 0; i < 256; ++i)
        out[i] = {uint8_t(sys[i] >> 16), uint8_t(sys[i] >> 8), uint8_t(sys[i]), 0};
}

// Shows each primary that has a palette, whichever palette was changed.
void DdDevice::showPrimary() {
    for (auto& s : surfaces_)
        if ((s->caps_ & DDSCAPS_PRIMARY) && s->palette_) s->show();
}

// --- the library -----------------------------------------------------------

bool ddAvailable() {
    return settings.available;
}
void ddSetAvailable(bool available) {
    settings.available = available;
}

DdResult ddCreate(DdDevice** out) {
    *out = nullptr;
    // An unavailable library returns before nextFault, so such a call is neither counted nor uses
    // up an injected code.
    if (!settings.available) return DDERR_GENERIC;
    if (const DdResult fault = nextFault(DdOp::Create)) return fault;
    *out = new DdDevice();
    liveDevices.push_back(*out);
    return DD_OK;
}

void ddRelease(DdDevice* device) {
    // Leaves the list before deletion, so ddLoseSurfaces and ddReset cannot meet a freed device.
    std::erase(liveDevices, device);
    delete device;
}

int32_t ddLiveDevices() {
    return static_cast<int32_t>(liveDevices.size());
}

void ddSetHardwareBlit(bool on) {
    settings.hardwareBlit = on;
}
void ddSetPitchExtra(int32_t bytes) {
    // Surfaces read this when they are made, so a change affects later surfaces only. Negative
    // values become 0, which keeps the pitch from falling below the width.
    settings.pitchExtra = std::max(bytes, 0);
}

// Codes join the end of the queue. A DD_OK among them lets one call through: {DD_OK,
// DDERR_SURFACELOST} makes the second call fail.
void ddInjectFaults(DdOp op, std::initializer_list<DdResult> codes) {
    auto& queue = settings.faults[static_cast<size_t>(op)];
    queue.insert(queue.end(), codes.begin(), codes.end());
}

// Sets the flag only; memory and locks stay until restore().
void ddLoseSurfaces() {
    for (DdDevice* d : liveDevices)
        for (auto& s : d->surfaces_) s->lost_ = true;
}

int32_t ddCallCount(DdOp op) {
    return settings.calls[static_cast<size_t>(op)];
}

// Every device pointer still held by a caller is invalid afterwards. The loop ends because
// ddRelease takes the device off the list.
void ddReset() {
    while (!liveDevices.empty()) ddRelease(liveDevices.back());
    // Also drops the queued faults and sets the call counts back to zero.
    settings = Settings{};
}
