/*
 * Runs the garage dialog by moving numbers between the car setup and the controls. Setup values
 * are whole numbers (hundredths for wings, camber and gears, thousandths for stagger), so loading
 * scales them down and storing scales them back up. The constructor makes the controls and ties
 * their change notices to the previews; SetupWindow then gives them ranges, makes the 3D view and
 * fills in the values. Edits stay in the controls until OK or "Save as" stores them, while "Load"
 * replaces the setup and refills the controls. A timer steps the camera and watches the two-player
 * link.
 */
#include "frontend/garage.h"
#include "frontend/gamehelp.h"

#include "platform/fs/dosfs.h"
#include "platform/ui/filedlg.h"
#include "platform/win/msgbox.h"
#include "resources/dialogs.h"
#include "sim/racelink.h"
#include "sim/setup.h"
#include "sim/setupfile.h"
#include "sim/tracklist.h"
#include "support/err.h"

#include "presentation/camera.h"

#include <QFont>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// The list position is stored as the compound's number, so the order matters: Hard is entry 2 and
// is saved as 2.
constexpr const char* kCompounds[] = {"Soft", "Medium", "Hard"};
constexpr const char* kLoadTitle = "Load Garage Settings";
constexpr int kCameraTickMs = 33;

// The car viewpoint for a control that has the focus, -1 for one without.
int32_t viewpointOfControl(int id) {
    using D = torvaGarageDlg;
    // Six rows of controls share the four corner viewpoints 2 to 5: id 304, the pressure of corner
    // 1, gives 3.
    for (int corner = 0; corner < 4; ++corner)
        for (int first : {int(D::idPressure), int(D::idCompound), int(D::idHotPressure), int(D::idTempOuter),
                          int(D::idTempMiddle), int(D::idTempInner)})
            if (id == first + corner) return 2 + corner;
    if (id >= D::idShock && id < D::idShock + 4) return 7 + (id - D::idShock);
    // Camber has viewpoints of its own, 13 to 16: id 317 is corner 1 and gives 14.
    if (id >= D::idCamber && id < D::idCamber + 4) return 13 + (id - D::idCamber);
    if (id >= D::idGear && id < D::idGear + 6) return 17;
    switch (id) {
    case D::idStagger: return 6;
    case D::idFrontWing: return 11;
    case D::idRearWing: return 12;
    case D::idSteerLock: return 18;
    case D::idFuel: return 1;
    default: return -1;
    }
}

const ui::DialogTemplate& garageTemplate() {
    return *resDialog(uiScreenLayout() == 999 ? 22004 : 22005);
}

QString text(int32_t n) {
    return QString::number(n);
}

// The host folder of the file layer's current folder.
QString currentHostFolder() {
    // When either step fails the result is an empty folder name, and the file dialog gets no
    // starting folder.
    std::string dos, host;
    if (!fsGetCurrentDir(dos) || !fsResolve(dos, false, host)) return {};
    return QString::fromStdString(host);
}

