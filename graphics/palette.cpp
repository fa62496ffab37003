// Race palette and screen fades.
//
// The fades show their steps on the fade device's palette or, without one, in
// the race window's colours through the presenter. On the device they run on
// a periodic clock of 14 ms while the caller waits on a counting semaphore;
// in the race window the calling thread (the window's own) takes the steps
// every 14 ms itself. Each tick takes one step; at the last it releases the waiter and
// from then on does nothing, so a tick that comes after the release (the
// clock is stopped only once the waiter woke) cannot take the steps below 0
// or overwrite the final palette. The wait is bounded: should the clock not
// run, the fade's end palette is set anyway.
#include "graphics/palette.h"

#include "graphics/pcx.h"
#include "graphics/present.h"
#include "platform/display/screen.h"
#include "platform/win/palflags.h"
#include "sim/tracklist.h"
#include "support/err.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <semaphore>
#include <thread>

namespace {

constexpr int32_t kStaticColours = 10;

// One fade's whole state, shared by the calling thread and the clock thread. A null palette sends
// the colours to the race window instead of the device.
struct Fade {
    bool enabled = false;
    DdDevice* device = nullptr;
    DdSurface* primary = nullptr;
    DdPalette* palette = nullptr;
    DdColour entries[256]{};
    DdColour raceShown[256]{}; // the race palette as the race window showed it
    DdColour current[256]{};
    DdColour target[256]{};
    double factor[kFadeSteps]{};
    bool fadingIn = false;
    bool firstTick = false;
    int32_t steps = 0; // guarded by lock while a fade runs
    std::mutex lock;
    // Takes the ticks back to back on the calling thread, with no waiting between them.
    bool manual = false;
    void (*observer)(const DdColour*) = nullptr;
};
Fade fade;
std::counting_semaphore<42> fadeDone(0);

// Fades and immediate changes both go through here, so the observer sees each palette shown,
// whichever output is in use.
void show(const DdColour* entries) {
    if (fade.palette) {
        fade.palette->setEntries(0, 256, entries);
    } else {
        uint32_t rgb[256];
        for (int i = 0; i < 256; ++i)
            rgb[i] =
                uint32_t{entries[i].red} << 16 | uint32_t{entries[i].green} << 8 | entries[i].blue;
        gfxShowRaceColours(rgb);
    }
    if (fade.observer) fade.observer(entries);
}

// The colours the race window shows now.
void readRaceWindow(DdColour* out) {
    const uint32_t* rgb = gfxRaceColours();
    for (int i = 0; i < 256; ++i)
        out[i] = {static_cast<uint8_t>(rgb[i] >> 16), static_cast<uint8_t>(rgb[i] >> 8),
                  static_cast<uint8_t>(rgb[i]), 0};
}

// The entries the screen shows now.
void readShown(DdColour* out) {
    if (fade.palette)
        fade.palette->getEntries(0, 256, out);
    else
        readRaceWindow(out);
}

// One tick of the running fade; true once the fade has ended.
bool fadeTick() {
    // Held for the whole tick, including the show, so the timeout path in runFade cannot end the
    // fade halfway through a step.
    std::lock_guard<std::mutex> guard(fade.lock);
    if (fade.steps <= 0) return true;
    if (fade.fadingIn && fade.firstTick) {
        fade.firstTick = false;
        // The countdown runs from high indices to low, so the table rises to full brightness:
        // factor 3 is 0.9216, factor 2 is 0.96 and factor 1 is 1.0. Step 0 ends the fade before
        // any factor is read.
        fade.factor[0] = fade.factor[1] = 1.0;
        for (int32_t i = 2; i < kFadeSteps; ++i) fade.factor[i] = fade.factor[i - 1] * 0.96;
    }
    // The last tick shows nothing itself; runFade sets the exact end palette after the wait.
    if (--fade.steps == 0) {
        fadeDone.release();
        return true;
    }
    for (int i = 0; i < 256; ++i) {
        DdColour& c = fade.current[i];
        if (fade.fadingIn) {
            // Each step is computed from the target, so rounding does not build up: a red of 200
            // is 184 at step 3, 192 at step 2 and 200 at step 1.
            const double f = fade.factor[fade.steps];
            c.red = static_cast<uint8_t>(fade.target[i].red * f);
            c.green = static_cast<uint8_t>(fade.target[i].green * f);
            c.blue = static_cast<uint8_t>(fade.target[i].blue * f);
        } else {
            // Fading out scales the previous result, and the truncation compounds: 100 becomes 96,
            // then 92, then 88. A nonzero value drops by at least 1 each tick.
            c.red = static_cast<uint8_t>(c.red * 0.96);
            c.green = static_cast<uint8_t>(c.green * 0.96);
            c.blue = static_cast<uint8_t>(c.blue * 0.96);
        }
    }
    show(fade.current);
    return false;
}

// Runs the fade set up in `fade` to its end and shows `end`.
void runFade(const DdColour* end) {
    // Set without the lock because no clock thread exists yet; the previous one was joined before
    // its fade returned.
    fade.steps = kFadeSteps;
    fade.firstTick = true;
    if (fade.manual) {
        while (!fadeTick()) {
        }
        // Takes the permit the last tick released; left behind, it would end a later device fade's
        // wait at once.
        fadeDone.acquire();
    } else if (!fade.palette) {
        auto next = std::chrono::steady_clock::now();
        do {
            // Deadlines advance from the previous deadline, not from the time of waking, so a late
            // tick does not shift the ones after it.
            next += std::chrono::milliseconds(kFadeTickMs);
            std::this_thread::sleep_until(next);
        } while (!fadeTick());
        fadeDone.acquire();
    } else {
        std::atomic<bool> stop{false};
        std::thread clock([&stop] {
            auto next = std::chrono::steady_clock::now();
            while (!stop.load()) {
                next += std::chrono::milliseconds(kFadeTickMs);
                std::this_thread::sleep_until(next);
                // Stop is checked again after the sleep, since the waiter may have finished
                // meanwhile.
                if (!stop.load()) fadeTick();
            }
        });
        // Four times the nominal length plus one second: with 14 ms ticks, 56 ms for each step and
        // 1000 ms on top.
        const auto limit = std::chrono::milliseconds(kFadeTickMs * kFadeSteps * 4 + 1000);
        if (!fadeDone.try_acquire_for(limit)) {
            std::lock_guard<std::mutex> guard(fade.lock);
            // With the count at 0, under the lock, any tick still to come returns without showing
            // anything.
            fade.steps = 0;
        }
        stop.store(true);
        clock.join();
        // The last tick can release its permit just after the wait timed out. Draining after the
        // join, when no tick can run any more, leaves the semaphore empty for the next fade.
        while (fadeDone.try_acquire()) {
        }
    }
    std::memcpy(fade.current, end, sizeof fade.current);
    show(fade.current);
}

// Compares colours only; the flags do not count.
bool allBlack(const DdColour* entries) {
    for (int i = 0; i < 256; ++i)
        if (entries[i].red || entries[i].green || entries[i].blue) return false;
    return true;
}

DdColour fromScreen(uint32_t rgb, uint8_t flags) {
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
            static_cast<uint8_t>(rgb), flags};
}

} // namespace

