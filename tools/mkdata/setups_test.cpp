// Each generated circuit's default setup loads as the game loads it.
#include <gtest/gtest.h>

#include <string>

#include "sim/physics.h"
#include "sim/setup.h"
#include "sim/setupfile.h"
#include "sim/tracklist.h"
#include "tools/mkdata/mkdata_testing.h"

namespace {

TEST_F(GeneratedHome, EveryCircuitHasADefaultSetupThatLoads) {
    trackListReset();
    ASSERT_EQ(trackScanDirs(), 0);
    ASSERT_GE(trackCount(), 2);
    for (int n = 0; n < trackCount(); ++n) {
        SCOPED_TRACE(trackDirName(n));
        trackSetCurrent(n);
        physReset();
        setupRecordReset();
        ASSERT_EQ(setupLoadFile("default.st1"), 0);
        EXPECT_STREQ(setupGetTrackName(), trackDirName(n));
        EXPECT_STREQ(setupGetComment(), "Default setup");
        EXPECT_EQ(setupRecordCurrent().fuel, setupDefaults().fuel);
    }
    trackListReset();
    setupRecordReset();
    physReset();
}

// The speedway's setup is a speedway setup: less wing and harder tyres than
// the built-in setup the road course keeps, the right side's harder still.
TEST_F(GeneratedHome, TheOvalsDefaultSetupIsASpeedwaySetup) {
    trackListReset();
    ASSERT_EQ(trackScanDirs(), 0);
    const CarSetup road = setupDefaults();
    for (const char* folder : {"OVAL", "LAKEVIEW"}) {
        SCOPED_TRACE(folder);
        const int n = trackFindDir(folder);
        ASSERT_GE(n, 0);
        trackSetCurrent(n);
        physReset();
        setupRecordReset();
        ASSERT_EQ(setupLoadFile("default.st1"), 0);
        const CarSetup& s = setupCurrent();
        if (std::string(folder) == "LAKEVIEW") {
            EXPECT_EQ(s.wing[0], road.wing[0]);
            EXPECT_EQ(s.pressure[kCornerRF], road.pressure[kCornerRF]);
            continue;
        }
        EXPECT_LT(s.wing[0], road.wing[0]);
        EXPECT_LT(s.wing[1], road.wing[1]);
        EXPECT_GT(s.pressure[kCornerLF], road.pressure[kCornerLF]);
        EXPECT_GT(s.pressure[kCornerRF], s.pressure[kCornerLF]);
    }
    trackListReset();
    setupRecordReset();
    physReset();
}

} // namespace
