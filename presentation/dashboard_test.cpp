/*
 * Runs the instrument list against a canvas that writes each drawing call down as text, then
 * compares the text with strings built from the same layout tables the drawing code uses. Most
 * tests fill two gauge records by hand, one for the new frame and one for what the buffer last
 * showed, and pass both to the draw routine. The two-buffer test instead goes the whole way from
 * the car physics through gathering and copying to the cockpit's instrument pass. Options,
 * dashboard, cockpit and race services are shared state, which the fixture resets around the
 * tests.
 */
#include <gtest/gtest.h>

#include "presentation/cockpit.h"
#include "presentation/dashboard.h"
#include "sim/options.h"
#include "sim/physics.h"
#include "sim/raceservices.h"

#include <string>
#include <vector>

namespace {

// Records every restore and stamp as text: "R l,t,r,b" and "S sprite@x,y".
class Recorder : public DashCanvas {
public:
    std::vector<std::string> ops;
    void restore(const GfxRect& r) override {
        ops.push_back("R " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                      "," + std::to_string(r.bottom));
    }
    void stamp(int32_t sprite, int32_t x, int32_t y) override {
        ops.push_back("S " + std::to_string(sprite) + "@" + std::to_string(x) + "," + std::to_string(y));
    }
    // The sprite size is fixed because no art is loaded. restoreOf repeats the same 4 and 5, so
    // the two must change together.
    int32_t spriteWidth(int32_t) override { return 4; }
    int32_t spriteHeight(int32_t) override { return 5; }
};

std::string restoreOf(const TachSegment& s) {
    return "R " + std::to_string(s.x) + "," + std::to_string(s.y) + "," + std::to_string(s.x + 4) + "," +
           std::to_string(s.y + 5);
}
std::string stampOf(const DashLayout& l, int32_t i) {
    return "S " + std::to_string(kSprTachometer + i) + "@" + std::to_string(l.tach[i].x) + "," +
           std::to_string(l.tach[i].y);
}
std::string stampAt(const DashLayout& l, int32_t item, int32_t sprite) {
    const DashItemRect& r = l.items[size_t(item)];
    return "S " + std::to_string(sprite) + "@" + std::to_string(r.left) + "," + std::to_string(r.top);
}
std::string restoreAt(const DashLayout& l, int32_t item) {
    const DashItemRect& r = l.items[size_t(item)];
    return "R " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class Dashboard : public ::testing::Test {
protected:
    void SetUp() override {
        optReset();
        dashReset();
        cockpitReset();
    }
    // The services go back first because the key test installs a pointer to a local object, which
    // is gone once that test body ends.
    void TearDown() override {
        raceResetServices();
        cockpitReset();
        optReset();
    }
    const DashLayout& low = dashLayout(false);
    const DashLayout& high = dashLayout(true);
};

TEST_F(Dashboard, TachometerIndexByRpm) {
    // The index moves up halfway between two thresholds, so at low resolution 749 still gives
    // segment 0 and 750 gives 1. Above the last threshold the index stays at the last segment, 20
    // or 27.
    const struct {
        bool high;
        int32_t rpm, index;
    } cases[] = {
        {false, 0, -1},     {false, 249, -1},   {false, 250, 0},    {false, 500, 0},   {false, 749, 0},
        {false, 750, 1},    {false, 13999, 20}, {false, 14000, 20}, {false, 30000, 20}, {true, 349, -1},
        {true, 350, 0},     {true, 15100, 27},  {true, 99999, 27},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dashTachIndex(dashLayout(c.high), c.rpm), c.index) << c.high << " " << c.rpm;
}

TEST_F(Dashboard, TachometerDrawsRisingFallingAndJumping) {
    // Stamping restarts at now - backStep + 1: falling from 6 to 5 with a back-step of 2 gives 4
    // and 5, while a back-step of 0 at segment 13 leaves nothing to stamp. The restores run from
    // the top down, and that order is compared too.
    const struct {
        const char* what;
        int32_t old, now;
        bool redraw;
        std::vector<int32_t> restored, stamped;
    } cases[] = {
        {"rising stamps the new segments", 2, 5, false, {}, {3, 4, 5}},
        {"falling one restores the top and stamps the back-step", 6, 5, false, {6}, {4, 5}},
        {"falling several restores them all", 10, 7, false, {10, 9, 8}, {6, 7}},
        {"a back-step of 0 stamps nothing", 14, 13, false, {14}, {}},
        {"falling to none restores every lit one", 3, -1, false, {3, 2, 1, 0}, {}},
        {"a redraw stamps from segment 0", 7, 3, true, {}, {0, 1, 2, 3}},
    };
    dashSetup(false);
    for (const auto& c : cases) {
        // Zeroed records differ only in tachIndex, so without a redraw the tachometer is the one
        // item that draws and the full list of calls can be compared.
        GaugeRecord prev{}, now{};
        prev.tachIndex = int16_t(c.old);
        now.tachIndex = int16_t(c.now);
        Recorder rec;
        dashDrawInstruments(now, prev, c.redraw, rec);
        std::vector<std::string> expected;
        for (int32_t i : c.restored) expected.push_back(restoreOf(low.tach[i]));
        for (int32_t i : c.stamped) expected.push_back(stampOf(low, i));
        if (c.redraw) {
            // Everything else is drawn too: keep the tachometer's own calls.
            std::vector<std::string> tach;
            // Keeping the restores as well as the stamps means a redraw that wrongly restored a
            // segment would still fail.
            for (const std::string& op : rec.ops)
                for (int32_t i = 0; i < low.tachCount; ++i)
                    if (op == stampOf(low, i) || op == restoreOf(low.tach[i])) tach.push_back(op);
            EXPECT_EQ(tach, expected) << c.what;
        } else {
            EXPECT_EQ(rec.ops, expected) << c.what;
        }
    }
}

// Sprites stamped into each cell of a group, "-" for a blank (restored only).
std::string groupShown(const DashLayout& l, const std::vector<std::string>& ops, int32_t firstCell, int32_t count,
                       int32_t firstSprite) {
    std::string shown;
    for (int32_t cell = firstCell; cell < firstCell + count; ++cell) {
        // The dash also stays when a cell was never touched or got a digit from another set, so
        // firstSprite has to name the set the cell really uses.
        char c = '-';
        for (int32_t d = 0; d < 10; ++d)
            for (const std::string& op : ops)
                if (op == stampAt(l, cell, firstSprite + d)) c = char('0' + d);
        shown += c;
    }
    return shown;
}

TEST_F(Dashboard, DigitGroupsBlankLeadingZeros) {
    // Three cells keep the last two digits of 1234 and turn the leftover 12 into 0, which is then
    // blanked: "-34". Rpm is divided by 10 first, so 5 shows as 0 and 120 as 12. A lap time of
    // 61005 ms splits into 1 minute, 01 seconds and 005 ms.
    const struct {
        const char* what;
        void (*set)(GaugeRecord&, int32_t);
        int32_t value;
        int32_t firstCell, count, firstSprite;
        const char* shown;
    } cases[] = {
        {"temperature", [](GaugeRecord& g, int32_t v) { g.temperature = v; }, 5, 12, 3, kSprSmallDigitA, "--5"},
        {"temperature", [](GaugeRecord& g, int32_t v) { g.temperature = v; }, 45, 12, 3, kSprSmallDigitA, "-45"},
        {"temperature", [](GaugeRecord& g, int32_t v) { g.temperature = v; }, 0, 12, 3, kSprSmallDigitA, "--0"},
        {"temperature", [](GaugeRecord& g, int32_t v) { g.temperature = v; }, 205, 12, 3, kSprSmallDigitA, "205"},
        {"a first digit above 9 shows 0", [](GaugeRecord& g, int32_t v) { g.temperature = v; }, 1234, 12, 3,
         kSprSmallDigitA, "-34"},
        {"fuel blanks two at most", [](GaugeRecord& g, int32_t v) { g.fuel = v; }, 7, 22, 4, kSprSmallDigitA, "--07"},
        {"fuel", [](GaugeRecord& g, int32_t v) { g.fuel = v; }, 1234, 22, 4, kSprSmallDigitA, "1234"},
        {"rpm blanks three", [](GaugeRecord& g, int32_t v) { g.mode = 1, g.rpm = v; }, 5, 7, 4, kSprBigDigit, "---0"},
        {"rpm", [](GaugeRecord& g, int32_t v) { g.mode = 1, g.rpm = v; }, 120, 7, 4, kSprBigDigit, "--12"},
        {"rpm", [](GaugeRecord& g, int32_t v) { g.mode = 1, g.rpm = v; }, 9000, 7, 4, kSprBigDigit, "-900"},
        {"speed, big in mode 0", [](GaugeRecord& g, int32_t v) { g.speed = v; }, 87, 8, 3, kSprBigDigit, "-87"},
        {"speed", [](GaugeRecord& g, int32_t v) { g.speed = v; }, 87, 19, 3, kSprSmallDigitB, "-87"},
        {"laps of fuel in mode 2", [](GaugeRecord& g, int32_t v) { g.mode = 2, g.fuelLaps = v; }, 3, 8, 3,
         kSprBigDigit, "--3"},
        {"lap time never blanks", [](GaugeRecord& g, int32_t v) { g.lapTime = v; }, 61005, 26, 6, kSprSmallDigitB,
         "101005"},
        {"boost shows tens, ones and 0", [](GaugeRecord& g, int32_t v) { g.boost = v; }, 4, 16, 3, kSprSmallDigitA,
         "-40"},
    };
    // The low layout matters here: at high resolution the temperature takes its digits from set B,
    // and the set A rows would not match.
    dashSetup(false);
    for (const auto& c : cases) {
        GaugeRecord now{};
        c.set(now, c.value);
        Recorder rec;
        // Both records are the same, so it is the redraw flag that forces the cells to be drawn.
        dashDrawInstruments(now, now, true, rec);
        EXPECT_EQ(groupShown(low, rec.ops, c.firstCell, c.count, c.firstSprite), c.shown) << c.what << " " << c.value;
    }
}

TEST_F(Dashboard, ACellIsDrawnOnlyWhenItsDigitChanges) {
    dashSetup(false);
    GaugeRecord prev{}, now{};
    prev.fuel = 1234;
    now.fuel = 1239;
    Recorder rec;
    dashDrawInstruments(now, prev, false, rec);
    // The fuel group starts at cell 22 and its first three digits are equal, so only the fourth
    // cell, 25, is restored and stamped.
    EXPECT_EQ(rec.ops, (std::vector<std::string>{restoreAt(low, 25), stampAt(low, 25, kSprSmallDigitA + 9)}));
}

TEST_F(Dashboard, BarsLeaveTheirSettingsLength) {
    dashSetup(false);
    GaugeRecord prev{}, now{};
    now.frontBar = 8;
    now.rearBar = 3;
    Recorder rec;
    // The whole bar is stamped first and the dashboard picture then covers what lies beyond the
    // setting. Rear bar 3 keeps 3 x 2 = 6 pixels, so the restore starts at 203, six right of the
    // item's edge at 197.
    dashDrawInstruments(now, prev, false, rec);
    // Bar 8 at 2 pixels a step fills the 16-pixel item: nothing is restored.
    EXPECT_EQ(rec.ops, (std::vector<std::string>{stampAt(low, 4, kSprBar), stampAt(low, 5, kSprBar),
                                                 "R 203,140,213,145"}));
}

TEST_F(Dashboard, WarningLightsBlinkAndTheGearShowsItsDigit) {
    dashSetup(false);
    GaugeRecord now{};
    now.fuelLow = 1;
    now.gear = -1;
    int32_t lit = 0;
    // A lit warning is drawn even when both records agree, which keeps the counter moving. It
    // starts at 1 and is raised before use, so these frames see 2 to 14 and then 1; the seven
    // values from 8 to 14 light the lamp.
    for (int32_t frame = 0; frame < 14; ++frame) {
        Recorder rec;
        dashDrawInstruments(now, now, false, rec);
        for (const std::string& op : rec.ops) lit += op == stampAt(low, kItemFuelLow, kSprFuelLow);
    }
    EXPECT_EQ(lit, 7) << "lit for half of the 14-frame cycle";
    Recorder rec;
    GaugeRecord before = now;
    // The gear needs a different previous value to be drawn at all; -1 lies outside 0 to 9 and
    // selects the blank digit. The fuel light may draw in the same frame, hence the search instead
    // of a full comparison.
    before.gear = 3;
    dashDrawInstruments(now, before, false, rec);
    EXPECT_NE(std::find(rec.ops.begin(), rec.ops.end(), stampAt(low, kItemGear, kSprBlankDigit)), rec.ops.end());
}

// With two display buffers a change is drawn once into each, then no more.
TEST_F(Dashboard, TwoBuffersDrawAChangeInTwoFramesThenNoMore) {
    physCar().fuel = 0x7FFFFFFF; // no fuel-low light
    physCar().rpm = 0;
    dashGather();
    std::vector<int32_t> tachOps;
    // The copy has to come before the pass, since the pass draws from the copied gauges and not
    // from what dashGather last collected.
    const auto frame = [&] {
        cockpitCopyGauges();
        Recorder rec;
        cockpitInstrumentPass(rec);
        int32_t n = 0;
        for (const std::string& op : rec.ops)
            for (int32_t i = 0; i < low.tachCount; ++i) n += op == stampOf(low, i);
        tachOps.push_back(n);
    };
    frame();
    frame(); // both buffers hold the static state now
    physCar().rpm = 2000; // 4000 shown: segment 5
    dashGather();
    frame();
    frame();
    frame();
    frame();
    // Segment 5 means six stamps, 0 to 5, once for each buffer. The next two frames find both
    // buffers up to date and stamp nothing.
    EXPECT_EQ(tachOps, (std::vector<int32_t>{0, 0, 6, 6, 0, 0}));
    // The car state outlives the test, so it is put back to its defaults here.
    physCar() = PlayerCarPhysics{};
}

class FakeKeys : public RaceKeys {
public:
    std::vector<int32_t> pressed;
    bool keyPressed(int32_t scan) override {
        // A press is used up when it is reported, so one entry answers one query; a flush drops
        // the others still waiting.
        const auto it = std::find(pressed.begin(), pressed.end(), scan);
        if (it == pressed.end()) return false;
        pressed.erase(it);
        return true;
    }
    void keyFlush() override { pressed.clear(); }
};

TEST_F(Dashboard, KeysCycleTheModeAndToggleTheExtraPiece) {
    FakeKeys keys;
    // Starting from a copy of the current services keeps the chat entry in place, which
    // dashHandleKeys asks before it looks at a key.
    RaceServices s = raceServices();
    s.keys = &keys;
    raceSetServices(s);
    dashSetup(false);
    const int32_t start = getOption(0, OPT_DASH_PAGE);
    std::vector<int32_t> modes;
    for (int32_t i = 0; i < 3; ++i) {
        // The handler flushes the keys after a hit, so each round needs a new press.
        keys.pressed = {32};
        dashHandleKeys();
        modes.push_back(getOption(0, OPT_DASH_PAGE));
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{(start + 1) % 3, (start + 2) % 3, start}));
    // Three steps modulo 3 bring the mode back to the value dashSetup stored, so no change is
    // reported until the other option is toggled below.
    EXPECT_FALSE(dashOptionsChanged());
    const int32_t extra = getOption(0, OPT_COCKPIT_EXTRA);
    keys.pressed = {17};
    dashHandleKeys();
    EXPECT_NE(getOption(0, OPT_COCKPIT_EXTRA), extra);
    EXPECT_TRUE(dashOptionsChanged());
}

TEST_F(Dashboard, ValuesForTheChaseView) {
    GaugeRecord g{};
    g.fuel = 100;
    g.rpm = 101;
    g.temperature = 104;
    g.speed = 105;
    g.gear = 106;
    g.boostSetting = 108;
    g.boost = 109;
    // Each field holds 100 plus its kind number, so a mixed-up case would return another field's
    // value; kinds without a field give 0.
    for (int32_t kind : {0, 1, 4, 5, 6, 8, 9}) EXPECT_EQ(dashValue(g, kind), 100 + kind);
    for (int32_t kind : {2, 3, 7, 10, -1}) EXPECT_EQ(dashValue(g, kind), 0);
}

} // namespace
