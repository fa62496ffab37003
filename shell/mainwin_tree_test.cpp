// The main window on a small home tree: its title, Track menu and layout.
#include "shell/mainwin.h"

#include "input_sound/ctrlfile.h"
#include "platform/ui/app.h"
#include "platform/ui/menu.h"
#include "platform/win/msgbox.h"
#include "platform/win/process.h"
#include "platform/win/strings.h"
#include "resources/strings.h"
#include "shell/app.h"
#include "shell/bmbutton.h"
#include "shell/mainwin_testing.h"
#include "sim/options.h"
#include "sim/tracklist.h"
#include "sim/weather.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace {

TEST_F(MainWindowTree, TitleTrackMenuAndLayoutFollowTheCircuits) {
    ASSERT_NO_FATAL_FAILURE(twoCircuits());
    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    ASSERT_TRUE(window.TracksFound());
    ASSERT_EQ(trackCount(), 2);
    const std::string first = trackDisplayName(0), second = trackDisplayName(1);
    EXPECT_EQ(window.windowTitle().toStdString(), "ZOLT Zaruzu - " + first + " - Single Race");
    TMenu* menu = window.GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->FindItem(idTrackMenuBase), nullptr);
    ASSERT_NE(menu->FindItem(idTrackMenuBase + 1), nullptr);
    EXPECT_EQ(menu->FindItem(idTrackMenuBase + 1)->text().toStdString(), second);
    EXPECT_TRUE(menu->FindItem(idTrackMenuBase)->isChecked());
    EXPECT_TRUE(window.PictureReady());

    // Buttons and panes sit offset by half of what the client area lacks.
    const int offset = window.GetPictureOffset();
    EXPECT_EQ(offset, (480 - window.GetClientRect().height()) / 2);
    const int top = menu->Height();
    const int tops[5] = {28, 100, 171, 241, 311};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(window.Button(i)->geometry(), QRect(29, top + tops[i] - offset, 107, 69)) << i;
    EXPECT_FALSE(window.Button(4)->IsWindowEnabled()); // Standings
    EXPECT_TRUE(window.Button(0)->IsWindowEnabled());

    // Choosing the other circuit finishes on the 100 ms timer.
    ASSERT_TRUE(window.SendCommand(idTrackMenuBase + 1));
    EXPECT_FALSE(window.PictureReady());
    EXPECT_TRUE(menu->FindItem(idTrackMenuBase + 1)->isChecked());
    EXPECT_FALSE(menu->FindItem(idTrackMenuBase)->isChecked());
    QElapsedTimer clock;
    clock.start();
    // A bound for slow builds (the sanitizers), not a measure: it ends once the picture is in.
    while (!window.PictureReady() && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(window.PictureReady());
    EXPECT_EQ(window.windowTitle().toStdString(), "ZOLT Zaruzu - " + second + " - Single Race");
    window.Destroy();
}

