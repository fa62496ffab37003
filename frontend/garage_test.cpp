// The garage dialog over a home tree with one circuit: the controls show the
// setup, OK writes it byte for byte as the circuit's default setup, a load
// the user takes back or that fails leaves the setup as it was, and a typed
// cold pressure shows its hot pressure without changing the setup. The 3D
// view shows a one-polygon room; without the room it stays blank after one
// error box.
#include "frontend/garage.h"
#include "frontend/gamehelp.h"

#include "graphics/assetfile.h"
#include "graphics/dlbuild.h"
#include "graphics/objload.h"
#include "platform/help/help.h"
#include "platform/help/viewer.h"
#include "platform/ui/app.h"
#include "presentation/stamps.h"
#include "platform/ui/filedlg.h"
#include "sim/car.h"
#include "sim/racelink_testing.h"
#include "sim/setupfile_testing.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

class Garage : public SetupHome {
  protected:
    void SetUp() override {
        uiQtApp();
        SetupHome::SetUp();
        DlBuilder room;
        const int32_t floor = room.poly(7, {room.vertex(-50000, -50000, 0), room.vertex(50000, -50000, 0),
                                            room.vertex(50000, 50000, 0), room.vertex(-50000, 50000, 0)});
        putBytes("c/OBJS/garage.3do", objEncodeFile(room.file(floor)));
        SpriteRoll gauges;
        gauges.sprites.resize(61, PackedSprite{1, 1, 0, 0, {0x41, 9}});
        putBytes("c/ROL/stamps.rol", rolEncode(gauges));
        putBytes("c/ROL/wgstamps.rol", rolEncode(gauges));
    }
    void putBytes(const std::string& rel, const std::vector<uint8_t>& bytes) const {
        put(rel, std::string(bytes.begin(), bytes.end()));
    }
    void TearDown() override {
        uiSetFileDialogBackEnd({});
        SetupHome::TearDown();
    }

