#include "frontend/advgraphicsdlg.h"

#include "frontend/dragdrop.h"
#include "frontend/frontend_testing.h"
#include "frontend/replayslider.h"
#include "frontend/slide.h"
#include "graphics/detail.h"
#include "platform/ui/controls.h"
#include "platform/win/msgbox.h"
#include "platform/win/strings.h"
#include "presentation/replay.h"
#include "presentation/replay_testing.h"
#include "resources/strings.h"
#include "sim/options.h"

#include <string>

namespace {

TEST(AdvReplayScale, MarksAndTheLargestSizeFollowTheMachinesMemory) {
    constexpr uint64_t kMb = 1024 * 1024;
    struct Case {
        uint64_t totalKb, freeBytes;
        int32_t heldKb;
        ReplayMemoryScale scale;
    } cases[] = {
        // 8 Mb of memory: mark 2 leaves 4 Mb, mark 1 is the same.
        {8192, 64 * kMb, 0, {4096, 4096, 32768}},
        // Below 4 Mb both marks are the largest size.
        {2048, 8 * kMb, 0, {4096, 4096, 4096}},
        // Between 4 and 12 Mb mark 1 is mark 2.
        {12000, 1024 * kMb, 0, {7904, 7904, 48000}},
        // 32 Mb: the largest is four times the memory, not half the free space.
        {32768, 256 * kMb, 1024, {20480, 28672, 131072}},
        // The replay held counts as free; the marks stay at or below the largest.
        {32768, 0, 2048, {2048, 2048, 2048}},
        // Nothing known: nothing offered.
        {0, 0, 0, {0, 0, 0}},
        // 64 Gb: every size stays within what an int32 of bytes holds.
        {64 * kMb, 128 * 1024 * kMb, 0, {kMaxReplayKb, kMaxReplayKb, kMaxReplayKb}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(advReplayScale({c.totalKb, c.freeBytes}, c.heldKb), c.scale) << c.totalKb << " " << c.freeBytes;
}

WinMemoryStatus sixteenMegabytes() { return {16384, uint64_t{64} * 1024 * 1024}; }

// The dialog over a replay ring of recorded frames, the graphics dialog's
// features as given.
class AdvGraphicsDialog : public ControlTest {
  protected:
    AdvGraphicsDialog() {
        winRegisterStringTable(resStringLookup);
        optReset();
        detailResetPriority();
        replaytest::makeRing(200000, 3);
        replaytest::recordRun(20, 3);
    }
    ~AdvGraphicsDialog() override {
        replayFreeBuffer();
        detailResetPriority();
        optReset();
    }
    static std::string listed(torvaAdvGraphicsDlg& dlg) {
        auto* list = static_cast<DragDropControl*>(dlg.ChildWithId(501));
        std::string names;
        for (int i = 0; i <= list->LastIndex(); ++i) names += list->Name(i).toStdString() + ";";
        return names;
    }
    // Grass, asphalt, objects, object textures, grandstands, wall, horizon,
    // car texture, smoke/dirt, skids.
    std::array<int32_t, 10> states{2, 1, 2, 2, 0, 2, 1, 1, 1, 2};
};

TEST_F(AdvGraphicsDialog, TheListHoldsTheAutoFeaturesByRankAndCancelPutsTheOrderBack) {
    torvaAdvGraphicsDlg dlg(nullptr, states, sixteenMegabytes);
    dlg.Create();
    // Ranks by item number: objects, wall, object textures, skids, grass.
    EXPECT_EQ(listed(dlg), "Objects;Wall Texture;Object Textures;Skids/Paint;Grass Texture;");

    // Grass dragged onto the first line: it ranks first from now on.
    auto* box = dlg.ChildWithId(501)->findChild<DragBox*>();
    const int h = box->LineHeight();
    press(box, {20, 4 * h + h / 2});
    drag(box, {20, h / 2});
    release(box, {20, h / 2});
    EXPECT_EQ(listed(dlg), "Grass Texture;Objects;Wall Texture;Object Textures;Skids/Paint;");
    EXPECT_EQ(detailFeatureAtRank(0), DETAIL_GRASS_TEXTURE);

    dlg.SendCommand(IDCANCEL);
    EXPECT_EQ(detailFeatureAtRank(0), DETAIL_OBJECTS);
    EXPECT_EQ(detailFeatureAtRank(8), DETAIL_GRASS_TEXTURE);
}

TEST_F(AdvGraphicsDialog, RestoreDefaultOrderRanksEachFeatureByItsNumber) {
    detailSetPriority(DETAIL_SKIDS_PAINT, 0);
    torvaAdvGraphicsDlg dlg(nullptr, states, sixteenMegabytes);
    dlg.Create();
    EXPECT_EQ(listed(dlg), "Skids/Paint;Objects;Wall Texture;Object Textures;Grass Texture;");
    dlg.SendCommand(502);
    EXPECT_EQ(listed(dlg), "Objects;Wall Texture;Object Textures;Skids/Paint;Grass Texture;");
    states.fill(1);
    torvaAdvGraphicsDlg none(nullptr, states, sixteenMegabytes);
    none.Create();
    EXPECT_EQ(listed(none), "") << "nothing set to Auto, nothing listed";
}

TEST_F(AdvGraphicsDialog, OkStoresTheRatesTheBackEndAndTheReplaySizeAndResizesTheBuffer) {
    setOption(0, OPT_DISPLAY_BACK_END, 1);
    setOption(0, OPT_DETAIL_LOW_RATE, 10);
    setOption(0, OPT_DETAIL_HIGH_RATE, 20);
    optSetReplayMemoryKb(512);
    const int32_t newest = replayNewestFrameNumber();
    torvaAdvGraphicsDlg dlg(nullptr, states, sixteenMegabytes);
    dlg.Create();
    auto* slider = dlg.findChild<PReplayMemAllocSlider*>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetSize(), 512);
    auto* rates = static_cast<SlideControl*>(dlg.ChildWithId(503));
    EXPECT_EQ(rates->Value1(), 10);
    EXPECT_EQ(rates->Value2(), 20);
    auto* directDraw = static_cast<TCheckBox*>(dlg.ChildWithId(442));
    EXPECT_FALSE(directDraw->GetCheck());
    EXPECT_EQ(static_cast<TControl*>(dlg.ChildWithId(23002))->GetText().toStdString(), "0:01:25.06")
        << "the length 512 Kb hold";

    slider->SetSize(1024);
    rates->SetValue(8, 1, false);
    rates->SetValue(25, 2, false);
    directDraw->SetCheck(true);
    dlg.SendCommand(IDOK);
    EXPECT_EQ(optReplayMemoryKb(), 1024);
    EXPECT_EQ(replayBlock().size(), size_t{1024 * 1024});
    EXPECT_EQ(replayNewestFrameNumber(), newest) << "the frames held stay";
    EXPECT_EQ(getOption(0, OPT_DETAIL_LOW_RATE), 8);
    EXPECT_EQ(getOption(0, OPT_DETAIL_HIGH_RATE), 25);
    EXPECT_EQ(getOption(0, OPT_DISPLAY_BACK_END), 0);
}

TEST_F(AdvGraphicsDialog, WithoutTheFullScreenTheBoxIsOffAndTheBackEndStays) {
    setOption(0, OPT_DISPLAY_BACK_END, 2);
    torvaAdvGraphicsDlg dlg(nullptr, states, sixteenMegabytes);
    dlg.Create();
    auto* directDraw = static_cast<TCheckBox*>(dlg.ChildWithId(442));
    EXPECT_FALSE(directDraw->isEnabled());
    dlg.SendCommand(IDOK);
    EXPECT_EQ(getOption(0, OPT_DISPLAY_BACK_END), 2);
}

} // namespace