// Fills all 256 entries in one of two layouts. A positive staticCount keeps system colours at both
// ends and ignores first; otherwise the game's colours fill first up to n, with black and white
// forced at the ends.
void palBuildRaceEntries(int32_t first, int32_t n, const uint8_t* colours6,
                         const ScreenColours& system, int32_t staticCount, DdColour* out) {
    const auto game = [&](int32_t i) {
        // Six-bit components are masked and scaled by 4, so 63 becomes 252, not 255.
        return DdColour{static_cast<uint8_t>((colours6[3 * i] & 63) * 4),
                        static_cast<uint8_t>((colours6[3 * i + 1] & 63) * 4),
                        static_cast<uint8_t>((colours6[3 * i + 2] & 63) * 4), PC_RESERVED};
    };
    n = std::clamp(n, 0, 256);
    if (staticCount > 0) {
        // The cap of 128 is half the table; at that value the two fixed ends meet and no game
        // colours remain.
        const int32_t s = std::min(staticCount, 128);
        for (int32_t i = 0; i < 256; ++i) {
            // With 10 static colours and n at 256, entries 10 to 245 are the game's. With n at 200
            // the game's stop at 189, and 190 to 245 take system colours marked reserved.
            const bool fixed = i < s || i >= 256 - s;
            out[i] = fixed || i >= n - s ? fromScreen(system[static_cast<size_t>(i)], fixed ? 0 : PC_RESERVED)
                                          : game(i);
        }
        return;
    }
    first = std::clamp(first, 0, n);
    for (int32_t i = 0; i < 256; ++i)
        out[i] = i >= first && i < n ? game(i) : fromScreen(system[static_cast<size_t>(i)], PC_NOCOLLAPSE);
    // Set after the loop so that they override whatever it put at the two ends.
    out[0] = {0, 0, 0, 0};
    out[255] = {255, 255, 255, 0};
}

void palSetEntries(int32_t first, int32_t n, const uint8_t* colours6) {
    palBuildRaceEntries(first, n, colours6, displaySystemColours(), kStaticColours, fade.entries);
    uint8_t rgb6[768];
    for (int i = 0; i < 256; ++i) {
        // Back to six bits for the presenter: game colours return exactly, while system colours
        // lose their low two bits.
        rgb6[3 * i] = fade.entries[i].red >> 2;
        rgb6[3 * i + 1] = fade.entries[i].green >> 2;
        rgb6[3 * i + 2] = fade.entries[i].blue >> 2;
    }
    gfxSetRacePalette(rgb6);
    // Read back only after the presenter has the new palette; palFadeInRace fades to these colours
    // rather than to the entries.
    readRaceWindow(fade.raceShown);
}

