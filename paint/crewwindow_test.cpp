/*
 * Drives the pit crew and helmet window through a complete main frame: a test typically chooses a
 * colour on the canvas, clicks a button or triggers an action by its number, then compares what
 * the window and the car hold. A shared fixture builds a new frame before each test and gives it
 * pictures drawn in code, so no picture files are needed beforehand. The central check is that a
 * slot's colour agrees in the view, on its button and in the car's colour table. Further tests
 * save and reopen a car, write and read the picture files, and go through help mode.
 */
#include "paint/crewwindow.h"

#include "paint/bodybars.h"
#include "paint/colorbutton.h"
#include "paint/frame.h"
#include "paint/paint_testing.h"
#include "paint/sheet.h"
#include "platform/ui/filedlg.h"
#include "platform/win/msgbox.h"

#include <QAction>

#include <gtest/gtest.h>

#include <set>

namespace {

namespace fs = std::filesystem;

struct CrewTest : ::testing::Test {
    PaintTempDir temp;
    std::unique_ptr<PintoraFrame> frame;
    void SetUp() override {
        // The application comes first, since Qt widgets can't be built without one.
        paintTestApp();
        winResetMessageBoxes();
        frame = std::make_unique<PintoraFrame>(sheetTemplate(), paintTestPalette());
        frame->setCrewPictures(paintCrewPictures(paintTestPalette()));
    }
    PitCrewAndHelmetFrame& crew() { return frame->crewWindow(); }
    int slot(int s) { return crew().view().slotColor(s); }
    // The car's colour table entry of a crew region.
    int32_t region(int32_t id) {
        for (const CarColour& c : frame->canvas().model().colours)
            if (c.id == id) return c.value;
        return -1;
    }
    // Checks the three places ChangeSlot writes: the view, the button and the car. A change that
    // reaches only some of them fails here.
    void expectSlot(int s, int colour) {
        EXPECT_EQ(slot(s), colour) << "slot " << s;
        EXPECT_EQ(crew().slotButton(s)->colour(), colour) << "button " << s;
        EXPECT_EQ(region(kFirstCrewRegion + s), colour) << "region " << kFirstCrewRegion + s;
    }
    // Clicks on slot buttons and on suit or helmet pictures take the canvas's current colour, so
    // this comes before them.
    void choose(int colour) { frame->canvas().SetColor(colour); }
};

// The cases run in turn on the same suit without a reset. Colours 50 and 51 are neighbours in
// different ramps: 50 gives 46, 48, 50, while 51 starts its own.
TEST_F(CrewTest, ASuitPictureGivesItsSlotsTheFirstThirdAndFifthShade) {
    const struct {
        int colour;
        int s0, s1, s2;
    } cases[] = {{37, 35, 37, 39}, {50, 46, 48, 50}, {51, 51, 53, 55}, {25, 25, 27, 29}};
    for (const auto& c : cases) {
        choose(c.colour);
        paintClick(crew().suitPicture(3));
        expectSlot(9, c.s0);
        expectSlot(10, c.s1);
        expectSlot(11, c.s2);
        // Suit 3 owns slots 9-11; 8 and 12 belong to its neighbours and must keep the default.
        expectSlot(8, kDefaultBodyColour);
        expectSlot(12, kDefaultBodyColour);
    }
    EXPECT_TRUE(frame->canvas().dirty());
    // Undo swaps the suit's three slots back, a second Undo redoes.
    crew().view().Undo();
    // The last click put 25 over the 51 of the case before, so one undo gives 51, not the default.
    expectSlot(9, 46 + 5);
    crew().view().Undo();
    expectSlot(9, 25);
    expectSlot(11, 29);
}

TEST_F(CrewTest, ClearHelmetThenUndoRestoresAndASecondUndoClearsAgain) {
    for (int i = 0; i < 8; ++i) {
        // Eight different colours, so a slot restored from the wrong place would show.
        choose(60 + i);
        paintClick(crew().slotButton(30 + i));
    }
    choose(70);
    paintClick(crew().slotButton(2));
    frame->action(9133)->trigger();
    for (int i = 0; i < 8; ++i) expectSlot(30 + i, kDefaultBodyColour);
    crew().view().Undo();
    for (int i = 0; i < 8; ++i) expectSlot(30 + i, 60 + i);
    expectSlot(2, 70);
    crew().view().Undo();
    for (int i = 0; i < 8; ++i) expectSlot(30 + i, kDefaultBodyColour);
    // Clear Suits takes the thirty suit slots only, as one step.
    frame->action(9132)->trigger();
    expectSlot(2, kDefaultBodyColour);
    // This undoes the suits' clear, the latest step; slot 30 stays at the default from the
    // helmet's clear redone before it.
    crew().view().Undo();
    expectSlot(2, 70);
    expectSlot(0, kDefaultBodyColour);
    expectSlot(30, kDefaultBodyColour);
}

TEST_F(CrewTest, AHelmetPictureSetsItsSlotAsItsButtonDoes) {
    for (int i = 0; i < 8; ++i) {
        choose(100 + i);
        paintClick(crew().helmetPicture(i));
        expectSlot(30 + i, 100 + i);
        // A new frame takes the click on the ordinary button, so the two routes are compared from
        // the same colour and the same unchanged slot.
        PintoraFrame other(sheetTemplate(), paintTestPalette());
        other.canvas().SetColor(100 + i);
        paintClick(other.crewWindow().slotButton(30 + i));
        EXPECT_EQ(other.crewWindow().view().slotColor(30 + i), 100 + i);
        EXPECT_EQ(other.crewWindow().view().undoMode(), crew().view().undoMode());
        EXPECT_EQ(other.crewWindow().slotButton(30 + i)->colour(), 100 + i);
        EXPECT_TRUE(other.canvas().dirty());
        // Its undo takes that one slot back.
        crew().view().Undo();
        expectSlot(30 + i, kDefaultBodyColour);
        crew().view().Undo();
    }
}

TEST_F(CrewTest, TheCrewUndoAndTheCanvasUndoKeepToTheirOwn) {
    choose(60);
    paintClick(frame->panelBar().button(3));
    // The slot is changed after the panel, so an undo shared by both would take the slot first.
    choose(80);
    paintClick(crew().slotButton(5));
    // The canvas's Undo takes the panel back, not the slot.
    frame->action(24321)->trigger();
    EXPECT_EQ(frame->canvas().panelColour(3), kDefaultBodyColour);
    expectSlot(5, 80);
    frame->action(24321)->trigger();
    EXPECT_EQ(frame->canvas().panelColour(3), 60);
    // The crew's Undo takes the slot back, not the panel.
    crew().view().Undo();
    expectSlot(5, kDefaultBodyColour);
    EXPECT_EQ(frame->canvas().panelColour(3), 60);
    // Ctrl+Z of the crew window is the crew's.
    for (QAction* a : crew().actions())
        if (a->shortcut() == QKeySequence::Undo) a->trigger();
    // This was the crew's second undo, so it redoes and the slot is 80 again.
    expectSlot(5, 80);
    EXPECT_EQ(frame->canvas().panelColour(3), 60);
}

TEST_F(CrewTest, ACarSavedWithCrewColoursOpensWithThemAndNothingToUndo) {
    choose(90);
    paintClick(crew().suitPicture(0));
    choose(140);
    paintClick(crew().slotButton(37));
    const fs::path car = temp.path / "crew.car";
    // The replaced back end answers the save dialog with a fixed path, so no dialog waits for
    // input; the empty function afterwards takes it out again.
    uiSetFileDialogBackEnd([car](const FileDialogRequest&) { return QString::fromStdString(car.string()); });
    frame->action(24334)->trigger();
    uiSetFileDialogBackEnd({});
    ASSERT_TRUE(fs::exists(car));
    EXPECT_FALSE(frame->canvas().dirty());

    PintoraFrame opened(sheetTemplate(), paintTestPalette());
    // Slot 37 is coloured first so that the load has both an old colour to replace and an undo
    // step to drop.
    opened.canvas().SetColor(60);
    paintClick(opened.crewWindow().slotButton(37));
    ASSERT_TRUE(opened.OpenCar(car.string()));
    PitCrewAndHelmetWindowView& view = opened.crewWindow().view();
    // Colour 90 lies in the ramp starting at 86, hence 86, 88 and 90 for suit 0.
    const int want[] = {86, 88, 90};
    for (int s = 0; s < 3; ++s) EXPECT_EQ(view.slotColor(s), want[s]);
    EXPECT_EQ(view.slotColor(37), 140);
    EXPECT_EQ(opened.crewWindow().slotButton(37)->colour(), 140);
    EXPECT_EQ(opened.canvas().model().colours, frame->canvas().model().colours);
    EXPECT_FALSE(opened.canvas().dirty());
    EXPECT_EQ(view.undoMode(), PitCrewAndHelmetWindowView::undoNothing);
    view.Undo();
    EXPECT_EQ(view.slotColor(37), 140);
    EXPECT_FALSE(opened.canvas().dirty());

    // A new car: every slot 35, nothing to undo, nothing changed.
    opened.action(24331)->trigger();
    for (int s = 0; s < kCrewSlotCount; ++s) EXPECT_EQ(view.slotColor(s), kDefaultBodyColour) << s;
    view.Undo();
    EXPECT_EQ(view.slotColor(37), kDefaultBodyColour);
    EXPECT_FALSE(opened.canvas().dirty());
}

// A car file's crew colour outside 1-255 leaves its slot as a new car has it,
// whatever the car before had.
TEST_F(CrewTest, ALoadedColourOutsideThePaletteIsNotTaken) {
    choose(70);
    paintClick(crew().slotButton(4));
    PaintCarModel car = frame->canvas().model();
    for (CarColour& c : car.colours) {
        // 300 and 0 lie on either side of the accepted 1-255, and 255 is its upper end.
        if (c.id == kFirstCrewRegion + 4) c.value = 300;
        if (c.id == kFirstCrewRegion + 5) c.value = 0;
        if (c.id == kFirstCrewRegion + 6) c.value = 255;
    }
    frame->canvas().LoadCar(car);
    // LoadRegionColors itself skips such values and would leave slot 4 at 70, so the default
    // expected below must come from the canvas's model as LoadCar left it.
    crew().LoadRegionColors(frame->canvas().model().colours);
    expectSlot(4, kDefaultBodyColour);
    expectSlot(5, kDefaultBodyColour);
    expectSlot(6, 255);
}

TEST_F(CrewTest, ASlotsAreaOfThePictureShowsItsColour) {
    const QImage drawn = paintCrewPictures(paintTestPalette()).crew;
    // Every slot has its area, and no other pixel lies in the slots' entries.
    std::set<int> seen;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            // pixelIndex gives the palette entry, not the colour; entries 208-245 are the 38
            // slots.
            const int v = drawn.pixelIndex(x, y);
            if (v >= crewPaletteEntry(0) && v <= crewPaletteEntry(kCrewSlotCount - 1)) seen.insert(v);
        }
    EXPECT_EQ(seen.size(), size_t(kCrewSlotCount));
    const std::array<uint32_t, 256> palette = paintTestPalette();
    choose(120);
    paintClick(crew().slotButton(33));
    const QImage shown = crew().view().shownPicture();
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const int v = drawn.pixelIndex(x, y);
            // Slot 33's entry, 241, must show colour 120, the other slots the default, and each
            // remaining entry its own palette colour.
            const uint32_t want = v == crewPaletteEntry(33) ? palette[120]
                                  : v >= crewPaletteEntry(0) && v < crewPaletteEntry(kCrewSlotCount)
                                      ? palette[kDefaultBodyColour]
                                      : palette[size_t(v)];
            // The mask drops the alpha byte that shownPicture sets; ASSERT stops at the first
            // wrong pixel of 74,412.
            ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFFu, want) << x << "," << y;
        }
}

