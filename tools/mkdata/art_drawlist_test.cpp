// The generated circuits as the draw list reads them: written by the
// generator, loaded and bound by the object loader, accepted by the draw
// list's layout check, and filled around the viewer anywhere on the lap.
#include "graphics/dlrender.h"
#include "graphics/drawlist.h"
#include "graphics/objload.h"
#include "sim/track.h"
#include "tools/mkdata/circuit.h"
#include "tools/mkdata/mkdata_testing.h"

#include <gtest/gtest.h>

namespace {

class ArtDrawList : public GeneratedHome {
  protected:
    void SetUp() override {
        GeneratedHome::SetUp();
        if (HasFatalFailure()) return;
        objReset();
        dlReset();
        drawListReset();
        dlSetRasteriser({[](int32_t, ModelVertex* const*) {},
                         [](int32_t, ModelVertex* const*, const MipTexture&) {}, nullptr, nullptr});
    }
    void TearDown() override {
        drawListReset();
        dlReset();
        objReset();
        trackFreeGeometry();
        GeneratedHome::TearDown();
    }
};

TEST_F(ArtDrawList, GeneratedCircuitsAreAcceptedAndFillEverywhere) {
    for (const char* name : {"LAKEVIEW", "OVAL"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(fileChdir(libHomeDir()), 0);
        ASSERT_EQ(fileChdir((std::string("TRACKS\\") + name).c_str()), 0);
        ASSERT_EQ(trackLoadGeometry((std::string(name) + ".trk").c_str()), 0);
        ObjectRecord* circuit = objLoad(name);
        ASSERT_NE(circuit, nullptr);
        ASSERT_TRUE(drawListSetCircuit(circuit, trackLapLength()));
        const int32_t lap = trackLapLength();
        for (int32_t d : {0, 1, lap / 3, lap - 1}) {
            for (int32_t heading : {0, 0x40000000, int32_t(0x80000000u)}) {
                drawListTrackSections(0, 0, 0, d, heading);
                EXPECT_GE(drawListCount(false) + drawListCount(true), 20) << d << " " << heading;
            }
        }
        EXPECT_EQ(errFlag, 0);
        drawListClearCircuit();
        objReset();
        trackFreeGeometry();
    }
}

} // namespace
