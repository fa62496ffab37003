// INSTRUMENTS - the race's instrument service (see instruments.h): each call
// goes to the module that owns it.
#include "presentation/instruments.h"

#include "presentation/carset.h"
#include "presentation/cockpit.h"
#include "presentation/driverinfo.h"
#include "presentation/flaglight.h"
#include "presentation/lapbox.h"
#include "presentation/mirrors.h"
#include "presentation/pitboard.h"
#include "presentation/pitboarddraw.h"
#include "presentation/pitcrew.h"
#include "sim/car.h"
#include "sim/roster.h"

namespace {

// Between sessions: the state a restore gave (pending until the art loads)
// or the one the art held when it was freed.
RaceDisplaySave kept{};
// Each is set by a restore that finds no art and cleared by its own art step, whether or not that
// load succeeds.
bool flagLightPending = false, lapInfoPending = false;

RaceDisplaySave liveState() {
    return {hudDriverInfoEnabled(), cockpitFuelWords(), hudLapInfoWords(), hudFlagLightWords()};
}

} // namespace

// The leading :: reaches the module's function; without it the member would call itself without
// end.
void CockpitInstruments::dashGather() { ::dashGather(); }
void CockpitInstruments::cockpitCopyGauges() {
    ::cockpitCopyGauges();
    // The lap box and the flag light take their copies in the same step as the gauges, and
    // hudDrawFlagLight then works from that copy.
    hudLapInfoSnapshot();
    hudFlagLightSnapshot();
}
void CockpitInstruments::mirrorClear() { ::mirrorClear(); }
void CockpitInstruments::mirrorBlit() { ::mirrorBlit(); }
void CockpitInstruments::cockpitDrawBitmap() { ::cockpitDrawBitmap(); }
void CockpitInstruments::cockpitInvalidate() { ::cockpitInvalidate(); }
void CockpitInstruments::cockpitDraw() { ::cockpitDraw(); }
void CockpitInstruments::dashDrawEdgePieces() { ::dashDrawEdgePieces(); }
void CockpitInstruments::hudDrawFlagLightChase() { hudDrawFlagLight(); }
void CockpitInstruments::hudDrawFlagLightCockpit() { hudDrawFlagLight(); }
void CockpitInstruments::hudDrawLapInfoChase() { hudDrawLapInfo(); }
void CockpitInstruments::hudDrawLapInfoCockpit() { hudDrawLapInfo(); }
void CockpitInstruments::hudDrawDriverInfo() { ::hudDrawDriverInfo(); }

void CockpitInstruments::hudResetFlagState() {
    ::hudResetFlagState();
    // The lap box is hidden along with the flag reset, which the name doesn't tell.
    hudHideLapInfo();
}

RaceDisplaySave CockpitInstruments::displaySave(const RaceDisplaySave&) {
    // The cockpit roll stands for loaded art: with it the modules are asked for their present
    // state, otherwise the kept copy is returned. The state passed in is not used.
    return cockpitRoll() ? liveState() : kept;
}

void CockpitInstruments::displayRestore(const RaceDisplaySave& state) {
    kept = state;
    // The fuel words go straight to the cockpit in both cases; the flag light and the lap box wait
    // when there is no roll.
    cockpitRestoreFuelWords(state.fuel);
    flagLightPending = lapInfoPending = !cockpitRoll();
    if (flagLightPending) return;
    hudSetFlagLightWords(state.flagLight);
    hudSetLapInfoWords(state.lapInfo);
}

int CockpitInstruments::loadArt(RaceArt art) {
    switch (art) {
    case kArtCockpit: {
        // The player's slot n has item n of the car set.
        const CarRecord* player = raceRoots().player;
        // The body colour is set before the art is loaded; without a player, slot 1 is looked up
        // instead.
        cockpitSetBodyColour(carSetPaintColour(rosterCarItem(player ? player->index : 1)));
        const int failed = cockpitLoadArt();
        if (!failed && flagLightPending) hudSetFlagLightWords(kept.flagLight);
        flagLightPending = false;
        return failed;
    }
    case kArtMirrors: return mirrorLoadArt();
    case kArtLapInfo: {
        const int failed = hudLoadLapInfo();
        if (!failed && lapInfoPending) hudSetLapInfoWords(kept.lapInfo);
        lapInfoPending = false;
        return failed;
    }
    case kArtDriverInfo: return hudLoadDriverInfo();
    // A failed initPitBoard skips the art load, and either failure is returned as 1.
    case kArtPitBoard: return initPitBoard() != 0 || pitBoardLoadArt() != 0;
    case kArtPitCrew: return pitCrewLoadArt();
    default: return 0;
    }
}

void CockpitInstruments::freeArt(RaceArt art) {
    // If the roll is already gone, kept stays as it was, so a state restored earlier survives.
    if (art == kArtDriverInfo && cockpitRoll()) kept = liveState(); // freed first of the display's art
    switch (art) {
    case kArtCockpit: cockpitFreeArt(); break;
    case kArtMirrors: mirrorFreeArt(); break;
    case kArtLapInfo: hudFreeLapInfo(); break;
    case kArtDriverInfo: hudFreeDriverInfo(); break;
    case kArtPitBoard: pitBoardFreeArt(); break;
    case kArtPitCrew: pitCrewFreeArt(); break;
    default: break;
    }
}