// The file layer's name of a chosen host path on the current drive
// ("C:\TRACKS\OVAL\FAST.STG"); empty outside that drive.
std::string gameNameOf(const QString& chosen) {
    namespace fs = std::filesystem;
    // Drive numbers count from 0 for A, so 2 gives 'C'.
    const char drive = char('A' + fsGetCurrentDrive());
    std::string root;
    if (!fsResolve(std::string(1, drive) + ":\\", false, root)) return {};
    std::error_code ec;
    // weakly_canonical accepts a path whose last part does not exist yet, which a new file in
    // "Save as" needs. Both paths are resolved the same way so that they can be compared part by
    // part.
    const fs::path host = fs::weakly_canonical(fs::path(chosen.toStdString()), ec);
    const fs::path top = fs::weakly_canonical(fs::path(root), ec);
    if (ec) return {};
    // A file outside the drive's root gives a path that starts with "..", and paths that cannot be
    // related give an empty one; both are refused.
    const fs::path rest = host.lexically_relative(top);
    if (rest.empty() || *rest.begin() == "..") return {};
    std::string name = std::string(1, drive) + ":\\" + rest.string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

std::string upper(std::string s) {
    // The cast matters: toupper is undefined for negative char values, which letters beyond ASCII
    // can have.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Whether a game path lies in the current circuit's own folder
// ("...\TRACKS\<folder>\NAME").
bool inCurrentTrackFolder(const std::string& game) {
    const std::string want = "\\TRACKS\\" + upper(trackDirName(trackCurrent())) + "\\";
    // Keeps the folder with its final backslash: "C:\TRACKS\OVAL\fast.stg" gives
    // "C:\TRACKS\OVAL\". A name without a backslash gives an empty folder, because npos + 1 is 0.
    const std::string folder = upper(game.substr(0, game.rfind('\\') + 1));
    // The size test must come first, since the unsigned subtraction would wrap for a folder
    // shorter than the wanted ending.
    return folder.size() >= want.size() && folder.compare(folder.size() - want.size(), want.size(), want) == 0;
}

FileDialogRequest setupRequest(bool save) {
    FileDialogRequest request;
    request.save = save;
    request.title = save ? QStringLiteral("Save Garage Settings As") : QString::fromLatin1(kLoadTitle);
    request.filters = {{QStringLiteral("Garage Settings (*.stg)"), QStringLiteral("*.stg")}};
    // This is read at the time of the call, so the circuit's folder must already be current;
    // ChooseFile sees to that.
    request.directory = currentHostFolder();
    request.defaultExtension = QStringLiteral("stg");
    return request;
}

} // namespace

torvaGarageDlg::torvaGarageDlg(TWindow* parent) : TDialog(parent, garageTemplate()) {
    for (int c = 0; c < 4; ++c) {
        pressure_[c] = new SpinControl(this, idPressure + c);
        compound_[c] = new TComboBox(this, idCompound + c);
        shock_[c] = new SpinControl(this, idShock + c);
        camber_[c] = new SpinControl(this, idCamber + c);
        hot_[c] = new TStatic(this, idHotPressure + c);
        temp_[0][c] = new TStatic(this, idTempOuter + c);
        temp_[1][c] = new TStatic(this, idTempMiddle + c);
        temp_[2][c] = new TStatic(this, idTempInner + c);
    }
    stagger_ = new SpinControl(this, idStagger);
    steerLock_ = new SpinControl(this, idSteerLock);
    wing_[0] = new SpinControl(this, idFrontWing);
    wing_[1] = new SpinControl(this, idRearWing);
    fuel_ = new SpinControl(this, idFuel);
    for (int g = 0; g < 6; ++g) gear_[g] = new SpinControl(this, idGear + g);
    comment_ = new TEdit(this, idComment);
    Bind(idLoad, [this] { CmLoad(); });
    Bind(idSaveAs, [this] { CmSaveAs(); });
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 22000); });
    for (int c = 0; c < 4; ++c) {
        // Each handler copies its corner number, because the loop variable is gone by the time a
        // notice arrives.
        BindNotify(idPressure + c, kNotifyChange, [this, c] { ShowHotPressure(c); });
        BindNotify(idCamber + c, kNotifyChange, [this, c] { ShowCamber(c); });
    }
    BindNotify(idSteerLock, kNotifyChange, [this] { ShowSteerLock(); });
}

torvaGarageDlg::~torvaGarageDlg() {
    // The ticks use the view, so they are stopped before it is deleted.
    KillTimer(idCameraTimer);
    delete view_;
}

void torvaGarageDlg::SetupWindow() {
    TDialog::SetupWindow();
    linkWatched_ = raceTwoPlayer();
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(10);
    setFont(font);
    const double wingStep = trackInfo().trackType == 3 ? 0.05 : 0.2;
    constexpr double kGearStart[6] = {2.5, 2.5, 3.5, 4.5, 5.5, 6.5};
    for (int c = 0; c < 4; ++c) {
        pressure_[c]->SetFormat("%.0f");
        // The arguments are highest, lowest, starting value and step. The starting values here are
        // replaced when LoadControls runs at the end.
        pressure_[c]->SetRange(45, 23, 40, 1);
        shock_[c]->SetFormat("%.0f");
        shock_[c]->SetRange(100, 0, 50, 5);
        camber_[c]->SetFormat("%.2f");
        camber_[c]->SetRange(3.0, -3.0, 0, 0.1);
        for (const char* name : kCompounds) compound_[c]->AddString(QString::fromLatin1(name));
        compound_[c]->SetSelIndex(0);
    }
    stagger_->SetFormat("%.3f");
    stagger_->SetRange(1.0, -1.0, -1.0, 0.1);
    steerLock_->SetFormat("%.0f");
    steerLock_->SetRange(setupSteerLockMax(), setupSteerLockMin(), 10, 1);
    fuel_->SetFormat("%.0f");
    fuel_->SetRange(40, 1, 5, 1);
    for (int g = 0; g < 6; ++g) {
        gear_[g]->SetFormat("%.2f");
        gear_[g]->SetRange(setupGearRatioMax() / 100.0, setupGearRatioMin() / 100.0, kGearStart[g], 0.1);
    }
    for (int rear = 0; rear < 2; ++rear) {
        wing_[rear]->SetFormat("%.2f");
        wing_[rear]->SetRange(18.0, 3.0, rear ? 12.0 : 10.0, wingStep);
    }
    comment_->LimitText(int(kSetupCommentMax));
    if (TWindow* frame = ChildWithId(idViewFrame)) {
        // The view sits 2 pixels inside the frame on each side, so a 100 by 80 frame holds a 96 by
        // 76 view. Without the frame there is neither a view nor a timer.
        const QRect place = frame->geometry().adjusted(2, 2, -2, -2);
        view_ = new torvaGarageBMWindow(this, idView, place.x(), place.y(), place.width(), place.height());
        view_->Create();
        view_->raise();
        view_->SetTargetViewpoint(0);
        view_->SetOverlayViewpoint(-1);
        SetTimer(idCameraTimer, kCameraTickMs);
    }
    LoadControls();
}

