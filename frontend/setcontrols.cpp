// The control settings dialogs. Files are read into a temporary and taken
// only when a whole, valid record arrived, so a damaged ".CF1" leaves the
// working copy (and with it what OK would save) as it was. File errors raise
// the soft error flag and show nothing; a conflict keeps the dialog open.
#include "frontend/setcontrols.h"

#include "input_sound/ctrlfile.h"
#include "input_sound/input.h"
#include "platform/input/keyfilter.h"
#include "platform/ui/controls.h"
#include "platform/win/msgbox.h"
#include "presentation/namelist.h"
#include "resources/dialogs.h"
#include "resources/strings.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {

// Ids are unique within one dialog, not across them: 101 is the check box in one and the prompt's
// text in another. Control c has its text at 102 + c and its Modify button at 108 + c, so control
// 5 uses 107 and 113, just below Save As.
enum : int {
    idLinearSteering = 101,
    idFirstText = 102,
    idFirstModify = 108,
    idSaveAs = 114,
    idLoad = 115,
    idPromptText = 101,
    idFileList = 1003,
    idNameEdit = 646,
};

constexpr size_t kMaxLoadName = 260;
constexpr size_t kMaxPickedName = 256;
constexpr size_t kMaxTypedName = 255;

// A missing string becomes an empty one, as building a std::string from a null pointer is
// undefined.
std::string text(int id) {
    const char* s = resStringLookup(id);
    return s ? s : "";
}

// Codes outside 0 to 127 share the name of code 0, so a damaged code such as 200 cannot index past
// the key names.
std::string keyName(int32_t code) {
    return code >= 0 && code < 128 ? text(idsKeyNameBase + code) : text(idsKeyNameBase);
}

// The file a settings name stands for: ".CF1" added unless it has a full stop.
std::string settingsFile(std::string name) {
    // "MINE" becomes "MINE.CF1", while "clash.set" is used as typed.
    if (name.find('.') == std::string::npos) name += ".CF1";
    return name;
}

// A name that stays in the home folder and so appears in the Load list.
bool plainName(const std::string& name) {
    // The second test refuses names made of dots alone, such as "..". It also refuses an empty
    // name, which is why the caller deals with that case first.
    return name.find_first_of("\\/:") == std::string::npos && name.find_first_not_of('.') != std::string::npos;
}

// The id has to name an existing template, as the result is dereferenced at once.
const ui::DialogTemplate& dialog(int id) {
    return *resDialog(id);
}

} // namespace

// The wording comes from the string table. Stored values outside the known ranges yield a fallback
// name or an empty text, so a binding from a damaged record can still be shown.
std::string controlBindingText(const ControlBinding& b) {
    char buffer[96];
    switch (b.kind) {
    case kBindKey: {
        std::string t = text(idsBindingKindBase + 1) + " " + keyName(b.keyOrDirection);
        // Compares the names and not the codes, so a second key is left out when it is 0, out of
        // range or named like code 0. Codes 75 and 77 give "Key Control Pd4 Pd6"; 72 and 0 give
        // "Key Control Pd8".
        if (keyName(b.secondKey) != keyName(0)) t += " " + keyName(b.secondKey);
        return t;
    }
    case kBindMouseX:
    case kBindMouseY:
    case kBindMouseButton1:
    case kBindMouseButton2:
        return text(idsBindingKindBase + 1 + b.kind);
    case kBindJoyAxis:
        // Joysticks are stored from 0 and shown from 1, and axes outside 1 to 6 get an empty name:
        // joystick 1 with axis 4 reads "Joystick 2 Axis R". The temporary strings behind the
        // c_str() calls live until the call ends.
        std::snprintf(buffer, sizeof buffer, text(idsJoyAxisFormat).c_str(), text(idsJoystickWord).c_str(),
                      b.joystick + 1, text(idsAxisWord).c_str(),
                      b.axisOrButton >= 1 && b.axisOrButton <= 6 ? text(idsAxisNameBase + b.axisOrButton).c_str()
                                                                 : "");
        return buffer;
    case kBindJoyButton:
        // Unlike the joystick, the button number is stored as shown and gets no 1 added.
        std::snprintf(buffer, sizeof buffer, text(idsJoyButtonFormat).c_str(), text(idsJoystickWord).c_str(),
                      b.joystick + 1, text(idsButtonWord).c_str(), b.axisOrButton);
        return buffer;
    case kBindAuto:
    case kBindNone:
    case kBindEsc:
        return text(idsBindingKindBase + 7 + b.kind);
    default:
        return {};
    }
}

