// INSTRUMENTS - the race's instrument service: the cockpit, its dashboard
// and mirrors, the lap box, the flag light and the chase view's driver information as the race tick, the frame and the race art steps call them
// (see instruments.cpp). The program's start-up installs it.
//
// Saved games: while the race art is loaded the display's own state is
// saved; between sessions, the state the art held when freed. A restore
// (which comes before the session loads its art) is kept and applied by the
// art steps, after each has set up its module afresh.
#pragma once

#include "sim/raceservices.h"

class CockpitInstruments : public RaceInstruments {
public:
    void dashGather() override;
    void cockpitCopyGauges() override;
    void mirrorClear() override;
    void mirrorBlit() override;
    void cockpitDrawBitmap() override;
    void cockpitInvalidate() override;
    void cockpitDraw() override;
    void dashDrawEdgePieces() override;
    void hudDrawFlagLightChase() override;
    void hudDrawFlagLightCockpit() override;
    void hudDrawLapInfoChase() override;
    void hudDrawLapInfoCockpit() override;
    void hudResetFlagState() override;
    void hudDrawDriverInfo() override;
    RaceDisplaySave displaySave(const RaceDisplaySave& held) override;
    void displayRestore(const RaceDisplaySave& state) override;
    int loadArt(RaceArt art) override;
    void freeArt(RaceArt art) override;
};
