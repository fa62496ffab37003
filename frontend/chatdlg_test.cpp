// The Online Chat window: Send logs the typed lines in pieces and empties
// the message; the transcript opens with the pending text, is cut when it
// grows long, and what it held is kept when the window closes.
#include "frontend/chatdlg.h"

#include "multiplayer/chat.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Drives the chat window through its inner Qt edits and compares the results with the chat
// module's line queue and pending text. That module's state is shared by the whole process, so the
// fixture clears it before and after each test. The windows delete themselves after closing, which
// is why the tests hold them by QPointer and finish by closing them.
enum : int { idMessage = 701, idTranscript = 702, idSend = 704 };

class ChatWindow : public ::testing::Test {
protected:
    void SetUp() override {
        uiQtApp();
        chatConnectionStart(false);
        chatPendingKeep("");
    }
    // No event loop runs here, so the deletions asked for by closed windows are delivered by hand.
    // Only then is the chat state cleared, which also removes the text those windows left.
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetUp();
    }
    static QPlainTextEdit* edit(torvaChatDlg& d, int id) {
        return qobject_cast<QPlainTextEdit*>(static_cast<TControl*>(d.ChildWithId(id))->Inner());
    }
};

TEST_F(ChatWindow, SendLogsTheMessageInPiecesAndEmptiesIt) {
    QPointer<torvaChatDlg> dlg = new torvaChatDlg(nullptr, [] { return 13; });
    dlg->Create();
    // 200 characters split into pieces of 79, 79 and 42, each with its own prefix; the line end
    // starts a new piece.
    edit(*dlg, idMessage)->setPlainText(QString(200, 'm') + "\nsecond");
    ASSERT_TRUE(dlg->SendCommand(idSend));
    EXPECT_TRUE(edit(*dlg, idMessage)->toPlainText().isEmpty());
    const std::vector<std::string> lines = chatTakeLines();
    const std::vector<std::string> expected = {"#13, " + std::string(79, 'm'), "#13, " + std::string(79, 'm'),
                                               "#13, " + std::string(42, 'm'), "#13, second"};
    EXPECT_EQ(lines, expected);
    dlg->CmCancel();
}

TEST_F(ChatWindow, TheTranscriptOpensWithThePendingTextAndIsKeptOnClose) {
    chatPendingAppend("[00:01] Howdy to Bob");
    QPointer<torvaChatDlg> dlg = new torvaChatDlg(nullptr, [] { return 1; });
    dlg->Create();
    EXPECT_TRUE(edit(*dlg, idTranscript)->isReadOnly());
    EXPECT_EQ(dlg->Transcript().toStdString(), "[00:01] Howdy to Bob\n");
    dlg->Append("#1, hello");
    EXPECT_EQ(dlg->Transcript().toStdString(), "[00:01] Howdy to Bob\n#1, hello\n");
    dlg->CmCancel();
    // The pending text has CR LF again, although the window showed plain line feeds.
    EXPECT_EQ(chatPendingText(), "[00:01] Howdy to Bob\r\n#1, hello\r\n");

    // Opened again, it shows what the closed one held.
    QPointer<torvaChatDlg> again = new torvaChatDlg(nullptr, [] { return 1; });
    again->Create();
    EXPECT_EQ(again->Transcript().toStdString(), "[00:01] Howdy to Bob\n#1, hello\n");
    again->CmOk();
    EXPECT_EQ(chatPendingText(), "[00:01] Howdy to Bob\r\n#1, hello\r\n") << "Enter keeps it too";

    // A new connection starts with an empty transcript.
    QPointer<torvaChatDlg> third = new torvaChatDlg(nullptr, [] { return 1; });
    third->Create();
    edit(*third, idMessage)->setPlainText("half typed");
    third->Clear();
    EXPECT_TRUE(third->Transcript().isEmpty());
    EXPECT_TRUE(edit(*third, idMessage)->toPlainText().isEmpty());
    third->CmCancel();
    // Closing the emptied window replaces the pending text, so the lines kept by the earlier
    // windows are gone too.
    EXPECT_TRUE(chatPendingText().empty());
}

TEST_F(ChatWindow, ALongTranscriptIsCutToItsNewestLines) {
    QPointer<torvaChatDlg> dlg = new torvaChatDlg(nullptr, [] { return 1; });
    dlg->Create();
    // Each line takes 26 to 28 characters with its line end, about 27,900 in all, so the limit of
    // 10239 is passed more than once.
    for (int i = 0; i < 1000; ++i) dlg->Append("line " + std::to_string(i) + " of the transcript");
    // The limit counts CR LF, so the line ends are restored before measuring.
    const std::string text = dlg->Transcript().replace("\n", "\r\n").toStdString();
    EXPECT_LE(text.size(), kChatTranscriptMax);
    EXPECT_TRUE(text.ends_with("\nline 999 of the transcript\r\n")) << "the newest stays";
    // Finding "line " at position 0 means the text starts with a whole line and not with the rest
    // of a cut one.
    EXPECT_EQ(text.rfind("line ", 0), 0u) << "cut at a line";
    dlg->CmCancel();
    EXPECT_LE(chatPendingText().size(), kChatPendingMax);
}

} // namespace