// The weekend's controls as the phase and the game type set them, and a
// change of circuit writing the old circuit's records.
TEST_F(MainWindowTree, WeekendControlsFollowThePhaseAndTheGameType) {
    ASSERT_NO_FATAL_FAILURE(twoCircuits());
    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    ASSERT_TRUE(window.TracksFound());
    TMenu* menu = window.GetMenu();
    ASSERT_NE(menu, nullptr);
    const auto text = [&](int id) { return menu->FindItem(id) ? menu->FindItem(id)->text().toStdString() : "-"; };

    // A single race before practice: New and Communication live, Save not.
    EXPECT_EQ(window.Button(0)->windowTitle().toStdString(), "Go Practice");
    EXPECT_EQ(window.Button(2)->windowTitle().toStdString(), "Prepare to Qualify");
    EXPECT_EQ(text(110), "Go Practice");
    EXPECT_EQ(text(112), "Prepare to Qualify");
    EXPECT_TRUE(window.Button(2)->IsWindowEnabled());
    EXPECT_NE(menu->FindItem(24331), nullptr);
    EXPECT_NE(menu->FindItem(163), nullptr);
    EXPECT_EQ(menu->FindItem(24333), nullptr);
    EXPECT_EQ(text(24342), "&Save");
    EXPECT_TRUE(menu->FindItem(153)->isChecked());

    // Preseason testing: Go Testing, no Next Session, New and Communication gone.
    ASSERT_TRUE(window.SendCommand(152));
    EXPECT_EQ(window.GetGameType(), kGameTesting);
    EXPECT_EQ(window.GetPhase(), kShellPhaseTesting);
    EXPECT_EQ(window.Button(0)->windowTitle().toStdString(), "Go Testing");
    EXPECT_FALSE(window.Button(2)->IsWindowEnabled());
    EXPECT_EQ(menu->FindItem(163), nullptr);
    EXPECT_EQ(text(24344), "C&ommunication");
    EXPECT_EQ(menu->FindItem(24331), nullptr);
    EXPECT_TRUE(menu->FindItem(152)->isChecked());
    EXPECT_FALSE(menu->FindItem(153)->isChecked());
    EXPECT_NE(window.windowTitle().toStdString().find("Preseason Testing"), std::string::npos);

    // Back to a single race: the real ids again.
    ASSERT_TRUE(window.SendCommand(153));
    EXPECT_EQ(window.GetPhase(), 0);
    EXPECT_NE(menu->FindItem(163), nullptr);
    EXPECT_NE(menu->FindItem(24331), nullptr);

    // Next Session skips practice; another circuit starts the weekend again
    // and writes the old circuit's records.
    ASSERT_TRUE(window.SendCommand(112));
    EXPECT_EQ(window.GetPhase(), 2);
    // Before qualifying the Standings button opens the session times; the
    // weekend waits while they are open, OK closes them.
    EXPECT_TRUE(window.Button(4)->IsWindowEnabled());
    ASSERT_TRUE(window.SendCommand(idStandingsButton));
    ASSERT_NE(window.StandingsWindow(), nullptr);
    EXPECT_EQ(window.StandingsWindow()->windowTitle().toStdString(),
              std::string("ZOLT Zaruzu - Qualify Standings at ") + trackDisplayName(trackCurrent()));
    EXPECT_TRUE(window.Flow().ChildOpen());
    window.SendCommand(112);
    EXPECT_EQ(window.GetPhase(), 2);
    window.StandingsWindow()->SendCommand(idStandingsOk);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.StandingsWindow(), nullptr);
    EXPECT_FALSE(window.Flow().ChildOpen());
    const std::string old = trackDirName(trackCurrent());
    ASSERT_TRUE(window.SendCommand(idTrackMenuBase + (trackCurrent() == 0 ? 1 : 0)));
    EXPECT_EQ(window.GetPhase(), 0);
    bool written = false;
    for (const auto& entry : std::filesystem::directory_iterator(host("c/TRACKS/" + old))) {
        std::string name = entry.path().filename().string();
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        written = written || name == "records.txt";
    }
    EXPECT_TRUE(written);
    window.Destroy();
}

