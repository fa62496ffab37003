// The live standings windows.
//
// Both windows are fixed frames of 501 client pixels across with the
// standings menu, centred on the main window. Their rows come from the
// standings table, refilled at each refresh (race: RaceGaps, qualifying:
// SessionTimes) and turned into text by frontend/standtext; Save As writes
// the table as it stands. The race window's timer (111, 33 ms) drives the
// accelerated race: up to three runs of the race loop per tick until the
// session is over, a refresh every 30 ticks, then the close request. In a
// two-player race it refreshes on the same count and closes when the link
// or the race ends. Print prints the standings of the running game (its
// session block, captured as a save would) through frontend/printout; Help
// has no handler here, so its items and buttons are shown disabled.
#include "frontend/standwin.h"

#include "frontend/gamehelp.h"
#include "frontend/printout.h"
#include "frontend/standtext.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/filedlg.h"
#include "platform/ui/menu.h"
#include "platform/win/msgbox.h"
#include "platform/win/strings.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "sim/car.h"
#include "sim/racelink.h"
#include "sim/savegame.h"
#include "sim/session.h"
#include "sim/sessionblock.h"
#include "sim/stand.h"
#include "sim/standtable.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/outfile.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <span>

namespace {

constexpr int kClientWidth = 501;
constexpr int kRaceClientHeight = 439;
constexpr int kQualifyClientHeight = 438;
// At 33 ms a tick, 30 ticks make 990 ms, so an accelerated race shows fresh rows about once a
// second, after up to 90 runs of the loop.
constexpr int kTimerPeriod = 33;
constexpr int kRefreshEvery = 30;
constexpr int kRunsPerTick = 3;
constexpr QPoint kFlagAt{309, 8};

enum : int {
    idFlagChequered = 9094,
    idFlagWhite = 9092,
    idFlagGreen = 9091,
    idFlagYellow = 9093,
};

QString text(int id) {
    char buffer[256];
    winLoadString(id, buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

StandingsView view(bool race) {
    return {race, trackInfo().trackType == kTrackTypeTimed};
}

struct Label {
    int id, textId, x, y, w, h;
    bool right;
};

} // namespace

// The race flag picks the font name, the menu and later the printout kind. Commands common to both
// windows are bound here; the derived constructors add their own controls and bindings.
PStandingsWindow::PStandingsWindow(TWindow* parent, StandingsWindowHost& host, bool race)
    : TWindow(parent), host_(host), list_(new TListBox(this, idStandingsList)), race_(race) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    font_ = QFont(text(race ? 6220 : 6020));
    font_.setPixelSize(11);
    setFont(font_);
    Bind(idStandingsOk, [this] { RequestClose(); });
    Bind(cmStandingsClose, [this] { RequestClose(); });
    Bind(cmStandingsSaveAs, [this] { CmSaveAs(); });
    Bind(cmStandingsPrint, [this] { CmPrint(); });
    Bind(cmStandingsPrintSetup, [this] { PrintSetup(Parent()); });
    if (const ui::MenuTemplate* menu = resMenu(race ? 400 : 300)) AssignMenu(new TMenu(*menu));
}

// The block is filled by the session's save routine in write mode and then moved into the
// printout, which is not given the rows of the list.
void PStandingsWindow::CmPrint() {
    std::vector<uint8_t> block(kSessionBlockBytes);
    sessionBlockSaveModule(kSaveWrite, kSaveVersion, block.data());
    errClear();
    APXPrintOut printout(race_ ? PrintKind::raceStandings : PrintKind::qualifyStandings, {}, windowTitle(),
                         std::move(block));
    PrintWithDialog(printout, this);
}

bool PStandingsWindow::CanClose() {
    RequestClose();
    return false;
}

// The host is told last, because it is the one that destroys the window and nothing here may touch
// a member after that. Repeated requests are not filtered: OK followed by the close box tells the
// host twice.
void PStandingsWindow::RequestClose() {
    closeRequested_ = true;
    if (Parent()) Parent()->activateWindow();
    host_.standingsCloseRequested();
}

// The string behind formatId has to take exactly one %s, the track name. A current track outside 0
// to trackCount() - 1 gives an empty name, and snprintf cuts the title at 299 characters.
QString PStandingsWindow::Title(int formatId) const {
    char title[300];
    const int t = trackCurrent();
    const std::string name = t >= 0 && t < trackCount() ? trackDisplayName(t) : std::string();
    std::snprintf(title, sizeof title, text(formatId).toLatin1().constData(), name.c_str());
    return QString::fromLatin1(title);
}

void PStandingsWindow::Paint(QPainter& painter, bool, const QRect&) {
    painter.fillRect(rect(), palette().button());
}

void PStandingsWindow::SetListTabStops() {
    // The stops 264 / w, 432 / w and 1232 / w in dialog units of a quarter
    // of w, w the width of "X" in the window's font (one less in layout 999).
    int w = QFontMetrics(font_).horizontalAdvance(QLatin1Char('X'));
    if (uiScreenLayout() == 999) w -= 1;
    // Keeps the divisions below from dividing by zero when the font reports no width.
    w = std::max(w, 1);
    QList<qreal> stops;
    // The integer division rounds each stop down to a whole number of w before the quarter is
    // taken. With w = 7, 264 / 7 gives 37 and the stop is 37 * 7 / 4 = 64.75; 432 gives 106.75 and
    // 1232 gives 308.
    for (int units : {264, 432, 1232}) stops.push_back(qreal(units / w) * w / 4);
    list_->SetTabStops(stops);
}

// Rows are added in table order, and SelectedCar relies on list index and table row being the same
// number. If the car is not in the table, selectFirst falls back to the top row; without it
// nothing is selected.
void PStandingsWindow::ListRows(int select, bool selectFirst) {
    const StandingsTable& table = standingsTable();
    const StandingsView v = view(race_);
    list_->setUpdatesEnabled(false);
    list_->ClearList();
    int chosen = selectFirst ? 0 : -1;
    for (int i = 0; i < standingsRowCount(); ++i) {
        list_->AddString(QString::fromLatin1(StandingsRowText(table, i, StandingsForm::list, v)));
        if (table.rows[size_t(i)].carIndex == select) chosen = i;
    }
    if (chosen >= 0 && chosen < list_->GetCount()) list_->SetSelIndex(chosen);
    list_->setUpdatesEnabled(true);
}

bool PStandingsWindow::SaveReport(const QString& hostPath) {
    const std::string report = StandingsReport(standingsTable(), standingsRowCount(), view(race_));
    const auto* bytes = reinterpret_cast<const uint8_t*>(report.data());
    std::string why;
    if (outFileSave(hostPath.toStdString(), std::span<const uint8_t>(bytes, report.size()), &why)) return true;
    WinMessageBox box;
    box.text = text(idsStandingsNotWritten).toStdString();
    box.caption = text(idsGameTitle).toStdString();
    box.icon = WinIcon::warning;
    box.ownedByActiveWindow = true;
    winMessageBox(box);
    return false;
}

void PStandingsWindow::CmSaveAs() {
    FileDialogRequest request;
    request.save = true;
    request.filters = {{QStringLiteral("Standings reports (*.stn)"), QStringLiteral("*.stn")}};
    request.directory = host_.savedFolder();
    request.defaultExtension = QStringLiteral("stn");
    // A cancelled dialog yields no path and nothing is written. The result of SaveReport can be
    // dropped because it has shown its own message on failure.
    if (const auto path = uiFileDialog(this, request)) SaveReport(*path);
}

// Both time buttons share one rectangle, so just one of them may be visible at a time; SetupWindow
// hides the second and the two commands swap them.
PRaceStandingsWindow::PRaceStandingsWindow(TWindow* parent, StandingsWindowHost& host)
    : PStandingsWindow(parent, host, true),
      accelerate_(new TButton(this, idAccelerateTime, text(6201), 183, 406, 120, 25)),
      decelerate_(new TButton(this, idDecelerateTime, text(6202), 183, 406, 120, 25)),
      lapText_(new TStatic(this, idStandingsLapText, {}, 171, 8, 80, 17)) {
    new TButton(this, idStandingsOk, text(6200), 315, 406, 75, 25, true);
    new TButton(this, 1003, text(idsHelp), 402, 406, 75, 25);
    const bool timed = trackInfo().trackType == kTrackTypeTimed;
    // Id 2005 is absent because lapText_ has it. The first four are column headings at y 29, above
    // the list at y 48; the last two sit beside the lap text and the flag at y 8.
    const Label labels[] = {{2000, 6210, 12, 29, 60, 17, false},
                            {2001, 6211, 78, 29, 21, 17, false},
                            {2002, 6212, 120, 29, 90, 17, false},
                            {2003, timed ? idsTimeColumn : idsSpeedColumn, 320, 29, 62, 17, false},
                            {2004, 6260, 128, 8, 40, 17, true},
                            {2006, 6262, 244, 8, 60, 17, true}};
    for (const Label& l : labels) {
        auto* s = new TStatic(this, l.id, text(l.textId), l.x, l.y, l.w, l.h);
        if (l.right) s->setLayoutDirection(Qt::RightToLeft);
    }
    Bind(idAccelerateTime, [this] { CmAccelerate(); });
    Bind(idDecelerateTime, [this] { CmDecelerate(); });
    Bind(1003, [] { gameHelp(HelpCommand::context, 22900); });
}

PRaceStandingsWindow::~PRaceStandingsWindow() {
    StopTimer();
}

// Size comes before position, since centring uses the final width and height, and the timer starts
// last, when the table and list are already filled for the first tick.
void PRaceStandingsWindow::SetupWindow() {
    const int menuHeight = GetMenu() ? GetMenu()->Height() : 0;
    setFixedSize(kClientWidth, kRaceClientHeight + menuHeight);
    if (Parent()) move(Parent()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    list_->MoveWindow(12, 48, 465, 350);
    SetListTabStops();
    decelerate_->hide();
    // Kept from the moment of opening, so that EvTimer can tell a link that dropped back to single
    // play from a race that was single all along.
    twoPlayer_ = raceTwoPlayer();
    accelerate_->EnableWindow(!twoPlayer_ && session().shownFlag != kFlagChequered && !standSessionOver());
    setWindowTitle(Title(idsRaceTitle));
    Refresh(carSessionSetup().playerSlot);
    SetTimer(idStandingsTimer, kTimerPeriod);
}

void PRaceStandingsWindow::StopTimer() {
    if (timerStopped_) return;
    timerStopped_ = true;
    KillTimer(idStandingsTimer);
}

// Refills the shared table, so a row number taken before the call may mean another car after it;
// callers pass a car index instead. The lap shows as 0 when there is no leader or its lap is
// negative, and update() repaints the flag square too.
void PRaceStandingsWindow::Refresh(int select) {
    ClearStandingsTable();
    FillStandingsTable(RaceGaps);
    ListRows(select, true);
    const CarRecord* leader = raceRoots().leader;
    char lap[64];
    std::snprintf(lap, sizeof lap, text(idsLapOf).toLatin1().constData(),
                  leader ? std::max(standCurrentLap(leader), 0) : 0, session().raceLaps);
    lapText_->SetText(QString::fromLatin1(lap));
    update();
}

int PRaceStandingsWindow::SelectedCar() const {
    const int at = list_->GetSelIndex();
    return at >= 0 && at < standingsRowCount() ? standingsTable().rows[size_t(at)].carIndex : -1;
}

void PRaceStandingsWindow::EvTimer(int id) {
    if (id != idStandingsTimer) return;
    if (accelerating_ && !sessionFinished_) {
        // Stepped before the test, so the count runs 1 to 29 and then 0: the first refresh comes
        // on the 30th tick.
        refreshCounter_ = (refreshCounter_ + 1) % kRefreshEvery;
        const int select = SelectedCar();
        // The flag is checked before each run, so a session ending on run 7 gives 3, 3 and 1 runs
        // over three ticks and none after.
        for (int run = 0; run < kRunsPerTick && !sessionFinished_; ++run) sessionFinished_ = host_.accelerateStep();
        if (sessionFinished_) {
            // The timer stops before the request and the return leaves at once, since the host may
            // destroy the window in answer. The last tick therefore refreshes nothing.
            StopTimer();
            RequestClose();
            return;
        }
        if (refreshCounter_ == 0) Refresh(select);
    }
    if (twoPlayer_) {
        const int select = SelectedCar();
        refreshCounter_ = (refreshCounter_ + 1) % kRefreshEvery;
        // The link gone back to single play, or its session ended.
        if (!raceTwoPlayer() || raceLink().mpSessionOver()) {
            StopTimer();
            RequestClose();
        } else if (refreshCounter_ == 0) {
            Refresh(select);
        }
    }
}

// Any answer but Yes leaves everything as it was. accelerating_ goes up last, after
// accelerateStart, so no tick can run the race before the host has prepared it.
void PRaceStandingsWindow::CmAccelerate() {
    WinMessageBox box;
    box.text = text(idsAccelerateQuestion).toStdString();
    box.caption = text(idsAccelerateCaption).toStdString();
    box.icon = WinIcon::question;
    box.buttons = WinButtons::yesNo;
    box.ownedByActiveWindow = true;
    if (winMessageBox(box) != winIdYes) return;
    accelerate_->hide();
    decelerate_->show();
    refreshCounter_ = 0;
    host_.accelerateStart();
    accelerating_ = true;
}

// A pause in this window alone: the host is not told, and what accelerateStart did stays done. The
// timer keeps ticking without running the race, and accelerating again asks the question anew.
void PRaceStandingsWindow::CmDecelerate() {
    accelerating_ = false;
    decelerate_->hide();
    accelerate_->show();
}

int PRaceStandingsWindow::FlagBitmap() const {
    const CarRecord* leader = raceRoots().leader;
    // While accelerating, the leader decides first: finished and not out shows chequered, and
    // being on lap 10 of 10 shows white whatever shownFlag says. In other cases shownFlag below
    // decides.
    if (accelerating_ && leader) {
        const bool out = leader->reasonOut != kReasonRunning;
        if (leader->finished && !out) return idFlagChequered;
        if (standCurrentLap(leader) == session().raceLaps) return idFlagWhite;
    }
    switch (session().shownFlag) {
    case kFlagGreen: return idFlagGreen;
    case kFlagYellow:
    case kFlagYellowSteady: return idFlagYellow;
    case kFlagWhite: return idFlagWhite;
    case kFlagChequered: return idFlagChequered;
    default: return 0;
    }
}

void PRaceStandingsWindow::Paint(QPainter& painter, bool erase, const QRect& r) {
    PStandingsWindow::Paint(painter, erase, r);
    const QRect square(kFlagAt, QSize(16, 16)); // the painter is in client coordinates
    switch (FlagBitmap()) {
    case idFlagGreen: painter.fillRect(square, QColor(0, 160, 0)); break;
    case idFlagYellow: painter.fillRect(square, QColor(240, 220, 0)); break;
    case idFlagWhite: painter.fillRect(square, Qt::white); break;
    case idFlagChequered:
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                painter.fillRect(square.x() + 4 * x, square.y() + 4 * y, 4, 4, (x + y) % 2 ? Qt::black : Qt::white);
        break;
    default: painter.fillRect(square, Qt::black); break;
    }
    // The sunken frame, two pixels round the square.
    const QRect frame = square.adjusted(-2, -2, 1, 1);
    // Dark above and left, light below and right gives the sunken look. With the square at 309 to
    // 324 by 8 to 23, the lines run at x 307 and 325 and y 6 and 24.
    painter.setPen(palette().dark().color());
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(palette().light().color());
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());
}

PQualifyStandingsWindow::PQualifyStandingsWindow(TWindow* parent, StandingsWindowHost& host)
    : PStandingsWindow(parent, host, false) {
    new TButton(this, idStandingsOk, text(6000), 315, 405, 75, 25, true);
    // Help is 1001 here, the number the race window uses for Accelerate Time; this works because
    // each window binds its own commands.
    new TButton(this, 1001, text(idsHelp), 402, 405, 75, 25);
    const bool timed = trackInfo().trackType == kTrackTypeTimed;
    const Label labels[] = {{2000, 6010, 12, 8, 60, 17, false},
                            {2001, 6011, 78, 8, 21, 17, false},
                            {2002, 6012, 120, 8, 90, 17, false},
                            {2003, timed ? 6014 : 6013, 320, 8, 62, 17, false}};
    for (const Label& l : labels) new TStatic(this, l.id, text(l.textId), l.x, l.y, l.w, l.h);
    Bind(1001, [] { gameHelp(HelpCommand::context, 22800); });
}

// No timer runs here: the table is filled once at opening and the rows stay as they were. If the
// player's car is not in the table, no row is selected, unlike in the race window.
void PQualifyStandingsWindow::SetupWindow() {
    const int menuHeight = GetMenu() ? GetMenu()->Height() : 0;
    setFixedSize(kClientWidth, kQualifyClientHeight + menuHeight);
    if (Parent()) move(Parent()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    list_->MoveWindow(12, 27, 465, 370);
    SetListTabStops();
    setWindowTitle(Title(idsQualifyTitle));
    ClearStandingsTable();
    FillStandingsTable(SessionTimes);
    ListRows(carSessionSetup().playerSlot, false);
}
