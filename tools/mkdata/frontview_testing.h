// The generated home as the game's front end meets it before the weekend's
// first session: the circuits scanned, the race display set up (as the main
// window does at start, which the car textures are bound for), no roster
// read and no car set loaded; whatever a test loaded goes at its end.
#pragma once

#include "graphics/display.h"
#include "platform/ui/app.h"
#include "platform/win/msgbox.h"
#include "presentation/carset.h"
#include "sim/roster.h"
#include "sim/tracklist.h"
#include "tools/mkdata/mkdata_testing.h"

#include <gtest/gtest.h>

class GeneratedFrontView : public GeneratedHome {
  protected:
    void SetUp() override {
        uiQtApp();
        GeneratedHome::SetUp();
        winResetMessageBoxes();
        ASSERT_EQ(trackScanDirs(), 0);
        rosterReset();
        ASSERT_EQ(gfxInitDisplay(RACE_MODE_HIGH), 0);
    }
    void TearDown() override {
        rosterFreeCarSet();
        gfxShutdownDisplay();
        rosterReset();
        GeneratedHome::TearDown();
    }
};
