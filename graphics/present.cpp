// PRESENT - the race display and frame presentation.
//
// Back ends. With the back-end word 0 the display opens full screen: an
// exclusive 8-bit mode of width x scale by height x scale, a flipping
// primary with one back buffer and a system-memory off-screen surface. In
// blit mode (a hardware blitter, and always in the doubled mode) the frame
// is drawn into the off-screen surface and blitted - stretched in the doubled
// mode - to the back buffer; otherwise it is drawn straight into the back
// buffer. Any set-up failure after the device was created restores what was
// changed, releases the device and opens the window instead, leaving the word
// at 0; a missing library sets the word to 2. The window back end draws into
// a DIB section and copies it, centred, into the race window at scale 1 or 2.
//
// Locks. Between presents the renderer draws into a locked surface. Locks,
// unlocks, blits and flips retry "still drawing" and "busy" at most
// kAttempts times; a lost surface is restored and tried again within the
// same bound, and resets the static-art count so that overlays are drawn
// into both buffers again. When no surface can be locked the error goes to
// "my.log" and the frame pixels point at a private scratch frame (never at
// unlocked surface memory, and never at the application's own buffer, which
// holds the front-end picture): that frame is drawn and dropped, and the next
// present tries the lock again instead of flipping. "my.log" is created anew
// in the home folder by gfxInitDisplay.
//
// Frame rate: frames counted over windows of more than a second of the
// multimedia clock; the rate goes to detailSetFrameRate and to the rate text,
// which is shown at the bottom left while option 43 is on and no scene plays
// (the window draws it; full screen it is drawn in the race font into the
// frame, or without the fonts goes over the shown picture).
//
// State: the back-end word, the device and its surfaces, the window, the
// scratch frame, the lock state, the rate counters and the log, in this
// file. Only the main thread presents.
#include "graphics/present.h"

#include "graphics/detail.h"
#include "graphics/display.h"
#include "graphics/fbprim.h"
#include "graphics/font.h"
#include "graphics/palette.h"
#include "graphics/viewport.h"
#include "platform/display/ddraw.h"
#include "platform/display/dib.h"
#include "platform/win/clock.h"
#include "sim/options.h"
#include "support/err.h"
#include "support/lib.h"
#include "support/os.h"
#include "support/shellsvc.h"
#include "support/timer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kAttempts = 64;
constexpr const char* kWindowTitle = "ZOLT Zaruzu for Windows";
// The font of the rate text (the window's, and the full screen's overlay):
// 8 x 16 cells.
constexpr int32_t kFontWidth = 8, kFontHeight = 16;
constexpr uint8_t kRateColour = 158;

struct Present {
    int32_t backEnd = DISPLAY_FULL_SCREEN;
    DdDevice* device = nullptr;
    DdSurface* primary = nullptr;
    DdSurface* backBuffer = nullptr;
    DdSurface* offscreen = nullptr;
    DdPalette* palette = nullptr;
    bool blitMode = false;
    bool locked = false;

    DibWindow* window = nullptr;
    DibSection* section = nullptr;
    ScreenColours colours{};
    bool haveColours = false;

    std::vector<uint8_t> scratch;
    int32_t displayBuffers = 2;
    uint32_t frameCounter = 0;
    uint32_t windowStart = 0;
    char rateText[16] = "";
    int32_t rateLength = 0; // characters of the rate text drawn last
    int32_t log = -1;
};
Present state;
// Outside the state: the start-up installs it once.
void (*artLost)() = nullptr;

void staticArtLost() {
    if (artLost) artLost();
}

void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logf(const char* format, ...) {
    if (state.log < 0) return;
    char line[128];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0) osWrite(state.log, line, std::min<int>(n, sizeof line - 1));
}

void openLog() {
    if (state.log >= 0) osClose(state.log);
    const std::string home = libHomeDir();
    const std::string path = home.empty() ? "my.log" : home + "\\my.log";
    state.log = osCreate(path.c_str());
}

bool retryable(DdResult r) {
    return r == DDERR_WASSTILLDRAWING || r == DDERR_SURFACEBUSY;
}

DdSurface* drawingSurface() {
    return state.blitMode ? state.offscreen : state.backBuffer;
}

// Restores what a lost surface takes with it: the primary chain, and in
// blit mode the off-screen surface.
void restoreSurfaces() {
    if (state.primary->isLost()) state.primary->restore();
    if (state.offscreen && state.offscreen->isLost()) state.offscreen->restore();
}

bool anyLost() {
    return state.primary->isLost() || state.backBuffer->isLost() ||
           (state.offscreen && state.offscreen->isLost());
}

