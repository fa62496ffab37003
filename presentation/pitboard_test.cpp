// The pit board's F-keys, page keys, gathered pages and the instructions'
// way into the player's service stop.
#include "presentation/pitboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "sim/car.h"
#include "sim/pits.h"
#include "sim/raceservices.h"
#include "sim/session.h"
#include "sim/setup.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/fxmath.h"

namespace {

// Key codes as the board's key query takes them. Enter has two codes, the main key and the
// keypad's, and the table below tries both on page 5.
enum : int32_t { kSpace = 57, kEnter = 28, kPadEnter = 97, kSlash = 53, kStop = 52, kComma = 51 };

// Keys pressed since the last query: each press is seen once, and a flush
// forgets the rest.
class Pressed : public RaceKeys, public RacePitBoard {
public:
    std::set<int32_t> keys;
    int flushes = 0;
    // Erasing is the query: it gives 1 for a key that was in the set and removes it, so asking
    // again for the same key says no until it is pressed anew.
    bool keyPressed(int32_t scan) override { return keys.erase(scan) != 0; }
    void keyFlush() override {
        keys.clear();
        ++flushes;
    }
};

class PitBoard : public ::testing::Test {
protected:
    // The order matters: the modules are cleared first, then the services, the session and the
    // player's car are set. The instructions come last because they are taken from the car as it
    // stands, so its fuel must be in by then.
    void SetUp() override {
        carResetModule();
        pitReset();
        setupReset();
        trackListReset();
        errClear();
        fxRandomSeed(7);
        // A copy of the present services with only the keys and the pit board replaced, so the
        // others stay as the module has them.
        RaceServices s = raceServices();
        s.keys = &pressed;
        s.pitBoard = &pressed;
        raceSetServices(s);
        CarSessionSetup& setup = carSessionSetup();
        setup.carCount = 4;
        setup.playerSlot = 1;
        setup.sessionType = kSessionRace;
        raceRoots().player = player = raceCar(1);
        player->index = 1;
        raceRoots().leader = player;
        // 1000 is 10 gallons in the tank. It is the floor that the row "fuel - 100 never below the
        // tank" runs into.
        setupSetFuel(1000);
        initPitBoard();
        pitBoardResetInstructions();
    }
    void TearDown() override {
        // The services go back first, since they hold pointers to this fixture's key object, which
        // ends with the test.
        raceResetServices();
        carResetModule();
        pitReset();
        setupReset();
        trackListReset();
        initPitBoard();
        errClear();
    }
    // Page n shown, as the F-key and the next frame start leave it.
    void show(int32_t page) {
        // All three steps are needed: opening only asks for the page, the gather fills its values,
        // and the snapshot makes it the shown page, which is the one the keys act on.
        pitBoardOpenPage(page);
        pitBoardGather();
        pitBoardSnapshot();
    }
    // One tick of the race keys with `scan` pressed, then the gather.
    void press(int32_t scan) {
        pressed.keys.insert(scan);
        handlePitBoardKeys();
        // The gather follows the keys so that the gathered page already holds what the key
        // changed. No snapshot is taken, so the shown page stays the one show() left.
        pitBoardGather();
    }
    Pressed pressed;
    CarRecord* player = nullptr;
};

TEST_F(PitBoard, TheFunctionKeysOpenSwitchAndClosePages) {
    GamePitBoard board;
    EXPECT_EQ(board.pitBoardOpenPage(), 0);
    board.pitBoardOpen(3);
    EXPECT_EQ(board.pitBoardOpenPage(), 3);
    EXPECT_EQ(pitBoardShownPage(), 0) << "shown from the next frame start";
    EXPECT_EQ(pitBoardTitleHold(), kPitBoardTitleTicks);
    board.pitBoardSnapshot();
    EXPECT_EQ(pitBoardShownPage(), 3);
    // Five ticks more than the title needs, which proves that the count stops at 0 and does not
    // run on below it.
    for (int i = 0; i < kPitBoardTitleTicks + 5; ++i) board.pitBoardGather();
    EXPECT_EQ(pitBoardTitleHold(), 0) << "the title's 75 ticks are over and it stays down";
    board.pitBoardOpen(5);
    board.pitBoardSnapshot();
    EXPECT_EQ(pitBoardShownPage(), 5);
    board.pitBoardClose();
    board.pitBoardSnapshot();
    EXPECT_EQ(pitBoardShownPage(), 0);

    // Page 6 has no keys: Enter there changes nothing.
    show(6);
    // Taken after the page is shown, so that the comparison covers the key press alone. Enter
    // would switch a tyre change on page 5 and the repair choice on page 9.
    const PitInstructions before = pitInstructions();
    press(kEnter);
    EXPECT_EQ(pitBoardPages().wheel, 0);
    EXPECT_EQ(pitNoRepair(), 0);
    EXPECT_EQ(std::memcmp(&before, &pitInstructions(), sizeof before), 0);
}

// Each row: the page, the key, the state before (a change to the reset
// instructions), and what the instructions must be after.
TEST_F(PitBoard, PageKeysChangeTheInstructionsWithinTheirLimits) {
    // The two functions work on different objects: before changes the live instructions, after
    // changes a copy taken from the reset ones. Whatever of before should survive the key must
    // therefore be repeated in after, as the stagger's + 100 is in the row that keeps the rear
    // pair.
    struct Row {
        const char* what;
        int32_t page;
        int32_t key;
        void (*before)(PitInstructions&);
        void (*after)(PitInstructions&); // the expected instructions, from the reset ones
    };
    // As before it means the reset state; as after it means the key must leave, or bring back, the
    // reset state.
    const auto none = [](PitInstructions&) {};
    // The reset fuel is 4000, so one comma gives 3900 and a full stop changes nothing. Rows that
    // show a key marking a wheel clear its change first and leave it out of after: the reset value
    // 1 is then expected back, and a key that failed to mark the wheel would leave 0.
    const Row rows[] = {
        {"fuel + 100 stops at a full tank", 3, kStop, none, none},
        {"fuel + 100", 3, kStop, [](PitInstructions& in) { in.fuel = 1200; },
         [](PitInstructions& in) { in.fuel = 1300; }},
        {"fuel - 100", 3, kComma, none, [](PitInstructions& in) { in.fuel = 3900; }},
        {"fuel - 100 never below the tank", 3, kComma, [](PitInstructions& in) { in.fuel = 1000; },
         [](PitInstructions& in) { in.fuel = 1000; }},
        {"Space on page 3 does nothing", 3, kSpace, none, none},
        {"pressure + 1 marks the wheel", 5, kStop, [](PitInstructions& in) { in.change[0] = 0; },
         [](PitInstructions& in) { in.pressure[0] = static_cast<uint8_t>(in.pressure[0] + 1); }},
        {"pressure at 45 stays but marks the wheel", 5, kStop,
         [](PitInstructions& in) { in.pressure[0] = 45, in.change[0] = 0; },
         [](PitInstructions& in) { in.pressure[0] = 45; }},
        {"pressure at 23 stays", 5, kComma, [](PitInstructions& in) { in.pressure[0] = 23; },
         [](PitInstructions& in) { in.pressure[0] = 23; }},
        {"next compound: Hard to Soft", 5, kSlash, [](PitInstructions& in) { in.compound[0] = kCompoundHard; },
         [](PitInstructions& in) { in.compound[0] = kCompoundSoft; }},
        {"next compound: Rain to Soft", 5, kSlash, [](PitInstructions& in) { in.compound[0] = kCompoundRain; },
         [](PitInstructions& in) { in.compound[0] = kCompoundSoft; }},
        {"change off puts the wheel's settings back; the rear pair keeps the stagger", 5, kEnter,
         [](PitInstructions& in) { in.pressure[0] = 40, in.compound[0] = kCompoundHard, in.stagger += 100; },
         [](PitInstructions& in) { in.change[0] = 0, in.stagger += 100; }},
        {"without the rear pair the stagger goes back", 5, kEnter,
         [](PitInstructions& in) { in.change[0] = 0, in.change[2] = 0, in.stagger += 100; },
         [](PitInstructions& in) { in.change[0] = 1, in.change[2] = 0; }},
        {"the keypad's Enter too", 5, kPadEnter, none, [](PitInstructions& in) { in.change[0] = 0; }},
        {"stagger + 100 marks both rear wheels", 8, kStop,
         [](PitInstructions& in) { in.change[1] = in.change[2] = 0; },
         [](PitInstructions& in) { in.stagger = setupClampStagger(in.stagger + 100); }},
        {"stagger stops at 1000", 8, kStop, [](PitInstructions& in) { in.stagger = 1000; },
         [](PitInstructions& in) { in.stagger = 1000; }},
        {"front wing + 20 off the short ovals", 7, kStop, [](PitInstructions& in) { in.frontWing = 1000; },
         [](PitInstructions& in) { in.frontWing = 1020; }},
        {"front wing stops at 300", 7, kComma, [](PitInstructions& in) { in.frontWing = 310; },
         [](PitInstructions& in) { in.frontWing = 300; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Only the instructions are reset between rows. The first wheel and the front wing stay
        // selected throughout, because no row presses Space on page 5 or 7; a new row that did so
        // would move the target of the rows after it.
        pitBoardResetInstructions();
        // The copy must be made before the row's change goes into the live instructions, or the
        // expected state would start from the changed one.
        PitInstructions want = pitInstructions();
        r.before(pitInstructions());
        show(r.page);
        press(r.key);
        r.after(want);
        const PitInstructions& got = pitInstructions();
        EXPECT_EQ(got.fuel, want.fuel);
        for (int w = 0; w < 4; ++w) {
            EXPECT_EQ(got.pressure[w], want.pressure[w]) << w;
            EXPECT_EQ(got.compound[w], want.compound[w]) << w;
            EXPECT_EQ(got.change[w], want.change[w]) << w;
        }
        EXPECT_EQ(got.frontWing, want.frontWing);
        EXPECT_EQ(got.rearWing, want.rearWing);
        EXPECT_EQ(got.stagger, want.stagger);
        // Holds for rows whose key does nothing as well: the press is used up or flushed and
        // cannot act in a later tick.
        EXPECT_TRUE(pressed.keys.empty());
    }
}

TEST_F(PitBoard, SelectionKeysWrapAndOneKeyActsPerTick) {
    show(5);
    // From wheel 0 four presses run through 1, 2 and 3 and come back to 0.
    for (int32_t want : {1, 2, 3, 0}) {
        press(kSpace);
        EXPECT_EQ(pitBoardPages().wheel, want);
    }
    show(7);
    press(kSpace);
    EXPECT_EQ(pitBoardPages().wing, 1);
    const int32_t rear = pitInstructions().rearWing;
    press(kComma);
    EXPECT_EQ(pitInstructions().rearWing, setupClampWing(rear - 20)) << "the rear wing is the one selected";
    press(kSpace);
    EXPECT_EQ(pitBoardPages().wing, 0);

    // Space and full stop in one tick: Space is tested first, and the flush
    // drops the full stop.
    show(5);
    const uint8_t pressure = pitInstructions().pressure[0];
    // Set directly, since press() adds one key and would run the handler between the two.
    pressed.keys = {kSpace, kStop};
    handlePitBoardKeys();
    EXPECT_EQ(pitBoardPages().wheel, 1);
    EXPECT_EQ(pitInstructions().pressure[0], pressure);
    EXPECT_TRUE(pressed.keys.empty());

    show(9);
    press(kEnter);
    EXPECT_EQ(pitNoRepair(), 1);
    press(kEnter);
    EXPECT_EQ(pitNoRepair(), 0);
}

TEST_F(PitBoard, TheStatusPageCountsWhatTheStopWillDo) {
    show(9);
    // A reference to the gathered page, so it shows new numbers after each later show(9). While
    // page 5 is open it keeps the old ones, as only the asked page is gathered.
    const BoardStatusPage& s = pitBoardGathered().status;
    EXPECT_EQ(s.fuelLine, 1);
    EXPECT_EQ(s.tyres, 4);
    EXPECT_EQ(s.pressure + s.compound + s.stagger + s.wings + s.repairsNeeded, 0);
    EXPECT_EQ(s.repairsWanted, 1);
    // Wheel 0 gets another compound and is then taken off the list; wheel 1 gets one psi more.
    // That leaves three tyres, one pressure change and no compound change.
    show(5);
    press(kSlash);
    press(kEnter); // the first wheel back as it is
    press(kSpace);
    press(kStop);
    show(9);
    EXPECT_EQ(s.tyres, 4 - 1);
    EXPECT_EQ(s.pressure, 1);
    EXPECT_EQ(s.compound, 0) << "the wheel taken off the list got its compound back";
}

TEST_F(PitBoard, TheStandingsScrollFollowsThePlayerAndTheKeysClampIt) {
    struct Row {
        int cars, playerRow;
        int32_t placed, down, up;
    };
    // The placed scroll is the smaller of playerRow - 2 and rows - 5, but at least 0: for row 11
    // of 20 that is min(9, 15) = 9. A key moves it by 5 within the same limits, so 9 goes to 14
    // and back to 9; with 8 cars 3 stays 3 going down and reaches 0 going up.
    const Row rows[] = {
        {20, 11, 9, 14, 9}, // the player 12th of 20
        {5, 4, 0, 0, 0},    // five cars or fewer stay at the top
        {8, 7, 3, 3, 0},    // at most rows - 5
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cars);
        // Each row links a field of its own length, so the cars of the row before must be cleared
        // first.
        carResetModule();
        carSessionSetup().sessionType = kSessionRace;
        for (int i = 0; i < r.cars; ++i) {
            CarRecord* car = raceCar(i + 2);
            car->index = i + 2;
            // The running order is a linked list from the leader, and the last car's null ends it.
            // Row k holds car k + 2, which is why the last filled slot is expected to be cars + 1.
            car->raceNext = i + 1 < r.cars ? raceCar(i + 3) : nullptr;
        }
        raceRoots().leader = raceCar(2);
        raceRoots().player = raceCar(2 + r.playerRow);
        show(2);
        const BoardStandingsPage& g = pitBoardGathered().standings;
        EXPECT_EQ(g.rows, r.cars);
        EXPECT_EQ(g.playerRow, r.playerRow);
        EXPECT_EQ(g.scroll, r.placed);
        EXPECT_EQ(g.follow, 1);
        EXPECT_EQ(g.slot[r.cars - 1], r.cars + 1);
        EXPECT_EQ(g.slot[r.cars], kPitBoardRows) << "the rows past the field are empty";
        // Not done through press(), whose gather could already have set the follow mark again
        // before it is checked.
        pressed.keys.insert(kStop);
        handlePitBoardKeys();
        EXPECT_EQ(pitBoardPages().scroll, r.down);
        EXPECT_EQ(g.follow, 0) << "until a gather finds the player's row shown";
        pitBoardGather();
        press(kComma);
        EXPECT_EQ(pitBoardPages().scroll, r.up);
    }
}

// What is set on the board reaches the stop: the fill-to lowered and two
// tyres taken off the list, one given another pressure and compound.
TEST_F(PitBoard, TheStopCarriesOutTheBoardsInstructions) {
    show(3);
    // Ten steps of 100 take the full 4000 down to 3000, still well above the 1000 in the tank.
    for (int i = 0; i < 10; ++i) press(kComma);
    EXPECT_EQ(pitInstructions().fuel, 3000);
    show(5);
    press(kEnter); // RF off
    press(kSpace);
    press(kEnter); // RR off
    press(kSpace);
    press(kSlash); // LR: the next compound
    press(kStop);  // and a psi more
    // Expected values come from the car's setup before the stop, which the board's keys have not
    // touched; the compound wraps from Hard to Soft as the key does.
    const int32_t lrPressure = setupGetPressure(2) + 1;
    const int32_t lrCompound = setupGetCompound(2) + 1 > kCompoundHard ? kCompoundSoft : setupGetCompound(2) + 1;
    const int32_t rfCompound = setupGetCompound(0);

    pitSetRequest(1, 1);
    // Each step's result becomes the next request, and 0 ends the stop. The bound of 2000 steps
    // makes a stop that never ends fail the check below instead of hanging the test.
    for (int i = 0; i < 2000 && pitRequested(1); ++i) pitSetRequest(1, StepPitStop(player, 1));
    ASSERT_EQ(pitRequested(1), 0) << "the stop ended";
    const PitStopPlan& p = pitStopPlan();
    EXPECT_EQ(p.tyres, 2);
    // In wheel order RF, RR, LR, LF: the first two were taken off, LR was marked and LF still has
    // its change from the reset.
    EXPECT_EQ(std::vector<int>(p.change, p.change + 4), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(setupGetFuel(), 3000);
    EXPECT_EQ(setupGetPressure(2), lrPressure);
    EXPECT_EQ(setupGetCompound(2), lrCompound);
    EXPECT_EQ(setupGetCompound(0), rfCompound);
}

} // namespace