    // The dialog's file dialogs answer with this host path.
    void choose(const std::string& rel) {
        const QString path = QString::fromStdString(host(rel).string());
        uiSetFileDialogBackEnd([path](const FileDialogRequest&) -> std::optional<QString> { return path; });
    }
    static SpinControl& spin(torvaGarageDlg& d, int id) { return *static_cast<SpinControl*>(d.ChildWithId(id)); }
    static QString textOf(torvaGarageDlg& d, int id) { return static_cast<TControl*>(d.ChildWithId(id))->GetText(); }
    // What a spin control's field shows.
    static QString shown(torvaGarageDlg& d, int id) {
        return qobject_cast<QLineEdit*>(d.ChildWithId(id)->findChild<PSpinEdit*>()->Inner())->text();
    }
    static void press(torvaGarageDlg& d, int id) {
        qobject_cast<QAbstractButton*>(static_cast<TControl*>(d.ChildWithId(id))->Inner())->click();
    }
    // Types into a spin control's field as the user does.
    static void type(torvaGarageDlg& d, int id, const char* text) {
        QLineEdit* field = qobject_cast<QLineEdit*>(d.ChildWithId(id)->findChild<PSpinEdit*>()->Inner());
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
};

TEST_F(Garage, TheControlsShowTheSetupAndOkWritesItAsTheDefaultSetup) {
    setupSetWing(1, 1500);
    setupSetPressure(kCornerLR, 31);
    setupSetCompound(kCornerRF, kCompoundHard);
    setupSetGearRatio(6, 640);
    torvaGarageDlg dlg(nullptr);
    dlg.Create();
    EXPECT_DOUBLE_EQ(spin(dlg, torvaGarageDlg::idRearWing).GetValue(), 15.0 + 1e-7);
    EXPECT_EQ(int(spin(dlg, int(torvaGarageDlg::idPressure) + kCornerLR).GetValue()), 31);
    EXPECT_EQ(static_cast<TComboBox*>(dlg.ChildWithId(torvaGarageDlg::idCompound))->GetSelIndex(), 2);
    EXPECT_EQ(int(spin(dlg, torvaGarageDlg::idGear + 5).GetValue() * 100), 640);
    EXPECT_EQ(shown(dlg, torvaGarageDlg::idGear + 5), "6.40");

    // The front wing changed by its control, a comment typed.
    type(dlg, torvaGarageDlg::idFrontWing, "14.2");
    static_cast<TControl*>(dlg.ChildWithId(torvaGarageDlg::idComment))->SetText("Low drag");
    const CarSetup before = setupCurrent();
    dlg.CmOk();
    EXPECT_EQ(setupGetWing(0), 1420);

    CarSetup want = before;
    want.wing[0] = 1420;
    // The fuel control starts from the fuel in the tank, at least 100.
    want.fuel = std::max(1, physFuelNow() / 100) * 100;
    want.tank = setupCurrent().tank;
    SetupRecord record = setupRecordOf(want);
    std::strcpy(record.comment, "Low drag");
    std::strcpy(record.trackName, "Oval");
    EXPECT_EQ(get("c/TRACKS/OVAL/DEFAULT.ST1"), bytesOf(record));
    EXPECT_EQ(winMessageBoxLog().size(), 0u);
}

TEST_F(Garage, HelpOpensTheGaragesTopic) {
    put("c/TORVA.HLP", "HELPFILE 1\ntitle Torva\ntopic 1 Contents\ntopic 22000 The garage\n");
    torvaGarageDlg dlg(nullptr);
    dlg.Create();
    ASSERT_TRUE(static_cast<TControl*>(dlg.ChildWithId(kIdHelpButton))->isEnabled());
    press(dlg, kIdHelpButton);
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_EQ(helpWindow()->page(), (HelpWindow::Page{HelpWindow::Page::topic, 22000, 0}));
    helpQuit();
    dlg.Destroy();
}

// Another circuit's setup asks first: No puts every setting back, Yes keeps
// it under this circuit's name.
TEST_F(Garage, AnotherCircuitsSetupIsLoadedOnlyWhenTheUserSaysSo) {
    SetupRecord theirs = setupRecordOf(setupDefaults());
    theirs.wing[0] = 1700;
    theirs.fuel = 3000;
    std::strcpy(theirs.trackName, "Lakeview");
    put("c/TRACKS/OVAL/fast.stg", bytesOf(theirs));
    setupSetWing(0, 900);
    const CarSetup before = setupCurrent();
    torvaGarageDlg dlg(nullptr);
    dlg.Create();
    choose("c/TRACKS/OVAL/fast.stg");

    winScriptMessageBoxAnswer(winIdNo);
    press(dlg, torvaGarageDlg::idLoad);
    ASSERT_EQ(winMessageBoxLog().size(), 1u);
    EXPECT_EQ(winMessageBoxLog()[0].text,
              "This garage setting is for track \"Lakeview\".\nAre you sure you want to load it?");
    const CarSetup after = setupCurrent();
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
    EXPECT_EQ(shown(dlg, torvaGarageDlg::idFrontWing), "9.00");
    EXPECT_EQ(dlg.FileName(), "DEFAULT.ST1");

    winScriptMessageBoxAnswer(winIdYes);
    press(dlg, torvaGarageDlg::idLoad);
    EXPECT_EQ(setupGetWing(0), 1700);
    EXPECT_EQ(shown(dlg, torvaGarageDlg::idFrontWing), "17.00");
    EXPECT_STREQ(setupGetTrackName(), "Oval");
    EXPECT_EQ(dlg.FileName(), "C:\\TRACKS\\OVAL\\fast.stg");
}

TEST_F(Garage, AFailedLoadLeavesTheSetupAndTheControlsAsTheyWere) {
    struct Case {
        const char* file;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"c/TRACKS/OVAL/short.stg", std::string(100, '\x7f'), "Unable to read settings file."},
        {"c/TRACKS/OVAL/none.stg", {}, "Unable to open settings file."},
    };
    setupSetWing(0, 1100);
    const CarSetup before = setupCurrent();
    torvaGarageDlg dlg(nullptr);
    dlg.Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        winResetMessageBoxes();
        if (!c.bytes.empty()) put(c.file, c.bytes);
        choose(c.file);
        press(dlg, torvaGarageDlg::idLoad);
        ASSERT_FALSE(winMessageBoxLog().empty());
        EXPECT_EQ(winMessageBoxLog().back().text, c.message);
        const CarSetup after = setupCurrent();
        EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
        EXPECT_EQ(shown(dlg, torvaGarageDlg::idFrontWing), "11.00");
    }
}

// Save as stores the controls and writes the named file, which loads back
// in this circuit's folder without a question.
TEST_F(Garage, ASavedSetupLoadsBackWithoutAQuestion) {
    torvaGarageDlg dlg(nullptr);
    dlg.Create();
    ASSERT_TRUE(spin(dlg, torvaGarageDlg::idFrontWing).SetValue(6.0));
    choose("c/TRACKS/OVAL/mine.stg");
    press(dlg, torvaGarageDlg::idSaveAs);
    EXPECT_EQ(setupGetWing(0), 600);
    EXPECT_EQ(get("c/TRACKS/OVAL/mine.stg").size(), size_t{kSetupRecordBytes});
    setupSetWing(0, 1000);
    press(dlg, torvaGarageDlg::idLoad);
    EXPECT_EQ(setupGetWing(0), 600);
    EXPECT_TRUE(winMessageBoxLog().empty());
}

