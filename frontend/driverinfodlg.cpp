// The dialog's controls and the roster fields behind them:
//   11 player list          roster slot 1, its only line
//   601 other drivers       slot 0 at position 0, slot k + 1 at position k > 0
//   602-605 edits           name (24 characters), team (29), nickname (9),
//                           home town (29)
//   607, 606, 608 combos    the roster's chassis, tyre and engine makers
//   115, 116, 609 buttons   "&Load Car", "&Save Car", "&Pintora"
// Leaving an entry (another selection, OK) stores its fields. The car
// buttons need the shell's car operations and an entry; a read-only dialog
// has only "&Save Car", and "&Pintora" and "&Load Car" need a car set that
// may be written.
#include "frontend/driverinfodlg.h"

#include "frontend/gamehelp.h"
#include "graphics/detail.h"
#include "graphics/display.h"
#include "graphics/view.h"
#include "platform/fs/dosfs.h"
#include "platform/ui/controls.h"
#include "platform/ui/filedlg.h"
#include "platform/win/msgbox.h"
#include "resources/dialogs.h"
#include "presentation/carmodels.h"
#include "presentation/carset.h"
#include "resources/strings.h"
#include "sim/options.h"
#include "sim/racelink.h"
#include "sim/roster.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <unistd.h>

namespace {

constexpr int kPlayerSlot = 1;
constexpr int kNameChars = 24;
constexpr int kTeamChars = 29;
constexpr int kNicknameChars = 9;
constexpr int kHometownChars = 29;

// The preview: the camera's base distance, its first tilt (25 of 90
// degrees) and zoom (step 7 of 100), the picture's clear colour, and the
// turn of each 50 ms tick.
constexpr int32_t kPreviewBaseDistance = 90000;
constexpr uint8_t kPreviewClearColour = 39;
constexpr int kPreviewPeriod = 50;
constexpr int32_t kPreviewStep = 3;
// The race display's size, which the picture has; 640 x 480 before one is set up.
int32_t raceDisplayWidth() {
    return gfxDisplay().width > 0 ? gfxDisplay().width : 640;
}
int32_t raceDisplayHeight() {
    return gfxDisplay().height > 0 ? gfxDisplay().height : 480;
}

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

int driverPreviewScale(int32_t w, int32_t h, int32_t roomW, int32_t roomH) {
    int n = 100;
    while (n > 1 && (w * n / 100 > roomW || h * n / 100 > roomH)) --n;
    return n;
}

torvaDriverInfoDlg::Preview::Preview(torvaDriverInfoDlg* dialog)
    : TControl(dialog, kId, {}, 0, 0, 1, 1), dialog_(dialog) {
    setFocusPolicy(Qt::NoFocus);
}

torvaDriverInfoDlg::Preview::~Preview() {
    KillTimer(kTimer);
}

void torvaDriverInfoDlg::Preview::SetCar(ObjSlot car, int32_t tyreMaker) {
    if (!car.object) {
        ClearCar();
        return;
    }
    car_ = car;
    tyreMaker_ = tyreMaker;
    if (!view_) view_ = std::make_unique<OffscreenView>(raceDisplayWidth(), raceDisplayHeight());
    Render();
}

void torvaDriverInfoDlg::Preview::SetTyreMaker(int32_t tyreMaker) {
    tyreMaker_ = tyreMaker;
    Render();
}

void torvaDriverInfoDlg::Preview::ClearCar() {
    car_ = {};
    view_.reset();
    picture_ = {};
    update();
}

void torvaDriverInfoDlg::Preview::SetupWindow() {
    TControl::SetupWindow();
    SetTimer(kTimer, kPreviewPeriod);
}

void torvaDriverInfoDlg::Preview::EvTimer(int id) {
    if (id != kTimer) return;
    if (dialog_->LinkGone()) {
        dialog_->EndDialog(IDCANCEL);
        return;
    }
    if (!HasCar()) return;
    angle_ = (angle_ + kPreviewStep) % 360;
    Render();
}

// The car stands before the camera, which looks down at it from the tilt;
// every detail feature is on while it is drawn.
void torvaDriverInfoDlg::Preview::Render() {
    if (!view_ || !view_->Ready() || !car_.object) return;
    errClear();
    view_->Fill(kPreviewClearColour);
    Viewport* main = viewCurrentViewport();
    viewSelectViewport(view_->ViewportOf());
    const uint32_t detail = detailWord();
    detailOn(-1);
    carSetModelWheels(1, tyreMaker_);
    TurntableView turntable;
    turntable.heading = turntableHeading(uint32_t(angle_), 360);
    turntable.tilt = turntableTilt(25, 90);
    turntable.distance = turntableDistance(kPreviewBaseDistance, 7, 100);
    turntableDraw(car_, turntable);
    detailSetWord(detail);
    if (main) viewSelectViewport(main);
    picture_ = view_->Image();
    errClear();
    update();
}

void torvaDriverInfoDlg::Preview::Paint(QPainter& painter, bool, const QRect&) {
    if (!HasCar() || picture_.isNull()) return;
    painter.drawImage(rect(), picture_);
}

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

torvaDriverInfoDlg::torvaDriverInfoDlg(TWindow* parent, int dialogId, bool readOnly, const DriverCarFiles* cars)
    : TDialog(parent, *resDialog(dialogId)), readOnly_(readOnly), cars_(cars) {
    player_ = new TListBox(this, idPlayerList);
    others_ = new TListBox(this, idOtherList);
    name_ = new TEdit(this, idName);
    team_ = new TEdit(this, idTeam);
    nickname_ = new TEdit(this, idNickname);
    hometown_ = new TEdit(this, idHometown);
    chassis_ = new TComboBox(this, idChassis);
    tires_ = new TComboBox(this, idTires);
    engine_ = new TComboBox(this, idEngine);
    preview_ = new Preview(this);
    BindNotify(idPlayerList, kNotifySelChange, [this] { EvPlayerSelChange(); });
    BindNotify(idOtherList, kNotifySelChange, [this] { EvOtherSelChange(); });
    BindNotify(idTires, kNotifySelChange, [this] { EvTiresChange(); });
    Bind(idOk, [this] { CmOk(); });
    Bind(idPaintCar, [this] { CmPaintCar(); });
    Bind(idSaveCar, [this] { CmSaveCar(); });
    Bind(idLoadCar, [this] { CmLoadCar(); });
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 21700); });
}

