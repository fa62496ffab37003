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
#include "sim/car.h"

void CockpitInstruments::dashGather() { ::dashGather(); }
void CockpitInstruments::cockpitCopyGauges() {
    ::cockpitCopyGauges();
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
    hudHideLapInfo();
}

int CockpitInstruments::loadArt(RaceArt art) {
    switch (art) {
    case kArtCockpit: {
        // The player's slot n has item n of the car set.
        const CarRecord* player = raceRoots().player;
        cockpitSetBodyColour(carSetPaintColour(player ? player->index : 1));
        return cockpitLoadArt();
    }
    case kArtMirrors: return mirrorLoadArt();
    case kArtLapInfo: return hudLoadLapInfo();
    case kArtDriverInfo: return hudLoadDriverInfo();
    case kArtPitBoard: return initPitBoard() != 0 || pitBoardLoadArt() != 0;
    default: return 0;
    }
}

void CockpitInstruments::freeArt(RaceArt art) {
    switch (art) {
    case kArtCockpit: cockpitFreeArt(); break;
    case kArtMirrors: mirrorFreeArt(); break;
    case kArtLapInfo: hudFreeLapInfo(); break;
    case kArtDriverInfo: hudFreeDriverInfo(); break;
    case kArtPitBoard: pitBoardFreeArt(); break;
    default: break;
    }
}
