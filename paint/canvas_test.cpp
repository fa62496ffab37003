/*
 * Drives a PaintCanvas as its view and frame would, with mouse events and command numbers, and
 * compares the layers, panel colours, palette and flags that result. Small areas of a layer are
 * turned into rows of characters by one key, which also serves to draw marks into an otherwise
 * empty template. Most positions lie near one spot of open body, where an unpainted pixel of the
 * work image reads 'a' and one of the paint layer '.'. Tests build their own canvas; those that
 * loop over cases on a shared one depend on the order of the cases.
 */
#include "paint/canvas.h"
#include "paint/paint_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

// Small pictures drawn by hand: each character one pixel, by this key.
const std::map<char, uint8_t> kKey = {{'.', 0},  {'a', 35}, {'b', 60}, {'c', 70},
                                      {'#', 183}, {'s', 176}, {'w', 50}, {'f', 5}};

char keyOf(uint8_t v) {
    for (const auto& [c, value] : kKey)
        if (value == v) return c;
    // A value outside the key shows as '?', so an unexpected colour fails the comparison visibly
    // instead of passing for another.
    return '?';
}

std::vector<std::string> window(const std::vector<uint8_t>& layer, int x, int y, int w, int h) {
    std::vector<std::string> rows;
    for (int j = 0; j < h; ++j) {
        std::string row;
        // The layers are stored row by row, so a pixel's index is y times the sheet's side plus x.
        for (int i = 0; i < w; ++i) row += keyOf(layer[size_t((y + j) * kSheetSide + x + i)]);
        rows.push_back(row);
    }
    return rows;
}

// A character missing from the key makes at() throw, so a typing slip in a picture cannot pass as
// a pixel.
void draw(std::vector<uint8_t>& layer, int x, int y, const std::vector<std::string>& rows) {
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i)
            layer[size_t((y + int(j)) * kSheetSide + x + int(i))] = kKey.at(rows[j][i]);
}

// The flank (region 10, panel 0) is open body around (400, 200); (2, 2) lies
// outside every panel.
constexpr PaintPoint kFlank{400, 200};

// The marks go into the template, not the paint. The default corner puts kFlank at column 2, row 2
// of the picture.
PaintCanvas canvasWith(const std::vector<std::string>& marks = {}, int x = 398, int y = 198) {
    std::vector<uint8_t> t(kSheetPixels, 0);
    draw(t, x, y, marks);
    return PaintCanvas(std::move(t), paintTestPalette());
}

// The move to the same point imitates a click during which the mouse reports its position once
// more; a tool must not count it as a second step.
void click(PaintCanvas& c, PaintPoint p) {
    c.MouseDown(p);
    c.MouseMove(p, true);
    c.MouseUp(true);
}

void drag(PaintCanvas& c, std::initializer_list<PaintPoint> path) {
    c.MouseDown(*path.begin());
    // The loop starts with the first point again, so each drag also contains a move that goes
    // nowhere.
    for (PaintPoint p : path) c.MouseMove(p, true);
    c.MouseUp(true);
}

TEST(PaintCanvas, ANewCarShowsTheBodyColourInsideThePanels) {
    PaintCanvas c = canvasWith();
    EXPECT_EQ(c.workImage()[size_t(kFlank.y * kSheetSide + kFlank.x)], 35);
    EXPECT_EQ(c.workImage()[2 * kSheetSide + 2], 0);
    // Paint in the body's own colour is transparent once composed.
    EXPECT_EQ(c.paintLayer()[size_t(kFlank.y * kSheetSide + kFlank.x)], 0);
    EXPECT_FALSE(c.dirty());
}

TEST(PaintTools, APenClickLeavesOneDotOfTheBrushWidth) {
    // The clicked point is column 2, row 2 of each picture. Even widths have no middle pixel and
    // reach one further up and left: width 2 covers x 399-400 and y 199-200. Width 4 is the first
    // of these with its corners cut.
    const std::vector<std::pair<int32_t, std::vector<std::string>>> cases = {
        {9149, {".....", ".....", "..b..", ".....", "....."}},
        {9150, {".....", ".bb..", ".bb..", ".....", "....."}},
        {9151, {".....", ".bbb.", ".bbb.", ".bbb.", "....."}},
        {9152, {".bb..", "bbbb.", "bbbb.", ".bb..", "....."}},
    };
    for (const auto& [command, dot] : cases) {
        SCOPED_TRACE(command);
        // A new canvas for each width keeps an earlier, larger or smaller dot out of the picture.
        PaintCanvas c = canvasWith();
        c.SetColor(60);
        c.SetBrushSize(command);
        click(c, kFlank);
        EXPECT_EQ(window(c.paintLayer(), 398, 198, 5, 5), dot);
        EXPECT_TRUE(c.dirty());
    }
}

