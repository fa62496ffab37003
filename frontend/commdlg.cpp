// COMMDLG - the Communication Options dialog (see commdlg.h).
//
// Control <-> settings: port index = Port, speed index = Speed (the baud
// follows it), kind = Method, data bits = Data Bits + 5, stop bits (x10) =
// Stop Bits x 5 + 10, parity "NEOM" by Parity. Handshake and Connect via
// store nothing. Settings a control cannot show put it on its first item.
// Choosing a modem loads its definition (the speed follows it); Edit saves
// the new definition and then drops the model's oldest block, so that one
// block of the name stays.
#include "frontend/commdlg.h"

#include "frontend/gamehelp.h"
#include "frontend/moddlg.h"
#include "frontend/phonedel.h"
#include "frontend/phonenew.h"
#include "multiplayer/profiles.h"
#include "multiplayer/serial.h"
#include "platform/ui/controls.h"
#include "platform/win/msgbox.h"
#include "resources/dialogs.h"
#include "sim/racetick.h"
#include "support/err.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Edits the one shared set of connection settings through combo boxes, a number field and a modem
// list. Loading an entry or a modem definition changes the settings first, and ShowSettings or a
// single select then brings the controls into line; ReadSettings goes the other way. It therefore
// has to run before anything that saves the settings or opens a dialog working on them. OK writes
// them to the chosen entry's file.
enum : int {
    idDialog = 22022,
    idConnection = 1001,
    idVia = 1011,
    idPort = 681,
    idSpeed = 1010,
    idDataBits = 1009,
    idStopBits = 1008,
    idParity = 1007,
    idHandshake = 1006,
    idMethod = 1013,
    idNumber = 1017,
    idNumberLabel = 1018,
    idModemLabel = 1012,
    idModems = 1037,
    idAdd = 1014,
    idEdit = 1015,
    idDelete = 1016,
};
// Positions in line_. The rows of kLineItems and the ids array in the constructor follow the same
// order, so a change to one must be made in all three.
enum : size_t { kPort, kSpeed, kDataBits, kStopBits, kParity, kHandshake, kMethod };

// The file behind the "Default" entry: loaded when the dialog opens, and saved when OK is pressed
// with that entry chosen.
constexpr const char* kLastDial = "lastdial.md1";
constexpr const char* kDefault = "Default";
constexpr const char* kNew = "New";
constexpr const char* kDelete = "Delete";
// The letter's position is the row in the Parity list: 'O' is at 2, the row "Odd".
constexpr char kParities[] = "NEOM";

const std::vector<std::vector<const char*>> kLineItems = {
    {"COM 1", "COM 2", "COM 3", "COM 4"},
    {"9600", "14400", "19200", "28800", "38400"},
    {"5", "6", "7", "8"},
    {"1", "1.5", "2"},
    {"None", "Even", "Odd", "Mark"},
    {"None", "Hardware"},
    {"Direct Connect", "Modem"},
};

// With five speeds, index 4 is selected as it is, while 5 or -1 falls back to row 0.
void select(TComboBox& combo, int32_t index) {
    combo.SetSelIndex(index >= 0 && index < combo.GetCount() ? index : 0);
}

} // namespace

// Works on a copy of base, interrupt and speed, then stores the results, so the values used for
// the port agree with the chosen indexes.
void commApplyLineIndexes(ConnectionSettings& s) {
    LinkPortParams port{s.portBase, s.irq, s.baud};
    linkSetPortParams(port, s.portIndex, s.irqIndex, s.speedIndex);
    s.portBase = port.base;
    s.irq = port.irq;
    s.baud = port.speed;
}

