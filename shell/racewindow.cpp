#include "shell/racewindow.h"

#include "graphics/palette.h"
#include "graphics/present.h"
#include "platform/win/clock.h"
#include "presentation/chaseview.h"
#include "presentation/cockpit.h"
#include "presentation/raceview.h"
#include "shell/gametrace.h"
#include "sim/car.h"
#include "sim/racelink.h"
#include "sim/roster.h"
#include "sim/setup.h"
#include "sim/snapshots.h"
#include "sim/track.h"
#include "sim/worldstep.h"

#include <QApplication>

#include <cstdlib>

namespace {

constexpr uint32_t kTraceEveryMs = 1000;

} // namespace

// The frame's two views. The player's car stands where the frame's pose
// (its physics) has it and points its way; the cockpit looks out of it, the
// chase view from where the chase camera published the pose.
void GameRaceWindow::drawCockpitView(const ViewState& pose) {
    raceviewPlaceFieldCar(playerSlot_, pose.distance, pose.lateral, pose.trackHeading);
    raceviewDrawField(kRaceViewCockpit, playerSlot_, 0);
}

void GameRaceWindow::drawChaseView(const ViewState& pose) {
    raceviewPlaceFieldCar(playerSlot_, pose.distance, pose.lateral, pose.trackHeading);
    raceviewDrawFieldFrom({pose.x, pose.y, pose.z, pose.heading, pose.pitch, pose.bank},
                          BinaryAngle(camChaseDrawn().viewAngle));
}

void GameRaceWindow::gfxPresentFrame() {
    // (Full screen, the first present only takes the surface's lock.)
    const bool shown = ::gfxPresentFrame() == PRESENT_SHOWN;
    // Keys, the race window's paint and the main window stay alive.
    QApplication::processEvents();
    const int32_t distance = raceviewFieldDistance(playerSlot_);
    // The first frame shown with the field drawn, on black, fades in.
    if (!fadedIn_ && shown && distance >= 0) {
        fadedIn_ = true;
        palFadeInRace();
    }
    if (distance >= 0) {
        if (lastDistance_ >= 0) travelled_ += std::abs(int64_t{trackDistDiff(lastDistance_, distance)});
        lastDistance_ = distance;
    }
    const uint32_t now = winTimeGetTime();
    if (now - lastTrace_ < kTraceEveryMs) return;
    lastTrace_ = now;
    gameTrace("player distance %d travelled %lld", static_cast<int>(distance), static_cast<long long>(travelled_));
    gameTrace("gauges rpm %d speed %d", static_cast<int>(cockpitDrawGauges().rpm),
              static_cast<int>(cockpitDrawGauges().speed));
    gameTrace("setup wing %d %d", static_cast<int>(setupGetWing(0)), static_cast<int>(setupGetWing(1)));
    // Over the link: where the other player's car is shown (the host's is
    // slot 1 on the joiner's side).
    if (raceTwoPlayer()) {
        const int32_t peer = raceLink().netRole() == NetRole::Host ? raceLink().mpPeerCarSlot() : 1;
        gameTrace("peer car %d distance %d", static_cast<int>(peer), static_cast<int>(raceviewFieldDistance(peer)));
    }
}

void GameRaceWindowCameras::effectSnapshot() { raceviewTakeFieldSnapshot(); }