TEST_F(CrewTest, TheWindowKeyShowsItAndClosingOnlyHidesIt) {
    frame->show();
    EXPECT_FALSE(crew().isVisible());
    EXPECT_EQ(frame->action(9147)->shortcut(), QKeySequence("Ctrl+H"));
    frame->action(9147)->trigger();
    EXPECT_TRUE(crew().isVisible());
    EXPECT_TRUE(frame->action(9147)->isChecked());
    EXPECT_EQ(crew().size(), QSize(PitCrewAndHelmetFrame::kWidth, PitCrewAndHelmetFrame::kHeight));
    crew().close();
    EXPECT_FALSE(crew().isVisible());
    EXPECT_FALSE(frame->action(9147)->isChecked());
    // The window's keys work in it too.
    EXPECT_TRUE(crew().actions().contains(frame->action(9147)));
    EXPECT_TRUE(crew().actions().contains(frame->action(9144)));
}

TEST_F(CrewTest, ThePicturesWrittenAreThePicturesRead) {
    fs::create_directories(temp.path / "pintorad");
    std::string why;
    ASSERT_TRUE(paintWriteCrewPictures(temp.path.string(), paintTestPalette(), &why)) << why;
    CrewPictures read;
    ASSERT_TRUE(paintLoadCrewPictures(temp.path.string(), read, &why)) << why;
    const CrewPictures drawn = paintCrewPictures(paintTestPalette());
    EXPECT_EQ(read.crew, drawn.crew);
    for (int i = 0; i < kHelmetParts; ++i) EXPECT_EQ(read.helmets[size_t(i)], drawn.helmets[size_t(i)]) << i;
    for (int k = 0; k < kSuits; ++k) EXPECT_EQ(read.suits[size_t(k)], drawn.suits[size_t(k)]) << k;
    // A strip of another size is refused and leaves the pictures as they were.
    ASSERT_TRUE(drawn.suits[0].save(QString::fromStdString((temp.path / kSuitPicturesFile).string()), "BMP"));
    EXPECT_FALSE(paintLoadCrewPictures(temp.path.string(), read, &why));
    EXPECT_NE(why.find("SUITS.BMP"), std::string::npos) << why;
    // The caller's pictures are replaced only when all three files pass.
    EXPECT_EQ(read.suits[9], drawn.suits[9]);
    // The crew picture is read first, so its name is reported although the suits file is still the
    // wrong size.
    fs::remove(temp.path / kCrewPictureFile);
    EXPECT_FALSE(paintLoadCrewPictures(temp.path.string(), read, &why));
    EXPECT_NE(why.find("CREW.BMP"), std::string::npos) << why;
}

