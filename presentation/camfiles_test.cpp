// The camera files: written and read back, every truncation and a negative
// or oversized count refused whole, and the readers through the file layer.
#include "presentation/camfiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/hometree_testing.h"

namespace {

// Negative values, a large heading and filled unused words let the byte comparison after a round
// trip show that nothing in a record is dropped.
TrackCameraSet sampleCameras() {
    TrackCameraSet s;
    s.tv = {{100, 1, 2, 3, 50, 4000, 5000, 150, 6000}, {900, -1, -2, -3, 800, 1, 2, 1000, 3}};
    s.second = {{7, 7, 7, 7, 7, 7, 7, 7, 7}};
    s.fixed = {{300, 10, 20, 30, 0x40000000, -5, 6, {1, 2, 3, 4, 5}}};
    return s;
}

// Lists of unequal length, 2 and 1, so that entries handed to the wrong list would show.
TrackCutLists sampleCuts() {
    return {{{kCutTrackCamera, 0, 0, 500}, {kCutTrackCamera, 1, 500, 1000}},
            {{kCutFixedView, 0, 0, 1000}}};
}

TEST(CamFiles, BothFilesReadBackAsWritten) {
    const std::vector<uint8_t> cam = camEncodeTrackCameras(sampleCameras());
    // Three counts, two plus one cameras and one fixed view: 12 + 108 + 48 = 168 bytes.
    EXPECT_EQ(cam.size(), 3 * 4 + 3 * 36 + 48u);
    TrackCameraSet back;
    ASSERT_TRUE(camDecodeTrackCameras(cam.data(), cam.size(), &back));
    // Encoding the result again compares every field at once, without needing an equality operator
    // on the structs.
    EXPECT_EQ(camEncodeTrackCameras(back), cam);
    EXPECT_EQ(back.tv[1].zoomEnd, 3);
    EXPECT_EQ(back.fixed[0].heading, 0x40000000);

    const std::vector<uint8_t> scr = camEncodeTrackScr(sampleCuts());
    EXPECT_EQ(scr.size(), 3 * 4 + 3 * 16u);
    TrackCutLists cuts;
    ASSERT_TRUE(camDecodeTrackScr(scr.data(), scr.size(), &cuts));
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0][1].start, 500);
    EXPECT_EQ(cuts[1][0].kind, kCutFixedView);
    EXPECT_EQ(camEncodeTrackScr(cuts), scr);
}

TEST(CamFiles, EveryShortFileAndEveryBadCountIsRefusedWhole) {
    const std::vector<uint8_t> cam = camEncodeTrackCameras(sampleCameras());
    const std::vector<uint8_t> scr = camEncodeTrackScr(sampleCuts());
    for (size_t n = 0; n < cam.size(); ++n) {
        // Starts filled, so the size check below shows that a refused read leaves the caller's set
        // alone.
        TrackCameraSet out = sampleCameras();
        EXPECT_FALSE(camDecodeTrackCameras(cam.data(), n, &out)) << n;
        EXPECT_EQ(out.tv.size(), 2u);
    }
    for (size_t n = 0; n < scr.size(); ++n) {
        TrackCutLists out;
        EXPECT_FALSE(camDecodeTrackScr(scr.data(), n, &out)) << n;
        EXPECT_TRUE(out.empty());
    }
    // A negative count, the largest one, and 0x10000000, which times 16 is 2^32 and would wrap to
    // 0 in a 32-bit product.
    for (int32_t count : {-1, 0x7FFFFFFF, 0x10000000}) {
        std::vector<uint8_t> bad = cam;
        packPutI32(bad.data(), count);
        TrackCameraSet out;
        EXPECT_FALSE(camDecodeTrackCameras(bad.data(), bad.size(), &out)) << count;
        bad = scr;
        // Offset 4 is the first list's entry count; the list count before it is still good, so the
        // refusal comes from the records check.
        packPutI32(bad.data() + 4, count);
        TrackCutLists cuts;
        EXPECT_FALSE(camDecodeTrackScr(bad.data(), bad.size(), &cuts)) << count;
        // Now the list count is bad too, and it is refused before any entry count is read.
        packPutI32(bad.data(), count);
        EXPECT_FALSE(camDecodeTrackScr(bad.data(), bad.size(), &cuts)) << count;
    }
}

class CamFileReaders : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        ASSERT_EQ(libInit(), 0);
    }
    // The loaded cameras and cut lists are file-scope state that outlives the fixture, so they are
    // emptied here to keep them from the next test.
    void TearDown() override {
        camFreeTrackCameras();
        camFreeTrackScr();
        HomeTree::TearDown();
    }
};

TEST_F(CamFileReaders, ReadTheCurrentFolderAndKeepTheOldOnFailure) {
    const std::vector<uint8_t> cam = camEncodeTrackCameras(sampleCameras());
    const std::vector<uint8_t> scr = camEncodeTrackScr(sampleCuts());
    put("c/RING.cam", std::string(cam.begin(), cam.end()));
    put("c/RING.scr", std::string(scr.begin(), scr.end()));
    // One byte short: the second list's only entry has 15 of its 16 bytes, so the read fails after
    // the first list has already decoded.
    put("c/BAD.scr", std::string(scr.begin(), scr.end() - 1));
    ASSERT_EQ(readTrackCameras("RING.cam"), 0);
    // Lower case on purpose: the file was put as RING.scr and must still be found.
    ASSERT_EQ(readTrackScr("ring.scr"), 0);
    EXPECT_EQ(camTrackCameras().tv.size(), 2u);
    EXPECT_EQ(camTrackScr().size(), 2u);
    EXPECT_EQ(readTrackScr("BAD.scr"), 1);
    EXPECT_EQ(errFlag, 1);
    // Still the two lists of RING.scr, because the failed read never reached the stored ones.
    EXPECT_EQ(camTrackScr().size(), 2u);
    EXPECT_EQ(readTrackCameras("NONE.cam"), 1);
    camFreeTrackCameras();
    camFreeTrackScr();
    EXPECT_TRUE(camTrackCameras().tv.empty());
    EXPECT_TRUE(camTrackScr().empty());
}

} // namespace