// Locks the drawing surface and makes it the frame. DD_OK or the last error.
DdResult lockDrawing(bool& restored) {
    DdResult r = DDERR_GENERIC;
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        r = drawingSurface()->lock(&bits, &pitch);
        if (r == DD_OK) break;
        if (r == DDERR_SURFACELOST) {
            restoreSurfaces();
            restored = true;
        } else if (!retryable(r)) {
            break;
        }
    }
    if (r == DD_OK) {
        state.locked = true;
        gfxSetFramePixels(bits, pitch);
    } else {
        // Nothing to draw into: the frame goes to the scratch buffer.
        const DisplayGeometry& g = gfxDisplay();
        state.scratch.assign(static_cast<size_t>(g.width) * g.height, 0);
        gfxSetFramePixels(state.scratch.data(), g.width);
    }
    viewRefreshDrawTarget();
    return r;
}

// Repeats op while it reports a retryable result or a lost surface (which
// is restored); returns its last result.
template <typename Op> DdResult repeat(Op op, bool& restored) {
    DdResult r = DDERR_GENERIC;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        r = op();
        if (r == DDERR_SURFACELOST) {
            restoreSurfaces();
            restored = true;
        } else if (!retryable(r)) {
            break;
        }
    }
    return r;
}

bool rateShown() {
    return getOption(0, OPT_SHOW_FRAME_RATE) == 1 && !shellScenePlaying();
}

void countFrame() {
    const uint32_t now = winTimeGetTime();
    if (state.frameCounter == 0) state.windowStart = now;
    ++state.frameCounter;
    const uint32_t elapsed = now - state.windowStart;
    if (elapsed <= 1000) return;
    const int32_t rate = static_cast<int32_t>(state.frameCounter / (elapsed / 1000));
    detailSetFrameRate(rate);
    std::snprintf(state.rateText, sizeof state.rateText, state.device ? "%d" : "%-.2d", rate);
    state.frameCounter = 0;
}

// Full screen, with the race fonts loaded: the rate text in font 3 at the
// bottom left of the frame just locked, over the backdrop restored where the
// last text was.
void drawRateText() {
    if (!rateShown()) return;
    constexpr int32_t kRateFont = 3;
    const DisplayGeometry& g = gfxDisplay();
    const int32_t top = g.height - fontHeight(kRateFont);
    const int32_t digit = fontTextWidth("1", kRateFont);
    if (state.rateLength > 0)
        gfxCopyBackdropRect({0, top, std::min(state.rateLength * digit, g.stride), g.height});
    FontContext context = fontInitContext(kRateFont);
    context.colours[0] = kRateColour;
    state.rateLength = fontDrawContextText(state.rateText, 0, top, context);
}

PresentResult presentFullScreen() {
    bool restored = false;
    if (!state.locked) {
        const bool first = gfxDisplay().savedPixels == nullptr;
        if (first) gfxSetSavedPixels(gfxDisplay().framePixels);
        const DdResult r = lockDrawing(restored);
        if (r != DD_OK) {
            logf(first ? "First lock error = %d" : "Second lock error = %d\n", r);
            return PRESENT_FAILED;
        }
        staticArtLost();
        return PRESENT_LOCKED;
    }

    if (anyLost()) {
        restoreSurfaces();
        restored = true;
    }
    // A lost surface gives up its lock when it is restored. The off-screen
    // surface must be unlocked as surely as the back buffer: while it stays
    // locked no blit and no later lock of it can work.
    DdResult r = repeat([] { return drawingSurface()->unlock(); }, restored);
    if (r != DD_OK && r != DDERR_NOTLOCKED) logf("Unlock error = %d\n", r);
    state.locked = false;
    if (state.blitMode) {
        const DisplayGeometry& g = gfxDisplay();
        const DdRect dest{0, 0, g.width * g.pixelScale, g.height * g.pixelScale};
        const DdRect source{0, 0, g.width, g.height};
        r = repeat([&] { return state.backBuffer->blt(dest, state.offscreen, source); }, restored);
        if (r != DD_OK) logf("Blit error = %d\n", r);
    }
    if (anyLost()) {
        restoreSurfaces();
        restored = true;
    }
    r = repeat([] { return state.primary->flip(); }, restored);
    if (r != DD_OK) logf("Flip error = %d\n", r);
    const bool shown = r == DD_OK;

    r = lockDrawing(restored);
    if (r != DD_OK) logf("Second lock error = %d\n", r);
    if (restored) staticArtLost();
    countFrame();
    if (fontLoaded()) {
        drawRateText();
    } else {
        // Without the race fonts the rate goes over the bottom-left corner
        // of the shown picture; an empty text takes an old one away.
        const DisplayGeometry& g = gfxDisplay();
        displayScreen().showText(0, g.height * g.pixelScale - kFontHeight,
                                 rateShown() ? state.rateText : "");
    }
    if (r != DD_OK) return PRESENT_FAILED;
    return shown ? PRESENT_SHOWN : PRESENT_FAILED;
}

