/*
 * Checks the printed reports text by text without a printer: PrintPage draws through the
 * PrintContext interface, and the context here logs each text with its position. Most tests build
 * a session block with block(), hand it to an APXPrintOut, usually through print(), and compare
 * the log with the expected list; the controls test writes a controls file for the report to read
 * instead. The fixture first sets up the home tree, the string table and a track list holding
 * Lakeview, which the reports draw on. The last test sends a report through PrintToPdf and looks
 * at the file it leaves.
 */
#include "frontend/printout.h"

#include <gtest/gtest.h>

#include <QPdfWriter>

#include "input_sound/controls.h"
#include "input_sound/ctrlfile.h"
#include "platform/ui/app.h"
#include "platform/win/msgbox.h"
#include "platform/win/strings.h"
#include "resources/strings.h"
#include "sim/car.h"
#include "sim/sessionblock.h"
#include "sim/standtable.h"
#include "sim/tracklist.h"
#include "support/hometree_testing.h"
#include "support/packing.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Logs each text as "y x text", with "_" before an underlined one; a page
// of 800 x 1300 gives a 20-pixel font on 22-pixel lines, each character 10
// pixels wide.
class RecordingContext : public PrintContext {
  public:
    int32_t PageWidth() const override { return 800; }
    int32_t PageHeight() const override { return 1300; }
    // The result is the line height: a height of 20 gives 22, which is why the expected y values
    // step by 22. The underline flag holds for each TextOut until the next SelectFont.
    int32_t SelectFont(const QString&, int32_t height, int32_t, bool underlined) override {
        underlined_ = underlined;
        return height + 2;
    }
    // The fixed width lets centred positions be checked by hand: "SUNDAY" is 6 x 10 = 60 wide, so
    // it starts at (800 - 60) / 2 = 370.
    int32_t TextWidth(const std::string& text) override { return int32_t(text.size()) * 10; }
    void TextOut(int32_t x, int32_t y, const std::string& text) override {
        lines.push_back(std::to_string(y) + " " + std::to_string(x) + " " + (underlined_ ? "_" : "") + text);
    }
    std::vector<std::string> lines;

  private:
    bool underlined_ = false;
};

// One standings row as a test writes it. The tests fill it by position, so a change in the order
// of the fields changes the meaning of their tables.
struct Row {
    uint8_t car, start;
    int16_t lapsBehind, lapsDone, lapsLed;
    int32_t timeBehind, best;
    uint8_t reason;
    int32_t pitting;
};

// A session block of a 4-car field (the pace car and cars 1-3) on track 0.
std::vector<uint8_t> block(int32_t type, int32_t phase, std::initializer_list<Row> rows, int32_t trackType = 1) {
    // Zero-filled, so whatever is not set below reads as 0. The season test counts on this for a
    // championship with no standings yet.
    std::vector<uint8_t> b(kSessionBlockBytes);
    packPutI32(&b[kBlockGameType], type);
    packPutI32(&b[kBlockPhase], phase);
    packPutI32(&b[kBlockTrackIndex], 0);
    packPutI32(&b[kBlockCarCount], 4);
    packPutI32(&b[kBlockFieldSize], 4);
    packPutI32(&b[kBlockLapLength], 63360000); // two miles
    packPutI32(&b[kBlockTrackType], trackType);
    // The player's figures stand apart from the rows and feed the race information part of the
    // report: 1500 ms prints there as 0:01.5, 61234 as 1:01.2, and the leader's 754321 as 12:34.3.
    packPutI32(&b[kBlockPlayerLap], 12);
    packPutI32(&b[kBlockPlayerLapsToGo], 8);
    packPutI32(&b[kBlockPlayerLapsLed], 3);
    packPutI32(&b[kBlockPlayerPlace], 2);
    packPutI32(&b[kBlockPlayerTimeGap], 1500);
    packPutI32(&b[kBlockPlayerLapGap], 0);
    packPutI32(&b[kBlockPlayerBestLap], 61234);
    packPutI32(&b[kBlockLeaderTime], 754321);
    StandingsTable t;
    // Rows the test does not give must be marked empty, because index 0 is itself an entry of the
    // field, the pace car.
    for (StandingsRow& r : t.rows) r.carIndex = kStandingsEmptyCar;
    size_t i = 0;
    for (const Row& r : rows) {
        StandingsRow& s = t.rows[i++];
        s.carIndex = r.car;
        s.startPosition = r.start;
        s.lapsBehind = r.lapsBehind;
        s.lapsDone = r.lapsDone;
        s.lapsLed = r.lapsLed;
        s.timeBehind = r.timeBehind;
        s.sessionTime = r.best;
        s.reasonOut = r.reason;
        s.pitting = r.pitting;
    }
    standingsTablePack(t, &b[kBlockStandings]);
    const char* entries[] = {"#0 - Pace Car", "#11 - Pat Player", "#21 - Tomas Varga", "#31 - Ines Ruud"};
    // Entry n is the text of car index n, so a row with car 2 prints "#21 - Tomas Varga". strcpy
    // also writes the terminator, so a text has to be shorter than its slot.
    for (size_t n = 0; n < 4; ++n)
        std::strcpy(reinterpret_cast<char*>(&b[kBlockEntryTexts + kSessionBlockTextBytes * n]), entries[n]);
    return b;
}