// Each Modify handler captures c by value, so it keeps its own control's index after the loop has
// ended.
PSetControlsDialog::PSetControlsDialog(TWindow* parent) : TDialog(parent, dialog(22014)) {
    for (int c = 0; c < kControlCount; ++c) {
        texts_[c] = new TStatic(this, idFirstText + c);
        Bind(idFirstModify + c, [this, c] { Modify(c); });
    }
    linear_ = new TCheckBox(this, idLinearSteering);
    Bind(idLoad, [this] { Load(); });
    Bind(idSaveAs, [this] { SaveAs(); });
}

void PSetControlsDialog::SetupWindow() {
    // Edits go to this copy, and the current record stays untouched until CmOk hands the copy
    // back.
    ctrlCopyRecordOut(working_);
    ShowRecord();
}

void PSetControlsDialog::ShowRecord() {
    linear_->SetCheck(working_.linearSteering != 0);
    for (int c = 0; c < kControlCount; ++c)
        texts_[c]->SetText(QString::fromLatin1(controlBindingText(working_.bindings[c])));
}

// The prompt gets a reference to the binding in the working copy, so what it detects lands there
// directly. It is not run with Execute: the close request calls CanClose, which does the detecting
// and returns when it is over.
void PSetControlsDialog::Modify(int control) {
    PPromptControlDialog prompt(this, control, working_.bindings[control]);
    prompt.Create();
    prompt.CloseWindow(IDOK);
    ShowRecord();
}

// The pick list writes into name_ through a reference, and an empty name means cancelled or
// nothing selected. The error flag is cleared before the read, so afterwards it speaks for this
// file alone.
void PSetControlsDialog::Load() {
    name_.clear();
    PLoadSettings(this, name_).Execute();
    if (name_.empty()) return;
    errClear();
    ControlsRecord read;
    if (ctrlReadFile(settingsFile(name_.substr(0, kMaxLoadName)).c_str(), read) != 0) return;
    working_ = read;
    ShowRecord();
}

void PSetControlsDialog::SaveAs() {
    // The check box is not bound to a handler, so its state has to be fetched before the record is
    // written. Conflicts are not checked here; a clashing set can be saved to a file but not
    // accepted with OK.
    working_.linearSteering = linear_->GetCheck() ? 1 : 0;
    name_.clear();
    PSaveSetting(this, name_).Execute();
    if (name_.empty()) return;
    errClear();
    ctrlWriteFile(settingsFile(name_).c_str(), working_);
}

// A conflict returns before the current record or the configuration file is touched. Otherwise the
// copy is made current first, because ctrlSaveConfig takes no record and saves the current one. If
// that save fails, the user is warned and the dialog still closes, with the new bindings in force.
void PSetControlsDialog::CmOk() {
    if (ControlsConflict(working_)) {
        WinMessageBox box;
        box.ownedByActiveWindow = true;
        box.text = text(idsControlsConflict);
        box.caption = text(idsGameTitle);
        winMessageBox(box);
        return;
    }
    working_.linearSteering = linear_->GetCheck() ? 1 : 0;
    ctrlCopyRecordIn(working_);
    errClear();
    if (ctrlSaveConfig() != 0) {
        WinMessageBox box;
        box.ownedByActiveWindow = true;
        box.text = text(idsControlsNotSaved);
        box.caption = text(idsGameTitle);
        box.icon = WinIcon::warning;
        winMessageBox(box);
    }
    EndDialog(IDOK);
}

