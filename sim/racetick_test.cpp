/*
 * Drives the race tick and the race frame through recorded service calls, without real keys, sound
 * or screen. One recording object stands in for the eight race services, so a single list shows
 * the order of calls across them. The fixture resets the modules' global state, installs a track
 * and a field of cars, and sets the tick phase so that the first tick of a test is odd, that is, a
 * world step. Tests then count ticks by hand, since keys are read on odd ticks and not on even
 * ones. One test runs the real simulation thread on a manual clock to check the held copy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pacer/pacer.h"
#include "platform/win/sysinfo.h"
#include "sim/options.h"
#include "sim/plainfield_testing.h"
#include "sim/raceloop.h"
#include "sim/racetick.h"
#include "sim/snapshots.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/shellsvc_fake.h"
#include "support/timer.h"

namespace {

constexpr int32_t kLap = 1000000;

// Records the calls the tick and the frame make, in order; keys are given
// per tick.
class Recording : public RaceKeys,
                  public RaceSound,
                  public RaceDisplay,
                  public RaceCameras,
                  public RacePitBoard,
                  public RaceInstruments,
                  public RaceWeekend,
                  public RaceChat {
public:
    // Every service of the session, this recording.
    RaceServices services() { return {this, this, this, this, this, this, this, this}; }

    // Shared by the service methods that record, so the order between, say, a camera call and a
    // display call can be compared as one list. Methods not overridden here leave no entry, and
    // the expected lists omit them.
    std::vector<std::string> calls;
    // Reading a key does not use it up: an entry counts as pressed on each odd tick until the test
    // clears it. Leaving SC_P in the list would toggle the pause again two ticks later.
    std::vector<int32_t> pressed, held;
    int32_t fkey = 0;
    // Returned by both currentView and camChasePublish. Changing it between frames makes frameCopy
    // see a new view and set the redraw counter to 0.
    int32_t view = kViewCockpit;
    // Art numbers start at 0 in loadRaceArt, so -1 makes no load fail.
    int failArt = -1;

    bool keyPressed(int32_t scan) override { return std::find(pressed.begin(), pressed.end(), scan) != pressed.end(); }
    bool keyHeld(int32_t scan) override { return std::find(held.begin(), held.end(), scan) != held.end(); }
    int32_t keyFunctionKey() override { return fkey; }
    void ctrlReadDriverInputs() override { calls.push_back("controls"); }
    void ctrlNeutralInputs() override { calls.push_back("neutral"); }
    void camCycleView() override { calls.push_back("cycleView"); }
    void camChaseTick() override { calls.push_back("chaseTick"); }
    void camChaseInterpolate() override { calls.push_back("chaseInterpolate"); }
    void camChaseSavePrev() override { calls.push_back("chaseSavePrev"); }
    void camChaseSaveCurrent() override { calls.push_back("chaseSaveCurrent"); }
    int32_t camChasePublish(ViewState&) override { calls.push_back("chasePublish"); return view; }
    int32_t currentView() override { return view; }
    void updateParticles() override { calls.push_back("particles"); }
    void effectInterpolate() override { calls.push_back("effectInterpolate"); }
    void detailCountTick() override { calls.push_back("detailTick"); }
    void msgLineTick() override { calls.push_back("msgTick"); }
    void sndStartRaceSounds() override { calls.push_back("soundsOn"); }
    void sndStopRaceSounds() override { calls.push_back("soundsOff"); }
    void msgLineShowToggle(const char* text) override { calls.push_back(text); }
    // The message line's posts, -1 for each clearing.
    void msgLineClear() override { line.push_back(-1); }
    void msgLinePost(int32_t id) override { line.push_back(id); }
    // Kept apart from calls, so that message posts do not disturb the exact call lists the tick
    // tests compare.
    std::vector<int32_t> line;
    void drawChaseView(const ViewState&) override { calls.push_back("chaseView"); }
    void drawCockpitView(const ViewState&) override { calls.push_back("cockpitView"); }
    void cockpitDrawBitmap() override { calls.push_back("cockpitBitmap"); }
    void drawPauseText(const char* text) override { calls.push_back(text); }
    void gfxPresentFrame() override { calls.push_back("present"); }
    int loadArt(RaceArt art) override {
        // Recorded before the result is decided, so the load that fails also appears in the list.
        // Nonzero means failure to loadRaceArt.
        calls.push_back("load" + std::to_string(art));
        return art == failArt ? 1 : 0;
    }
    void freeArt(RaceArt art) override { calls.push_back("free" + std::to_string(art)); }
};

class RaceTick : public ::testing::Test {
protected:
    void SetUp() override {
        // The modules under test keep their state in globals that outlive a test, so it is reset
        // before each test as well as after.
        resetAll();
        TrackGeometry g;
        g.lapLength = kLap;
        trackInstallGeometry(std::move(g));
        worldSetParts(&field);
        raceSetServices(rec.services());
        plainPlaceField(3, 5, 1000, 20000, 100);
        raceLoopSyncTickPhase(0);  // the first tick is a world step
    }
    void TearDown() override {
        resetAll();
        trackFreeGeometry();
    }
    static void resetAll() {
        raceLoopReset();
        timerReset();
        pacerReset();
        raceTickReset();
        raceResetServices();
        carResetModule();
        worldReset();
        worldStepReset();
        optReset();
        errClear();
    }
    // The calls of one tick.
    std::vector<std::string> tick(int withKeys) {
        // Clearing first limits the returned list to this one tick.
        rec.calls.clear();
        raceTick(0, withKeys);
        return rec.calls;
    }

    PlainField field;
    Recording rec;
};

using Calls = std::vector<std::string>;

TEST_F(RaceTick, OddTicksStepTheWorldAndEvenTicksMoveTheDrawnPoses) {
    // The order follows worldStepTick: the chase camera ticks after the world has moved,
    // interpolates once the halfway pose is formed, and saves its previous state last. Saving
    // earlier would leave nothing to interpolate between.
    EXPECT_EQ(tick(1), (Calls{"controls", "chaseTick", "particles", "detailTick", "msgTick", "chaseInterpolate",
                              "effectInterpolate", "chaseSavePrev"}));
    EXPECT_EQ(raceWorldStepCounter(), 1);
    EXPECT_EQ(raceClockMs(), 67);
    // After the step the drawn cars are halfway between the two states.
    const int32_t before = snapBankA(2).distance;
    EXPECT_EQ(tick(1), (Calls{"chaseSaveCurrent"}));
    EXPECT_EQ(snapBankB(2).distance, before);
    // With withKeys 0 only the first entry differs: neutral inputs replace the driver's controls,
    // and the world still steps.
    EXPECT_EQ(tick(0), (Calls{"neutral", "chaseTick", "particles", "detailTick", "msgTick", "chaseInterpolate",
                              "effectInterpolate", "chaseSavePrev"}));
    EXPECT_EQ(raceClockMs(), 134);

    // Three ticks have run, so 27 more make 30, of which 15 are world steps. They total exactly
    // 1000 ms, so the steps cannot all last 67 ms, which would give 1005.
    for (int i = 3; i < 30; ++i) raceTick(0, 1);
    EXPECT_EQ(raceClockMs(), 1000);
    EXPECT_EQ(raceWorldStepCounter(), 15);
}

TEST_F(RaceTick, DrawnCarsOfTheStepTickLieHalfwayBetweenTheTwoWorldStates) {
    raceTick(0, 1);
    raceTick(0, 1);
    // Two ticks are one step and one even tick, so bank A holds the state after the first step,
    // which the third tick will use as its starting point.
    const int32_t previous = snapBankA(3).distance;
    raceTick(0, 1);  // a step: bank A now holds the new state
    const int32_t live = snapBankA(3).distance;
    // If the car stood still, the halfway check below would hold whatever the code did.
    ASSERT_NE(previous, live);
    // Halfway was formed before the new state became the previous one.
    EXPECT_EQ(snapBankB(3).distance, previous + (live - previous) / 2);
    raceTick(0, 1);
    EXPECT_EQ(snapBankB(3).distance, live);
}

TEST_F(RaceTick, WhilePausedTheClockStandsAndF10StillChangesTheView) {
    rec.pressed = {SC_P};
    // No controls entry follows: once P has set the pause, handleRaceKeys returns before reading
    // the inputs, and the same tick already takes the paused branch.
    EXPECT_EQ(tick(1), (Calls{"soundsOff", "chaseTick", "chaseInterpolate", "chaseSavePrev"}));
    rec.pressed.clear();
    const int32_t clock = raceClockMs();
    const int32_t steps = raceWorldStepCounter();
    EXPECT_EQ(tick(1), (Calls{"chaseSaveCurrent"}));
    rec.fkey = 10;
    EXPECT_EQ(tick(1), (Calls{"cycleView", "chaseTick", "chaseInterpolate", "chaseSavePrev"}));
    rec.fkey = 0;
    EXPECT_EQ(raceClockMs(), clock);
    EXPECT_EQ(raceWorldStepCounter(), steps);
    // An even tick reads no keys. It has to pass before the P set next can be seen.
    raceTick(0, 1);
    rec.pressed = {SC_P};
    tick(1);
    EXPECT_EQ(racePaused(), 0);
    // The tick that lifts the pause also steps the world, so one step's time is added at once.
    EXPECT_EQ(raceClockMs(), clock + 67);
}

TEST_F(RaceTick, RaceKeysEndTheSessionAndToggleTheAssists) {
    setOption(0, OPT_BRAKING_ASSIST, 0);
    setOption(0, OPT_AUTO_SHIFT, 0);
    // B must be both pressed and held to toggle the braking assist, while H needs only the press,
    // with Alt held for both.
    rec.held = {SC_ALT, SC_B};
    rec.pressed = {SC_B, SC_H};
    const Calls calls = tick(1);
    EXPECT_EQ(calls[0], "Autobrake ON");
    EXPECT_EQ(calls[1], "Autoshift ON");
    EXPECT_EQ(getOption(0, OPT_BRAKING_ASSIST), 1);
    EXPECT_EQ(getOption(0, OPT_AUTO_SHIFT), 1);
    EXPECT_EQ(raceLoopEndRequested(), 0);
    // This tick is even, so the keys still in the lists toggle nothing a second time and Esc falls
    // on an odd tick.
    tick(1);
    rec.held.clear();
    rec.pressed = {SC_ESC};
    tick(1);
    EXPECT_EQ(raceLoopEndRequested(), 1);
}

TEST_F(RaceTick, PoseDeadBandHoldsSmallChanges) {
    struct Row {
        const char* why;
        int32_t ViewState::*field;
        uint32_t change;
        bool follows;
    };
    const Row rows[] = {
        {"position: 256 is held", &ViewState::x, 256, false},
        {"position: 257 moves", &ViewState::z, 257, true},
        {"position: -256 is held", &ViewState::y, static_cast<uint32_t>(-256), false},
        {"pitch: 2^20 is held", &ViewState::pitch, 1u << 20, false},
        {"pitch: 2^20 + 1 moves", &ViewState::pitch, (1u << 20) + 1, true},
        {"bank: 2^20 + 1 back moves", &ViewState::bank, 0u - ((1u << 20) + 1), true},
        {"heading: 2^20 is held", &ViewState::heading, 1u << 20, false},
        {"heading: 2^20 + 1 moves", &ViewState::heading, (1u << 20) + 1, true},
        {"heading: exactly half a turn moves", &ViewState::heading, 0x80000000u, true},
    };
    for (const Row& row : rows) {
        ViewState held{}, pose{};
        held.*row.field = 1000;
        // The sum is formed unsigned so that it wraps instead of overflowing. For the change of
        // -256 the pose becomes 744, a distance of 256 from the held 1000 and just inside the
        // band.
        pose.*row.field = static_cast<int32_t>(1000u + row.change);
        // Taken before the call, because racePoseDeadBand overwrites the pose with the held value
        // when the change is too small.
        const int32_t moved = pose.*row.field;
        racePoseDeadBand(pose, held);
        EXPECT_EQ(pose.*row.field, row.follows ? moved : 1000) << row.why;
        EXPECT_EQ(held.*row.field, row.follows ? moved : 1000) << row.why;
    }
}

TEST_F(RaceTick, FailedArtStepFreesTheEarlierStepsInReverse) {
    rec.failArt = kArtPitBoard;
    EXPECT_EQ(loadRaceArt(0), 1);
    // The failed load, number 3, is not freed itself; freeing starts at the one before it.
    EXPECT_EQ(rec.calls, (Calls{"load0", "load1", "load2", "load3", "free2", "free1", "free0"}));
    // loadRaceArt returns errFlag and does not clear it, so the error left from the first run
    // would make a good second run look failed.
    errClear();
    rec.calls.clear();
    rec.failArt = -1;
    EXPECT_EQ(loadRaceArt(0), 0);
    EXPECT_EQ(rec.calls.size(), static_cast<size_t>(kArtCount));
}

TEST_F(RaceTick, CockpitBitmapIsDrawnOnTheFirstFramesAfterAViewChangeAndPauseTextBlinks) {
    auto frameHas = [&](const char* call) {
        rec.calls.clear();
        drawRaceFrame(0);
        return std::find(rec.calls.begin(), rec.calls.end(), call) != rec.calls.end();
    };
    // The last view seen starts at -1, so the first frame counts as a view change. The redraw
    // counter then reads 0, 1 and 2 over three frames, and the bitmap is drawn while it is below
    // the display buffer count.
    EXPECT_TRUE(frameHas("cockpitBitmap"));
    EXPECT_TRUE(frameHas("cockpitBitmap"));
    EXPECT_FALSE(frameHas("cockpitBitmap"));
    rec.view = 1;
    EXPECT_TRUE(frameHas("chaseView"));
    rec.view = kViewCockpit;
    EXPECT_TRUE(frameHas("cockpitBitmap"));

    // Paused frames are counted from 1 and the text shows while bit 8 of the count is set: 8 to
    // 15, then from 24, where the loop stops.
    racePauseToggle();
    std::vector<int> shown;
    for (int frame = 1; frame <= 24; ++frame)
        if (frameHas("Game Paused")) shown.push_back(frame);
    std::vector<int> expected;
    for (int frame = 8; frame <= 15; ++frame) expected.push_back(frame);
    expected.push_back(24);
    EXPECT_EQ(shown, expected);
}

// The chat overlay works on the redraw counter: setting it to 0 while it
// draws makes the next frame redraw the cockpit bitmap, and its per-tick
// timers see the same word.
TEST_F(RaceTick, ChatOverlayCanForceAFullRedraw) {
    struct Overlay : RaceChat {
        bool forceRedraw = false;
        std::vector<int32_t> tickSaw;
        void chatOverlayDraw(int32_t& state) override {
            if (forceRedraw) state = 0;
        }
        void chatOverlayTick(int32_t& state) override { tickSaw.push_back(state); }
    } overlay;
    RaceServices services = rec.services();
    // Only the chat is replaced; the other services still record into rec, which is how the
    // bitmaps are counted.
    services.chat = &overlay;
    raceSetServices(services);
    auto bitmaps = [&](int frames) {
        rec.calls.clear();
        for (int i = 0; i < frames; ++i) drawRaceFrame(0);
        return std::count(rec.calls.begin(), rec.calls.end(), std::string("cockpitBitmap"));
    };
    EXPECT_EQ(bitmaps(4), 2);
    overlay.forceRedraw = true;
    // The counter is -1 while the frame draws. The overlay's 0 replaces it, and the end of
    // drawRaceFrame advances the counter only if it still reads -1, so the 0 survives to the next
    // frame.
    EXPECT_EQ(bitmaps(1), 0) << "the overlay draws after the bitmap";
    overlay.forceRedraw = false;
    EXPECT_EQ(bitmaps(3), 2) << "the next two frames";
    SimulationTick();
    EXPECT_EQ(overlay.tickSaw, (std::vector<int32_t>{raceRedrawCounter()}));
}

TEST_F(RaceTick, LinkPortParametersComeFromTheSettingsIndices) {
    struct Row {
        int32_t port, irq, speed;
        LinkPortParams expected;
    };
    const Row rows[] = {
        {0, 0, 0, {0x3F8, 2, 9600}},
        {3, 4, 4, {0x2E8, 7, 38400}},
        {1, 2, 2, {0x2F8, 4, 19200}},
        {4, 5, 5, {1, 1, 1}},  // outside the tables: unchanged
        {-1, -1, -1, {1, 1, 1}},
    };
    for (const Row& row : rows) {
        // The value 1 is in none of the three tables, so a field left alone can be told from one
        // that was set.
        LinkPortParams port{1, 1, 1};
        linkSetPortParams(port, row.port, row.irq, row.speed);
        EXPECT_EQ(port.base, row.expected.base);
        EXPECT_EQ(port.irq, row.expected.irq);
        EXPECT_EQ(port.speed, row.expected.speed);
    }
}

// The frame copies its state with the steps held back: ticks that fall due
// during the copy are serviced (input, sound) but their world steps run only
// when the copy is done.
class HeldCopy : public Recording {
public:
    // Each world step writes its number into the live pose.
    void sndSetListener(int32_t, int32_t, int32_t) override { viewLive().x = ++steps * 1000; }
    int32_t steps = 0;
    int32_t stepsDuringCopy = -1;
    int32_t stepsBeforeCopy = -1;
    int32_t frameX = 0, drawnXDuringCopy = 0;
    // frameCopy calls this between holding the steps and releasing them, which makes it a place to
    // let time pass in the middle of the copy.
    void effectSnapshot() override {
        stepsBeforeCopy = raceWorldStepCounter();
        pacerAdvance(2);
        timerTickService();
        stepsDuringCopy = raceWorldStepCounter();
        frameX = viewFrame().x;
        drawnXDuringCopy = viewDrawn().x;
    }
};

TEST_F(RaceTick, FrameCopyIsTakenWithTheStepsHeldBack) {
    HeldCopy parts;
    raceSetServices(parts.services());
    RecordingShell shell;
    shell.racing = 1;
    shellSetServices(&shell);
    pacerUseManualClock(true);
    winSetWin32s(0);
    raceLoopSetRunning(1);
    ASSERT_EQ(timerBegin(nullptr), 1);
    ASSERT_EQ(StartSimulationThread(), 1);

    for (int frame = 0; frame < 20; ++frame) {
        drawRaceFrame(0);
        EXPECT_EQ(parts.stepsDuringCopy, parts.stepsBeforeCopy) << "frame " << frame;
        // The frame's pose was copied from the drawn one before the clock moved. A step let
        // through would have moved the drawn pose away from it.
        EXPECT_EQ(parts.frameX, parts.drawnXDuringCopy) << "frame " << frame;
        EXPECT_GT(raceWorldStepCounter(), parts.stepsDuringCopy) << "the held step ran after the copy";
    }
    // The thread is ended first, while parts and shell, which are locals of this test, still exist
    // for it to call.
    raceLoopEndSimulationThread();
    timerStop();
    shellSetServices(nullptr);
}

}  // namespace

// Shift+R starts the session again, and its pit lane opens again after the
// message line is cleared.
TEST_F(RaceTick, ARestartOpensThePitLaneAgain) {
    rec.pressed = {SC_R};
    rec.held = {SC_LSHIFT};
    tick(1);
    // The order matters: restartSession clears the line and then announces the open pit lane.
    // Clearing afterwards would wipe the announcement.
    EXPECT_EQ(rec.line, (std::vector<int32_t>{-1, kMsgPitOpen}));
}