// File Exit is the application's: it closes the game through the close
// sequence. The items of dialogs not built yet have no handler and stay grey.
TEST_F(MainWindowTree, FileExitClosesTheGameAndWhatIsNotBuiltStaysGreyed) {
    ASSERT_NO_FATAL_FAILURE(twoCircuits());
    torvaApp app(steps);
    app.InitMainWindow();
    torvaWindow& window = *app.MainWindow();
    window.Create();
    ASSERT_TRUE(window.TracksFound());
    TMenu* menu = window.GetMenu();
    ASSERT_NE(menu, nullptr);
    window.UpdateCommandUI();
    ASSERT_NE(menu->FindItem(CM_EXIT), nullptr);
    EXPECT_TRUE(menu->FindItem(CM_EXIT)->isEnabled());
    for (int id : {151, 154, 155, 156, 157, 158, 159, 160, 161, 163, 199, 1100, 1101, 24337, 24338, 2001, 2002}) {
        ASSERT_NE(menu->FindItem(id), nullptr) << id;
        EXPECT_TRUE(menu->FindItem(id)->isEnabled()) << id;
    }
    ASSERT_NE(menu->FindItem(111), nullptr);
    EXPECT_TRUE(menu->FindItem(111)->isEnabled()) << "Race > Garage, before the weekend starts";
    for (int id : {114 /* Standings: none before qualifying */}) {
        ASSERT_NE(menu->FindItem(id), nullptr) << id;
        EXPECT_FALSE(menu->FindItem(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(window.SendCommand(CM_EXIT));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTree, WithoutCircuitsTheFatalBoxEndsTheGame) {
    put("c/TRACKS/EMPTY/readme", "x");
    ASSERT_EQ(libInit(), 0);
    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    EXPECT_FALSE(window.TracksFound());
    int code = 0;
    EXPECT_TRUE(winQuitPosted(&code));
    EXPECT_NE(code, 0);
    ASSERT_FALSE(winMessageBoxLog().empty());
    EXPECT_EQ(winMessageBoxLog().back().text, "No track directories were found.");
    window.Destroy();
}

TEST_F(MainWindowTree, ACircuitFolderBeyondTheLimitIsNamedAsTheCause) {
    for (int i = 0; i <= kTrackListMax; ++i) {
        const std::string folder = "T" + std::to_string(i);
        put("c/TRACKS/" + folder + "/" + folder + ".txt", "TNAME Circuit " + std::to_string(i) + "\r\n");
    }
    ASSERT_EQ(libInit(), 0);
    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    EXPECT_FALSE(window.TracksFound());
    EXPECT_TRUE(winQuitPosted(nullptr));
    ASSERT_FALSE(winMessageBoxLog().empty());
    EXPECT_EQ(winMessageBoxLog().back().text, "More than 30 track directories were found.");
    window.Destroy();
}

TEST_F(MainWindowTree, ACommandLineControlsFileIsTakenWholeOrNotAtAll) {
    put("c/TRACKS/OVAL/OVAL.txt", "TNAME Millbrook Oval\r\n");
    ASSERT_EQ(libInit(), 0);
    ControlsRecord before{};
    ctrlCopyRecordIn(ctrlDefaultRecord());
    ctrlCopyRecordOut(before);
    ControlsRecord changed = before;
    uint8_t bytes[kControlsFileSize];
    ctrlRecordToBytes(changed, bytes);
    bytes[0] ^= 1; // another kind for the first control, still in range
    ControlsRecord wanted{};
    ASSERT_TRUE(ctrlRecordFromBytes(bytes, kControlsFileSize, wanted));
    ASSERT_NE(std::memcmp(&wanted, &before, sizeof wanted), 0);
    const std::string whole(reinterpret_cast<const char*>(bytes), kControlsFileSize);
    put("short.cf1", whole.substr(0, 123));
    put("whole.cf1", whole);

    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    errClear();
    const size_t boxes = winMessageBoxLog().size();
    window.ApplyControlsFile(host("short.cf1").string());
    EXPECT_EQ(errFlag, 1);
    ASSERT_EQ(winMessageBoxLog().size(), boxes + 1);
    EXPECT_EQ(winMessageBoxLog().back().text,
              host("short.cf1").string() +
                  " is not a control settings file: it is shorter than 124 bytes.");
    ControlsRecord now{};
    ctrlCopyRecordOut(now);
    EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0);
    EXPECT_FALSE(std::filesystem::exists(host("c/ctrlswin.cfg")));

    window.ApplyControlsFile(host("whole.cf1").string());
    ctrlCopyRecordOut(now);
    EXPECT_EQ(std::memcmp(&now, &wanted, sizeof now), 0);
    EXPECT_EQ(get("c/ctrlswin.cfg"), whole);
    EXPECT_EQ(winMessageBoxLog().size(), boxes + 1);
    window.Destroy();
    ctrlCopyRecordIn(ctrlDefaultRecord());
}

// The weather text as the information panel shows it: the degree sign in place.
std::string weatherLine() {
    char text[kWeatherTextBytes] = {};
    weatherDescribe(text);
    std::string line = text;
    std::replace(line.begin(), line.end(), '\x83', '\xB0');
    return line;
}

class TrackInfoPane : public MainWindowTree {
  protected:
    void SetUp() override {
        MainWindowTree::SetUp();
        optReset();
        put("c/TRACKS/OVAL/OVAL.txt", "TNAME Millbrook Oval\r\nFNAME Millbrook Motor Speedway\r\nCITYN Millbrook\r\n"
                                      "LENGT 1500\r\nLAPS  200 100\r\n");
        put("c/TRACKS/LAKE/LAKE.txt", "TNAME Lakeview Park\r\nFNAME Lakeview Park Circuit\r\nCITYN Lakeview\r\n"
                                      "LENGT 2250\r\nLAPS  40 20\r\n");
        ASSERT_EQ(libInit(), 0);
    }
    void TearDown() override {
        optReset();
        weatherReset();
        MainWindowTree::TearDown();
    }
};

// The main window's pane is the browser's panel: after a change of circuit
// it reads the circuit's facts, the weather and the race's laps.
TEST_F(TrackInfoPane, ATrackChangeShowsTheCircuitTheWeatherAndTheLaps) {
    ASSERT_EQ(setOption(0, OPT_RACE_LENGTH, 50), 50);
    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    ASSERT_TRUE(window.TracksFound());
    ASSERT_NE(window.TrackInfoPane(), nullptr);
    const struct {
        int track;
        const char *name, *city, *length, *laps;
    } cases[] = {
        {1, "Millbrook Motor Speedway", "Millbrook", "1.500 miles", "100 laps"},
        {0, "Lakeview Park Circuit", "Lakeview", "2.250 miles", "20 laps"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(window.SendCommand(idTrackMenuBase + c.track));
        const auto& texts = window.TrackInfoPane()->Texts();
        EXPECT_EQ(texts[0], c.name) << c.track;
        EXPECT_EQ(texts[1], c.city) << c.track;
        EXPECT_EQ(texts[2], c.length) << c.track;
        EXPECT_EQ(texts[3], weatherLine()) << c.track;
        EXPECT_NE(texts[3].find('\xB0'), std::string::npos) << c.track;
        EXPECT_EQ(texts[4], c.laps) << c.track;
        EXPECT_EQ(texts[5], "") << c.track; // no best lap on a fresh circuit
        EXPECT_TRUE(window.TrackInfoPane()->HasPicture()) << c.track;
    }
    window.Destroy();
}

// The pane's font height is its character cell, as the game's font call
// takes it: the three rows fit the pane and a lap record of the sample
// circuit fits its cell (a 16-pixel em cut both).
TEST_F(TrackInfoPane, TheRowsAndTheLapRecordFitThePane) {
    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    ASSERT_TRUE(window.TracksFound());
    const torvaTrackInfo& pane = *window.TrackInfoPane();
    const QFontMetrics metrics(pane.Font());
    EXPECT_LE(metrics.height(), 16);
    const TrackInfoLine& record = pane.Lines()[6];
    EXPECT_LE(record.bottom, pane.height());
    EXPECT_LE(metrics.horizontalAdvance("Record: 1:15.837 Hollis Brand"), record.right - record.left);
    window.Destroy();
}

// The weekend's weather is drawn when its circuit is chosen, at start-up
// and at each Track menu choice, so the pane never reads a calm 0 degrees.
TEST_F(TrackInfoPane, TheWeatherIsDrawnWhenTheCircuitIsChosen) {
    setOption(0, OPT_WEATHER_TYPE, 0); // the weather the options give
    ASSERT_EQ(setOption(0, OPT_TEMPERATURE, 550), 550);
    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    ASSERT_TRUE(window.TracksFound());
    EXPECT_NE(window.TrackInfoPane()->Texts()[3].find("55\xB0"), std::string::npos)
        << window.TrackInfoPane()->Texts()[3];
    const struct {
        int track, temperature;
        const char* shown;
    } cases[] = {{1, 720, "72\xB0"}, {0, 640, "64\xB0"}};
    for (const auto& c : cases) {
        ASSERT_EQ(setOption(0, OPT_TEMPERATURE, c.temperature), c.temperature);
        ASSERT_TRUE(window.SendCommand(idTrackMenuBase + c.track));
        EXPECT_NE(window.TrackInfoPane()->Texts()[3].find(c.shown), std::string::npos)
            << window.TrackInfoPane()->Texts()[3];
        EXPECT_EQ(weatherCurrent().temperature, c.temperature) << "the record the load keeps";
    }
    window.Destroy();
}

// A new weather roll (File > New) is shown in the pane at once.
TEST_F(TrackInfoPane, ANewGamesWeatherRollIsShownInThePane) {
    setOption(0, OPT_WEATHER_TYPE, 0); // the weather the options give
    ASSERT_EQ(setOption(0, OPT_TEMPERATURE, 550), 550);
    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    ASSERT_TRUE(window.TracksFound());
    ASSERT_EQ(setOption(0, OPT_TEMPERATURE, 910), 910);
    const std::string before = window.TrackInfoPane()->Texts()[3];
    EXPECT_EQ(before.find("91\xB0"), std::string::npos) << before;
    ASSERT_TRUE(window.SendCommand(24331)); // File > New
    EXPECT_NE(window.TrackInfoPane()->Texts()[3].find("91\xB0"), std::string::npos)
        << window.TrackInfoPane()->Texts()[3];
    EXPECT_EQ(window.TrackInfoPane()->Texts()[3], weatherLine());
    window.Destroy();
}

} // namespace
