// STATUSBOX - the connection status box (wErrmsg): a line saying what the
// connection is doing (dialling, waiting for the peer, choosing tracks)
// and Cancel, modeless over the main window.
//
// The box keeps its own copy of the text. Cancel raises the link-cancel
// flag, so that the connection's wait ends at its next poll (the session
// then closes or shows its error), and closes the box. The main window
// opens and closes it as multiplayer/status.h asks; main thread only.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

class TStatic;

class wErrmsg : public TDialog {
    Q_OBJECT
  public:
    wErrmsg(TWindow* parent, std::string text);

    void SetupWindow() override;
    // Cancel (the button, Esc, the title bar's close): the link's wait is
    // cancelled and the box goes (deleted).
    void CmCancel() override;
    // Closed by the main window: the box goes without a cancel.
    void Dismiss();
    QString Text() const;

  private:
    TStatic* text_;
    std::string copy_;
};
