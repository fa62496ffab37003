// MODDLG - the Modem Definition dialog (see moddlg.h).
#include "frontend/moddlg.h"

#include "frontend/commdlg.h"
#include "frontend/gamehelp.h"
#include "frontend/phonenew.h"
#include "multiplayer/profiles.h"
#include "multiplayer/serial.h"
#include "platform/ui/controls.h"
#include "resources/dialogs.h"
#include "support/err.h"

namespace {

enum : int { idDialog = 22018 };
// Paired by index with the texts from fields, so the two orders must change together; otherwise an
// edit would show and overwrite another setting.
constexpr int kEditIds[] = {1023, 1022, 678, 1021, 1019, 1020};

// The settings' texts in the order of the edits.
std::array<char (*)[kConnTextSize], 6> fields(ConnectionSettings& s) {
    // Pointers to whole arrays keep the size in the type and point into s itself, so writing
    // through them changes the settings.
    return {&s.description, &s.init, &s.suffix, &s.prefix, &s.answer, &s.hangUp};
}

} // namespace

PModList::PModList(TWindow* parent) : TDialog(parent, *resDialog(idDialog)) {
    for (size_t i = 0; i < edits_.size(); ++i) edits_[i] = new TEdit(this, kEditIds[i]);
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 20500); });
}

void PModList::SetupWindow() {
    const auto texts = fields(connectionSettings());
    for (size_t i = 0; i < edits_.size(); ++i) {
        // One character less than the array, leaving room for the terminating zero.
        edits_[i]->LimitText(kConnTextSize - 1);
        edits_[i]->SetText(QString::fromLatin1(*texts[i]));
    }
    saved_ = false;
    centreOverParent(*this);
}

void PModList::CmOk() {
    ConnectionSettings& s = connectionSettings();
    const auto texts = fields(s);
    for (size_t i = 0; i < edits_.size(); ++i) connSetText(*texts[i], edits_[i]->GetText().toLatin1().constData());
    commApplyLineIndexes(s);
    // Zero means failure here. The settings already hold the new texts by then and keep them,
    // while saved_ stays false.
    if (AppendModemDefinition(s.description) == 0) {
        errorBox("Can't find custom modem data file 'MODEMS.CFG'");
        return;
    }
    saved_ = true;
    CloseWindow(IDOK);
}