// A cold pressure typed shows its hot pressure at once; Cancel keeps the
// setup's pressure.
TEST_F(Garage, AColdPressureShowsItsHotPressureAndCancelKeepsTheSetup) {
    CarRecord car{};
    physInitFromSetup(&car); // warm tyres at the day's temperature
    const int32_t cold = setupGetPressure(kCornerRR);
    torvaGarageDlg dlg(nullptr);
    dlg.Create();
    const QString atStart = textOf(dlg, int(torvaGarageDlg::idHotPressure) + kCornerRR);
    EXPECT_EQ(atStart, QString::number(physHotPressure(kCornerRR)));
    type(dlg, int(torvaGarageDlg::idPressure) + kCornerRR, "25");
    EXPECT_EQ(setupGetPressure(kCornerRR), cold) << "shown, not set";
    const QString hot = textOf(dlg, int(torvaGarageDlg::idHotPressure) + kCornerRR);
    setupSetPressure(kCornerRR, 25);
    const QString want = QString::number(physHotPressure(kCornerRR));
    setupSetPressure(kCornerRR, cold);
    EXPECT_EQ(hot, want);
    EXPECT_NE(want, atStart);
    dlg.CmCancel();
    EXPECT_EQ(setupGetPressure(kCornerRR), cold);
}

// The view's room missing: one box says so, the view stays blank and the
// dialog works on.
TEST_F(Garage, AMissingRoomIsReportedOnceAndLeavesTheViewBlank) {
    std::filesystem::remove(host("c/OBJS/garage.3do"));
    torvaGarageDlg dlg(nullptr);
    dlg.Create();
    ASSERT_NE(dlg.View(), nullptr);
    EXPECT_FALSE(dlg.View()->SceneLoaded());
    ASSERT_EQ(winMessageBoxLog().size(), 1u);
    EXPECT_EQ(winMessageBoxLog()[0].text, "Can't load garage.");
    dlg.View()->setAutoFillBackground(true);
    const QImage shot = dlg.View()->grab().toImage();
    EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2), dlg.View()->palette().window().color().rgb());
    for (int tick = 0; tick < 5; ++tick) dlg.EvTimer(torvaGarageDlg::idCameraTimer);
    EXPECT_EQ(winMessageBoxLog().size(), 1u);
    dlg.CmOk();
    EXPECT_FALSE(get("c/TRACKS/OVAL/DEFAULT.ST1").empty());
}

// The room there: the view paints it, and the camera flies to the part of
// the focused control, its gauge drawn once it has arrived.
TEST_F(Garage, TheCameraFliesToTheFocusedPartAndShowsItsGaugeOnArrival) {
    torvaGarageDlg dlg(nullptr);
    dlg.Create();
    torvaGarageBMWindow& view = *dlg.View();
    ASSERT_TRUE(view.SceneLoaded());
    EXPECT_TRUE(winMessageBoxLog().empty());
    dlg.ChildWithId(int(torvaGarageDlg::idCamber) + 1)->findChild<PSpinEdit*>()->Inner()->setFocus();
    dlg.EvTimer(torvaGarageDlg::idCameraTimer);
    EXPECT_EQ(view.TargetViewpoint(), 14);
    EXPECT_EQ(view.OverlayViewpoint(), -1) << "no gauge while flying";
    int ticks = 1;
    for (; ticks < 100 && view.OverlayViewpoint() != 14; ++ticks) dlg.EvTimer(torvaGarageDlg::idCameraTimer);
    EXPECT_EQ(view.OverlayViewpoint(), 14);
    EXPECT_GT(ticks, 10) << "the camera flies, it does not jump";
    // A control without a part keeps the viewpoint.
    dlg.ChildWithId(torvaGarageDlg::idComment)->setFocus();
    dlg.EvTimer(torvaGarageDlg::idCameraTimer);
    EXPECT_EQ(view.TargetViewpoint(), 14);
    EXPECT_EQ(view.OverlayViewpoint(), 14);
}

// Opened with the link up, the dialog goes once the link has gone back to
// single play; one opened in single play stays.
TEST_F(Garage, ATwoPlayerGarageIsCancelledWhenTheLinkGoes) {
    for (const NetRole role : {NetRole::Host, NetRole::Joiner, NetRole::Single}) {
        RecordingLink link(role);
        torvaGarageDlg dlg(nullptr);
        dlg.Create();
        dlg.EvTimer(torvaGarageDlg::idCameraTimer);
        EXPECT_EQ(dlg.Result(), 0) << int(role);
        link.role = NetRole::Single;
        dlg.EvTimer(torvaGarageDlg::idCameraTimer);
        EXPECT_EQ(dlg.Result(), role == NetRole::Single ? 0 : IDCANCEL) << int(role);
    }
}

} // namespace
