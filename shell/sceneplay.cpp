// SCENEPLAY - the end-of-race scene playback on the main thread.
//
// Each scene is drawn into every display page and presented; the wait then
// pumps the window's events, scans the keys and services the sound device
// one tick at a time until a key or a mouse button is pressed or the
// application quits. Keys and buttons pressed before a scene appears do not
// end it. Afterwards every page is cleared to black and the sound stopped
// and freed. No state of its own.
#include "shell/sceneplay.h"

#include "graphics/display.h"
#include "graphics/palette.h"
#include "graphics/present.h"
#include "input_sound/input.h"
#include "input_sound/sndmgr.h"
#include "platform/win/process.h"
#include "presentation/carmodels.h"
#include "presentation/cockpit.h"
#include "presentation/endscene.h"
#include "sim/car.h"
#include "sim/roster.h"
#include "sim/tracklist.h"
#include "support/err.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr auto kTick = std::chrono::milliseconds(16);

void waitForPress() {
    keyScan();
    keyFlush();
    mouseAnyPressed();
    while (!winQuitPosted(nullptr) && !QCoreApplication::closingDown()) {
        std::this_thread::sleep_for(kTick);
        QApplication::processEvents();
        keyScan();
        sndTick();
        if (keyAnyPressed() || mouseAnyPressed()) return;
    }
}

// Every display page drawn by draw (false: that page is not presented).
template <class Draw>
void presentPages(Draw draw) {
    for (int32_t page = 0; page < std::max<int32_t>(1, gfxDisplayBuffers()); ++page) {
        if (draw()) {
            gfxPresentFrame();
        } else {
            errClear();
        }
    }
}

} // namespace

void gamePlayEndScene(int32_t kind, int32_t playerSlot) {
    const std::vector<EndSceneStep> steps = endSceneSteps(kind);
    if (steps.empty()) return;
    const CarRecord* player = raceRoots().player;
    const EndSceneCar car{rosterCarItem(playerSlot), player ? player->damage : 0u, rosterTireIndex(playerSlot)};
    const bool high = gfxRaceScreenMode() == RACE_MODE_HIGH;
    const int32_t trackType = trackInfo().trackType;
    if (const char* sound = endSceneSound(kind)) sndPlaySceneSound(sound);
    // The scenes fill the screen, not the cockpit's view above the dashboard.
    cockpitSelectFullScreenViewport();
    for (const EndSceneStep& step : steps) {
        if (step.figureHidden) carHideCockpitFigure();
        presentPages([&] { return endSceneDraw(step, car, high, trackType); });
        palFadeInRace(); // a race window opens black; an open one shows its colours at once
        if (step.figureHidden) carShowCockpitFigure();
        waitForPress();
    }
    presentPages([] {
        const DisplayGeometry& g = gfxDisplay();
        for (int32_t y = 0; y < g.height; ++y) std::memset(g.framePixels + size_t(y) * size_t(g.stride), 0, size_t(g.width));
        return true;
    });
    sndStopSceneSound();
}
