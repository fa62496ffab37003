// PHONEDEL - the Delete Connection dialog (see phonedel.h).
#include "frontend/phonedel.h"

#include "frontend/gamehelp.h"
#include "frontend/phonenew.h"
#include "platform/ui/controls.h"
#include "platform/win/msgbox.h"
#include "resources/dialogs.h"
#include "support/file.h"
#include "support/lib.h"

#include <algorithm>
#include <cstdio>

namespace {

enum : int { idDialog = 22020, idList = 1003 };

constexpr size_t kExtension = 4; // ".mdl"

} // namespace

std::vector<std::string> connectionEntryNames() {
    std::vector<std::string> names;
    if (fileChdir(libHomeDir()) != 0) return names;
    for (const char* f = fileFindFirst("*.mdl"); f; f = fileFindNext()) {
        const std::string name = f;
        // Needs at least one character before the extension: "a.mdl" gives "a", a bare ".mdl" is
        // left out.
        if (name.size() > kExtension) names.push_back(name.substr(0, name.size() - kExtension));
    }
    std::sort(names.begin(), names.end());
    return names;
}

PPhoneDelete::PPhoneDelete(TWindow* parent) : TDialog(parent, *resDialog(idDialog)) {
    list_ = new TListBox(this, idList);
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 20500); });
}

void PPhoneDelete::SetupWindow() {
    for (const std::string& name : connectionEntryNames()) list_->AddString(QString::fromStdString(name));
    centreOverParent(*this);
}

// With nothing selected the name stays empty, so no question is asked and the dialog just closes.
// After a No it closes too, with the same IDOK.
void PPhoneDelete::CmOk() {
    const int at = list_->GetSelIndex();
    const std::string name = at >= 0 ? list_->GetString(at).toStdString() : std::string();
    if (name.size() > 1) {
        char question[320];
        // A long name may be cut in the question, but the deletion below uses the whole name.
        std::snprintf(question, sizeof question, "Are you sure you want to delete %s?", name.c_str());
        // Order matters: the folder changes only after a Yes, and the file is deleted only once
        // the home folder is current, because its name has no path.
        if (winMessageBox({true, false, question, "Delete Connection", WinButtons::yesNo, WinIcon::question}) ==
                winIdYes &&
            fileChdir(libHomeDir()) == 0)
            fileDelete((name + ".mdl").c_str());
    }
    CloseWindow(IDOK);
}
