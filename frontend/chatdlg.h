// CHATDLG - the Online Chat window: the message being typed, Send, and the
// chat transcript of the connection, modeless beside the main window.
//
// Send logs each line of the message as "#<car>, <line>" (in pieces of 79)
// and sends it over the link when one is open, then empties the message.
// The window takes the transcript's lines as the main window hands them on
// (Append); it opens with the pending buffer's text and, as it closes,
// leaves the last 3600 characters of its transcript there, so closing and
// opening it again keeps them; a new connection empties it. A transcript
// past 10239 characters loses its oldest lines down to at most 5120.
//
// Main thread only; one window at a time, owned by the main window.
#pragma once

#include "platform/ui/dialog.h"

#include <cstdint>
#include <functional>
#include <string>

class TMultiLineEdit;

class torvaChatDlg : public TDialog {
    Q_OBJECT
  public:
    // carNumber: the local player's car number as a line is sent, its prefix.
    torvaChatDlg(TWindow* parent, std::function<int32_t()> carNumber);

    void SetupWindow() override;
    // OK (Enter) and Cancel (Esc, the title bar's close) close the window,
    // its transcript kept, and delete it.
    void CmOk() override;
    void CmCancel() override;
    // One transcript line (without its line end).
    void Append(const std::string& line);
    // Sends the message's lines.
    void CmSend();
    // A new connection: the message and the transcript emptied.
    void Clear();
    QString Transcript() const;

  private:
    void Close(int retVal);

    TMultiLineEdit* message_;
    TMultiLineEdit* transcript_;
    std::function<int32_t()> carNumber_;
    size_t length_ = 0;
};
