// CHATDLG - the Online Chat window (see chatdlg.h).
//
// The edit shows line ends as "\n"; the pending buffer keeps the
// transcript's own "\r\n".
#include "frontend/chatdlg.h"

#include "multiplayer/chat.h"
#include "platform/ui/controls.h"
#include "resources/dialogs.h"

#include <utility>

namespace {

// Shows the chat transcript in a read-only edit and hands typed lines to the chat module. Text
// arrives with CR LF and is shown with plain line feeds; Append and Close turn it back before
// passing it on. length_ counts the CR LF form, so whatever replaces or extends the transcript
// must update it as well.
enum : int { idDialog = 22026, idMessage = 701, idTranscript = 702, idSend = 704 };

QString shown(const std::string& text) { return QString::fromStdString(text).replace("\r\n", "\n"); }

} // namespace

torvaChatDlg::torvaChatDlg(TWindow* parent, std::function<int32_t()> carNumber)
    : TDialog(parent, *resDialog(idDialog)), message_(new TMultiLineEdit(this, idMessage)),
      transcript_(new TMultiLineEdit(this, idTranscript)), carNumber_(std::move(carNumber)) {
    Bind(idSend, [this] { CmSend(); });
}

void torvaChatDlg::SetupWindow() {
    transcript_->SetReadOnly(true);
    const std::string pending = chatPendingText();
    transcript_->SetText(shown(pending));
    length_ = pending.size();
    if (Parent()) move(Parent()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void torvaChatDlg::Append(const std::string& line) {
    // The 2 stands for the CR LF: "hello" adds 7, though the edit shows only 6 more characters.
    length_ += line.size() + 2;
    transcript_->AppendText(shown(line + "\r\n"));
    if (length_ <= kChatTranscriptMax) return;
    std::string text = Transcript().replace("\n", "\r\n").toStdString();
    chatTrimTranscript(text);
    length_ = text.size();
    transcript_->SetText(shown(text));
    transcript_->AppendText({}); // the view back at the end
}

void torvaChatDlg::CmSend() {
    chatSendLines(message_->GetText().toStdString(), carNumber_());
    message_->SetText({});
}

void torvaChatDlg::Clear() {
    message_->SetText({});
    transcript_->SetText({});
    length_ = 0;
}

QString torvaChatDlg::Transcript() const { return transcript_->GetText(); }

void torvaChatDlg::CmOk() { Close(IDOK); }

void torvaChatDlg::CmCancel() { Close(IDCANCEL); }

void torvaChatDlg::Close(int retVal) {
    // The transcript is read from the edit, so this must come while the window still exists.
    chatPendingKeep(QString(Transcript()).replace("\n", "\r\n").toStdString());
    EndDialog(retVal);
    // Deletion waits for the event loop, because the command that closes the window is still
    // running inside it.
    deleteLater();
}
