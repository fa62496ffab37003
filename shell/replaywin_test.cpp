#include "shell/replaywin.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <filesystem>

#include "platform/ui/app.h"
#include "platform/ui/filedlg.h"
#include "platform/win/msgbox.h"
#include "platform/win/strings.h"
#include "presentation/camera.h"
#include "presentation/replay_testing.h"
#include "presentation/replayfile.h"
#include "resources/strings.h"
#include "sim/car.h"
#include "sim/racelink_testing.h"
#include "sim/roster.h"
#include "sim/trackfixture_testing.h"

namespace {

TEST(ReplayWindow, SliderMapsPositionsAndFramesBothWays) {
    const struct {
        int32_t begin, end, frame, position;
    } cases[] = {
        {0, 100, 0, 0},
        {0, 100, 100, kReplaySliderMax},
        {1000, 1100, 1050, kReplaySliderMax / 2},
        {5, 5, 5, 0},                             // no range
        {0, 2000000, 2000000, kReplaySliderMax},  // 37 hours: past the int32 products
        {0, 2000000, 1000000, kReplaySliderMax / 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replaySliderPosition(c.frame, c.begin, c.end), c.position) << c.frame;
        EXPECT_NEAR(replaySliderFrame(c.position, c.begin, c.end), c.frame, (c.end - c.begin) / kReplaySliderMax + 1)
            << c.frame;
    }
    EXPECT_EQ(replaySliderFrame(kReplaySliderMax, 7, 3), 7);
}

TEST(ReplayWindow, TimeTextsAtFifteenFramesASecond) {
    EXPECT_EQ(replayTimeText(0), "0:00:00.00");
    EXPECT_EQ(replayTimeText(14), "0:00:00.14");
    EXPECT_EQ(replayTimeText(899), "0:00:59.14");
    EXPECT_EQ(replayTimeText(54000), "1:00:00.00");
}

// Without a second cut list "TV 2" is not offered: eleven cameras, the
// second place the rear wing camera; the blimp comes last.
TEST(ReplayWindow, CameraListLeavesOutTheMissingSecondTelevisionList) {
    const std::vector<int32_t> one = replayListedCameras(1), two = replayListedCameras(2);
    ASSERT_EQ(one.size(), 11u);
    EXPECT_EQ(one[0], kCamTv1);
    EXPECT_EQ(one[1], kCamRearWing);
    ASSERT_EQ(two.size(), 12u);
    EXPECT_EQ(two[1], kCamTv2);
    EXPECT_EQ(two.back(), kCamBlimp);
}

// The start mark keeps 5 pixels before the end mark, the end mark 7 after
// the start, both within the ruler (here 4 .. 350).
TEST(ReplayWindow, SelectionMarksKeepApart) {
    const struct {
        int32_t x, endMark, start;
    } starts[] = {{50, 200, 50}, {198, 200, 195}, {-10, 200, 4}};
    for (const auto& c : starts) EXPECT_EQ(replayDragStartMark(c.x, c.endMark, 4), c.start) << c.x;
    const struct {
        int32_t x, startMark, end;
    } ends[] = {{300, 100, 300}, {102, 100, 107}, {900, 100, 350}};
    for (const auto& c : ends) EXPECT_EQ(replayDragEndMark(c.x, c.startMark, 350), c.end) << c.x;
}

// Each glyph inside the face, 3 pixels in: one triangle for play, two for
// the winding buttons (the second half the inner width on), a square for
// stop, a bar and a triangle for the ends; they point the way they go.
TEST(ReplayWindow, VcrGlyphs) {
    const struct {
        int id;
        size_t shapes;
        int tipX; // the x of the first shape's point that stands out (0: none)
    } cases[] = {
        {kVcrPlay, 1, 12}, {kVcrFastForward, 2, 7}, {kVcrRewind, 2, 3}, {kVcrStop, 1, 0},
        {kVcrToStart, 2, 0}, {kVcrToEnd, 2, 10},
    };
    for (const auto& c : cases) {
        const std::vector<QPolygon> glyph = replayVcrGlyph(c.id, 16, 16);
        ASSERT_EQ(glyph.size(), c.shapes) << c.id;
        QRect all;
        for (const QPolygon& g : glyph) all |= g.boundingRect();
        EXPECT_EQ(all, QRect(QPoint(3, 3), QPoint(12, 12))) << c.id;
        if (c.tipX) {
            EXPECT_EQ(glyph[0].point(1).x(), c.tipX) << c.id;
        }
    }
    EXPECT_TRUE(replayVcrGlyph(1999, 16, 16).empty());
}

// The window on a ring of recorded frames in a circuit's folder, its file
// dialog answered by the test.
class ReplayWindowFiles : public replaytest::CircuitHome {
  protected:
    void SetUp() override {
        CircuitHome::SetUp();
        uiQtApp();
        winRegisterStringTable(resStringLookup);
        winResetMessageBoxes();
        trackInstallGeometry(fixture::oval());
        window = new PReplayWindow(nullptr, palette, false);
        window->Create();
        winResetMessageBoxes(); // the stamp rolls are not in this tree
    }
    void TearDown() override {
        delete window;
        uiSetFileDialogBackEnd({});
        replayPlaybackReset();
        trackFreeGeometry();
        CircuitHome::TearDown();
    }
    // The dialog answers with this file of the circuit's folder.
    void answer(const std::string& name) {
        uiSetFileDialogBackEnd([this, name](const FileDialogRequest& r) -> std::optional<QString> {
            asked = r;
            return QString::fromStdString(host("c/TRACKS/OVAL/" + name).string());
        });
    }
    std::vector<std::vector<uint8_t>> frames() const {
        std::vector<std::vector<uint8_t>> out;
        for (const uint8_t* f = replayOldestFrame(); f; f = replayNextFrame(f))
            out.emplace_back(f, f + replayDecode(f).size());
        return out;
    }
    // A drag of the start (1) or end (2) mark to x.
    void dragMark(int mark, int x) {
        PSelectableSlider* t = window->Timeline();
        const int from = t->MarkX(mark == 1 ? t->SelectionStart() : t->SelectionEnd());
        t->EvLButtonDown({}, QPoint(from, 28));
        t->EvMouseMove({}, QPoint(x, 28));
        t->EvLButtonUp({}, QPoint(x, 28));
    }
    uint8_t palette[768] = {};
    PReplayWindow* window = nullptr;
    FileDialogRequest asked;
};

// Save Full writes the whole recording in the circuit's folder; the marks
// select a stretch that Save Selected writes; Open reads a file back into
// the ring and the window shows its frames.
TEST_F(ReplayWindowFiles, SaveTheRecordingOrTheSelectionAndOpenItAgain) {
    const auto all = frames();
    answer("all.rpy");
    ASSERT_TRUE(window->SendCommand(24335));
    EXPECT_EQ(asked.title.toStdString(), "Save Replay As");
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.directory.toStdString(), host("c/TRACKS/OVAL").string());
    EXPECT_EQ(asked.filters.at(0).second.toStdString(), "*.rpy");
    const std::vector<uint8_t> whole = replayEncodeFile(replayOldestFrame(), nullptr);
    EXPECT_EQ(get("c/TRACKS/OVAL/all.rpy"), std::string(whole.begin(), whole.end()));

