/*
 * Draws small hand-made patchmaps into a guarded frame and reads the pixels back. The cases cover
 * where run ends land, how often each source row is repeated, and clipping at the window's edges.
 * Source rows mostly carry colours of their own, so a pixel's colour tells which row it came from.
 * The PatchBlit fixture supplies the frame and the clip tables that the blit needs.
 */
#include "graphics/patchblit.h"

#include "graphics/testing_frame.h"

#include <gtest/gtest.h>

namespace {

// A patchmap with row limit R and the given runs.
Patchmap patchmap(uint8_t rowLimit, std::vector<std::array<uint8_t, 4>> runs) {
    Patchmap p;
    p.b0 = 10;
    p.b1 = 10;
    p.b3 = rowLimit;
    for (const auto& r : runs) p.data.insert(p.data.end(), r.begin(), r.end());
    // Two bytes after the last run. The blit cuts the length down to whole 4-byte runs, so they
    // are not taken for another run.
    p.data.push_back(0);
    p.data.push_back(0);
    return p;
}

// Both ends are inclusive; first stays -1 when the colour is not on the row.
struct Span {
    int32_t first = -1, last = -1;
};

// Finds the outermost matches only, so a gap inside the span does not show.
Span rowSpan(const GuardedFrame& f, int32_t y, uint8_t colour) {
    Span s;
    for (int32_t x = 0; x < f.width; ++x)
        if (f.at(x, y) == colour) {
            if (s.first < 0) s.first = x;
            s.last = x;
        }
    return s;
}

class PatchBlit : public ::testing::Test {
  protected:
    // The frame member is built before this body runs, and the view window is set before the clip
    // tables that are made for it.
    PatchBlit() : frame(320, 200, 120) {
        viewInitViewports();
        spanBuildClipTables();
    }
    // The body runs before the frame member is destroyed, so the display is reset while the pixels
    // still exist.
    ~PatchBlit() override { gfxResetDisplay(); }
    GuardedFrame frame;
};

} // namespace

TEST_F(PatchBlit, RunEndsArePlacedThroughTheTableInEachFamilyAndMirrored) {
    struct Case {
        char family;
        int routine;
        int32_t first, last; // relative to the anchor
    };
    // Codes 100 and 110 lie 28 and 18 pixels left of the anchor at 100 percent. Routine 2 looks
    // them up at 50 percent, -14 and -9, and doubles them to the same places. Mirroring changes
    // the signs and swaps the ends.
    const Case cases[] = {
        {'B', 1, -28, -18}, // 11 pixels
        {'A', 1, -28, -19}, // one short
        {'B', 4, 18, 28},   // mirrored
        {'A', 2, -28, -18}, // the middle range draws both ends
    };
    // One source row (row limit 129: rows 127 and 128); the run on row 128.
    const Patchmap p = patchmap(129, {{128, 100, 110, 5}});
    for (const Case& c : cases) {
        frame.clear();
        gfxDrawPatchmap(c.family, c.routine, 160, 100, p, 100);
        // The row is searched for because it depends on the routine: the middle range doubles a
        // halved offset, so its top edge moves in steps of two pixels.
        int32_t drawnRow = -1;
        for (int32_t y = 0; y < 200; ++y)
            if (rowSpan(frame, y, 5).first >= 0) drawnRow = y;
        ASSERT_GE(drawnRow, 0) << c.family << c.routine;
        const Span s = rowSpan(frame, drawnRow, 5);
        EXPECT_EQ(s.first, 160 + c.first) << c.family << c.routine;
        EXPECT_EQ(s.last, 160 + c.last) << c.family << c.routine;
    }
}

