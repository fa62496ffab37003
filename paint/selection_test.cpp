/*
 * Drives the selection tool through a real canvas: drag() sends a press, a move and a release to
 * whichever tool SelectTool chose, and the tests then read the result. They compare the paint
 * layer, the work image composed from it, and the shown image, which also carries the floating
 * pixels and their frame. While something floats the last two differ, and after it is put down or
 * undone they must agree again. Tests that write straight into the paint layer call RebuildAll
 * before relying on the images.
 */
#include "paint/selection.h"
#include "paint/paint_testing.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr size_t at(int x, int y) { return size_t(y * kSheetSide + x); }

PaintCanvas blankCanvas() { return PaintCanvas(std::vector<uint8_t>(kSheetPixels, 0), paintTestPalette()); }

// Makes a single move, straight to the end point, with the button held throughout. The selection
// tool places a dragged picture from the latest point alone, so no steps between are needed.
void drag(PaintCanvas& c, PaintPoint from, PaintPoint to) {
    c.MouseDown(from);
    c.MouseMove(to, true);
    c.MouseUp(true);
}

// Paint of colour 60 at (100..104, 50) and a slot pixel at (405, 200).
PaintCanvas paintedCanvas() {
    // The row of 60 is drawn with the tool a new canvas starts with, so this must come before
    // SelectTool. The slot pixel is written past the tools and needs RebuildAll to reach the
    // images.
    PaintCanvas c = blankCanvas();
    c.SetColor(60);
    drag(c, {400, 200}, {404, 200});
    c.paint()[at(405, 200)] = 176;
    c.RebuildAll();
    return c;
}

TEST(Selection, ABandLiftsTheOrdinaryPaintWhichMovesAndIsPutDown) {
    PaintCanvas c = paintedCanvas();
    ASSERT_TRUE(c.SelectTool(1903));
    // The band covers columns 399 to 405 and rows 199 to 201, since its far edge is excluded; the
    // slot pixel at 405 is therefore inside it.
    drag(c, {399, 199}, {406, 202});
    SelectionTool& s = c.selection();
    ASSERT_TRUE(s.floating());
    EXPECT_EQ(s.picture().width, 7);
    EXPECT_EQ(s.picture().height, 3);
    EXPECT_EQ(c.paint()[at(400, 200)], 0);
    EXPECT_EQ(c.paint()[at(405, 200)], 176); // slot colours stay in the layer
    // The lifted paint shows only in the floating picture: the work image has already fallen back
    // to the colour beneath, 35.
    EXPECT_EQ(c.shownImage()[at(400, 200)], 60);
    EXPECT_EQ(c.workImage()[at(400, 200)], 35);
    // Dragged from inside it by (10, 20), then put down by another tool.
    drag(c, {401, 200}, {411, 220});
    EXPECT_EQ(s.picture().x, 409);
    EXPECT_EQ(s.picture().y, 219);
    // Changing the tool deactivates the selection tool, which puts the picture down. Its paint
    // moved from columns 400 to 404 to columns 410 to 414.
    c.SelectTool(1900);
    EXPECT_FALSE(s.floating());
    for (int x = 410; x <= 414; ++x) EXPECT_EQ(c.workImage()[at(x, 220)], 60) << x;
    EXPECT_EQ(c.workImage()[at(400, 200)], 35);
    // Equal over the whole sheet, so no dot of the frame is left behind either.
    EXPECT_EQ(c.shownImage(), c.workImage());
    // Undo takes back the whole move.
    c.Undo();
    EXPECT_EQ(c.workImage()[at(400, 200)], 60);
    EXPECT_EQ(c.workImage()[at(410, 220)], 35);
}

TEST(Selection, ABandOfNoWidthOrHeightFloatsNothing) {
    PaintCanvas c = paintedCanvas();
    c.SelectTool(1903);
    // Both bands cross the painted row, the first with width 0 and the second with height 0, so
    // paint would be lost if either were lifted.
    drag(c, {400, 190}, {400, 210});
    EXPECT_FALSE(c.selection().floating());
    drag(c, {390, 200}, {410, 200});
    EXPECT_FALSE(c.selection().floating());
    EXPECT_EQ(c.paint()[at(400, 200)], 60);
}