    // The marks: the start dragged right, the end dragged left.
    PSelectableSlider* t = window->Timeline();
    ASSERT_EQ(t->SelectionStart(), 0);
    ASSERT_EQ(t->SelectionEnd(), kFrames - 1);
    const int width = t->GetClientRect().width();
    t->EvLButtonDown({}, QPoint(0, 28));
    t->EvMouseMove({}, QPoint(-50, 28)); // not on a mark: nothing moves
    EXPECT_EQ(t->SelectionStart(), 0);
    t->EvLButtonUp({}, QPoint(-50, 28));
    dragMark(1, width / 3);
    dragMark(2, 2 * width / 3);
    const int32_t first = t->SelectionStart(), last = t->SelectionEnd();
    EXPECT_GT(first, 10);
    EXPECT_LT(last, 50);
    EXPECT_LT(first, last);
    // What is shown stays inside the selection.
    EXPECT_GE(replayFrameNumber(), first);
    window->SendCommand(kVcrToEnd);
    EXPECT_EQ(replayFrameNumber(), last);

    answer("cut.rpy");
    ASSERT_TRUE(window->SendCommand(24336));
    EXPECT_EQ(asked.title.toStdString(), "Save Replay Selection As");
    answer("cut.rpy");
    ASSERT_TRUE(window->SendCommand(24332));
    EXPECT_EQ(asked.title.toStdString(), "Open Replay");
    EXPECT_FALSE(asked.save);
    const auto cut = frames();
    ASSERT_EQ(cut.size(), size_t(last - first + 1));
    EXPECT_EQ(cut.front(), all[size_t(first)]);
    EXPECT_EQ(cut.back(), all[size_t(last)]);
    EXPECT_EQ(t->SelectionStart(), replayOldestFrameNumber());
    EXPECT_EQ(t->SelectionEnd(), replayNewestFrameNumber());
    EXPECT_TRUE(winMessageBoxLog().empty());
}