// Points into the shared state, so the contents change with the next palSetEntries or palReset.
const DdColour* palRaceEntries() {
    return fade.entries;
}

int32_t palLoadTrackPalette(uint8_t* palette, const uint32_t* windowColours) {
    if (trackEnterCurrentDir() != 0) return 1017;
    ImageBuffer size{};
    errClear();
    if (pcxLoad("sunny.pcx", size, palette) != 0) return 1016;
    // The window colours must be in the palette before palSetEntries builds the race entries from
    // it.
    palSetWindowColours(palette, windowColours);
    palSetEntries(0, 256, palette);
    return 0;
}

void palSetWindowColours(uint8_t* palette, const uint32_t* windowColours) {
    for (int32_t i = 0; i < kWindowColourCount; ++i) {
        uint8_t* c = palette + 3 * (kWindowColourFirst + i);
        // Eight-bit components of 0xRRGGBB are reduced to six bits, 255 becoming 63. Only the
        // caller's palette changes here; nothing is shown.
        c[0] = static_cast<uint8_t>((windowColours[i] >> 16 & 0xFF) / 4);
        c[1] = static_cast<uint8_t>((windowColours[i] >> 8 & 0xFF) / 4);
        c[2] = static_cast<uint8_t>((windowColours[i] & 0xFF) / 4);
    }
}

void palSetDirectDrawFades(bool on) {
    fade.enabled = on;
}

int32_t palInitDirectDraw() {
    // Disabled fades count as success, and so does a device that already exists; window mode is
    // reported as 1.
    if (!fade.enabled) return 0;
    if (gfxGetDisplayMode() == DISPLAY_WINDOW) return 1;
    if (fade.device) return 0;
    if (ddCreate(&fade.device) != DD_OK) {
        fade.device = nullptr;
        return 1;
    }
    DdSurfaceDesc desc;
    desc.caps = DDSCAPS_PRIMARY;
    if (fade.device->setCooperativeLevel(DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE |
                                         DDSCL_ALLOWMODEX) != DD_OK ||
        fade.device->createSurface(desc, &fade.primary) != DD_OK) {
        // The release checks the palette and surface pointers separately, so it also cleans up a
        // half-finished setup.
        palReleaseDirectDraw();
        return 1;
    }
    // The new palette starts from the current system palette, so attaching it brings in no colours
    // of its own.
    fade.device->getSystemPalette(fade.current);
    if (fade.device->createPalette(fade.current, &fade.palette) != DD_OK) {
        palReleaseDirectDraw();
        return 1;
    }
    fade.primary->setPalette(fade.palette);
    return 0;
}

// The device goes last because it releases the palette and surface and resets the cooperative
// level. Clearing the pointers sends later shows to the race window and lets palInitDirectDraw
// start again.
void palReleaseDirectDraw() {
    if (!fade.device) return;
    if (fade.palette) fade.device->releasePalette(fade.palette);
    if (fade.primary) fade.device->releaseSurface(fade.primary);
    fade.device->setCooperativeLevel(DDSCL_NORMAL);
    ddRelease(fade.device);
    fade.device = nullptr;
    fade.primary = nullptr;
    fade.palette = nullptr;
}

DdPalette* palFadePalette() {
    return fade.palette;
}

int32_t palFadeOut() {
    const DdColour black[256]{};
    if (!fade.enabled) {
        show(black);
        return 0;
    }
    readShown(fade.current);
    fade.fadingIn = false;
    runFade(black);
    return 0;
}

int32_t palFadeIn(const DdColour* target) {
    if (!fade.enabled) {
        show(target);
        return 0;
    }
    readShown(fade.current);
    std::memcpy(fade.target, target, sizeof fade.target);
    // A fade in starts only from black. If any colour is showing, the target is set at once and 1
    // is returned.
    if (!allBlack(fade.current)) {
        std::memcpy(fade.current, target, sizeof fade.current);
        show(fade.current);
        return 1;
    }
    fade.fadingIn = true;
    runFade(fade.target);
    return 0;
}

int32_t palFadeInRace() {
    return palFadeIn(fade.raceShown);
}

void palSetBlack() {
    const DdColour black[256]{};
    show(black);
}

void palSetManualFadeClock(bool manual, void (*observer)(const DdColour*)) {
    fade.manual = manual;
    fade.observer = observer;
}

void palReset() {
    palReleaseDirectDraw();
    fade.enabled = false;
    fade.manual = false;
    fade.observer = nullptr;
    // Together with draining the semaphore below, this leaves no unfinished step or stray permit
    // for the next fade.
    fade.steps = 0;
    std::memset(fade.entries, 0, sizeof fade.entries);
    std::memset(fade.raceShown, 0, sizeof fade.raceShown);
    while (fadeDone.try_acquire()) {
    }
}
