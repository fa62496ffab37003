// The dialog's controls and the roster fields behind them:
//   11 player list          roster slot 1, its only line
//   601 other drivers       slot 0 at position 0, slot k + 1 at position k > 0
//   602-605 edits           name (24 characters), team (29), nickname (9),
//                           home town (29)
//   607, 606, 608 combos    the roster's chassis, tyre and engine makers
// Leaving an entry (another selection, OK) stores its fields; "&Save Car",
// "&Load Car" and "&Pintora" belong to the car paint file, which the game
// does not have yet, so they stay disabled.
#include "frontend/driverinfodlg.h"

#include "platform/ui/controls.h"
#include "resources/dialogs.h"
#include "resources/strings.h"
#include "sim/options.h"
#include "sim/roster.h"

#include <QString>

#include <cstdio>
#include <initializer_list>

namespace {

constexpr int kPlayerSlot = 1;
constexpr int kNameChars = 24;
constexpr int kTeamChars = 29;
constexpr int kNicknameChars = 9;
constexpr int kHometownChars = 29;

// An edit's text as the roster keeps it (code page 1252 bytes, Latin-1 here).
std::string fieldText(const TEdit* edit) {
    return edit->GetText().toLatin1().toStdString();
}

void fillMakers(TComboBox* combo, RosterMakerList list) {
    combo->ClearList();
    for (int i = 0; i < rosterMakerCount(list); ++i)
        combo->AddString(QString::fromLatin1(rosterMakerName(list, i)));
}

// The combo's selection, or the value it had when nothing is selected.
int32_t makerChosen(const TComboBox* combo, int32_t before) {
    const int i = combo->GetSelIndex();
    return i < 0 ? before : i;
}

// Lines are replaced by refilling the list: the selection stays where it was.
void replaceLine(TListBox* list, int position, const QString& text) {
    const int selected = list->GetSelIndex();
    QStringList lines;
    for (int i = 0; i < list->GetCount(); ++i) lines << (i == position ? text : list->GetString(i));
    list->ClearList();
    for (const QString& line : lines) list->AddString(line);
    list->SetSelIndex(selected);
}

} // namespace

int driverInfoOtherSlot(int position) {
    if (position < 0) return -1;
    return position == 0 ? 0 : position + 1;
}

bool driverInfoReadOnly(int32_t phase, bool multiplayer) {
    return multiplayer || (phase != 0 && phase != 1 && phase != 9 && phase != 10);
}

std::string driverInfoEntryText(int slot) {
    // The texts are code page 1252 bytes, formatted as bytes.
    char line[kRosterNameMax + 16];
    std::snprintf(line, sizeof line, resStringLookup(idsDriverEntry), rosterCarNumberText(slot).c_str(),
                  rosterDriverName(slot).c_str());
    return line;
}

torvaDriverInfoDlg::torvaDriverInfoDlg(TWindow* parent, int dialogId, bool readOnly)
    : TDialog(parent, *resDialog(dialogId)), readOnly_(readOnly) {
    player_ = new TListBox(this, idPlayerList);
    others_ = new TListBox(this, idOtherList);
    name_ = new TEdit(this, idName);
    team_ = new TEdit(this, idTeam);
    nickname_ = new TEdit(this, idNickname);
    hometown_ = new TEdit(this, idHometown);
    chassis_ = new TComboBox(this, idChassis);
    tires_ = new TComboBox(this, idTires);
    engine_ = new TComboBox(this, idEngine);
    BindNotify(idPlayerList, kNotifySelChange, [this] { EvPlayerSelChange(); });
    BindNotify(idOtherList, kNotifySelChange, [this] { EvOtherSelChange(); });
    Bind(idOk, [this] { CmOk(); });
}