PPromptControlDialog::PPromptControlDialog(TWindow* parent, int control, ControlBinding& binding)
    : TDialog(parent, dialog(22028)), control_(control), binding_(binding) {
    text_ = new TStatic(this, idPromptText);
    new KeyEventFilter(this);
    // Naming the window hints leaves out the close button. Together with the empty CmCancel this
    // leaves the detection to decide when the prompt ends.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void PPromptControlDialog::SetupWindow() {
    text_->SetText(QString::fromLatin1(text(idsControlPromptBase + control_ + 1).substr(0, 50)));
}

bool PPromptControlDialog::CanClose() {
    // Handling events inside the loop below can bring in another close request. The flag turns it
    // down, so a second detection never starts within the first.
    if (detecting_) return false;
    detecting_ = true;
    // The keys must reach the prompt's own key filter, whichever control it
    // asks for: the detection waits for them.
    activateWindow();
    setFocus();
    keyReset();
    // The count of what is still awaited; each pass replaces it with what DetectControlInput
    // returns, and zero or less ends the prompt. Keys and joysticks are read before each detection
    // so that it judges fresh state.
    int remaining = DetectControlStart(control_);
    while (remaining > 0) {
        // The prompt's own events feed the key state; nothing else acts on them.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        keyScan();
        joyRead();
        remaining = DetectControlInput(control_, remaining, binding_);
        if (remaining > 0) QThread::msleep(10);
    }
    detecting_ = false;
    return true;
}

PLoadSettings::PLoadSettings(TWindow* parent, std::string& result)
    : TDialog(parent, dialog(22021)), result_(result) {
    list_ = new TListBox(this, idFileList);
    BindNotify(idFileList, kNotifyDblClk, [this] { CmOk(); });
}

void PLoadSettings::SetupWindow() {
    result_.clear();
    errClear();
    // If the home folder cannot be entered, the dialog stays open with an empty list.
    if (fileChdir(libHomeDir()) != 0) return;
    NameList names;
    nameListInit(names);
    nameListFromFiles(names, "*.CF1");
    // fromLatin1 copies the text, so the name list can be freed straight after the loop.
    for (const NameNode* n = names.first; n; n = n->next) list_->AddString(QString::fromLatin1(n->name));
    nameListFree(names);
}

void PLoadSettings::CmOk() {
    const int sel = list_->GetSelIndex();
    // Without a selection the result stays empty, and Load takes that as a cancel.
    if (sel >= 0) result_ = list_->GetString(sel).toLatin1().toStdString().substr(0, kMaxPickedName);
    EndDialog(IDOK);
}

void PLoadSettings::CmCancel() {
    result_.clear();
    EndDialog(IDCANCEL);
}

PSaveSetting::PSaveSetting(TWindow* parent, std::string& result)
    : TDialog(parent, dialog(22016)), result_(result) {
    edit_ = new TEdit(this, idNameEdit);
}

void PSaveSetting::CmOk() {
    // Cut to length before it is checked, so the name tested is the name used. An empty name
    // passes, closes the dialog and saves nothing; a refused one leaves the result alone and the
    // dialog open.
    const std::string name = edit_->GetText().toLatin1().toStdString().substr(0, kMaxTypedName);
    if (!name.empty() && !plainName(name)) {
        WinMessageBox box;
        box.ownedByActiveWindow = true;
        box.text = "A settings name is saved in the game's folder: it cannot hold \\, / or : or be only dots.";
        box.caption = Template().caption;
        box.icon = WinIcon::warning;
        winMessageBox(box);
        return;
    }
    result_ = name;
    EndDialog(IDOK);
}

void PSaveSetting::CmCancel() {
    result_.clear();
    EndDialog(IDCANCEL);
}