pCommOptions::pCommOptions(TWindow* parent) : TDialog(parent, *resDialog(idDialog)) {
    connection_ = new TComboBox(this, idConnection);
    via_ = new TComboBox(this, idVia);
    const int ids[] = {idPort, idSpeed, idDataBits, idStopBits, idParity, idHandshake, idMethod};
    for (size_t i = 0; i < line_.size(); ++i) line_[i] = new TComboBox(this, ids[i]);
    number_ = new TEdit(this, idNumber);
    modems_ = new TListBox(this, idModems);
    // Connection, method and modem act as soon as they are chosen. The other line controls have no
    // handler and are read only by ReadSettings.
    BindNotify(idConnection, kNotifySelChange, [this] { ConnectionChanged(); });
    BindNotify(idMethod, kNotifySelChange, [this] { MethodChanged(); });
    BindNotify(idModems, kNotifySelChange, [this] { ModemChanged(); });
    BindNotify(idModems, kNotifyDblClk, [this] { EditModem(); });
    Bind(idAdd, [this] { AddModem(); });
    Bind(idEdit, [this] { EditModem(); });
    Bind(idDelete, [this] { DeleteModem(); });
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 20500); });
}

void pCommOptions::SetupWindow() {
    via_->AddString("Modem/Null Modem");
    via_->SetSelIndex(0);
    // The items must be in place before ShowSettings, since select accepts only an index the list
    // already has.
    for (size_t i = 0; i < line_.size(); ++i) {
        for (const char* item : kLineItems[i]) line_[i]->AddString(item);
        line_[i]->SetSelIndex(0);
    }
    // One less than the buffer, leaving room for the terminating zero.
    number_->LimitText(kConnTextSize - 1);
    FillConnections(kDefault);
    mdlLoad(kLastDial); // a missing or unreadable file leaves the settings as they are
    // A missing file is normal here, so the error it leaves is dropped and not reported later.
    errClear();
    ShowSettings();
    FillModems();
    centreOverParent(*this);
}

// The list is Default, the saved entries, then New and Delete as the last two rows;
// ConnectionChanged relies on that order. A name that is not found, or an empty one, selects
// Default.
void pCommOptions::FillConnections(const QString& select) {
    connection_->ClearList();
    connection_->AddString(kDefault);
    for (const std::string& name : connectionEntryNames()) connection_->AddString(QString::fromStdString(name));
    connection_->AddString(kNew);
    connection_->AddString(kDelete);
    int at = 0;
    // The last two rows are left out, so a command row is not taken for an entry of the same name.
    for (int i = 0; i < connection_->GetCount() - 2; ++i)
        if (connection_->GetString(i) == select) at = i;
    connection_->SetSelIndex(at);
}

void pCommOptions::ShowSettings() {
    const ConnectionSettings& s = connectionSettings();
    select(*line_[kPort], s.portIndex);
    select(*line_[kSpeed], s.speedIndex);
    // 8 data bits give row 3.
    select(*line_[kDataBits], s.dataBits - 5);
    // Stop bits are held times ten: 15 gives 15 / 5 - 2 = 1, the row "1.5". A value such as 12
    // matches no row and passes -1, which selects the first.
    select(*line_[kStopBits], s.stopBits % 5 == 0 ? s.stopBits / 5 - 2 : -1);
    // The zero character is tested first because strchr would find it at the end of the string and
    // give an index past the four letters.
    const char* parity = s.parity != '\0' ? std::strchr(kParities, s.parity) : nullptr;
    select(*line_[kParity], parity ? int32_t(parity - kParities) : 0);
    select(*line_[kMethod], s.kind);
    number_->SetText(QString::fromLatin1(s.number));
    ShowModemControls();
}

// The reverse of ShowSettings. It needs a selection in every line control, which SetupWindow
// ensures by selecting row 0 in each; a parity index of -1 would read before the start of
// kParities.
void pCommOptions::ReadSettings() {
    ConnectionSettings& s = connectionSettings();
    s.portIndex = line_[kPort]->GetSelIndex();
    s.speedIndex = line_[kSpeed]->GetSelIndex();
    s.kind = line_[kMethod]->GetSelIndex();
    s.dataBits = line_[kDataBits]->GetSelIndex() + 5;
    s.stopBits = line_[kStopBits]->GetSelIndex() * 5 + 10;
    s.parity = kParities[line_[kParity]->GetSelIndex()];
    connSetText(s.number, number_->GetText().toLatin1().constData());
    // Must come last, as it derives the port values from the indexes stored above.
    commApplyLineIndexes(s);
}

