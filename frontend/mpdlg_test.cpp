// The Multiplayer Race dialog: its set-up starts on Sponsor with the last
// connection loaded, Join gives the joiner's role, and a live connection is
// asked about before the dialog opens (No keeps it, Yes closes it).
#include "frontend/mpdlg.h"

#include "multiplayer/profiles_testing.h"
#include "multiplayer/serial.h"
#include "multiplayer/session.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/win/msgbox.h"
#include "platform/wire/wire.h"
#include "support/hometree_testing.h"
#include "support/lib.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {

enum : int { idSponsor = 1032, idJoin = 1033 };

// A session view that ignores every report; the test reads the connection's state through the
// session functions instead.
class QuietView : public SessionView {
public:
    void sessionAgreed(bool, int32_t) override {}
    void sessionPhase(int32_t) override {}
    void sessionEnded() override {}
};

class MultiplayerDialog : public ConnectionHome {
protected:
    void SetUp() override {
        uiQtApp();
        ConnectionHome::SetUp();
    }
    void TearDown() override {
        // Comes first so that the session thread has stopped before the serial and wire state it
        // uses is reset. It also covers a test that ended early with a connection still open.
        CloseConnection();
        serialReset();
        wireReset();
        ConnectionHome::TearDown();
    }
    static QAbstractButton* button(PMultiplayer& d, int id) {
        return qobject_cast<QAbstractButton*>(static_cast<TControl*>(d.ChildWithId(id))->Inner());
    }
    // A member rather than a local of the test, so that it still exists when TearDown closes the
    // connection.
    WireMemoryLine line;
};

TEST_F(MultiplayerDialog, SponsorIsCheckedTheLastConnectionLoadedAndJoinGivesTheJoiner) {
    put("c/lastdial.md1", "CONNECTION 0\r\nPORT 2\r\nBAUD 28800\r\n");
    PMultiplayer dlg(nullptr);
    dlg.Create();
    EXPECT_TRUE(button(dlg, idSponsor)->isChecked());
    EXPECT_FALSE(button(dlg, idJoin)->isChecked());
    EXPECT_EQ(connectionSettings().kind, kLinkDirect);
    // The file counts ports from 1 and the settings from 0, so PORT 2 becomes index 1.
    EXPECT_EQ(connectionSettings().portIndex, 1);
    EXPECT_EQ(connectionSettings().baud, 28800);
    dlg.CmOk();
    EXPECT_TRUE(dlg.Sponsor());

    PMultiplayer join(nullptr);
    join.Create();
    button(join, idJoin)->click();
    EXPECT_FALSE(button(join, idSponsor)->isChecked());
    join.CmOk();
    // The role starts as true and changes only in CmOk, so false shows that OK read the buttons.
    EXPECT_FALSE(join.Sponsor());
}

TEST_F(MultiplayerDialog, AMissingLastConnectionLeavesTheSettings) {
    // Set by hand before the dialog opens, so that a load that reset the settings would show.
    connectionSettings().portIndex = 3;
    PMultiplayer dlg(nullptr);
    dlg.Create();
    EXPECT_EQ(connectionSettings().portIndex, 3);
    // The missing file must also pass without a message box.
    EXPECT_TRUE(winMessageBoxLog().empty());
}

TEST_F(MultiplayerDialog, ALiveConnectionIsKeptOnNoAndClosedOnYes) {
    EXPECT_TRUE(PMultiplayerMayOpen()) << "nothing to ask without a connection";
    EXPECT_TRUE(winMessageBoxLog().empty());

    // The line has to be attached before the connection starts, since starting it opens the port.
    wireAttachMemoryLine(0, &line);
    connectionSettings().kind = kLinkDirect;
    QuietView view;
    ASSERT_TRUE(mpStartConnection(true, view));
    // The answer is scripted ahead of the call, because the question is asked and answered inside
    // PMultiplayerMayOpen.
    winScriptMessageBoxAnswer(winIdNo);
    EXPECT_FALSE(PMultiplayerMayOpen());
    ASSERT_EQ(winMessageBoxLog().size(), 1u);
    EXPECT_EQ(winMessageBoxLog()[0].text, "You are already connected, continue?");
    EXPECT_EQ(winMessageBoxLog()[0].caption, "Kest II Multiplayer");
    EXPECT_TRUE(mpSessionThreadExists());

    winScriptMessageBoxAnswer(winIdYes);
    EXPECT_TRUE(PMultiplayerMayOpen());
    // Yes returns only after the close, so the thread is already gone here without any waiting.
    EXPECT_FALSE(mpSessionThreadExists());
    EXPECT_EQ(mpConnectionState(), 0);
}

} // namespace