TEST_F(PatchBlit, SourceRowsAreSampledByTheScale) {
    // 8 source rows (row limit 132: rows 124..131), each with its own colour.
    std::vector<std::array<uint8_t, 4>> runs;
    for (uint8_t r = 124; r < 132; ++r) runs.push_back({r, 120, 136, static_cast<uint8_t>(r - 100)});
    const Patchmap p = patchmap(132, runs);
    const auto rowsOf = [&](int32_t percent, int routine) {
        frame.clear();
        gfxDrawPatchmap('B', routine, 160, 100, p, percent);
        std::vector<int> count(8, 0);
        for (int32_t y = 0; y < 200; ++y)
            for (int i = 0; i < 8; ++i)
                if (frame.at(160, y) == 24 + i) ++count[size_t(i)];
        return count;
    };
    // The error term starts at 100 - 25 = 75. Row 0 lowers it to 25 and draws nothing, row 1 takes
    // it to -25 and draws once, which puts it back to 75.
    const std::vector<int> half = rowsOf(50, 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(half[size_t(i)], i % 2) << "scale 50: every second row, row " << i;
    // The term starts at 25: row 0 takes it to -125 and draws twice, leaving 75, then row 1 takes
    // it to -75 and draws once, leaving 25 again.
    const std::vector<int> oneAndHalf = rowsOf(150, 2);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(oneAndHalf[size_t(i)], 2 - i % 2) << "scale 150 alternates, row " << i;
}

TEST_F(PatchBlit, NothingIsDrawnOutsideTheWindowAtAnyScale) {
    std::vector<std::array<uint8_t, 4>> runs;
    for (int r = 28; r < 228; r += 3) runs.push_back({uint8_t(r), 0, 255, 9});
    const Patchmap p = patchmap(228, runs);
    for (int routine = 1; routine <= 6; ++routine)
        for (int32_t percent : {0, 37, 100, 150, 200, 333, 400})
            for (int32_t x : {-128, 0, 160, 319, 447})
                for (int32_t y : {-128, 0, 100, 199, 327}) {
                    // Keeps the percent within the routine's range. Above it the table row is
                    // capped at 100 while the vertical stepping would go on growing.
                    const int32_t use = routine % 3 == 1 ? std::min(percent, 100)
                                        : routine % 3 == 2 ? std::min(percent, 200)
                                                           : percent;
                    gfxDrawPatchmap('A', routine, x, y, p, use);
                }
    // The frame is not cleared between calls, so this one check covers all 1050 combinations.
    EXPECT_EQ(frame.writtenOutside(0, 0, 319, 199), 0);
}

TEST_F(PatchBlit, TopClippingOfTheMiddleRangeDrawsThePartlyHiddenRow) {
    // Rows 124..131 in colours 24..31; both anchors put the top 3 rows above
    // the window, source row 124 wholly and row 125 partly hidden.
    std::vector<std::array<uint8_t, 4>> runs;
    for (uint8_t r = 124; r < 132; ++r) runs.push_back({r, 120, 136, static_cast<uint8_t>(r - 100)});
    const Patchmap p = patchmap(132, runs);

    // The top edge is 3 - 6 = -3. Source row 124 takes screen rows -3 and -2; row 125 reaches row
    // 0 while being skipped, so skipping stops there and the row is drawn in full from row 0.
    gfxDrawPatchmap('B', 2, 160, 3, p, 150);
    EXPECT_EQ(frame.at(160, 0), 25) << "slot 1: the partly hidden row is drawn from the top";
    EXPECT_EQ(frame.at(160, 1), 25);
    EXPECT_EQ(frame.at(160, 2), 26);

    frame.clear();
    // The top edge is 9 - 12 = -3. Source row 124 takes four steps, rows -3 to 0, and is skipped
    // whole, so drawing begins with row 125 on screen row 1.
    gfxDrawPatchmap('B', 3, 160, 9, p, 300);
    EXPECT_EQ(frame.at(160, 0), GuardedFrame::kCanary) << "slot 2: that window row stays undrawn";
    EXPECT_EQ(frame.at(160, 1), 25);
    EXPECT_EQ(frame.at(160, 3), 25);
    EXPECT_EQ(frame.at(160, 4), 26);
    EXPECT_EQ(frame.writtenOutside(0, 0, 319, 199), 0);
}