TEST(PaintTools, APenStrokeJoinsItsPointsAndStopsAtTemplateMarks) {
    PaintCanvas c = canvasWith({"...#....", "...#....", "...#...."});
    c.SetColor(60);
    // Three points give two segments, along the row to x 404 and then down to y 200. The mark
    // column at x 401 interrupts the first, and the stroke goes on behind it.
    drag(c, {{398, 198}, {404, 198}, {404, 200}});
    EXPECT_EQ(window(c.workImage(), 398, 198, 8, 3), (std::vector<std::string>{"bbb#bbba", "aaa#aaba", "aaa#aaba"}));
    // No paint lies under the mark.
    EXPECT_EQ(window(c.paintLayer(), 398, 198, 8, 1), (std::vector<std::string>{"bbb.bbb."}));
}

TEST(PaintTools, PaintInTheBodyColourShowsALaterBodyColour) {
    PaintCanvas c = canvasWith();
    c.SetColor(35);
    drag(c, {{398, 198}, {400, 198}});
    // Colour 35 ends up as 0 in the paint layer, which means transparent. That is why the
    // recoloured body shows through the stroke below.
    EXPECT_EQ(window(c.paintLayer(), 398, 198, 3, 1), (std::vector<std::string>{"..."}));
    c.SetColor(60);
    c.ColourPanel(0, 0);
    EXPECT_EQ(window(c.workImage(), 398, 198, 3, 1), (std::vector<std::string>{"bbb"}));
    EXPECT_EQ(c.model().colours[0].value, 60);
}

TEST(PaintTools, TheLineLeavesNoTrailAndLacksItsEndPixel) {
    PaintCanvas c = canvasWith();
    c.SetColor(60);
    c.SelectTool(1905);
    // The moves pull the line's end through two other places before it settles at (404, 200). Only
    // the segment from the start to that last point may remain, and its pixel at x 404 is left
    // out.
    drag(c, {{398, 198}, {404, 198}, {402, 200}, {404, 200}});
    EXPECT_EQ(window(c.paintLayer(), 398, 198, 8, 3),
              (std::vector<std::string>{"bb......", "..bb....", "....bb.."}));
    PaintCanvas d = canvasWith();
    d.SetColor(60);
    d.SelectTool(1905);
    // A line without length keeps its one pixel, although a longer one lacks its last.
    click(d, kFlank);
    EXPECT_EQ(window(d.paintLayer(), 399, 199, 3, 3), (std::vector<std::string>{"...", ".b.", "..."}));
}

TEST(PaintTools, TheFillIsBoundedByTemplateMarksNotByPanels) {
    const std::vector<std::string> box = {"#####", "#...#", "#.#.#", "#####"};
    PaintCanvas c = canvasWith(box);
    c.ClearDecals(); // no paint anywhere, none under the marks either
    c.SetColor(60);
    c.SelectTool(1902);
    // The box encloses five open pixels around an inner mark. They turn to 'b', while the 'a'
    // border around the box shows that nothing leaked out.
    click(c, {399, 199});
    EXPECT_EQ(window(c.workImage(), 397, 197, 7, 6),
              (std::vector<std::string>{"aaaaaaa", "a#####a", "a#bbb#a", "a#b#b#a", "a#####a", "aaaaaaa"}));
    // Outside the box the fill runs over every panel: the whole open sheet.
    click(c, {300, 50});
    // This pixel belongs to no panel, so the fill reached it by crossing a panel's edge.
    EXPECT_EQ(c.workImage()[2 * kSheetSide + 2], 60);
    EXPECT_EQ(c.workImage()[size_t(270 * kSheetSide + 250)], 60); // the engine deck
}

TEST(PaintTools, AFillOnAFixedMarkPaintsNothingButCanBeUndone) {
    PaintCanvas c = canvasWith({"#"});
    c.SelectTool(1902);
    const std::vector<uint8_t> before = c.workImage();
    click(c, {398, 198});
    EXPECT_EQ(c.workImage(), before);
    // The click still counts as an operation: it took its snapshot and marked the car changed,
    // even though the image is the same.
    EXPECT_TRUE(c.dirty());
    EXPECT_TRUE(c.paintUndoValid());
}

TEST(PaintTools, ThePickerTakesOnlyOrdinaryColours) {
    // Template pixels at (398 + i, 198): fixed 5, colour 50, mark 183, slot 176, paintable 70 and 60.
    PaintCanvas c = canvasWith({"fw#scb"});
    const std::vector<std::pair<int, int32_t>> cases = {
        {0, 25}, {1, 25}, {2, 25}, {3, 35}, {4, 70}, {5, 60}, {-396, 25} /* (2, 198): 0 */};
    for (const auto& [i, colour] : cases) {
        SCOPED_TRACE(i);
        // Colour 25 occurs nowhere in the picture, so finding it afterwards means that the pick
        // was refused.
        c.SetColor(25);
        // Choosing the pen before the picker makes the pen the tool to return to, even when the
        // last round left the picker current.
        ASSERT_TRUE(c.SelectTool(1900));
        ASSERT_TRUE(c.SelectTool(1906));
        click(c, {398 + i, 198});
        EXPECT_EQ(c.currentColour(), colour);
        // A pick makes the tool used before current again.
        EXPECT_EQ(c.currentTool(), colour == 25 ? toolPicker : toolPen);
    }
}

