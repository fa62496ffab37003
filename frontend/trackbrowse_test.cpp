#include "frontend/trackbrowse.h"

#include "frontend/art.h"
#include "graphics/assetfile.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/palette.h"
#include "platform/win/strings.h"
#include "resources/dialogs.h"
#include "resources/strings.h"
#include "sim/options.h"
#include "sim/records.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/file.h"
#include "support/hometree_testing.h"
#include "support/lib.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <cstring>

namespace {

TEST(TrackBrowseLayout, RowsSpreadOverTheHeightAndTheLapsSitBesideTheWeather) {
    // 300 x 100 with 14-pixel characters: gap (100 - 84) / 6 = 2, half (300 - 89) / 2 = 105.
    const auto lines = TrackBrowseLayout(300, 100, 14);
    const int32_t tops[] = {1, 17, 33, 49, 49, 65, 81};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].top, tops[i]) << i;
        EXPECT_EQ(lines[i].bottom, tops[i] + 14) << i;
        EXPECT_FALSE(lines[i].alignRight) << i;
    }
    EXPECT_EQ(lines[2].right, 109);
    EXPECT_EQ(lines[4].left, 105);
    EXPECT_EQ(lines[4].right, 307);
    // Too small for the gaps: the rows touch.
    EXPECT_EQ(TrackBrowseLayout(300, 50, 14)[1].top, 14);
}

TEST(TrackBrowseLayout, DiagramPlacement) {
    struct Case {
        int32_t mode, margin, w, h;
        QPoint at;
    } cases[] = {
        {0, 5, 300, 100, {206, 28}}, // right edge less the margin, middle height
        {1, 5, 300, 100, {105, 28}}, // centred
        {1, 5, 80, 40, {-4, -2}},    // wider than the panel: truncated toward zero
        {7, 5, 300, 100, {0, 0}},    // any other mode: the corner
    };
    for (const Case& c : cases) EXPECT_EQ(TrackDiagramPlace(c.mode, c.margin, c.w, c.h), c.at) << c.mode;
}

TrackRecords noRecords() {
    TrackRecords r{};
    r.fastTime = r.fastValue = r.qualTime = r.qualValue = kNoRecord;
    r.lapTime = r.playerTime = r.playerValue = r.opponentTime = kNoRecord;
    return r;
}

TEST(TrackInfoTexts, LinesFromTheInformationRecordsAndWeather) {
    winRegisterStringTable(resStringLookup);
    TrackInfoValues info{};
    std::strcpy(info.fullName, "Lakeview Raceway");
    std::strcpy(info.city, "Lakeview");
    std::strcpy(info.lengthText, "2.100 miles");
    struct Case {
        const char* what;
        int32_t trackType;
        int32_t time, value;
        const char* player;
        const char* fastest;
        const char* best;
        const char* record;
    } cases[] = {
        {"no records", 1, kNoRecord, kNoRecord, "", "", "", ""},
        {"the unset time", 1, 0x1000000, 150000, "Pat", "Ann", "", ""},
        {"speeds on an oval", 1, 61000, 150250, "Pat_Player", "Ann_B_Court", "Best: 150.250 Pat Player",
         "Record: 150.250 Ann B Court"},
        {"times on a timed circuit", kTrackTypeTimed, 61000, 150250, "_Pat", "Ann", "Best: 1:01.000  Pat",
         "Record: 1:01.000 Ann"},
    };
    for (const Case& c : cases) {
        info.trackType = c.trackType;
        TrackRecords r = noRecords();
        r.playerTime = r.fastTime = c.time;
        r.playerValue = r.fastValue = c.value;
        std::strcpy(r.names[kRecordPlayer], c.player);
        std::strcpy(r.names[kRecordFastest], c.fastest);
        const auto texts = TrackInfoTexts(info, r, "Sunny 5mph 70\x83"
                                                   "F",
                                          12);
        EXPECT_EQ(texts[0], "Lakeview Raceway") << c.what;
        EXPECT_EQ(texts[1], "Lakeview") << c.what;
        EXPECT_EQ(texts[2], "2.100 miles") << c.what;
        EXPECT_EQ(texts[3], "Sunny 5mph 70\xB0"
                            "F")
            << c.what;
        EXPECT_EQ(texts[4], "12 laps") << c.what;
        EXPECT_EQ(texts[5], c.best) << c.what;
        EXPECT_EQ(texts[6], c.record) << c.what;
    }
}

// A 3 x 2 outline in the road colour with the start colour in its middle.
std::string diagramBytes() {
    PackedSprite s;
    s.width = 3;
    s.height = 2;
    s.runs = {0x40 | 3, uint8_t(kTrackDiagramRoad), 0x80 | 1, 1, uint8_t(kTrackDiagramStart), 0x80 | 1};
    const std::vector<uint8_t> bytes = stpEncode(s);
    return {bytes.begin(), bytes.end()};
}

// The owner's loader of the browser: counts the loads and reads the
// circuit's information and records as the game's loader does.
struct FakeOwner : TrackBrowseHost {
    int loads = 0, unloads = 0;
    void unloadTrack() override { ++unloads; }
    void loadTrack() override {
        ++loads;
        if (trackEnterCurrentDir() == 0) {
            trackReadInfo((std::string(trackDirName(trackCurrent())) + ".txt").c_str());
            trackReadRecords();
        }
        errClear();
        fileChdir(libHomeDir());
    }
};

