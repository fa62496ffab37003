// The generated circuits load whole through the game's track loader, with
// the drawing side's objects and camera files.
#include <gtest/gtest.h>

#include "platform/win/msgbox.h"
#include "presentation/camfiles.h"
#include "presentation/circuitparts.h"
#include "sim/lines.h"
#include "sim/physics.h"
#include "sim/setupfile.h"
#include "sim/track.h"
#include "sim/trackload.h"
#include "tools/mkdata/mkdata_testing.h"

namespace {

// Loads the two circuits in turn with one parts object, so the second load also shows that
// unloading the first left nothing in the way.
TEST_F(GeneratedHome, BothCircuitsLoadThroughTheTrackLoader) {
    CircuitLoadParts parts;
    trackSetLoadParts(&parts);
    // Emptied once before the loop, so a box raised by either load shows up in the log check.
    winResetMessageBoxes();
    for (const char* folder : {"LAKEVIEW", "OVAL"}) {
        SCOPED_TRACE(folder);
        physReset();
        ASSERT_EQ(LoadTrack(folder), 0);
        EXPECT_TRUE(winMessageBoxLog().empty());
        EXPECT_NE(parts.sky(), nullptr);
        EXPECT_NE(parts.horizon(), nullptr);
        EXPECT_NE(parts.circuitObject(), nullptr);
        EXPECT_GT(trackLapLength(), 0);
        EXPECT_NE(lineTable(kLineRace), nullptr);
        ASSERT_EQ(camTrackCameras().tv.size(), 16u);
        ASSERT_EQ(camTrackScr().size(), 2u);
        for (const auto& list : camTrackScr())
            for (const CameraCut& cut : list) {
                // A cut's kind decides which camera list its index refers to. The cast to size_t
                // turns a negative index into a huge one, so this single comparison catches both
                // ends.
                const size_t limit = cut.kind == kCutTrackCamera ? camTrackCameras().tv.size()
                                                                 : camTrackCameras().fixed.size();
                EXPECT_LT(static_cast<size_t>(cut.camera), limit);
            }
        EXPECT_STREQ(setupGetTrackName(), folder);
        UnloadTrack();
        // Without these checks, leftovers of LAKEVIEW could pass for parts of OVAL.
        EXPECT_EQ(parts.sky(), nullptr);
        EXPECT_EQ(trackLapLength(), 0);
        EXPECT_TRUE(camTrackCameras().tv.empty());
    }
    // The loader holds a pointer to the local parts object, so it is withdrawn before that goes
    // out of scope.
    trackSetLoadParts(nullptr);
    setupRecordReset();
    physReset();
}

} // namespace