void torvaGarageDlg::LoadControls() {
    for (int c = 0; c < 4; ++c) {
        pressure_[c]->SetValue(setupGetPressure(c));
        // Reads the pressure control, so it has to follow the SetValue above.
        ShowHotPressure(c);
        const TyreTemps t = physTyreTemps(c);
        temp_[0][c]->SetText(text(t.outer));
        temp_[1][c]->SetText(text(t.middle));
        temp_[2][c]->SetText(text(t.inner));
        compound_[c]->SetSelIndex(setupGetCompound(c));
        shock_[c]->SetValue(setupGetShock(c));
        camber_[c]->SetValue(setupGetCamber(c) * 0.01);
    }
    stagger_->SetValue(setupGetStagger() * 0.001);
    steerLock_->SetValue(setupGetSteerLock());
    for (int c = 0; c < 4; ++c) ShowCamber(c);
    ShowSteerLock();
    for (int rear = 0; rear < 2; ++rear) wing_[rear]->SetValue(setupGetWing(rear) * 0.01);
    // Shows the fuel in the tank, not the setup's own figure, in whole units of 100 and at least
    // 1, the control's minimum: 250 shows 2, and 50 shows 1. Storing the controls then writes 200
    // or 100.
    fuel_->SetValue(std::max(1, physFuelNow() / 100));
    // Gears count from 1 in the setup and from 0 in the array.
    for (int g = 0; g < 6; ++g) gear_[g]->SetValue(setupGetGearRatio(g + 1) * 0.01);
    comment_->SetText(QString::fromLatin1(setupGetComment()));
}

// The casts drop any fraction left after scaling. A front wing of 14.2 is stored as 1420.
void torvaGarageDlg::StoreControls() {
    for (int c = 0; c < 4; ++c) {
        setupSetPressure(c, int32_t(pressure_[c]->GetValue()));
        // A negative index, meaning no selection, is stored as compound 0.
        setupSetCompound(c, std::max(0, compound_[c]->GetSelIndex()));
        setupSetShock(c, int32_t(shock_[c]->GetValue()));
        setupSetCamber(c, int32_t(camber_[c]->GetValue() * 100));
    }
    setupSetStagger(int32_t(stagger_->GetValue() * 1000));
    setupSetSteerLock(int32_t(steerLock_->GetValue()));
    for (int rear = 0; rear < 2; ++rear) setupSetWing(rear, int32_t(wing_[rear]->GetValue() * 100));
    setupSetFuel(int32_t(fuel_->GetValue() * 100));
    for (int g = 0; g < 6; ++g) setupSetGearRatio(g + 1, int32_t(gear_[g]->GetValue() * 100));
    setupSetComment(comment_->GetText().left(int(kSetupCommentMax)).toLatin1().constData());
}

// The hot pressure the control's cold one gives, the setup left as it was.
void torvaGarageDlg::ShowHotPressure(int corner) {
    // physHotPressure takes only a corner and works from the setup, so the typed pressure is put
    // there for the one call and the old value put back before anything else runs.
    const int32_t cold = setupGetPressure(corner);
    setupSetPressure(corner, int32_t(pressure_[corner]->GetValue()));
    const int32_t hot = physHotPressure(corner);
    setupSetPressure(corner, cold);
    hot_[corner]->SetText(text(hot));
}

void torvaGarageDlg::ShowCamber(int corner) {
    // Changes can arrive before SetupWindow has made the view, or in a dialog without one.
    if (!view_) return;
    view_->SetCamber(corner, int32_t(camber_[corner]->GetValue() * 100));
    view_->update();
}

void torvaGarageDlg::ShowSteerLock() {
    if (!view_) return;
    view_->SetSteerLock(int32_t(steerLock_->GetValue()));
    view_->update();
}

