/*
 * Checks the lap box through its separate steps, from facts to lines, lines to glyphs and glyphs
 * to width, and then its saved words, along with the flag light and the driver info texts. The
 * step functions get hand-made facts, or a state passed by reference, so those cases need no race.
 * Other tests work on the shared session, cars, flags and loaded art; they set these up in a fixed
 * order and reset or free them at the end, because later tests in the same process would see what
 * is left.
 */
#include <gtest/gtest.h>

#include "presentation/driverinfo.h"
#include "presentation/flaglight.h"
#include "presentation/instruments.h"
#include "presentation/lapbox.h"
#include "sim/car.h"
#include "sim/flags.h"
#include "sim/racestate.h"
#include "sim/session.h"

#include <string>
#include <vector>

namespace {

// A common starting point with one lap to go and both lap times known; each case changes just the
// fields it is about. The neighbours start as not present and qualLaps as 0.
LapBoxFacts facts(int32_t type) {
    LapBoxFacts f{};
    f.sessionType = type;
    f.position = 3;
    f.lastLap = 83456;
    f.bestLap = 82001;
    f.hasTime = true;
    f.lapsToGo = 1;
    return f;
}

TEST(LapBox, LinesBySession) {
    int32_t remembered = -1;
    EXPECT_EQ(lapBoxLines(facts(kSessionPractice), remembered), (LapBoxLines{"L 1:23.456", "B 1:22.001", ""}));
    LapBoxFacts race = facts(kSessionRace);
    // Without a last lap a race shows its first line only, so the neighbours do not matter until
    // the lap is set again below.
    race.lastLap = -1;
    EXPECT_EQ(lapBoxLines(race, remembered)[0], "P3\tL1");
    race.lapsToGo = 0;
    EXPECT_EQ(lapBoxLines(race, remembered)[0], "P3\t ") << "no laps left: a blank and nothing";
    race.lastLap = 83456;
    // One neighbour on the same lap and one a lap down cover both forms of a gap: 1260 ms is shown
    // in tenths as 1.3, while a lap difference is shown as laps and its time is ignored.
    race.ahead = {true, "07", 0, 1260};
    race.behind = {true, "12", 1, 0};
    EXPECT_EQ(lapBoxLines(race, remembered), (LapBoxLines{"P3\t ", "#07\t-1.3", "#12\t+1L"}));
    race.ahead.present = false;
    EXPECT_EQ(lapBoxLines(race, remembered), (LapBoxLines{"P3\t ", "#12\t+1L", ""}));
    LapBoxFacts qual = facts(kSessionAverageQual);
    qual.qualLaps = 2;
    EXPECT_EQ(lapBoxLines(qual, remembered), (LapBoxLines{"1 - 1:23.456", "P3", ""}));
    // The same remembered variable is passed on: the call above stored 83456 in it, and this one
    // must show that as lap 1 though lastLap is now 84000.
    qual.lapsToGo = 0;
    qual.lastLap = 84000;
    EXPECT_EQ(lapBoxLines(qual, remembered), (LapBoxLines{"1 - 1:23.456", "2 - 1:24.000", "P3"}));
    LapBoxFacts timed = facts(kSessionTimedQual);
    timed.qualComplete = true;
    EXPECT_EQ(lapBoxLines(timed, remembered), (LapBoxLines{"P3", "", "  1:22.001"}));
}

TEST(LapBox, GlyphsAndTheBoxWidth) {
    const LapBoxGlyphs g = lapBoxGlyphs("P3\tL1", 0, kSessionRace, false);
    EXPECT_EQ(g.count, 5);
    EXPECT_EQ(std::vector<int32_t>(g.sprite.begin(), g.sprite.begin() + 5), (std::vector<int32_t>{92, 85, -1, 93, 83}));
    EXPECT_EQ(g.total, 9 + 9 + 15 + 8 + 9);
    EXPECT_EQ(lapBoxGlyphs("L", 2, kSessionRace, false).sprite[0], 94) << "line 3 of a race";
    EXPECT_EQ(lapBoxGlyphs("\t", 0, kSessionPractice, true).width[0], 8) << "a third of the tab";
    EXPECT_EQ(lapBoxGlyphs("?", 0, kSessionRace, false).total, 0);
    // Text beyond the fixed glyph array is cut off, not written past its end.
    EXPECT_EQ(lapBoxGlyphs(std::string(30, '1'), 0, kSessionRace, false).count, 20);
    std::array<LapBoxGlyphs, 3> lines{g, {}, {}};
    // w 50: ((50 + 22 - 11 - 6 - 5 - 1) / 10 + 1) x 10 + 17 = 67.
    EXPECT_EQ(lapBoxLayout(lines, kSessionRace, false), 67);
}

TEST(FlagLight, YellowBlinksThenSettlesOnASixteenFrameBoundary) {
    int32_t state = kFlagYellow, f = 0;
    int32_t firstSteady = -1;
    for (int32_t frame = 0; frame < 200 && firstSteady < 0; ++frame) {
        // Frames and ticks run at different rates here, so the test can tell that the sprite
        // follows frames (123 + frame % 16) while the end of the blinking follows ticks.
        const int32_t t = frame / 2; // two frames a simulation tick
        const int32_t sprite = flagLightStep(state, f, t);
        if (state == kFlagYellowSteady) {
            firstSteady = frame;
            EXPECT_EQ(sprite, 187);
        } else {
            EXPECT_EQ(sprite, 123 + frame % 16);
        }
    }
    // Ticks above 71 from frame 144; frame 144 is a multiple of 16.
    EXPECT_EQ(firstSteady, 144);
    // State and frame counter carry over from the loop, so this call is the second steady frame:
    // 187, then 188.
    EXPECT_EQ(flagLightStep(state, f, 500), 188) << "the steady loop runs on";
}

// The light's saved words bring an animation back where it was: a steady
// yellow or black loop steady (the finished mark while animating), a
// blinking flag blinking, an ended one ended; each round trips.
TEST(FlagLight, ARestoredLightRunsOnWhereItWas) {
    const struct {
        int32_t flag;
        std::array<int32_t, 5> words;
    } cases[] = {{kFlagYellow, {100, 0, 5, 1, 1}},
                 {kFlagBlack, {100, 0, 5, 1, 1}},
                 {kFlagYellow, {30, 0, 5, 1, 0}},
                 {kFlagGreen, {100, 0, 40, 0, 1}}};
    for (const auto& c : cases) {
        session().shownFlag = c.flag;
        hudResetFlagState();
        // The words go in after the reset, which would otherwise wipe them, and with the flag
        // already set in the session.
        hudSetFlagLightWords(c.words);
        EXPECT_EQ(hudFlagLightWords(), c.words) << c.flag;
        hudDrawFlagLight();
        const std::array<int32_t, 5> after = hudFlagLightWords();
        // One draw moves the frame word on by one if the animation word is set, as from 5 to 6,
        // and leaves it at 40 for the ended green flag.
        EXPECT_EQ(after[2], c.words[3] ? c.words[2] + 1 : c.words[2]) << c.flag;
        EXPECT_EQ(after[3], c.words[3]) << c.flag;
        EXPECT_EQ(after[4], c.words[4]) << c.flag << ": no blinks back to a 16-frame boundary";
    }
    session().shownFlag = kFlagNone;
    hudResetFlagState();
}

// The light tells race control in the frame's held section whether it
// animates: the player in the caution queue sees the steady yellow once a
// flag's animation has ended, not while it runs.
TEST(FlagLight, RaceControlShowsTheSteadyYellowOnceTheLightIsIdle) {
    carResetModule();
    sessionReset();
    flagsReset();
    CarSessionSetup& setup = carSessionSetup();
    setup.carCount = 2;
    setup.playerSlot = 1;
    setup.sessionType = kSessionRace;
    raceInitCars();
    CarRecord* player = raceRoots().player;
    setCarState(player, kStatePlayer, kSubCaution);
    flagCautionOn();
    raceRoots().cautionQueueHead = raceCar(kPaceCarSlot);
    hudResetFlagState();
    session().shownFlag = kFlagGreen;
    // The snapshot comes before the draw, so what a draw changes is first reported by the
    // following frame's snapshot. That is why each change of flag below is followed by two frames.
    const auto frame = [] {
        hudFlagLightSnapshot();
        hudDrawFlagLight();
    };
    frame();
    frame();
    flagPlayerUpdate(player);
    EXPECT_EQ(session().shownFlag, kFlagGreen) << "the green flag still waving";
    session().shownFlag = kFlagNone; // the light goes out
    frame();
    frame();
    flagPlayerUpdate(player);
    EXPECT_EQ(session().shownFlag, kFlagYellowSteady);
    // The queue head points at a car record, so it is cleared before the car module is reset.
    raceRoots().cautionQueueHead = nullptr;
    hudResetFlagState();
    carResetModule();
    sessionReset();
    flagsReset();
}

TEST(FlagLight, GreenEndsAfterNinetyTicksAndStateZeroDrawsNothing) {
    int32_t state = kFlagGreen, f = 0;
    EXPECT_EQ(flagLightStep(state, f, 89), 107);
    // The limit itself already ends the flag: tick 89 still draws, tick 90 returns -1 and clears
    // the state.
    EXPECT_EQ(flagLightStep(state, f, 90), -1);
    EXPECT_EQ(state, kFlagNone);
    state = kFlagChequered;
    f = 5;
    EXPECT_EQ(flagLightStep(state, f, 0), 171 + 5);
}

} // namespace

