/*
 * Checks the Graphics Options dialog against the option store: options are stored, a dialog is
 * created on them, its buttons are read or changed, and IDOK or IDCANCEL is sent to see what
 * reaches the store. The two conversions of the shared Objects option are tested on their own,
 * without a dialog. Controls are found by literal ids, so a renumbering in the dialog breaks these
 * tests. The fixture resets the options around each test because the store outlives the dialogs.
 */
#include "frontend/graphicsdlg.h"

#include "frontend/frontend_testing.h"
#include "frontend/spin.h"
#include "platform/ui/controls.h"
#include "sim/options.h"

namespace {

// Each row is converted both ways, so the four stored values must survive a round trip.
TEST(GraphicsObjects, OptionThreeHoldsObjectsAndTheirTexturesTogether) {
    struct Case {
        int32_t option;
        ObjectsChoice choice;
    } cases[] = {{0, {1, 0}}, {1, {1, 1}}, {2, {2, 2}}, {3, {0, 0}}};
    for (const Case& c : cases) {
        EXPECT_EQ(graphicsObjectsFromOption(c.option), c.choice) << c.option;
        EXPECT_EQ(graphicsObjectsOption(c.choice), c.option) << c.option;
    }
    // This pair never comes out of graphicsObjectsFromOption, so the table cannot cover it.
    EXPECT_EQ(graphicsObjectsOption({0, 1}), 3) << "objects off: their textures do not count";
}

// Resetting in the destructor as well keeps a test's options from leaking into tests outside this
// fixture.
class GraphicsDialog : public ControlTest {
  protected:
    GraphicsDialog() { optReset(); }
    ~GraphicsDialog() override { optReset(); }
    static TCheckBox* button(TDialog& dlg, int id) { return static_cast<TCheckBox*>(dlg.ChildWithId(id)); }
    // The checked button of a feature's triple: 0 Off, 1 On, 2 Auto, -1 none.
    static int triple(TDialog& dlg, int feature) {
        // Unlike the dialog's own Triple, this tells a triple with nothing checked (-1) from one
        // set to Off.
        for (int v = 0; v < 3; ++v)
            if (button(dlg, 402 + 3 * feature + v)->GetCheck()) return v;
        return -1;
    }
    // Sets the checks directly. Where a test needs the Objects rule to run, it sends the button's
    // command (408 or 409), which reaches the binding made in the dialog's constructor.
    static void choose(TDialog& dlg, int feature, int value) {
        for (int v = 0; v < 3; ++v) button(dlg, 402 + 3 * feature + v)->SetCheck(v == value);
    }
};

// Features 2 and 3 are missing from the rows because they share option 3; they are checked
// separately, going from 1 (both on) to 0 once the textures are switched off.
TEST_F(GraphicsDialog, EachTripleShowsItsOptionAndOkWritesWhatIsChosen) {
    // feature -> option, with the value stored beforehand and the one chosen.
    struct Row {
        int feature;
        int32_t option, stored, chosen;
    } rows[] = {{0, 1, 1, 0}, {1, 2, 2, 1}, {4, 4, 1, 2}, {5, 5, 0, 1},
                {6, 6, 2, 0}, {7, 7, 1, 1}, {8, 8, 0, 2}, {9, 9, 2, 1}};
    for (const Row& r : rows) setOption(0, r.option, r.stored);
    setOption(0, OPT_OBJECTS, 1);
    setOption(0, OPT_CARS_AHEAD, 7);
    setOption(0, OPT_SHOW_FRAME_RATE, 1);
    torvaGraphicsDlg dlg(nullptr, 22006, false, false, {});
    dlg.Create();
    for (const Row& r : rows) EXPECT_EQ(triple(dlg, r.feature), r.stored) << r.feature;
    EXPECT_EQ(triple(dlg, 2), 1);
    EXPECT_EQ(triple(dlg, 3), 1);
    EXPECT_EQ(int(static_cast<SpinControl*>(dlg.ChildWithId(432))->GetValue()), 7);
    EXPECT_TRUE(button(dlg, 438)->GetCheck());

    for (const Row& r : rows) choose(dlg, r.feature, r.chosen);
    choose(dlg, 3, 0);
    button(dlg, 438)->SetCheck(false);
    dlg.SendCommand(IDOK);
    EXPECT_FALSE(dlg.IsCreated());
    for (const Row& r : rows) EXPECT_EQ(getOption(0, r.option), r.chosen) << r.option;
    EXPECT_EQ(getOption(0, OPT_OBJECTS), 0) << "objects on, their textures off";
    EXPECT_EQ(getOption(0, OPT_SHOW_FRAME_RATE), 0);
}

// Ids 411 to 413 are the Object Textures triple and 414 to 416 the grandstands. Starting from
// Auto, only the textures' Auto button is enabled; Off and then On are sent to see the enabled
// buttons move.
TEST_F(GraphicsDialog, ObjectsAutoAndOffRuleTheirTexturesAndTheGrandstands) {
    setOption(0, OPT_OBJECTS, 2);
    setOption(0, OPT_GRANDSTAND_TEXTURE, 1);
    torvaGraphicsDlg dlg(nullptr, 22007, false, false, {});
    dlg.Create();
    EXPECT_EQ(triple(dlg, 2), 2);
    EXPECT_EQ(triple(dlg, 3), 2);
    EXPECT_FALSE(button(dlg, 411)->isEnabled());
    EXPECT_FALSE(button(dlg, 412)->isEnabled());
    EXPECT_TRUE(button(dlg, 413)->isEnabled());

    dlg.SendCommand(408); // Objects Off, as its click
    EXPECT_EQ(triple(dlg, 3), 0);
    EXPECT_EQ(triple(dlg, 4), 0) << "no grandstands without objects";
    EXPECT_FALSE(button(dlg, 415)->isEnabled());
    dlg.SendCommand(409); // Objects On
    EXPECT_TRUE(button(dlg, 412)->isEnabled());
    EXPECT_FALSE(button(dlg, 413)->isEnabled());
    EXPECT_TRUE(button(dlg, 416)->isEnabled());
    dlg.SendCommand(IDCANCEL);
    EXPECT_EQ(getOption(0, OPT_OBJECTS), 2) << "Cancel stores nothing";
    EXPECT_EQ(getOption(0, OPT_GRANDSTAND_TEXTURE), 1);
}

// The grandstand option starts at Auto (2), so the final 0 shows that OK stores the forced Off.
// Mode 2 is shown at button 437 and stored back unchanged although the buttons are disabled.
TEST_F(GraphicsDialog, PreseasonTestingForcesTheGrandstandsOffAndLockedResolutionStays) {
    setOption(0, OPT_GRANDSTAND_TEXTURE, 2);
    setOption(0, OPT_SCREEN_MODE, 2);
    torvaGraphicsDlg dlg(nullptr, 22006, true, true, {});
    dlg.Create();
    EXPECT_EQ(triple(dlg, 4), 0);
    for (int id : {414, 415, 416, 435, 436, 437}) EXPECT_FALSE(button(dlg, id)->isEnabled()) << id;
    EXPECT_TRUE(button(dlg, 437)->GetCheck());
    // Outside preseason, Objects Off would enable button 414, so this catches a rule that ignores
    // the preseason flag.
    dlg.SendCommand(408);
    EXPECT_FALSE(button(dlg, 414)->isEnabled()) << "the Objects rules leave them disabled";
    dlg.SendCommand(IDOK);
    EXPECT_EQ(getOption(0, OPT_GRANDSTAND_TEXTURE), 0);
    EXPECT_EQ(getOption(0, OPT_SCREEN_MODE), 2);
}

TEST_F(GraphicsDialog, AResolutionChangeAcross640x480AsksForTheSaveOfferFirst) {
    // Mode 2 is the side of the boundary that matters: 2 to 0, 2 to 1, 0 to 2 and 1 to 2 ask,
    // while 0 to 1 and 2 to 2 do not. The last two rows answer false yet expect the choice to be
    // stored, which proves the offer was not consulted.
    struct Case {
        int32_t stored, chosen;
        bool answer;           // the save offer's: false, the user cancelled
        bool asked, stored2;   // the offer made; the choice stored and the dialog closed
    } cases[] = {{2, 0, true, true, true},   {2, 1, false, true, false}, {0, 2, true, true, true},
                 {1, 2, false, true, false}, {0, 1, false, false, true}, {2, 2, false, false, true}};
    for (const Case& c : cases) {
        setOption(0, OPT_SCREEN_MODE, c.stored);
        // Declared before the dialog because the callback the dialog holds refers to it.
        bool asked = false;
        torvaGraphicsDlg dlg(nullptr, 22006, false, false, [&] {
            asked = true;
            return c.answer;
        });
        dlg.Create();
        for (int i = 0; i < 3; ++i) button(dlg, 435 + i)->SetCheck(i == c.chosen);
        dlg.SendCommand(IDOK);
        EXPECT_EQ(asked, c.asked) << c.stored << " to " << c.chosen;
        EXPECT_EQ(getOption(0, OPT_SCREEN_MODE), c.stored2 ? c.chosen : c.stored) << c.stored << " to " << c.chosen;
        EXPECT_EQ(dlg.IsCreated(), !c.stored2) << "the dialog stays open when the offer is cancelled";
        // A refused offer leaves the dialog open, so it is cancelled here before the next case.
        if (dlg.IsCreated()) dlg.SendCommand(IDCANCEL);
    }
}

} // namespace