TEST(Selection, UndoWhileFloatingBringsBackThePaintItCameFrom) {
    PaintCanvas c = paintedCanvas();
    const std::vector<uint8_t> before = c.workImage();
    c.SelectTool(1903);
    drag(c, {399, 199}, {406, 202});
    c.Undo();
    EXPECT_FALSE(c.selection().floating());
    EXPECT_EQ(c.workImage(), before);
    // Undo has to drop the floating picture as well as restore the layer, or the paint would show
    // twice.
    EXPECT_EQ(c.shownImage(), before);
}

TEST(Selection, APictureFloatsCentredAndLosesWhatLiesOffTheSheet) {
    PaintCanvas c = blankCanvas();
    c.SelectTool(1903);
    std::string why;
    ASSERT_TRUE(c.selection().Float(c, {0, 0, 20, 2, std::vector<uint8_t>(40, 70)}, &why));
    // (420 - 20) / 2 = 200 and (420 - 2) / 2 = 209.
    EXPECT_EQ(c.selection().picture().x, 200);
    EXPECT_EQ(c.selection().picture().y, 209);
    EXPECT_EQ(c.shownImage()[at(200, 209)], 70);
    EXPECT_EQ(c.workImage()[at(200, 209)], 0); // outside the body parts
    // Gripped at its top left pixel, the picture lands at exactly (410, 0) and spans columns 410
    // to 429. Unclipped, columns 420 to 429 of row 1 would fall on columns 0 to 9 of row 2, which
    // the second loop checks.
    drag(c, {200, 209}, {410, 0}); // to x 410: ten columns stay on the sheet
    c.SelectTool(1900);
    for (int x = 410; x < 420; ++x) EXPECT_EQ(c.workImage()[at(x, 1)], 70) << x;
    // The ten columns past the edge are lost, not carried into the next rows.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(c.paint()[at(x, 2)], 0) << x;
    EXPECT_TRUE(c.dirty());
}