class Printout : public HomeTree {
  protected:
    // The track file has to be in the tree before trackScanDirs runs, since the blocks name track
    // 0 and expect it to be Lakeview. The list is reset here and in TearDown so that no test sees
    // the tracks of another.
    void SetUp() override {
        HomeTree::SetUp();
        winRegisterStringTable(resStringLookup);
        trackListReset();
        put("c/TRACKS/LAKEVIEW/LAKEVIEW.txt", "TNAME Lakeview\r\n");
        ASSERT_EQ(libInit(), 0);
        ASSERT_EQ(trackScanDirs(), 0);
    }
    void TearDown() override {
        trackListReset();
        HomeTree::TearDown();
    }
    // The title expected from this path is "SUNDAY": the folder and the extension are dropped. A
    // failed PrintPage is only an EXPECT, so the lines logged so far still come back for
    // comparison.
    static std::vector<std::string> print(PrintKind kind, std::optional<std::vector<uint8_t>> b) {
        APXPrintOut p(kind, "C:\\SAVED\\SUNDAY.RAC", "Print Single Race", std::move(b));
        RecordingContext dc;
        EXPECT_TRUE(p.PrintPage(dc));
        return dc.lines;
    }
};

TEST_F(Printout, RaceOverOfASingleRace) {
    // Car 3 is out of the race: its -1 laps behind and kNoTime print as "-", and so does its time
    // behind, although the same 0 prints as 0:00.000 for the leader.
    const auto lines =
        print(PrintKind::singleRace, block(1, 8,
                                           {{2, 1, 0, 20, 15, 0, 61000, kReasonRunning, 0},
                                            {1, 3, 0, 20, 5, 1500, 61234, kReasonRunning, 1},
                                            {3, 2, -1, 9, 0, 0, kNoTime, kReasonGearbox, 0},
                                            {kPaceCarSlot, 0, 0, 0, 0, 0, kNoTime, 0, 0}}));
    // The order is that of the TextOut calls, not left to right, and the comparison depends on it.
    // Speeds follow from the two-mile lap: 7200 / 61.000 s gives 118.032 and 7200 / 61.234 s gives
    // 117.581.
    const std::vector<std::string> want = {
        "0 370 _SUNDAY",
        "44 240 Mode", "44 504 Single Race",
        "66 240 Session", "66 504 Race Over",
        "88 240 Track", "88 504 Lakeview",
        "132 320 _Race Information",
        "176 240 Race Time", "176 504 12:34.3",
        "198 240 Position", "198 504 2",
        "220 240 Best Lap", "220 504 1:01.2",
        "242 240 Laps Led", "242 504 3",
        "264 240 Laps from Leader", "264 504 0",
        "286 240 Time from Leader", "286 504 0:01.5",
        "330 330 _Race Standings",
        "374 432 Lap", "374 240 Start", "374 288 Laps", "374 336 Laps", "374 384 Laps", "374 512 Secs",
        "396 48 _Driver", "396 432 _Speed", "396 240 _Pos", "396 288 _Down", "396 336 _Done", "396 384 _Led",
        "396 512 _Down", "396 688 _Why Out", "396 592 _Pitting",
        "418 0  1)", "418 48 #21 - Tomas Varga", "418 432 118.032", "418 240 1", "418 288 0", "418 336 20",
        "418 384 15", "418 512 0:00.000", "418 688 -", "418 592 No",
        "440 0  2)", "440 48 #11 - Pat Player", "440 432 117.581", "440 240 3", "440 288 0", "440 336 20",
        "440 384 5", "440 512 0:01.500", "440 688 -", "440 592 Yes",
        "462 0  3)", "462 48 #31 - Ines Ruud", "462 432 -", "462 240 2", "462 288 -", "462 336 9",
        "462 384 0", "462 512 -", "462 688 Gearbox", "462 592 No",
    };
    EXPECT_EQ(lines, want);
}