// A damaged file is not loaded and says so; during a two-player session a
// file is not even asked for.
TEST_F(ReplayWindowFiles, OpenRefusesADamagedFileAndTwoPlayerSessions) {
    const auto all = frames();
    put("c/TRACKS/OVAL/junk.rpy", std::string(64, '\x55'));
    answer("junk.rpy");
    ASSERT_TRUE(window->SendCommand(24332));
    ASSERT_EQ(winMessageBoxLog().size(), 1u);
    EXPECT_EQ(winMessageBoxLog()[0].text,
              "The replay could not be loaded because an error occurred opening the file.");
    EXPECT_EQ(frames(), all);

    RecordingLink link(NetRole::Host);
    asked = {};
    ASSERT_TRUE(window->SendCommand(24332));
    EXPECT_TRUE(asked.title.isEmpty()) << "no dialog";
    ASSERT_EQ(winMessageBoxLog().size(), 2u);
    EXPECT_EQ(winMessageBoxLog()[1].text, "The replay can not be loaded during modem play");
}

// A video-recorder button sends its command for a release on it after a
// press, not for a release off it, and shows pressed only while on it.
TEST_F(ReplayWindowFiles, VcrButtonSendsItsCommandForAReleaseOnIt) {
    auto* b = new PVCRButton(window, 7001, 0, 0);
    int sent = 0;
    window->Bind(7001, [&] { ++sent; });
    const struct {
        QPoint release;
        bool pressedBefore;
        int sent;
    } cases[] = {{QPoint(8, 8), true, 1}, {QPoint(40, 8), false, 0}, {QPoint(15, 15), true, 1}};
    for (const auto& c : cases) {
        sent = 0;
        b->EvLButtonDown({}, QPoint(8, 8));
        EXPECT_TRUE(b->IsPressed());
        b->EvMouseMove({}, c.release);
        EXPECT_EQ(b->IsPressed(), c.pressedBefore) << c.release.x();
        b->EvLButtonUp({}, c.release);
        EXPECT_FALSE(b->IsPressed());
        QCoreApplication::processEvents();
        EXPECT_EQ(sent, c.sent) << c.release.x();
    }
    // A release without a press sends nothing.
    sent = 0;
    b->EvLButtonUp({}, QPoint(8, 8));
    QCoreApplication::processEvents();
    EXPECT_EQ(sent, 0);
}

// Done (or the close box) closes the window and deletes it, so that its
// viewer lets the playback go for the main window's pane.
TEST_F(ReplayWindowFiles, DoneClosesTheWindowAndDeletesIt) {
    const QPointer<PReplayWindow> closing = window;
    ASSERT_TRUE(window->SendCommand(1001));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    window = nullptr;
}

// The main window's pane plays from frames before the newest (the oldest
// when the recording is shorter), following the player's car.
TEST_F(ReplayWindowFiles, ThePaneStartsPlayingFramesBeforeTheNewest) {
    delete window;
    window = nullptr;
    const int32_t player = carSessionSetup().playerSlot;
    carSessionSetup().playerSlot = 2;
    const struct {
        int32_t back, frame;
    } cases[] = {{20, kFrames - 1 - 20}, {1, kFrames - 2}, {300, 0}};
    for (const auto& c : cases) {
        PReplayViewer pane(nullptr, palette, false);
        pane.Create();
        pane.FollowCar(1);
        pane.SetAutoRestart(true);
        pane.PlayFromNewest(c.back);
        EXPECT_TRUE(pane.IsPlaying()) << c.back;
        EXPECT_EQ(replayFrameNumber(), c.frame) << c.back;
        EXPECT_EQ(replayFollowedCar(), 2) << c.back;
    }
    carSessionSetup().playerSlot = player;
}

}  // namespace