// In help mode the window's buttons ask for their own topics (their ids
// are the tools' topics too) and change nothing.
TEST_F(CrewTest, InHelpModeTheButtonsAskForTheirOwnTopics) {
    frame->setHelpFile("/h/PINTORA.HLP");
    choose(60);
    const struct {
        QWidget* button;
        int32_t topic;
    } cases[] = {
        {crew().slotButton(0), PaintHelp::kCrewColoursTopic},
        {crew().helmetPicture(1), PaintHelp::kHelmetTopic},
        {crew().suitPicture(0), PaintHelp::kCrewSuitsTopic},
        {crew().suitPicture(2), PaintHelp::kCrewSuitsTopic},
    };
    QAction* helpMode = nullptr;
    for (QAction* a : frame->actions())
        if (a->shortcut() == QKeySequence(Qt::SHIFT | Qt::Key_F1)) helpMode = a;
    ASSERT_NE(helpMode, nullptr);
    const std::vector<int> before = [&] {
        std::vector<int> colours;
        for (int s = 0; s < kCrewSlotCount; ++s) colours.push_back(slot(s));
        return colours;
    }();
    for (const auto& c : cases) {
        // Help mode ends with the topic it shows, so it is switched on again for each button.
        helpMode->trigger();
        paintClick(c.button);
        ASSERT_FALSE(frame->help().calls().empty());
        EXPECT_EQ(frame->help().calls().back(), (PaintHelp::Call{"/h/PINTORA.HLP", c.topic}));
        EXPECT_FALSE(frame->help().helpMode());
    }
    EXPECT_EQ(frame->help().calls().size(), std::size(cases));
    for (int s = 0; s < kCrewSlotCount; ++s) EXPECT_EQ(slot(s), before[size_t(s)]) << "slot " << s;
    EXPECT_FALSE(frame->canvas().dirty());
    // Out of help mode the button paints again.
    paintClick(crew().slotButton(0));
    EXPECT_EQ(slot(0), 60);
}

} // namespace