PresentResult presentWindow() {
    const DisplayGeometry& g = gfxDisplay();
    if (!state.window || !state.section) return PRESENT_FAILED;
    if (state.haveColours) state.window->setColours(state.colours);
    const int32_t x = g.clientWidth / 2 - g.width * g.pixelScale / 2;
    const int32_t y = g.clientHeight / 2 - g.height * g.pixelScale / 2;
    const bool drawn = state.window->drawSection(*state.section, x, y, g.pixelScale);
    if (!drawn) dbgPrintf("SetDIBitsToDevice failed!");
    countFrame();
    if (rateShown()) {
        state.window->textOut(0, g.clientHeight - 48, state.rateText);
    } else if (g.tallDesktop) {
        state.window->invalidateRect(0, g.clientHeight - 48, 2 * kFontWidth,
                                     g.clientHeight - 48 + kFontHeight);
    }
    state.window->update();
    return drawn ? PRESENT_SHOWN : PRESENT_FAILED;
}

// Undoes a partial full-screen set-up: display mode, cooperative level,
// surfaces and device.
void abandonFullScreen(bool modeSet) {
    if (state.device) {
        if (state.offscreen) state.device->releaseSurface(state.offscreen);
        if (state.primary) state.device->releaseSurface(state.primary);
        if (modeSet) state.device->restoreDisplayMode();
        state.device->setCooperativeLevel(DDSCL_NORMAL | DDSCL_ALLOWREBOOT | DDSCL_FULLSCREEN);
    }
    gfxReleaseDirectDraw();
}

bool openFullScreen() {
    const DisplayGeometry& g = gfxDisplay();
    DdCaps hardware{}, emulation{};
    state.device->getCaps(&hardware, &emulation);
    state.blitMode = hardware.hardwareCaps != 0 || gfxRaceScreenMode() == RACE_MODE_DOUBLED;
    state.displayBuffers = 2;
    if (state.device->setCooperativeLevel(DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE |
                                          DDSCL_ALLOWMODEX) != DD_OK) {
        abandonFullScreen(false);
        return false;
    }
    DdSurfaceDesc plain;
    plain.caps = DDSCAPS_PRIMARY;
    DdSurface* plainPrimary = nullptr;
    DdColour system[256];
    state.device->getSystemPalette(system);
    if (state.device->createSurface(plain, &plainPrimary) == DD_OK) {
        state.device->createPalette(system, &state.palette);
        plainPrimary->setPalette(state.palette);
    }
    if (state.device->setDisplayMode(g.width * g.pixelScale, g.height * g.pixelScale, 8) != DD_OK) {
        state.device->releaseSurface(plainPrimary);
        abandonFullScreen(false);
        return false;
    }
    state.device->releaseSurface(plainPrimary);
    if (!state.palette) state.device->createPalette(system, &state.palette);

    DdSurfaceDesc flipping;
    flipping.caps = DDSCAPS_PRIMARY | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    flipping.backBufferCount = 1;
    if (state.device->createSurface(flipping, &state.primary) != DD_OK) {
        state.primary = nullptr;
        abandonFullScreen(true);
        return false;
    }
    state.primary->setPalette(state.palette);
    if (state.primary->getAttachedSurface(DDSCAPS_BACKBUFFER, &state.backBuffer) != DD_OK) {
        abandonFullScreen(true);
        return false;
    }
    DdSurfaceDesc off;
    off.caps = DDSCAPS_OFFSCREEN | DDSCAPS_SYSTEMMEMORY;
    off.width = g.width;
    off.height = g.height;
    if (state.device->createSurface(off, &state.offscreen) == DD_OK) {
        state.offscreen->setColourKey(255, 255);
    } else {
        state.offscreen = nullptr;
        // Page flipping works without it, but the doubled mode needs its stretch.
        if (gfxRaceScreenMode() == RACE_MODE_DOUBLED) {
            abandonFullScreen(true);
            return false;
        }
        state.blitMode = false;
    }
    state.locked = false;
    return true;
}

