// MPDLG - the Multiplayer Race dialog: whether this copy sponsors (hosts)
// a race or joins one. Its set-up loads the connection last used
// ("lastdial.md1") into the current ConnectionSettings, which the
// connection then opens (COM1-COM4, each a device through ports.cfg); OK
// gives the role, and the caller starts the connection's session thread.
//
// Main thread only; modal.
#pragma once

#include "platform/ui/dialog.h"

class TRadioButton;

// Before the dialog opens over a live connection: "You are already
// connected, continue?"; Yes closes that connection (its session thread
// stopped and joined) and answers true, No answers false.
bool PMultiplayerMayOpen();

class PMultiplayer : public TDialog {
    Q_OBJECT
  public:
    explicit PMultiplayer(TWindow* parent);

    void SetupWindow() override;
    void CmOk() override;
    // True for "Sponsor a race" (this copy hosts), false for "Join a race".
    bool Sponsor() const { return sponsorChecked_; }

  private:
    TRadioButton* sponsor_ = nullptr;
    bool sponsorChecked_ = true;
};
