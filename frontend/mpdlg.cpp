// MPDLG - the Multiplayer Race dialog (see mpdlg.h).
//
// The sponsor list of the dialog's first form (a network's sponsors) is not
// kept: no connection kind that reaches this dialog could fill it.
#include "frontend/mpdlg.h"

#include "frontend/gamehelp.h"
#include "multiplayer/profiles.h"
#include "multiplayer/session.h"
#include "platform/ui/controls.h"
#include "platform/win/msgbox.h"
#include "resources/dialogs.h"
#include "support/err.h"

namespace {

enum : int { idDialog = 22017, idSponsor = 1032, idJoin = 1033 };

constexpr const char* kLastDial = "lastdial.md1";

} // namespace

bool PMultiplayerMayOpen() {
    if (!mpSessionThreadExists()) return true;
    if (winMessageBox({true, false, "You are already connected, continue?", "Kest II Multiplayer", WinButtons::yesNo,
                       WinIcon::question}) != winIdYes)
        return false;
    CloseConnection();
    return true;
}

PMultiplayer::PMultiplayer(TWindow* parent) : TDialog(parent, *resDialog(idDialog)) {
    sponsor_ = new TRadioButton(this, idSponsor);
    new TRadioButton(this, idJoin);
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 20100); });
}

void PMultiplayer::SetupWindow() {
    sponsor_->SetCheck(true);
    // A missing or unreadable entry leaves the settings as they are.
    mdlLoad(kLastDial);
    errClear();
    if (Parent()) move(Parent()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void PMultiplayer::CmOk() {
    sponsorChecked_ = sponsor_->GetCheck();
    CloseWindow(IDOK);
}