void torvaGarageDlg::EvTimer(int id) {
    if (id != idCameraTimer) return;
    errClear();
    // Comes before the scene test below, so the dialog also closes when the view is blank.
    if (linkWatched_ && !raceTwoPlayer()) {
        EndDialog(IDCANCEL);
        return;
    }
    if (!view_ || !view_->SceneLoaded()) return;
    QWidget* focus = focusWidget();
    // The target is looked up only when the focus moves. The old pointer is just compared, not
    // followed.
    if (focus != lastFocus_) {
        lastFocus_ = focus;
        // The focus is usually on an inner Qt field, so the search climbs through its parents to
        // the first window with a viewpoint, stopping at the dialog. If none has one, as with the
        // comment field, the camera keeps its target.
        for (QWidget* w = focus; w && w != this; w = w->parentWidget()) {
            const auto* window = qobject_cast<TWindow*>(w);
            const int32_t viewpoint = window ? viewpointOfControl(window->GetId()) : -1;
            if (viewpoint < 0) continue;
            view_->SetTargetViewpoint(viewpoint);
            // The flight starts, and the gauge is hidden, only if the camera is not already at
            // that viewpoint.
            if (!camIsCarViewpoint(viewpoint)) {
                camMoveToCarViewpoint(viewpoint);
                view_->SetOverlayViewpoint(-1);
            }
            break;
        }
    }
    GarageCameraStep();
    camUpdate();
    view_->update();
    // The gauge comes back only once the steps above have brought the camera to its target.
    if (camIsCarViewpoint(view_->TargetViewpoint())) view_->SetOverlayViewpoint(view_->TargetViewpoint());
}

void torvaGarageDlg::CmOk() {
    // The circuit's name and the control values must be in the setup before the save, which is
    // given only a file name.
    setupSetTrackName(trackDisplayName(trackCurrent()));
    StoreControls();
    setupSaveFile("DEFAULT.ST1");
    TDialog::CmOk();
}

// The setup file the user picks in the circuit's folder, as the file layer
// names it; empty when there is none (the folder, a cancel, another drive).
std::string torvaGarageDlg::ChooseFile(bool save) {
    errClear();
    // Makes the circuit's folder current, which is where the file dialog then opens; a nonzero
    // result gives up without asking.
    if (trackEnterCurrentDir() != 0) return {};
    const std::optional<QString> chosen = uiFileDialog(this, setupRequest(save));
    if (!chosen) return {};
    const std::string name = gameNameOf(*chosen);
    if (name.empty()) errorBox("Garage settings are kept on the game's drive.");
    return name;
}

void torvaGarageDlg::CmSaveAs() {
    const std::string name = ChooseFile(true);
    // A cancelled choice returns before the controls are stored, so the setup stays untouched.
    if (name.empty()) return;
    setupSetTrackName(trackDisplayName(trackCurrent()));
    StoreControls();
    fileName_ = name;
    setupSaveFile(name.c_str());
}

void torvaGarageDlg::CmLoad() {
    const std::string name = ChooseFile(false);
    if (name.empty()) return;
    uint8_t kept[kSetupRecordBytes];
    // Loading overwrites the current setup, so a copy is taken first to undo it if the user
    // answers No.
    setupCopyOut(kept);
    if (setupLoadFile(name.c_str()) != 0) return;
    const std::string track = trackDisplayName(trackCurrent());
    const std::string named = setupGetTrackName();
    std::string question;
    // No question is asked if the file names this circuit, or names none but lies in this
    // circuit's folder. A "Lakeview" file loaded at "Oval" asks.
    if (!named.empty() && named != track)
        question = "This garage setting is for track \"" + named + "\".\nAre you sure you want to load it?";
    else if (named.empty() && !inCurrentTrackFolder(name))
        question = "This garage setting is for an unknown track.\nAre you sure you want to load it?";
    WinMessageBox box;
    box.ownedByActiveWindow = true;
    box.text = question;
    box.caption = kLoadTitle;
    box.buttons = WinButtons::yesNo;
    box.icon = WinIcon::question;
    // The box appears only when there is a question, and only the No answer undoes the load.
    if (!question.empty() && winMessageBox(box) == winIdNo) {
        setupCopyIn(kept);
    } else {
        // The loaded setup takes this circuit's name in memory; the file itself is not rewritten.
        setupSetTrackName(track.c_str());
        fileName_ = name;
    }
    // Runs after either answer, so control edits not yet stored are replaced by the setup's values
    // even after No.
    LoadControls();
}