TEST_F(Printout, StandingsOfQualifyingOnATimedCircuit) {
    const auto lines = print(PrintKind::qualifyStandings,
                             block(1, 3,
                                   {{3, 0, 0, 0, 0, 0, 59876, 0, 0},
                                    {kPaceCarSlot, 0, 0, 0, 0, 0, 0, 0, 0},
                                    {1, 0, 0, 0, 0, 0, kNoTime, 0, 0}},
                                   4));
    // The place number counts rows of the table while y counts printed lines: car 1 in the third
    // row prints as 3) but at y 110, directly below the 88 of the first.
    const std::vector<std::string> want = {
        "0 315 _Qualify Standings",
        "44 504 Lap",
        "66 240 _Driver", "66 504 _Time",
        "88 192  1)", "88 240 #31 - Ines Ruud", "88 504 0:59.876",
        "110 192  3)", "110 240 #11 - Pat Player", "110 504 -", // the pace car's row left out
    };
    EXPECT_EQ(lines, want);
}

TEST_F(Printout, SeasonBeforeAndAfterItsFirstRace) {
    auto b = block(2, 0, {});
    auto lines = print(PrintKind::season, b);
    std::vector<std::string> want = {
        "0 370 _SUNDAY",
        "44 240 Mode", "44 504 Championship Season",
        "66 240 Track", "66 504 Lakeview",
        "110 320 _Season Standings",
        "132 48 _Driver", "132 288 _Wins", "132 392 _Top 5s", "132 496 _Top 10s", "132 600 _Poles", "132 704 _Points",
        "154 160 (Standings unavailable - Season not yet started)",
    };
    EXPECT_EQ(lines, want);

    // Standings of cars 2, 0 (no car) and 1.
    const uint8_t standings[][9] = {{22, 0, 0, 0, 2, 1, 1, 1, 1}, {0}, {16, 0, 0, 0, 1, 0, 1, 1, 0}};
    // The middle entry is all zero and prints nothing. Unlike the qualifying list, the numbers
    // close up here, so the third entry prints as 2).
    for (size_t i = 0; i < 3; ++i) std::memcpy(&b[kBlockSeasonStandings + kSeasonStandingBytes * i], standings[i], 9);
    lines = print(PrintKind::season, b);
    // Only the "not yet started" line goes; the first standings row takes over its y of 154.
    want.pop_back();
    for (const char* l : {"154 0  1)", "154 48 #21 - Tomas Varga", "154 288 1", "154 392 1", "154 496 1", "154 600 1",
                          "154 704 22", "176 0  2)", "176 48 #11 - Pat Player", "176 288 0", "176 392 1", "176 496 1",
                          "176 600 0", "176 704 16"})
        want.push_back(l);
    EXPECT_EQ(lines, want);
}

// A block a damaged file gives: values outside their tables print blank or
// are left out, never read past the block.
TEST_F(Printout, DamagedBlocksPrintWithoutReadingPastTheirTables) {
    // Car 200 lies far outside the four entries and reason 99 outside the reason texts. The second
    // row is a real car, to show that printing goes on after the bad one.
    auto b = block(1, 8, {{200, 1, 0, 1, 1, 0, 61000, 99, 0}, {1, 2, 0, 1, 0, 0, 61000, 99, 0}});
    packPutI32(&b[kBlockTrackIndex], 99);
    packPutI32(&b[kBlockCarCount], 0x7FFFFFFF);
    std::memset(&b[kBlockEntryTexts + kSessionBlockTextBytes], 'x', kSessionBlockTextBytes); // no terminator
    const auto lines = print(PrintKind::singleRace, b);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "88 240 Track"), 1);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("88 504"); }))
        << "no circuit 99";
    const auto row = std::find(lines.begin(), lines.end(), "418 0  2)");
    ASSERT_NE(row, lines.end()) << "car 200's row is left out, the next keeps its place in the table";
    // With no terminator in the slot the text has to stop at the slot's last byte but one, and not
    // run on into the next entry.
    EXPECT_EQ(row[1], "418 48 " + std::string(kSessionBlockTextBytes - 1, 'x'));
    // Offset 8 is the Why Out text, the ninth logged for a row after number, name, speed, start,
    // down, done, led and seconds.
    EXPECT_EQ(row[8], "418 688 ") << "reason 99 is blank";

    packPutI32(&b[kBlockCarCount], INT32_MIN);
    const auto fewest = print(PrintKind::raceStandings, b);
    EXPECT_EQ(fewest.back(), "88 205 (Standings are not currently available)") << "no rows of a negative field";

    // With no block at all, or one cut to 100 bytes, PrintPage has to return false; in the first
    // case it must also draw nothing.
    APXPrintOut none(PrintKind::singleRace, "absent.rac", "Print Single Race", std::nullopt);
    RecordingContext dc;
    EXPECT_FALSE(none.PrintPage(dc));
    EXPECT_TRUE(dc.lines.empty());
    APXPrintOut cut(PrintKind::singleRace, "cut.rac", "Print Single Race", std::vector<uint8_t>(100));
    EXPECT_FALSE(cut.PrintPage(dc));
}