TEST(PaintTools, TheNearestOrdinaryColourIsNeverASlotOrFifty) {
    std::array<uint32_t, 256> palette = paintTestPalette();
    // Entry 50 would now be an exact match, so the search has to leave it out on purpose and
    // settle for a worse one.
    palette[176] = palette[50];
    const int32_t v = paintNearestOrdinary(palette, 176);
    EXPECT_TRUE(isPaintable(v) && v != 50) << v;
    palette[176] = palette[130];
    EXPECT_EQ(paintNearestOrdinary(palette, 176), 130);
}

TEST(PaintTools, TheBodyColourToolColoursThePanelUnderIt) {
    PaintCanvas c = canvasWith({"s"}, 2, 2);
    c.SetColor(70);
    c.SelectTool(1904);
    click(c, kFlank);
    EXPECT_EQ(c.panelColour(0), 70);
    // Panel 0 has no slot, so the pixel itself must carry the new colour.
    EXPECT_EQ(c.workImage()[size_t(kFlank.y * kSheetSide + kFlank.x)], 70);
    // A pixel of slot 176 colours panel 14 through the palette.
    click(c, {2, 2});
    EXPECT_EQ(c.panelColour(14), 70);
    // Here the pixel keeps the value 176 and the palette entry changes, so the check is on the
    // palette.
    EXPECT_EQ(c.palette()[176], c.palette()[70]);
    c.Undo();
    EXPECT_EQ(c.panelColour(14), 35);
    EXPECT_EQ(c.palette()[176], c.palette()[35]);
    // One level of undo: the earlier click on the flank stays.
    EXPECT_EQ(c.panelColour(0), 70);
}

TEST(PaintCanvas, ShadesComeFromTheCurrentColoursRamp) {
    const std::vector<std::pair<int32_t, std::array<int, 7>>> cases = {
        {37, {37, 35, 36, 37, 38, 39, 35}}, {58, {58, 56, 57, 58, 59, 60, 35}}, {50, {50, 46, 47, 48, 49, 50, 35}}};
    for (const auto& [colour, expect] : cases) {
        PaintCanvas c = canvasWith();
        c.SetColor(colour);
        const int shades[] = {0, 1, 2, 3, 4, 5, 35};
        // ColourPanel does not alter the current colour, so the shades can be tried in turn on one
        // canvas. For 50 the ramp starts at 46, which makes shade 5 the colour itself.
        for (int i = 0; i < 7; ++i) {
            c.ColourPanel(1, shades[i]);
            EXPECT_EQ(c.panelColour(1), expect[size_t(i)]) << colour << " shade " << shades[i];
        }
    }
}

TEST(PaintCanvas, UndoTakesBackTheLastOperationAndASecondUndoRedoesIt) {
    PaintCanvas c = canvasWith();
    c.SetColor(60);
    const std::vector<uint8_t> blank = c.workImage();
    click(c, {400, 200});
    const std::vector<uint8_t> one = c.workImage();
    click(c, {410, 200});
    const std::vector<uint8_t> two = c.workImage();
    // Clearing the flag first proves that the Undo itself sets it.
    c.setClean();
    c.Undo();
    EXPECT_TRUE(c.dirty()); // the car differs from the one saved
    EXPECT_EQ(c.workImage(), one); // one level only
    c.Undo();
    EXPECT_EQ(c.workImage(), two);
    // After a body colour change only that change is undone.
    c.SetColor(70);
    c.ColourPanel(0, 0);
    c.Undo();
    // The image equals the one with both dots, so undoing the panel's colour left the paint alone.
    EXPECT_EQ(c.workImage(), two);
    c.Undo();
    EXPECT_EQ(c.panelColour(0), 70);
    c.Undo();
    EXPECT_EQ(c.panelColour(0), 35);
    // The panel is back at 35, yet the dots remain: the repeated Undos toggled the body change and
    // never went on to the paint.
    EXPECT_NE(c.workImage(), blank);
}