TEST(Selection, PicturesOfNoSizeOrAboveTheBoundAreRefused) {
    PaintCanvas c = blankCanvas();
    const std::vector<uint8_t> before = c.paint();
    // The pixel counts agree with the sides, so it is the bound on a side, or the side of 0, that
    // refuses each of these.
    const FloatingPicture refused[] = {
        {0, 0, 4097, 1, std::vector<uint8_t>(4097, 70)},
        {0, 0, 1, 4097, std::vector<uint8_t>(4097, 70)},
        {0, 0, 0, 5, {}},
    };
    for (const FloatingPicture& p : refused) {
        std::string why;
        EXPECT_FALSE(c.selection().Float(c, p, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(c.selection().floating());
    }
    EXPECT_EQ(c.paint(), before);
    // Exactly 4096 is still accepted, and the reason may be null.
    EXPECT_TRUE(c.selection().Float(c, {0, 0, 4096, 1, std::vector<uint8_t>(4096, 70)}, nullptr));
}

} // namespace

namespace {

TEST(Selection, CutOfAPastedPictureAlsoClearsThePaintUnderIt) {
    PaintCanvas c = blankCanvas();
    c.SetColor(60);
    drag(c, {205, 209}, {214, 209});
    c.SelectTool(1903);
    // All 40 pixels are transparent, so the painted row can vanish only through Cut clearing the
    // rectangle, columns 200 to 219.
    ASSERT_TRUE(c.selection().Float(c, {0, 0, 20, 2, std::vector<uint8_t>(40, 0)}, nullptr));
    c.selection().Cut(c);
    EXPECT_FALSE(c.selection().floating());
    for (int x = 205; x <= 214; ++x) EXPECT_EQ(c.paint()[at(x, 209)], 0) << x;
    EXPECT_EQ(c.workImage()[at(210, 209)], 0); // between the panels: no body colour
    // Float took the snapshot before Cut, so one Undo brings the row back.
    c.Undo();
    EXPECT_EQ(c.workImage()[at(210, 209)], 60);
}

} // namespace

namespace {

// A hand-drawn 3 x 2 picture:  61 62 63
//                              64 65 66
FloatingPicture handDrawn() { return {10, 20, 3, 2, {61, 62, 63, 64, 65, 66}}; }

// Unequal sides and six different colours make a swapped width and height, or a turn the wrong
// way, show up in the pixel order.
TEST(Selection, MirrorFlipAndQuarterTurnsOfAnOddSizedPicture) {
    const struct {
        const char* name;
        std::vector<PaintTurn> turns;
        int32_t width, height;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {"mirror", {PaintTurn::mirror}, 3, 2, {63, 62, 61, 66, 65, 64}},
        {"flip", {PaintTurn::flip}, 3, 2, {64, 65, 66, 61, 62, 63}},
        {"90", {PaintTurn::clockwise}, 2, 3, {64, 61, 65, 62, 66, 63}},
        {"180", {PaintTurn::clockwise, PaintTurn::clockwise}, 3, 2, {66, 65, 64, 63, 62, 61}},
        {"270", {PaintTurn::clockwise, PaintTurn::clockwise, PaintTurn::clockwise}, 2, 3, {63, 66, 62, 65, 61, 64}},
        {"counterclockwise", {PaintTurn::counterclockwise}, 2, 3, {63, 66, 62, 65, 61, 64}},
        {"mirror twice", {PaintTurn::mirror, PaintTurn::mirror}, 3, 2, {61, 62, 63, 64, 65, 66}},
        {"there and back", {PaintTurn::clockwise, PaintTurn::counterclockwise}, 3, 2, {61, 62, 63, 64, 65, 66}},
    };
    for (const auto& c : cases) {
        FloatingPicture p = handDrawn();
        for (PaintTurn t : c.turns) p = paintTurnPicture(p, t);
        EXPECT_EQ(p.width, c.width) << c.name;
        EXPECT_EQ(p.height, c.height) << c.name;
        EXPECT_EQ(p.pixels, c.pixels) << c.name;
    }
}

TEST(Selection, AQuarterTurnKeepsTheCentreAndIsPutDownTurned) {
    PaintCanvas c = blankCanvas();
    c.SetColor(60);
    // Three different colours show which way the row turned: clockwise, the left pixel must end on
    // top.
    c.paint()[at(10, 10)] = 61;
    c.paint()[at(11, 10)] = 62;
    c.paint()[at(12, 10)] = 63;
    c.RebuildAll();
    EXPECT_FALSE(c.Turn(PaintTurn::clockwise)); // the pen turns nothing
    c.SelectTool(1903);
    EXPECT_FALSE(c.Turn(PaintTurn::clockwise)); // nothing floats
    drag(c, {10, 10}, {13, 11});
    ASSERT_TRUE(c.selection().floating());
    // Resets the changed mark so that the check after the turn sees only what Turn itself set.
    c.setClean();
    ASSERT_TRUE(c.Turn(PaintTurn::clockwise));
    EXPECT_TRUE(c.dirty());
    const FloatingPicture& p = c.selection().picture();
    // The 3 x 1 row at (10, 10) turns about its middle pixel (11, 10): x = 10 + 1 - 0 and y = 10 +
    // 0 - 1. The extra parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array{p.x, p.y, p.width, p.height}), (std::array{11, 9, 1, 3}));
    EXPECT_EQ(c.shownImage()[at(11, 9)], 61);
    EXPECT_EQ(c.shownImage()[at(12, 10)], c.workImage()[at(12, 10)]); // the old place shows the car
    c.SelectTool(1900);
    EXPECT_EQ(c.paint()[at(11, 9)], 61);
    EXPECT_EQ(c.paint()[at(11, 10)], 62);
    EXPECT_EQ(c.paint()[at(11, 11)], 63);
    EXPECT_EQ(c.paint()[at(10, 10)], 0);
    EXPECT_EQ(c.paint()[at(12, 10)], 0);
    // The whole turn and move are one operation to undo.
    c.Undo();
    EXPECT_EQ(c.paint()[at(10, 10)], 61);
    EXPECT_EQ(c.paint()[at(11, 9)], 0);
}

} // namespace