TEST_F(Printout, ControlsFileReadIntoAScratchRecord) {
    // Starts from the defaults, so the lines for controls not changed here, such as acceleration
    // and reverse, show the default bindings.
    ControlsRecord r = ctrlDefaultRecord();
    r.bindings[kSteering] = {kBindKey, 0, 0, 75, 77};
    r.bindings[kBraking] = {kBindKey, 0, 0, 72, 0}; // no second key
    r.linearSteering = 1;
    // The file is written and then opened by its bare name, so the current folder of the file
    // layer has to be the home folder first.
    ASSERT_EQ(fileChdir(libHomeDir()), 0);
    ASSERT_EQ(ctrlWriteFile("fast.cf1", r), 0);
    APXPrintOut p(PrintKind::controls, "fast.cf1", "Print Control Settings");
    RecordingContext dc;
    ASSERT_TRUE(p.PrintPage(dc));
    // The linear steering note shares y 66 with the steering line but is logged last, as it is
    // drawn after the list of controls.
    const std::vector<std::string> want = {
        "22 0 Controls File: fast.cf1",
        "66 0 Steering: Key Control Pd4 Pd6",
        "88 0 Acceleration: Joystick 1 Button 1",
        "110 0 Braking: Key Control Pd8",
        "132 0 Shift Up: Key Control Pd8",
        "154 0 Shift Down: Key Control Pd2",
        "176 0 Reverse: Joystick 1 Axis Y",
        "66 480 (linear steering enabled)",
    };
    EXPECT_EQ(dc.lines, want);

    std::vector<std::string> boxes;
    // Catches the message box in place of showing it, answering OK, so that the error text can be
    // compared.
    winSetMessageBoxBackEnd([&](const WinMessageBox& box) {
        boxes.push_back(box.caption + ": " + box.text);
        return winIdOk;
    });
    put("c/cut.cf1", "short");
    APXPrintOut cut(PrintKind::controls, "cut.cf1", "Print Control Settings");
    RecordingContext none;
    EXPECT_FALSE(cut.PrintPage(none));
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(boxes, std::vector<std::string>{"Print Controls File: Error reading controls file"});
    // The back end holds a reference to the local boxes, so it has to be removed before the test
    // returns. The checks above are EXPECTs, which do not leave the test early and skip this.
    winSetMessageBoxBackEnd({});
}

TEST_F(Printout, APdfFileIsWritten) {
    // Qt needs its application object before fonts can be used, so this comes before the PDF is
    // painted.
    uiQtApp();
    APXPrintOut p(PrintKind::season, "season.cmp", "Print Championship Season", block(2, 0, {}));
    const std::string pdf = host("c/season.pdf").string();
    ASSERT_TRUE(PrintToPdf(p, pdf));
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    // A folder that does not exist makes PrintToPdf return false, even for a report that has just
    // printed well.
    EXPECT_FALSE(PrintToPdf(p, host("c/no/such/folder/x.pdf").string()));
    APXPrintOut none(PrintKind::singleRace, "none.rac", "Print Single Race", std::nullopt);
    EXPECT_FALSE(PrintToPdf(none, host("c/none.pdf").string()));
    EXPECT_FALSE(std::filesystem::exists(host("c/none.pdf"))) << "no report, no file";
}

} // namespace