// Goes by the Method control and not by the stored kind, so the modem controls follow a choice
// that has not been read into the settings yet.
void pCommOptions::ShowModemControls() {
    const bool modem = line_[kMethod]->GetSelIndex() == kLinkModem;
    for (int id : {idNumber, idNumberLabel, idModemLabel, idModems, idAdd, idEdit, idDelete}) {
        TWindow* control = ChildWithId(id);
        control->EnableWindow(modem);
        control->setVisible(modem);
    }
}

void pCommOptions::MethodChanged() {
    ShowModemControls();
}

void pCommOptions::ConnectionChanged() {
    const int at = connection_->GetSelIndex();
    const int count = connection_->GetCount();
    // The last row is Delete and the one before it New. With no saved entries the count is 3, so
    // they are rows 2 and 1.
    if (at == count - 1 || at == count - 2) {
        QString made;
        if (at == count - 1) {
            PPhoneDelete(this).Execute();
        } else {
            ReadSettings(); // the new entry holds what the controls show
            PPhoneNew dialog(this);
            if (dialog.Execute() == IDOK) made = QString::fromStdString(dialog.Saved());
        }
        // Rebuilds the list after either dialog. Only a newly saved entry leaves a name in made;
        // after a cancel or a deletion the selection returns to Default.
        FillConnections(made);
    }
    // Read after the rebuild, so the load below takes the entry now selected and not the command
    // row that was clicked.
    const QString name = connection_->GetText();
    // An entry that cannot be read leaves the settings as they are.
    mdlLoad(connection_->GetSelIndex() == 0 ? kLastDial : name.toStdString().c_str());
    errClear();
    ShowSettings();
}

void pCommOptions::CmOk() {
    if (via_->GetSelIndex() == 0) {
        ReadSettings();
        const int at = connection_->GetSelIndex();
        const QString name = connection_->GetText();
        // No selection counts as Default. The other test keeps a command row, an empty name or a
        // one-character name from being used as a file name.
        if (at <= 0)
            mdlSave(kLastDial);
        else if (name.size() > 1 && name != kNew && name != kDelete)
            mdlSave(name.toStdString().c_str());
    }
    CloseWindow(IDOK);
}

void pCommOptions::FillModems() {
    modems_->ClearList();
    for (const std::string& name : modemListNames()) modems_->AddString(QString::fromStdString(name));
}

// An empty string means that no modem is selected; the callers test for that.
QString pCommOptions::SelectedModem() const {
    const int at = modems_->GetSelIndex();
    return at >= 0 ? modems_->GetString(at) : QString();
}

void pCommOptions::ModemChanged() {
    const QString name = SelectedModem();
    if (name.isEmpty()) return;
    ConnectionSettings& s = connectionSettings();
    // The description is set first because the definition is looked up by it.
    connSetText(s.description, name.toLatin1().constData());
    modemLoadDefinition(s.description);
    // Only the speed is shown again, so changes made in the other controls but not yet read stay
    // as they are.
    select(*line_[kSpeed], s.speedIndex);
}

void pCommOptions::AddModem() {
    // Stores what the controls show before the modem dialog opens, so it starts from the current
    // choices.
    ReadSettings();
    PModList(this).Execute();
    FillModems();
}

void pCommOptions::EditModem() {
    const QString name = SelectedModem();
    if (name.isEmpty()) return;
    ReadSettings();
    PModList dialog(this);
    dialog.Execute();
    // Removal depends on Saved: after a cancel there is no new definition, and removing one would
    // lose the modem's only block. The name was taken before the dialog ran, so it is still the
    // one that was selected.
    if (dialog.Saved()) modemRemoveDefinition(name.toLatin1().constData(), false);
    FillModems();
}

void pCommOptions::DeleteModem() {
    const QString name = SelectedModem();
    // Covers both no selection and a one-character name; neither brings up the question.
    if (name.size() <= 1) return;
    char question[160];
    // snprintf cuts a name too long for the buffer, which shortens only the question; the removal
    // below uses the full name.
    std::snprintf(question, sizeof question, "Are you sure you want to delete %s?", name.toLatin1().constData());
    if (winMessageBox({true, false, question, "Delete Modem Entry", WinButtons::yesNo, WinIcon::question}) == winIdYes)
        modemRemoveDefinition(name.toLatin1().constData(), true);
    FillModems();
}
