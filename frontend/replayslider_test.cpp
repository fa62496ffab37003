/*
 * Tests the slider's texts and its movement by keys, SetSize and mouse. The fixture puts a length
 * text and a slider on one host and sets a scale with positions 0 to 32, starting at the smallest
 * size. The expected sizes follow from that scale, and the key test also checks that the host's
 * text keeps up.
 */
#include "frontend/replayslider.h"
#include "frontend/frontend_testing.h"

#include "platform/win/strings.h"
#include "resources/strings.h"

namespace {

constexpr int kSlider = 5901;

class ReplaySliderTest : public ControlTest {
  protected:
    // SetSize has to come after SetScale, since a slider without a scale has a single position.
    ReplaySliderTest() {
        winRegisterStringTable(resStringLookup);
        host.Create();
        // 32 positions of 128 Kb over 128 Kb: 128 Kb .. 4224 Kb.
        slider->SetScale(128, 128, 1024, 2048, 4096);
        slider->SetSize(128);
    }
    NotifyHost host;
    TStatic* length = new TStatic(&host, kReplayLengthTextId, "0:00:00.00", 200, 10, 100, 20);
    PReplayMemAllocSlider* slider = new PReplayMemAllocSlider(&host, kSlider, 10, 10, 150, 200);
};

} // namespace

TEST(ReplayTexts, SizesInKbOrMbAndTheLengthOfReplayTheyHold) {
    winRegisterStringTable(resStringLookup);
    struct Size {
        int64_t kb;
        // 1023 and 1024 lie on either side of the change of unit; 10239 Kb is just over 9.999 Mb
        // and is cut to 9.99.
        const char* text;
    } sizes[] = {{128, "128 Kb"}, {1023, "1023 Kb"}, {1024, "1.00 Mb"}, {1100, "1.07 Mb"}, {4096, "4.00 Mb"},
                 {10239, "9.99 Mb"}};
    for (const Size& s : sizes) EXPECT_EQ(replaySizeText(s.kb).toStdString(), s.text) << s.kb;
    struct Length {
        int64_t bytes;
        // 4224 Kb, the fixture's largest size, is 705 whole seconds and 201 bytes, too few for
        // another frame.
        const char* text;
    } lengths[] = {{0, "0:00:00.00"}, {409, "0:00:00.01"}, {6135, "0:00:01.00"}, {131072, "0:00:21.05"},
                   {368100, "0:01:00.00"}, {22086000, "1:00:00.00"}, {int64_t{4224} * 1024, "0:11:45.00"}};
    for (const Length& l : lengths) EXPECT_EQ(replayLengthText(l.bytes).toStdString(), l.text) << l.bytes;
}

TEST_F(ReplaySliderTest, KeysStepThroughTheSizesAndStopAtTheEnds) {
    EXPECT_EQ(slider->GetSize(), 128);
    EXPECT_EQ(slider->Position(), 32);
    // Each step starts where the last one ended: Page Up from 384 adds ten granules, 384 + 1280 =
    // 1664.
    struct Step {
        Qt::Key key;
        int size;
    } steps[] = {
        {Qt::Key_PageDown, 128}, {Qt::Key_Down, 128}, // at the bottom: the smallest stays
        {Qt::Key_Up, 256},       {Qt::Key_Left, 384},  {Qt::Key_PageUp, 1664},
        {Qt::Key_Right, 1536},   {Qt::Key_Home, 4224}, {Qt::Key_Up, 4224},
        {Qt::Key_PageDown, 2944}, {Qt::Key_End, 128},
    };
    for (const Step& s : steps) {
        QTest::keyClick(slider, s.key);
        EXPECT_EQ(slider->GetSize(), s.size) << s.key;
        EXPECT_EQ(length->GetText(), replayLengthText(int64_t{s.size} * 1024)) << s.key;
    }
}

TEST_F(ReplaySliderTest, SetSizeAndTheMouseSnapToWholePositions) {
    // A size between two positions goes down to the lower one, and one off the scale stops at the
    // nearer end.
    struct Set {
        int kb, size;
    } sets[] = {{128, 128}, {200, 128}, {1000, 896}, {4224, 4224}, {9999, 4224}, {0, 128}};
    for (const Set& s : sets) {
        slider->SetSize(s.kb);
        EXPECT_EQ(slider->GetSize(), s.size) << s.kb;
    }
    // A press on the track puts the thumb there; a drag of it follows.
    slider->SetSize(128);
    const QRect thumb = slider->ThumbRect();
    press(slider, {75, 5});
    release(slider, {75, 5});
    EXPECT_EQ(slider->GetSize(), 4224) << "pressed at the top";
    slider->SetSize(128);
    press(slider, slider->ThumbRect().center());
    drag(slider, {75, thumb.center().y() - 100});
    const int moved = slider->GetSize();
    // The bounds are loose because the track length depends on the thumb's size. With the 22 x 11
    // thumb the drag ends at position 15, which is 2304 Kb.
    EXPECT_GT(moved, 1500);
    EXPECT_LT(moved, 2800);
    // The release point is ignored, so letting go at y 0 leaves the thumb where the drag put it.
    release(slider, {75, 0});
    drag(slider, {75, 190});
    EXPECT_EQ(slider->GetSize(), moved) << "released: moves do nothing";
}