void torvaDriverInfoDlg::SetupWindow() {
    setWindowTitle(QStringLiteral("Driver Information for: %1").arg(QString::fromLatin1(getOptionText(0, OPT_CAR_SET))));
    name_->LimitText(kNameChars);
    team_->LimitText(kTeamChars);
    nickname_->LimitText(kNicknameChars);
    hometown_->LimitText(kHometownChars);
    fillMakers(chassis_, kMakerChassis);
    fillMakers(tires_, kMakerTyre);
    fillMakers(engine_, kMakerEngine);
    FillLists();
    for (int id : {int(idSaveCar), int(idLoadCar), int(idPaintCar)})
        static_cast<TControl*>(ChildWithId(id))->EnableWindow(false);
    if (readOnly_)
        for (TControl* c : std::initializer_list<TControl*>{name_, team_, nickname_, hometown_, chassis_, tires_,
                                                            engine_})
            c->EnableWindow(false);
}

void torvaDriverInfoDlg::FillLists() {
    player_->ClearList();
    others_->ClearList();
    for (int slot = 0; slot < rosterEntryCount(); ++slot)
        (slot == kPlayerSlot ? player_ : others_)->AddString(QString::fromLatin1(driverInfoEntryText(slot)));
    player_->SetSelIndex(0);
    others_->SetSelIndex(-1);
    playerListActive_ = true;
    entry_ = rosterEntryCount() > kPlayerSlot ? kPlayerSlot : -1;
    ShowEntry();
}

void torvaDriverInfoDlg::EvPlayerSelChange() {
    CommitEntry();
    if (!playerListActive_) others_->SetSelIndex(-1);
    playerListActive_ = true;
    entry_ = player_->GetSelIndex() < 0 ? -1 : kPlayerSlot;
    ShowEntry();
}

void torvaDriverInfoDlg::EvOtherSelChange() {
    CommitEntry();
    if (playerListActive_) {
        player_->SetSelIndex(-1);
        playerListActive_ = false;
    }
    entry_ = driverInfoOtherSlot(others_->GetSelIndex());
    ShowEntry();
}

void torvaDriverInfoDlg::ShowEntry() {
    if (entry_ < 0) {
        ClearEntry();
        return;
    }
    name_->SetText(QString::fromLatin1(rosterDriverName(entry_)));
    team_->SetText(QString::fromLatin1(rosterTeam(entry_)));
    nickname_->SetText(QString::fromLatin1(rosterNickname(entry_)));
    hometown_->SetText(QString::fromLatin1(rosterHometown(entry_)));
    chassis_->SetSelIndex(rosterChassisIndex(entry_));
    tires_->SetSelIndex(rosterTireIndex(entry_));
    engine_->SetSelIndex(rosterEngineIndex(entry_));
}

void torvaDriverInfoDlg::ClearEntry() {
    for (TEdit* e : {name_, team_, nickname_, hometown_}) e->SetText(QString());
    for (TComboBox* c : {chassis_, tires_, engine_}) c->SetSelIndex(-1);
    entry_ = -1;
}

void torvaDriverInfoDlg::CommitEntry() {
    if (entry_ < 0) return;
    const std::string before = driverInfoEntryText(entry_);
    StoreEntry();
    const std::string after = driverInfoEntryText(entry_);
    if (after == before) return;
    if (entry_ == kPlayerSlot)
        replaceLine(player_, 0, QString::fromLatin1(after));
    else
        replaceLine(others_, entry_ == 0 ? 0 : entry_ - 1, QString::fromLatin1(after));
}

void torvaDriverInfoDlg::StoreEntry() {
    if (readOnly_ || entry_ < 0) return;
    RosterDriver d = rosterDriver(entry_);
    const RosterDriver was = d;
    d.name = fieldText(name_);
    d.team = fieldText(team_);
    d.nickname = fieldText(nickname_);
    d.hometown = fieldText(hometown_);
    d.chassis = makerChosen(chassis_, d.chassis);
    d.tyre = makerChosen(tires_, d.tyre);
    d.engine = makerChosen(engine_, d.engine);
    if (d.name == was.name && d.team == was.team && d.nickname == was.nickname && d.hometown == was.hometown &&
        d.chassis == was.chassis && d.tyre == was.tyre && d.engine == was.engine)
        return;
    rosterSetDriver(entry_, d);
    writeDriversFile();
}

void torvaDriverInfoDlg::CmOk() {
    StoreEntry();
    EndDialog(IDOK);
}
