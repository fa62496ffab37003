// PHONENEW - the New Connection dialog (see phonenew.h).
#include "frontend/phonenew.h"

#include "frontend/gamehelp.h"
#include "multiplayer/profiles.h"
#include "platform/ui/controls.h"
#include "platform/win/msgbox.h"
#include "resources/dialogs.h"

namespace {

enum : int { idDialog = 22019, idName = 1004 };

constexpr int kNameLength = 255;

} // namespace

void centreOverParent(TDialog& dialog) {
    // A dialog without a parent is left where it is. With a parent centred at (400, 300), a 200 by
    // 100 dialog moves to (300, 250).
    if (const TWindow* parent = dialog.Parent())
        dialog.move(parent->frameGeometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}

bool connectionNameAllowed(const std::string& name) {
    return !name.empty() && name.find_first_of(".\\/:") == std::string::npos;
}

PPhoneNew::PPhoneNew(TWindow* parent) : TDialog(parent, *resDialog(idDialog)) {
    name_ = new TEdit(this, idName);
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 20500); });
}

void PPhoneNew::SetupWindow() {
    name_->LimitText(kNameLength);
    centreOverParent(*this);
}

// Each failure returns before CloseWindow, so the dialog stays open with the typed name; the check
// runs first because the name goes on to mdlSave as typed.
void PPhoneNew::CmOk() {
    const std::string name = name_->GetText().toStdString();
    if (!connectionNameAllowed(name)) {
        winMessageBox({true, false, "A connection's name can't be empty or hold '.', '\\', '/' or ':'.",
                       "New Connection", WinButtons::ok, WinIcon::error});
        return;
    }
    // Zero means the save failed here.
    if (mdlSave(name.c_str()) == 0) {
        winMessageBox({true, false, "Can't save the connection '" + name + "'.", "New Connection", WinButtons::ok,
                       WinIcon::error});
        return;
    }
    // Set only after a successful save, so a refused or failed one leaves Saved empty.
    saved_ = name;
    CloseWindow(IDOK);
}