torvaDriverInfoDlg::~torvaDriverInfoDlg() {
    // A dialog closed under a running paint program leaves it running with
    // its car; the game takes nothing back.
    paintLinkClose(link_);
    if (!paintCar_.empty()) std::remove(paintCar_.c_str());
    if (paint_.pid >= 0) winWaitProcess(paint_, 0, nullptr);
    // The preview's picture gives the renderer back before the models go.
    preview_->ClearCar();
    if (ownCarSet_) rosterFreeCarModels();
}

void torvaDriverInfoDlg::SetupWindow() {
    setWindowTitle(QStringLiteral("Driver Information for: %1").arg(QString::fromLatin1(getOptionText(0, OPT_CAR_SET))));
    name_->LimitText(kNameChars);
    team_->LimitText(kTeamChars);
    nickname_->LimitText(kNicknameChars);
    hometown_->LimitText(kHometownChars);
    // Before the weekend's first session nothing has read the car set: the
    // dialog reads its drivers (they stay read) and its models (they go
    // with the dialog).
    if (rosterEntryCount() == 0) rosterLoadDrivers();
    ownCarSet_ = offscreenLoadCarModels();
    fillMakers(chassis_, kMakerChassis);
    fillMakers(tires_, kMakerTyre);
    fillMakers(engine_, kMakerEngine);
    linkWatched_ = raceTwoPlayer();
    PlacePreview();
    FillLists();
    EnableCarButtons();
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

// The preview keeps the race display's shape on this screen, as large as
// fits between the other drivers' list and the OK button and within the
// lists' height; frame 787 surrounds it.
void torvaDriverInfoDlg::PlacePreview() {
    const QRect others = ChildWithId(idOtherList)->geometry();
    const QRect player = ChildWithId(idPlayerList)->geometry();
    const QRect ok = ChildWithId(idOk)->geometry();
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(640, 480);
    const int32_t w = raceDisplayWidth();
    const int32_t h = w * screen.height() / std::max(1, screen.width());
    const int32_t roomW = ok.left() - others.right() - 1 - 10;
    const int32_t roomH = others.height() + player.height();
    const int n = driverPreviewScale(w, h, roomW, roomH);
    const int32_t pw = std::max(1, w * n / 100), ph = std::max(1, h * n / 100);
    const QRect place(others.right() + 1 + (roomW - pw) / 2, player.top() + (roomH - ph) / 2, pw, ph);
    preview_->setGeometry(place);
    if (TWindow* frame = ChildWithId(idPreviewFrame)) frame->setGeometry(place.adjusted(-2, -2, 2, 2));
    preview_->raise();
}

bool torvaDriverInfoDlg::LinkGone() const {
    return linkWatched_ && !raceTwoPlayer();
}

void torvaDriverInfoDlg::EvTiresChange() {
    if (preview_->HasCar() && tires_->GetSelIndex() >= 0) preview_->SetTyreMaker(tires_->GetSelIndex());
}

void torvaDriverInfoDlg::EnableCarButtons() {
    const bool idle = !PaintPending();
    const bool car = idle && cars_ && entry_ >= 0;
    const bool writable = car && !readOnly_ && cars_->carSetWritable();
    static_cast<TControl*>(ChildWithId(idSaveCar))->EnableWindow(car);
    static_cast<TControl*>(ChildWithId(idLoadCar))->EnableWindow(writable);
    static_cast<TControl*>(ChildWithId(idPaintCar))->EnableWindow(writable);
    static_cast<TControl*>(ChildWithId(idOk))->EnableWindow(idle);
    static_cast<TControl*>(ChildWithId(IDCANCEL))->EnableWindow(idle);
}

void torvaDriverInfoDlg::Warn(const std::string& text, const std::string& caption) {
    winMessageBox({true, false, text, caption, WinButtons::ok, WinIcon::warning});
}

void torvaDriverInfoDlg::CmPaintCar() {
    if (PaintPending() || !cars_ || entry_ < 0) return;
    CommitEntry();
    std::string home, why;
    if (!fsResolve(libHomeDir(), false, home)) {
        Warn(resStringLookup(idsPaintChdirError), resStringLookup(idsPaintErrorCaption));
        return;
    }
    std::string temp = home + "/PNTXXXXXX.car";
    const int fd = ::mkstemps(temp.data(), 4);
    if (fd < 0) {
        Warn(resStringLookup(idsPaintRunError), resStringLookup(idsPaintErrorCaption));
        return;
    }
    ::close(fd);
    WinProcess process;
    if (!cars_->exportCar(entry_, temp, &why) || !paintLinkListen(link_, &why) ||
        !winCreateProcess({cars_->paintProgram, temp, kPaintMarkerWord}, process, &why, home)) {
        std::fprintf(stderr, "torva: the paint program: %s\n", why.c_str());
        paintLinkClose(link_);
        std::remove(temp.c_str());
        Warn(resStringLookup(idsPaintRunError), resStringLookup(idsPaintErrorCaption));
        return;
    }
    paint_ = process;
    paintSlot_ = entry_;
    paintCar_ = temp;
    notice_ = new QSocketNotifier(link_.fd, QSocketNotifier::Read, this);
    connect(notice_, &QSocketNotifier::activated, this, [this] { ReceiveNotice(); });
    // The program is reaped when it ends; one that ends without its notice
    // ends the session as one with no car.
    paintWatch_ = new QTimer(this);
    connect(paintWatch_, &QTimer::timeout, this, [this] {
        int code = 0;
        if (winWaitProcess(paint_, 0, &code) == WinWait::timeout) return;
        paint_ = WinProcess{};
        paintWatch_->deleteLater();
        paintWatch_ = nullptr;
        if (link_.fd >= 0) ImportCar(kNoCarFileText);
        EnableCarButtons();
    });
    paintWatch_->start(250);
    EnableCarButtons();
}

void torvaDriverInfoDlg::ReceiveNotice() {
    if (const std::optional<std::string> topic = paintLinkReceive(link_)) ImportCar(*topic);
}

void torvaDriverInfoDlg::ImportCar(const std::string& topic) {
    if (link_.fd < 0) return; // no session pending
    // The link closes first, so a notice that comes while a box shows finds
    // no session; the car file goes once it has been read.
    notice_->setEnabled(false);
    notice_->deleteLater();
    notice_ = nullptr;
    paintLinkClose(link_);
    std::string why;
    if (topic != kNoCarFileText && !cars_->importCar(paintSlot_, topic, &why))
        Warn("The painted car was not taken: " + why + ".", resStringLookup(idsPaintErrorCaption));
    std::remove(paintCar_.c_str());
    paintCar_.clear();
    EnableCarButtons();
}

void torvaDriverInfoDlg::CmSaveCar() {
    if (PaintPending() || !cars_ || entry_ < 0) return;
    CommitEntry();
    const std::optional<QString> path =
        uiFileDialog(this, {true, QStringLiteral("Save Car"), {{QStringLiteral("Car Files (*.car)"), QStringLiteral("*.car")}},
                            {}, {}, QStringLiteral("car")});
    std::string why;
    if (path && !cars_->exportCar(entry_, path->toStdString(), &why))
        Warn("The car was not saved: " + why + ".", "Save Car");
}

void torvaDriverInfoDlg::CmLoadCar() {
    if (PaintPending() || !cars_ || entry_ < 0 || readOnly_) return;
    const std::optional<QString> path =
        uiFileDialog(this, {false, QStringLiteral("Load Car"), {{QStringLiteral("Car Files (*.car)"), QStringLiteral("*.car")}},
                            {}, {}, {}});
    std::string why;
    if (path && !cars_->importCar(entry_, path->toStdString(), &why))
        Warn("The car was not loaded: " + why + ".", "Load Car");
}

void torvaDriverInfoDlg::EvPlayerSelChange() {
    CommitEntry();
    if (!playerListActive_) others_->SetSelIndex(-1);
    playerListActive_ = true;
    entry_ = player_->GetSelIndex() < 0 ? -1 : kPlayerSlot;
    ShowEntry();
    EnableCarButtons();
}

void torvaDriverInfoDlg::EvOtherSelChange() {
    CommitEntry();
    if (playerListActive_) {
        player_->SetSelIndex(-1);
        playerListActive_ = false;
    }
    entry_ = driverInfoOtherSlot(others_->GetSelIndex());
    ShowEntry();
    EnableCarButtons();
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
    preview_->SetCar(rosterCarModel(entry_), rosterTireIndex(entry_));
}

void torvaDriverInfoDlg::ClearEntry() {
    for (TEdit* e : {name_, team_, nickname_, hometown_}) e->SetText(QString());
    for (TComboBox* c : {chassis_, tires_, engine_}) c->SetSelIndex(-1);
    preview_->ClearCar();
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

void torvaDriverInfoDlg::CmCancel() {
    if (!PaintPending()) TDialog::CmCancel();
}

void torvaDriverInfoDlg::CmOk() {
    StoreEntry();
    EndDialog(IDOK);
}
