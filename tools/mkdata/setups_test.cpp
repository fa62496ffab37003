// Each generated circuit's default setup loads as the game loads it.
#include <gtest/gtest.h>

#include "sim/physics.h"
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

} // namespace