TEST(PaintCanvas, ClearBodyAndClearDecalsAreUndoable) {
    PaintCanvas c = canvasWith();
    c.SetColor(60);
    click(c, kFlank);
    c.ColourPanel(3, 0);
    c.ClearBody();
    EXPECT_EQ(c.panelColour(3), 35);
    c.Undo();
    EXPECT_EQ(c.panelColour(3), 60);
    // Taken after the body undo, so it holds both the dot and panel 3 in colour 60. ClearDecals
    // then replaces the body undo with a paint undo.
    const std::vector<uint8_t> painted = c.workImage();
    c.ClearDecals();
    EXPECT_EQ(c.paintLayer(), std::vector<uint8_t>(kSheetPixels, 0));
    c.Undo();
    EXPECT_EQ(c.workImage(), painted);
}

TEST(PaintCanvas, ALoadedCarTakesItsColoursAndLeavesNothingToUndo) {
    PaintCanvas source = canvasWith();
    source.SetColor(60);
    click(source, kFlank);
    // Painting handed the work image to the model, so this copy carries the dot in its texture.
    // The colours are then edited by hand to reach the three kinds of entry.
    PaintCarModel car = source.model();
    car.colours[1].value = 70;  // panel 1
    car.colours[2].value = 300; // out of the palette: kept as it was
    car.colours[6].value = 80;  // slot 181
    PaintCanvas c = canvasWith();
    c.LoadCar(car);
    EXPECT_EQ(c.panelColour(1), 70);
    EXPECT_EQ(c.panelColour(2), 35);
    // A slot panel's loaded colour arrives through the palette; entry 181 now equals entry 80.
    EXPECT_EQ(c.palette()[181], c.palette()[80]);
    EXPECT_EQ(c.workImage()[size_t(kFlank.y * kSheetSide + kFlank.x)], 60);
    EXPECT_FALSE(c.dirty());
    const std::vector<uint8_t> loaded = c.workImage();
    // Undo right after loading must neither empty the sheet nor bring back the new car's colours.
    c.Undo();
    EXPECT_EQ(c.workImage(), loaded);
    EXPECT_EQ(c.panelColour(1), 70);
}

TEST(PaintCanvas, ToolsAndBrushesByCommand) {
    PaintCanvas c = canvasWith();
    // One past the last tool and one before the first; both must leave the pen current.
    EXPECT_FALSE(c.SelectTool(1907));
    EXPECT_FALSE(c.SelectTool(1899));
    EXPECT_EQ(c.currentTool(), toolPen);
    EXPECT_TRUE(c.SelectTool(1902));
    EXPECT_EQ(c.currentTool(), toolFill);
    // The order matters: the last two commands lie outside the range and must keep the 8 that 9154
    // set.
    const std::pair<int32_t, int32_t> widths[] = {{9149, 1}, {9150, 2}, {9151, 3}, {9152, 4}, {9153, 6}, {9154, 8},
                                                  {9155, 8}, {9148, 8}};
    for (const auto& [command, width] : widths) {
        c.SetBrushSize(command);
        EXPECT_EQ(c.brushWidth(), width) << command;
    }
}

} // namespace

namespace {

TEST(PaintCanvas, ShadeCommandsGiveTheirGroupsStepsOfTheColoursRamp) {
    const struct {
        int32_t command, colour;
        std::vector<std::pair<int, int>> panels; // panel, colour
    } cases[] = {
        {9128, 37, {{6, 35}, {7, 36}, {8, 37}, {9, 37}, {10, 37}, {11, 38}}},
        {9128, 58, {{6, 56}, {7, 57}, {8, 58}, {9, 58}, {10, 58}, {11, 59}}},
        {9130, 172, {{0, 172}, {1, 174}}},
        {9129, 27, {{2, 26}, {3, 27}, {4, 28}, {5, 29}}},
        {9127, 50, {{12, 47}, {13, 48}, {14, 49}}},
        {9126, 100, {{15, 97}, {16, 97}, {17, 99}}},
    };
    for (const auto& c : cases) {
        PaintCanvas canvas = canvasWith();
        canvas.SetColor(c.colour);
        canvas.Shade(c.command);
        for (int p = 0; p < kPanelCount; ++p) {
            const auto it = std::find_if(c.panels.begin(), c.panels.end(), [p](auto& e) { return e.first == p; });
            // Panels outside the group must still have the default colour, which catches a command
            // that reaches too far.
            EXPECT_EQ(canvas.panelColour(p), it == c.panels.end() ? 35 : it->second)
                << c.command << " colour " << c.colour << " panel " << p;
        }
        EXPECT_TRUE(canvas.dirty());
        // One Undo takes the whole group back.
        canvas.Undo();
        for (int p = 0; p < kPanelCount; ++p) EXPECT_EQ(canvas.panelColour(p), 35) << c.command << " panel " << p;
    }
    PaintCanvas canvas = canvasWith();
    canvas.Shade(9131);
    // A command without a group must not even mark the car as changed.
    EXPECT_FALSE(canvas.dirty());
}

} // namespace
