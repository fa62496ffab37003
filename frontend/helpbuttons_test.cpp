// The Help buttons of the option, connection and result dialogs: each is
// enabled and opens the game's help file at its dialog's topic.
#include "frontend/advgraphicsdlg.h"
#include "frontend/commdlg.h"
#include "frontend/gamehelp.h"
#include "frontend/graphicsdlg.h"
#include "frontend/moddlg.h"
#include "frontend/mpdlg.h"
#include "frontend/phonedel.h"
#include "frontend/phonenew.h"
#include "frontend/raceresult.h"
#include "frontend/realismdlg.h"
#include "multiplayer/profiles_testing.h"
#include "platform/help/viewer.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/win/msgbox.h"
#include "platform/win/strings.h"
#include "resources/dialogs.h"
#include "resources/strings.h"
#include "sim/car.h"
#include "sim/options.h"
#include "sim/session.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <functional>
#include <memory>
#include <set>

namespace {

// Handed to the advanced graphics dialog as its source of memory figures, so the result does not
// depend on the machine running the test.
WinMemoryStatus sixteenMegabytes() { return {16384, uint64_t{64} * 1024 * 1024}; }

// Puts the options, car and session modules back to their starting state on both sides of the
// test, since they are global and would otherwise carry over into the next one.
class HelpButtons : public ConnectionHome {
  protected:
    void SetUp() override {
        uiQtApp();
        ConnectionHome::SetUp();
        winRegisterStringTable(resStringLookup);
        optReset();
        carResetModule();
        sessionReset();
    }
    void TearDown() override {
        // An assertion that fails in mid-loop skips the loop's own helpQuit, so the help window is
        // closed here before the home tree goes.
        helpQuit();
        optReset();
        carResetModule();
        sessionReset();
        ConnectionHome::TearDown();
    }
};

TEST_F(HelpButtons, EachDialogOpensItsTopic) {
    const struct {
        const char* dialog;
        int32_t context;
        // A factory rather than a dialog, so that each dialog is built only in its own turn and is
        // gone before the next one is made.
        std::function<std::unique_ptr<TDialog>()> make;
    } cases[] = {
        {"Multiplayer Race", 20100, [] { return std::make_unique<PMultiplayer>(nullptr); }},
        {"Communication Options", 20500, [] { return std::make_unique<pCommOptions>(nullptr); }},
        {"Modem Definition", 20500, [] { return std::make_unique<PModList>(nullptr); }},
        {"New Connection", 20500, [] { return std::make_unique<PPhoneNew>(nullptr); }},
        {"Delete Connection", 20500, [] { return std::make_unique<PPhoneDelete>(nullptr); }},
        {"Graphics", 21800, [] { return std::make_unique<torvaGraphicsDlg>(nullptr, 22006, false, false, nullptr); }},
        {"Advanced graphics", 21900,
         [] { return std::make_unique<torvaAdvGraphicsDlg>(nullptr, std::array<int32_t, 10>{}, sixteenMegabytes); }},
        {"Realism", 22100, [] { return std::make_unique<torvaRealismDlg>(nullptr, 22012, false); }},
        {"Race result", 22900, [] { return std::make_unique<torvaRaceResult>(nullptr, *resDialog(22031)); }},
        {"Season race result", 23000,
         [] { return std::make_unique<torvaSeasonRaceResult>(nullptr, *resDialog(22032), "NOSEASON.CMP", 0); }},
    };
    std::string topics = "HELPFILE 1\ntitle Torva\ntopic 1 Contents\n";
    std::set<int32_t> contexts;
    // insert reports true only the first time a context is seen. Four dialogs share 20500, so the
    // ten cases write seven topics, and that one carries the title of the first, Communication
    // Options.
    for (const auto& c : cases)
        if (contexts.insert(c.context).second) topics += "topic " + std::to_string(c.context) + " " + c.dialog + "\n";
    // The help file has to be in place before the first click, which opens it.
    put("c/TORVA.HLP", topics);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        std::unique_ptr<TDialog> dlg = c.make();
        dlg->Create();
        auto* help = static_cast<TControl*>(dlg->ChildWithId(kIdHelpButton));
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(help->isEnabled());
        // Clicking the inner Qt button takes the same signal path as a user's click, so the
        // binding made in the dialog's constructor is tested too.
        qobject_cast<QAbstractButton*>(help->Inner())->click();
        ASSERT_NE(helpWindow(), nullptr);
        EXPECT_EQ(helpWindow()->page(), (HelpWindow::Page{HelpWindow::Page::topic, c.context, 0}));
        // Closing the help window after each case makes the next non-null check meaningful. Among
        // the dialogs that share 20500, a button that did nothing would otherwise pass on the page
        // left by the one before.
        helpQuit();
        dlg->Destroy();
    }
    // Neither setting up the dialogs nor opening their topics may have raised a message box.
    EXPECT_TRUE(winMessageBoxLog().empty());
}

} // namespace
