// The about box. Its set-up completes the "Version" static with the product
// version when the version resource names both the product and its
// version, and fills the legal notice and the special build when they
// exist; a value that is missing leaves its static as the template has it.
// Credits runs the credits screen over the main window unless one runs
// already. Main thread only.
#include "shell/about.h"

#include "platform/ui/controls.h"
#include "resources/dialogs.h"
#include "shell/credits.h"
#include "shell/version.h"

torvaAboutDlg::torvaAboutDlg(TWindow* parent, int id, const ui::VersionInfo* block)
    : TDialog(parent, *resDialog(id)), block_(block) {
    Bind(idAboutCredits, [this] { CmCredits(); });
}

void torvaAboutDlg::SetupWindow() {
    TDialog::SetupWindow();
    const ProjectRCVersion version(block_);
    auto control = [this](int id) { return qobject_cast<TControl*>(ChildWithId(id)); };
    std::string name, value;
    if (TControl* c = control(idAboutVersion); c && version.GetProductName(&name) && version.GetProductVersion(&value))
        c->SetText(c->GetText() + " " + QString::fromStdString(value));
    if (TControl* c = control(idAboutCopyright); c && version.GetCopyright(&value)) c->SetText(QString::fromStdString(value));
    if (TControl* c = control(idAboutSpecialBuild); c && version.GetSpecialBuild(&value))
        c->SetText(QString::fromStdString(value));
}

void torvaAboutDlg::CmCredits() {
    if (creditsRunning()) return;
    TWindow* main = Parent();
    if (main) main->showNormal();
    torvaRunCredits(main, uiScreenLayout());
}