bool openWindowed() {
    gfxReleaseDirectDraw();
    const DesktopInfo& desktop = displayDesktop();
    const int32_t clientWidth = std::max(desktop.width, 640);
    const int32_t clientHeight = std::max(desktop.height, 480);
    auto window = std::make_unique<DibWindow>();
    if (!window->create(kWindowTitle, clientWidth, clientHeight)) return false;
    gfxSetClientSize(clientWidth, clientHeight, desktop.height > 480);
    const DisplayGeometry& g = gfxDisplay();
    DibSection* section = dibCreateSection(g.width, g.height);
    if (!section) {
        dbgPrintf("Error, CreateDIBSection Failed!");
        return false;
    }
    state.window = window.release();
    state.section = section;
    gfxSetSavedPixels(g.framePixels);
    gfxSetFramePixels(section->bits(), g.width);
    viewRefreshDrawTarget();
    return true;
}

} // namespace

int32_t gfxGetDisplayMode() {
    return state.backEnd;
}

int32_t gfxSetDisplayMode(int32_t value) {
    state.backEnd = value >= 0 && value <= 2 ? value : DISPLAY_WINDOW;
    return state.backEnd;
}

int32_t gfxLoadDirectDraw() {
    if (state.device) return 0;
    if (!ddAvailable()) return 1;
    return ddCreate(&state.device);
}

void gfxReleaseDirectDraw() {
    if (!state.device) return;
    ddRelease(state.device);
    state.device = nullptr;
    state.primary = state.backBuffer = state.offscreen = nullptr;
    state.palette = nullptr;
    state.locked = false;
}

int32_t gfxProbeDirectDraw() {
    const int32_t result = gfxLoadDirectDraw();
    gfxReleaseDirectDraw();
    return result;
}

int32_t gfxOpenRaceDisplay() {
    if (state.backEnd == DISPLAY_FULL_SCREEN) {
        if (gfxLoadDirectDraw() != 0) {
            state.device = nullptr;
            state.backEnd = DISPLAY_WINDOW;
        } else if (openFullScreen()) {
            return 1;
        }
    }
    return openWindowed() ? 1 : 0;
}

void gfxShowRaceWindow() {
    if (state.device || state.window) displayScreen().showWindow(true);
}

PresentResult gfxPresentFrame() {
    if (state.backEnd == DISPLAY_FULL_SCREEN && state.device) return presentFullScreen();
    return presentWindow();
}

void gfxCloseRaceDisplay() {
    displayScreen().showWindow(false);
    if (state.device) {
        if (gfxDisplay().savedPixels)
            gfxSetFramePixels(gfxDisplay().savedPixels, gfxDisplay().width);
        gfxSetSavedPixels(nullptr);
        if (state.locked) drawingSurface()->unlock();
        state.locked = false;
        state.device->restoreDisplayMode();
        abandonFullScreen(false);
    } else if (state.window) {
        gfxSetFramePixels(gfxDisplay().savedPixels, gfxDisplay().width);
        gfxSetSavedPixels(nullptr);
        dibDeleteSection(state.section);
        state.section = nullptr;
        delete state.window;
        state.window = nullptr;
    }
    viewRefreshDrawTarget();
    timerUnloadIfIdle();
    state.haveColours = false;
}

int32_t gfxFullScreenActive() {
    return state.device ? 1 : 0;
}
int32_t gfxBlitMode() {
    return state.blitMode ? 1 : 0;
}
const char* gfxFrameRateText() {
    return state.rateText;
}
int32_t gfxDisplayBuffers() {
    return state.displayBuffers;
}
void gfxSetStaticArtLost(void (*handler)()) {
    artLost = handler;
}

void gfxSetRacePalette(const uint8_t* rgb6) {
    uint32_t rgb[256];
    for (int i = 0; i < 256; ++i) rgb[i] = palWidenRgb6(rgb6 + 3 * i);
    gfxShowRaceColours(rgb);
}

void gfxShowRaceColours(const uint32_t* rgb) {
    DdColour entries[256];
    for (int i = 0; i < 256; ++i) {
        state.colours[i] = rgb[i] & 0xFFFFFFu;
        entries[i] = {uint8_t(rgb[i] >> 16), uint8_t(rgb[i] >> 8), uint8_t(rgb[i]), 0};
    }
    state.haveColours = true;
    if (state.palette) state.palette->setEntries(0, 256, entries);
    if (state.window) {
        state.window->setColours(state.colours);
        state.window->update();
    }
}

const uint32_t* gfxRaceColours() {
    return state.colours.data();
}

void gfxResetPresent() {
    if (state.device || state.window) gfxCloseRaceDisplay();
    if (state.log >= 0) osClose(state.log);
    state = Present{};
}

void gfxOpenDisplayLog() {
    openLog();
}