namespace {

TEST(DriverInfo, GearNamesAndTheRedline) {
    EXPECT_EQ(driverInfoGearName(1), "1st gear");
    EXPECT_EQ(driverInfoGearName(2), "2nd gear");
    EXPECT_EQ(driverInfoGearName(3), "3rd gear");
    EXPECT_EQ(driverInfoGearName(6), "6th gear");
    EXPECT_EQ(driverInfoGearName(0), "");
    EXPECT_EQ(driverInfoGearName(-1), "");
    uint8_t colour = 0, second = 0;
    driverInfoRpmColours(13099, colour, second);
    EXPECT_EQ(colour, 35);
    EXPECT_EQ(second, 36);
    // The redline includes 13100 itself; one below it keeps the normal pair of colours.
    driverInfoRpmColours(13100, colour, second);
    EXPECT_EQ(colour, 62);
    EXPECT_EQ(second, 72);
}

// A game is restored before its session loads the race art: the lap box
// loads afresh and then takes the restored visibility and age; between
// sessions the restored state is what a save writes.
TEST(LapBox, ARestoredBoxIsAppliedWhenItsArtLoads) {
    CockpitInstruments display;
    const RaceDisplaySave state{1, {0, 0, 0, 0}, {1, 1, 50, 1, 0, 0}, {80, 0, 20, 1, 0}};
    display.displayRestore(state);
    // No art is loaded yet, so these values can only come from the restored state and not from the
    // box.
    const RaceDisplaySave saved = display.displaySave(RaceDisplaySave{});
    EXPECT_EQ(saved.lapInfo, state.lapInfo);
    EXPECT_EQ(saved.flagLight, state.flagLight);
    ASSERT_EQ(display.loadArt(kArtLapInfo), 0);
    EXPECT_EQ(hudLapInfoWords(), state.lapInfo) << "shown, 50 ticks after its update";
    display.freeArt(kArtLapInfo);
    // Loading a second time shows that the restored words are used up by the first load.
    ASSERT_EQ(display.loadArt(kArtLapInfo), 0);
    EXPECT_EQ(hudLapInfoWords()[0], 0) << "a later session starts with the box hidden";
    display.freeArt(kArtLapInfo);
}

} // namespace