// Three circuits whose folder names sort otherwise than their display
// names: "Alpha Park" (outline), "middle Bay" (no outline), "Zeta Ring" (a
// damaged outline file).
class TrackBrowser : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        uiQtApp();
        winRegisterStringTable(resStringLookup);
        trackListReset();
        optReset();
        put("c/TRACKS/ZED/ZED.txt", "TNAME Alpha Park\r\nFNAME Alpha Park Circuit\r\nCITYN Alphaville\r\n");
        put("c/TRACKS/ZED/LDIAGRAM.STP", diagramBytes());
        put("c/TRACKS/MID/MID.txt", "TNAME middle Bay\r\nFNAME Middle Bay Speedway\r\n");
        put("c/TRACKS/AAA/AAA.txt", "TNAME Zeta Ring\r\nFNAME Zeta Ring\r\n");
        put("c/TRACKS/AAA/LDIAGRAM.STP", diagramBytes().substr(0, 11));
        put("c/TRACKS/AAA/records.txt", "PLYRN Pat_Player\r\nRACEP 61000\r\nRACEL 150250\r\n");
        ASSERT_EQ(libInit(), 0);
        ASSERT_EQ(trackScanDirs(), 0);
        trackSetCurrent(1);
    }
    void TearDown() override {
        trackListReset();
        optReset();
        HomeTree::TearDown();
    }
    // The user's choice of line n, as a click in the list makes it.
    static void choose(torvaTkBrowseDlg& dlg, int n) {
        qobject_cast<QListWidget*>(dlg.List()->Inner())->setCurrentRow(n);
    }
    FakeOwner owner;
};

TEST_F(TrackBrowser, ListsTheCircuitsInTheTrackListOrderAndShowsTheCurrentOne) {
    torvaTkBrowseDlg dlg(nullptr, *resDialog(22002), owner);
    dlg.Create();
    ASSERT_EQ(dlg.List()->GetCount(), 3);
    EXPECT_EQ(dlg.List()->GetString(0), "Alpha Park");
    EXPECT_EQ(dlg.List()->GetString(1), "middle Bay");
    EXPECT_EQ(dlg.List()->GetString(2), "Zeta Ring");
    EXPECT_EQ(dlg.List()->GetSelIndex(), 1);
    EXPECT_EQ(dlg.GetTrack(), 1);
    EXPECT_EQ(owner.loads, 1);
    EXPECT_EQ(dlg.Panel()->Texts()[0], "Middle Bay Speedway");
    // A folder without an outline: the panel's picture, plain.
    EXPECT_TRUE(dlg.Panel()->HasPicture());
    EXPECT_FALSE(dlg.Panel()->HasDiagram());
    dlg.Destroy();
}

TEST_F(TrackBrowser, SelectingAnotherCircuitMakesItCurrentAndLoadsItOnce) {
    torvaTkBrowseDlg dlg(nullptr, *resDialog(22002), owner);
    dlg.Create();
    choose(dlg, 0);
    EXPECT_EQ(trackCurrent(), 0);
    EXPECT_EQ(dlg.GetTrack(), 0);
    EXPECT_EQ(owner.loads, 2);
    EXPECT_EQ(owner.unloads, 2);
    EXPECT_EQ(dlg.Panel()->Texts()[0], "Alpha Park Circuit");
    EXPECT_EQ(dlg.Panel()->Texts()[1], "Alphaville");
    EXPECT_EQ(dlg.Panel()->Texts()[5], "");
    ASSERT_TRUE(dlg.Panel()->HasDiagram());
    // The outline sits at the right, 5 pixels in, its middle row level with the panel's.
    const TDib& picture = *dlg.Panel()->Picture();
    const QPoint at = TrackDiagramPlace(0, 5, picture.Width(), picture.Height());
    EXPECT_EQ(picture.ScanLine(at.y())[at.x()], kTrackDiagramRoad);
    EXPECT_EQ(picture.ScanLine(at.y() + 1)[at.x() + 1], kTrackDiagramStart);
    EXPECT_EQ(picture.ScanLine(at.y() + 1)[at.x()], 0); // skipped: the background
    // The shown circuit again: nothing reloads.
    choose(dlg, 0);
    EXPECT_EQ(owner.loads, 2);

    // A damaged outline is refused: the picture without it, and the records shown.
    choose(dlg, 2);
    EXPECT_EQ(trackCurrent(), 2);
    EXPECT_TRUE(dlg.Panel()->HasPicture());
    EXPECT_FALSE(dlg.Panel()->HasDiagram());
    EXPECT_EQ(dlg.Panel()->Texts()[5], "Best: 150.250 Pat Player");
    EXPECT_EQ(owner.loads, 3);
    dlg.Destroy();
}

TEST_F(TrackBrowser, AFolderThatCannotBeEnteredLeavesThePanelWithoutPicture) {
    torvaTkBrowseDlg dlg(nullptr, *resDialog(22002), owner);
    dlg.Create();
    std::filesystem::remove_all(host("c/TRACKS/ZED"));
    choose(dlg, 0);
    EXPECT_FALSE(dlg.Panel()->HasPicture());
    EXPECT_EQ(dlg.GetTrack(), 0);
    dlg.Destroy();
}

} // namespace
