/*
 * Checks the world tick and the race-order, visible-car, wreck and saved-state code around it on
 * small fields whose results can be worked out by hand. The fixture installs a bare lap and a set
 * of world parts, place() builds a linked field from distances and speeds, and the tests then run
 * ticks or call one routine directly. Results are read back by walking the road ring and the race
 * chain, or by comparing saved states byte for byte. The engine's state is global, so the fixture
 * clears it before and after each test, and tests that need other parts install them before
 * calling place().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "sim/options.h"
#include "sim/physics.h"
#include "sim/plainfield_testing.h"
#include "sim/raceservices.h"
#include "sim/racestate.h"
#include "sim/racetick.h"
#include "sim/ringorder.h"
#include "sim/snapshots.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "sim/wreck.h"
#include "support/err.h"
#include "support/packing.h"

namespace {

// A round lap length keeps the wraps easy to follow: a car at kLap - 300 that travels 500 ends at
// 200.
constexpr int32_t kLap = 1000000;
// The parked pace car still has its link in the road ring, which is why slot 0 turns up in the
// expected road orders. A test car placed near this distance would change where the 0 falls.
constexpr int32_t kParked = 600000;  // the pace car, off the track mid-lap

// A field on a bare lap (no sections): slots 1..n at the given distances and
// speeds, in race order 1..n, the pace car parked off the track.
class World : public ::testing::Test {
protected:
    // The reset comes first so that nothing left by an earlier test shows through. The lap length
    // must be in place before place() puts cars on the track.
    void SetUp() override {
        resetAll();
        TrackGeometry g;
        g.lapLength = kLap;
        trackInstallGeometry(std::move(g));
        worldSetParts(&field);
    }
    void TearDown() override {
        resetAll();
        trackFreeGeometry();
    }
    // Shared by SetUp and TearDown. Options and race services are not reset here, so a test that
    // changes them has to put them back itself.
    static void resetAll() {
        carResetModule();
        worldReset();
        worldStepReset();
        errClear();
    }

    struct Car {
        int32_t distance;
        int32_t speed;
    };
    // Puts cars[k - 1] in slot k. The distances are overwritten after plainPlaceField(), so the
    // road ring has to be linked after that, and the active ring rebuilt last. The link count is n
    // + 1 because slot 0, the pace car, belongs to the ring as well.
    void place(const std::vector<Car>& cars, int32_t laps = 5) {
        const int n = static_cast<int>(cars.size());
        plainPlaceField(n, laps, 1000, 0, 0);
        raceCar(kPaceCarSlot)->distance = kParked;
        for (int k = 1; k <= n; ++k) {
            raceCar(k)->distance = cars[static_cast<size_t>(k - 1)].distance;
            raceCar(k)->targetSpeed = cars[static_cast<size_t>(k - 1)].speed;
        }
        plainLinkRoadRing(n + 1);
        raceRebuildActiveRing();
    }
    // Lists the slots from the road head, the smallest distance, going up the lap. The size test
    // ends the walk at kCarSlots + 1 entries if a broken ring never comes back to its head, so the
    // test fails on a wrong list instead of hanging.
    static std::vector<int> roadOrder() {
        std::vector<int> slots;
        const CarRecord* car = raceRoots().roadHead;
        do {
            slots.push_back(car->index);
            car = car->roadAhead;
        } while (car != raceRoots().roadHead && slots.size() <= kCarSlots);
        return slots;
    }
    // Lists the slots from the leader down to the null link after the last car, with the same
    // guard against a chain that loops. It follows raceNext alone, so a wrong racePrev does not
    // show here.
    static std::vector<int> raceOrder() {
        std::vector<int> slots;
        for (const CarRecord* car = raceRoots().leader; car && slots.size() <= kCarSlots; car = car->raceNext)
            slots.push_back(car->index);
        return slots;
    }

    // A member and not a local of SetUp, because the engine keeps using the installed parts until
    // the test is over.
    PlainField field;
};

// A car that crosses the line jumps from one end of the distance range to the other, so its link
// has to move to the other end of the ring and still be in order among the cars already there.
TEST_F(World, CarsCrossingTheLineEndAtTheirEndsOfTheRoadRing) {
    struct Row {
        const char* why;
        std::vector<Car> cars;
        std::vector<int> road;
    };
    // Each expected order follows from adding the speed once and wrapping. In the first row car 1
    // goes from kLap - 300 to 200 and car 2 from kLap - 100 to 50, so with car 3 at 100 the ring
    // starts 2, 3, 1. In the fourth row car 1 wraps to 200 while car 2 wraps backwards to kLap -
    // 200, which puts them at opposite ends.
    const Row rows[] = {
        {"two forward crossers change places: the smaller new distance is the head",
         {{kLap - 300, 500}, {kLap - 100, 150}, {100, 0}, {5000, 0}}, {2, 3, 1, 4, 0}},
        {"two forward crossers keep their order",
         {{kLap - 300, 350}, {kLap - 100, 300}, {1000, 0}, {5000, 0}}, {1, 2, 3, 4, 0}},
        {"a car reversing over the line moves to the front, just below the lap length",
         {{100, -300}, {2000, 0}, {5000, 0}}, {2, 3, 0, 1}},
        {"a reverse and a forward crossing in one tick",
         {{kLap - 100, 300}, {100, -300}, {2000, 0}}, {1, 3, 0, 2}},
        {"no crossing: a pass on the road",
         {{3000, 0}, {2000, 2000}, {1000, 0}}, {3, 1, 2, 0}},
    };
    for (const Row& row : rows) {
        place(row.cars);
        raceWorldTick();
        EXPECT_EQ(roadOrder(), row.road) << row.why;
        EXPECT_TRUE(plainRoadRingInOrder(static_cast<int>(row.cars.size()) + 1)) << row.why;
    }
    // The reversing car of the third row sits just below the lap length.
    place(rows[2].cars);
    raceWorldTick();
    // 100 - 300 is -200, which wraps to kLap - 200. As the greatest distance it closes the ring,
    // directly behind the head.
    EXPECT_EQ(raceCar(1)->distance, kLap - 200);
    EXPECT_EQ(raceRoots().roadHead->roadBehind, raceCar(1));
}

// Car 2 goes from 4900 to 5400 and so passes car 1 at 5000 on the road in each row. Whether it
// also gains a place depends on the laps to go and the finished flag alone.
TEST_F(World, RaceOrderChangesOnlyForAPassOnTheSameLapAndNeverPastAFinishedCar) {
    struct Row {
        const char* why;
        int32_t lapsAhead, lapsBehind;
        uint8_t aheadFinished;
        std::vector<int> order;
    };
    // More laps to go means fewer laps done: in the second row car 2 has 4 left against 3, so its
    // pass only unlaps it. In the third row car 1 has finished and its place is fixed.
    const Row rows[] = {
        {"same lap: the passing car takes the place", 3, 3, 0, {2, 1}},
        {"passing a car a lap ahead on the road changes nothing", 3, 4, 0, {1, 2}},
        {"a finished car is never passed", 0, 1, 1, {1, 2}},
    };
    for (const Row& row : rows) {
        place({{5000, 0}, {4900, 500}});
        raceCar(1)->lapsToGo = row.lapsAhead;
        raceCar(2)->lapsToGo = row.lapsBehind;
        raceCar(1)->finished = row.aheadFinished;
        raceWorldTick();
        EXPECT_EQ(raceCar(2)->roadAhead->index, kPaceCarSlot) << row.why;  // passed on the road in every row
        EXPECT_EQ(raceOrder(), row.order) << row.why;
        // The running order gives the slot at a place and the position map gives the place of a
        // slot, both counted from 0. The second car of the order must therefore map to 1.
        EXPECT_EQ(raceRunningOrder()[0], row.order[0]) << row.why;
        EXPECT_EQ(racePositionMap()[static_cast<size_t>(row.order[1])], 1) << row.why;
    }
}

// Both routines relink neighbours as well as the cars they are given, so moves at the ends of the
// chain are the cases most easily broken.
TEST_F(World, SendToBackAndSwapOrderKeepTheChainWhole) {
    place({{5000, 0}, {4000, 0}, {3000, 0}});
    raceSendToBack(raceCar(1));
    EXPECT_EQ(raceOrder(), (std::vector<int>{2, 3, 1}));
    // Sending the last car back must leave the chain alone, not link the car to itself.
    raceSendToBack(raceCar(1));  // already last
    EXPECT_EQ(raceOrder(), (std::vector<int>{2, 3, 1}));
    raceSwapOrder(raceCar(3), raceCar(2));
    EXPECT_EQ(raceOrder(), (std::vector<int>{3, 2, 1}));
    // Car 1 was not an argument of the swap, but the car in front of it changed from 3 to 2, so
    // its back link has to follow.
    EXPECT_EQ(raceCar(1)->racePrev, raceCar(2));
}

// Zero ends the list when the field is short, yet it is also slot 0. With the array full there is
// no room for an end mark, and a zero in the last entry is then a real car.
TEST_F(World, RunningOrderEndsWithZeroUnlessFortyCarsFillIt) {
    place({{5000, 0}, {4000, 0}});
    raceRecordOrder();
    EXPECT_EQ(raceRunningOrder()[0], 1);
    EXPECT_EQ(raceRunningOrder()[1], 2);
    EXPECT_EQ(raceRunningOrder()[2], 0);

    // Forty cars, slot 39 leading: every entry is written and none is zero
    // but the last car's.
    carSessionSetup().carCount = kCarSlots;
    raceRoots().leader = raceCar(kCarSlots - 1);
    // The chain is linked by hand from slot 39 down to slot 0. Place p then holds slot 39 - p and
    // slot s has place 39 - s, so the same formula serves for both arrays below.
    for (int i = kCarSlots - 1; i >= 0; --i) {
        raceCar(i)->raceNext = i > 0 ? raceCar(i - 1) : nullptr;
        raceCar(i)->racePrev = i + 1 < kCarSlots ? raceCar(i + 1) : nullptr;
    }
    raceRecordOrder();
    for (int i = 0; i < kCarSlots; ++i) {
        EXPECT_EQ(raceRunningOrder()[size_t(i)], kCarSlots - 1 - i) << i;
        EXPECT_EQ(racePositionMap()[size_t(i)], kCarSlots - 1 - i) << i;
    }

    // A shorter order after it: the entry after its last car is written zero
    // over the car the forty left there.
    raceCar(kCarSlots - 2)->raceNext = nullptr;
    // The chain now stops after slot 38. Entry 2 still held slot 37 from the full order, and a
    // reader looking for the end mark would run on through the old cars if it were not
    // overwritten.
    raceRecordOrder();
    EXPECT_EQ(raceRunningOrder()[0], kCarSlots - 1);
    EXPECT_EQ(raceRunningOrder()[1], kCarSlots - 2);
    EXPECT_EQ(raceRunningOrder()[2], 0);
}

// Looks for ring faults that hand-made rows miss, such as several cars crossing and passing in one
// tick. The fixed seed makes a failing round and tick come back on the next run.
TEST_F(World, RandomFieldKeepsTheRoadRingInOrderAfterEveryTick) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        const int n = 2 + static_cast<int>(rng() % 30);
        std::vector<Car> cars;
        for (int k = 0; k < n; ++k) cars.push_back({static_cast<int32_t>(rng() % kLap), 0});
        place(cars);
        for (int tick = 0; tick < 200; ++tick) {
            for (int k = 1; k <= n; ++k) {
                // Mostly forwards at racing speeds, now and then backwards or stopped.
                const uint32_t r = rng() % 100;
                // Of 100 draws, 8 reverse by less than 20000, 7 stand still and 85 go forward by
                // less than 90000. Each step stays below a tenth of the lap, so a car crosses the
                // line at most once in a tick.
                raceCar(k)->targetSpeed = r < 8 ? -static_cast<int32_t>(rng() % 20000)
                                                : (r < 15 ? 0 : static_cast<int32_t>(rng() % 90000));
            }
            raceWorldTick();
            ASSERT_TRUE(plainRoadRingInOrder(n + 1)) << "round " << round << " tick " << tick;
            std::vector<int> order = raceOrder();
            ASSERT_EQ(order.size(), static_cast<size_t>(n));
            // Sorted, the race order must be exactly 1 to n. Together with the size check this
            // shows that no car was dropped from the chain or linked twice.
            std::sort(order.begin(), order.end());
            for (int k = 0; k < n; ++k) ASSERT_EQ(order[static_cast<size_t>(k)], k + 1);
        }
    }
}

// The player is the only car on the track, so retiring it empties the active ring. The tick and
// the visible-car walk both have to cope with a null anchor, even when the player's own car is
// asked for.
TEST_F(World, WithNoCarLeftOnTheTrackTheActiveRingHasNoAnchor) {
    place({{5000, 1000}});
    raceRetirePlayer();
    EXPECT_EQ(raceRoots().activeAnchor, nullptr);
    for (int i = 0; i < 3; ++i) raceWorldTick();
    raceGatherVisibleCars(5000, 0, 7800000, 1);
    EXPECT_EQ(raceVisibleCount(), 0);
    raceListVisibleCars();
}

// The eye is at car 1, with cars 2 and 3 ahead of it and cars 4, 5 and 6 behind. The expected
// lists show the order of gathering: cars ahead, nearest first, then cars behind, nearest first.
TEST_F(World, VisibleCarsLeaveThePlayerOutOfTheCockpitAndKeepTheLimits) {
    auto limits = [](int32_t ahead, int32_t behind) {
        setOption(0, OPT_CARS_AHEAD, ahead);
        setOption(0, OPT_CARS_BEHIND, behind);
    };
    limits(39, 39);
    place({{50000, 0}, {60000, 0}, {70000, 0}, {40000, 0}, {30000, 0}, {20000, 0}});
    snapDrawnAll();
    auto visible = [] {
        std::vector<int> slots;
        for (int i = 0; i < raceVisibleCount(); ++i) slots.push_back(raceVisibleCar(i).car->index);
        return slots;
    };
    const int32_t eye = raceCar(1)->distance;
    // The last argument decides whether the player's own car is listed: 0 leaves it out and 1 puts
    // it in, here as the first entry.
    raceGatherVisibleCars(eye, 0, 7800000, 0);
    EXPECT_EQ(visible(), (std::vector<int>{2, 3, 4, 5, 6}));
    raceGatherVisibleCars(eye, 0, 7800000, 1);
    EXPECT_EQ(visible(), (std::vector<int>{1, 2, 3, 4, 5, 6}));

    limits(1, 2);
    raceGatherVisibleCars(eye, 0, 7800000, 0);
    EXPECT_EQ(visible(), (std::vector<int>{2, 4, 5}));
    // Half a turn of heading swaps the two limits, but not the order of the list. The limit of 2
    // for cars behind the viewer now covers cars 2 and 3 up the road, and the limit of 1 leaves
    // car 4 on the other side.
    raceGatherVisibleCars(eye, static_cast<int32_t>(0x80000000u), 7800000, 0);  // looking back
    EXPECT_EQ(visible(), (std::vector<int>{2, 3, 4}));
    // Cars 2 and 4 are 10000 away and within the range. Car 5 is 20000 away, so it drops out
    // although the rear limit still has room for it.
    raceGatherVisibleCars(eye, 0, 15000, 0);  // the range ends the walks
    EXPECT_EQ(visible(), (std::vector<int>{2, 4}));
    // Looking back from just behind a wreck: the wreck is entry 0 but does not
    // use up the rear limit, which the car ahead of it then takes.
    raceCar(2)->reasonOut = kReasonAccident;
    limits(1, 1);
    // From 55000 the wreck, car 2, is listed without being counted, so car 3 takes the one rear
    // place. On the other side the player at 50000 is left out without using up the limit, which
    // goes to car 4.
    raceGatherVisibleCars(55000, static_cast<int32_t>(0x80000000u), 7800000, 0);
    EXPECT_EQ(visible(), (std::vector<int>{2, 3, 4}));
    raceListVisibleCars();
    // Listing the cars uses up the gathered set, so a new gather is needed before the next
    // listing.
    EXPECT_EQ(raceVisibleCount(), 0);
    // The limits are global options that the fixture does not restore, and they would carry over
    // into later tests.
    optReset();
}

// Removal needs two things: the delay has run out, and the player is not driving past nearby. The
// third car, far round the lap, keeps the active ring populated after the wreck has gone.
TEST_F(World, WreckIsTakenOffTheTrackOnceTheDelayHasRunOut) {
    place({{5000, 0}, {9000, 0}, {500000, 0}});
    raceAddWreck(raceCar(2), 2);
    raceAddWreck(raceCar(1), 2);  // the player is never a wreck
    EXPECT_TRUE(raceIsWreck(raceCar(2)));
    EXPECT_FALSE(raceIsWreck(raceCar(1)));
    raceCar(1)->speed = 60000;  // a near wreck stays while the player drives by
    // Five calls are more than the delay of 2, so it is the moving player, 4000 away, that keeps
    // the wreck in place. Once the player's speed is 0 a single further call removes it.
    for (int i = 0; i < 5; ++i) raceClearWrecks();
    EXPECT_TRUE(raceIsWreck(raceCar(2)));
    raceCar(1)->speed = 0;
    raceClearWrecks();
    EXPECT_FALSE(raceIsWreck(raceCar(2)));
    EXPECT_EQ(raceCar(2)->outOfRace, 1);
    EXPECT_EQ(raceCar(2)->reasonOut, kReasonAccident);
    EXPECT_EQ(raceRoots().wreckCount, 0);
    for (const CarRecord* car = raceRoots().activeAnchor->activeAhead; car != raceRoots().activeAnchor;
         car = car->activeAhead)
        EXPECT_NE(car->index, 2);
}

// The ground speed and the stop count, as the computer-car dynamics keep them.
struct Sliding : PlainField {
    // Switches that a test sets to choose the answers of the parts below. The car counts as
    // wrecked unless a test says otherwise.
    bool caution = false, repairs = false, stillWrecked = true;
    int joined = 0, debris = 0;
    // Starts at 1 to pass over the pace car, which carCount includes. stoppedTicks counts ticks at
    // rest in a row, and one tick with any speed puts it back to 0.
    void computerDynamics() override {
        for (int k = 1; k < carSessionSetup().carCount; ++k) {
            CarRecord* car = raceCar(k);
            car->groundSpeed = car->speed < 0 ? -car->speed : car->speed;
            car->stoppedTicks = car->speed == 0 ? car->stoppedTicks + 1 : 0;
        }
    }
    bool cautionInForce() override { return caution; }
    bool carStillWrecked(const CarRecord&) override { return stillWrecked; }
    bool carNeedsRepairs(const CarRecord&) override { return repairs; }
    void joinCautionQueue(CarRecord&) override { ++joined; }
    // One sum carries two facts: a throw from point 1 adds 1000 and a throw from another point
    // adds 1. A total between 1 and 999 therefore means that debris flew and none of it came from
    // point 1.
    void throwDebris(const CarRecord&, int point, WreckDebris) override { debris += point == 1 ? 1000 : 1; }
};

// Follows one wreck through its stages: sliding, at rest and marked out, then taken off the track.
// Being marked out and being removed are separate steps, and the car stays an obstacle in between.
TEST_F(World, WreckInPracticeSlidesToRestAndStaysUntilItIsTakenOff) {
    Sliding sliding;
    worldSetParts(&sliding);
    place({{5000, 0}, {400000, 0}, {9000, 0}});
    carSessionSetup().sessionType = 1;
    CarRecord* wreck = raceCar(2);
    setCarState(wreck, kStateComputer, kSubWrecked);
    wreck->speed = 40000;
    wreck->grip = 4096;
    raceAddWreck(wreck, 100);
    int32_t last = wreck->distance;
    int tick = 0;
    // The tick limit keeps a slide that never ends from hanging the test. In that case reasonOut
    // is still kReasonRunning and the first check after the loop fails.
    for (; tick < 400 && wreck->reasonOut == kReasonRunning; ++tick) {
        raceWorldTick();
        // The signed track difference is used because a plain subtraction would give a large
        // negative number if the slide crossed the line.
        ASSERT_GE(trackDistDiff(last, wreck->distance), 0) << "a sliding wreck never goes backwards";
        last = wreck->distance;
    }
    EXPECT_EQ(wreck->reasonOut, kReasonAccident) << "at rest and marked out";
    EXPECT_EQ(wreck->speed, 0);
    EXPECT_GT(sliding.debris, 0);
    EXPECT_LT(sliding.debris, 1000) << "point 1 throws nothing";
    EXPECT_EQ(wreck->outOfRace, 0) << "still on the track until the removal";
    for (int i = 0; i < 100; ++i) raceWorldTick();
    EXPECT_EQ(wreck->distance, last);
    EXPECT_EQ(wreck->outOfRace, 1);
}

// The slide brakes with the ground speed of the tick before: here a slow
// one, so the spin stops by the fixed step, not by the fast recomputed one.
TEST_F(World, WreckSlideUsesTheGroundSpeedBeforeTheDynamics) {
    struct Fast : Sliding {
        // Replaces the base version, so the 1000 set below lasts only until the dynamics run. A
        // slide that ran after them would read 100000 and brake the spin by a different amount.
        void computerDynamics() override { raceCar(2)->groundSpeed = 100000; }
    } fast;
    worldSetParts(&fast);
    place({{5000, 0}, {400000, 0}});
    CarRecord* wreck = raceCar(2);
    setCarState(wreck, kStateComputer, kSubWrecked);
    raceAddWreck(wreck, 100);
    wreck->groundSpeed = 1000;
    wreck->yawStep = 100000000;
    raceWorldTick();
    // One fixed step of 16000000 leaves 84000000.
    EXPECT_EQ(wreck->yawStep, 100000000 - 16000000);
}

// Calls wreckUpdate() directly with the collision code no longer holding the car, so the outcome
// depends on the caution, the repairs and the queue alone.
TEST_F(World, WreckBackUnderControlInARaceChoosesPitsQueueOrRacing) {
    struct Row {
        const char* why;
        bool caution, repairs, queue;
        int sub;
        int32_t pitCountdown;
        int joined;
    };
    // The pit countdown starts at 7, so a 7 in the result means it was left alone, 0 goes with
    // heading for the pits now and 1 with pitting next lap. The last row has a queue but no
    // caution, and the car must not join it.
    const Row rows[] = {
        {"caution, repairs, a queue: to the pits through the queue", true, true, true, kSubPitBound, 0, 1},
        {"caution, repairs, no queue: racing, pits next lap", true, true, false, kSubGreen, 1, 0},
        {"caution, no repairs, a queue: into the queue", true, false, true, kSubCaution, 7, 1},
        {"caution, no repairs, no queue: racing", true, false, false, kSubGreen, 7, 0},
        {"green, repairs: to the pits", false, true, false, kSubPitBound, 0, 0},
        {"green, no repairs: racing", false, false, true, kSubGreen, 7, 0},
    };
    for (const Row& row : rows) {
        Sliding sliding;
        sliding.caution = row.caution;
        sliding.repairs = row.repairs;
        sliding.stillWrecked = false;
        worldSetParts(&sliding);
        place({{5000, 0}, {400000, 0}});
        CarRecord* car = raceCar(2);
        raceAddWreck(car, 0);
        car->pitCountdown = 7;
        car->stoppedTicks = 30;
        // The queue only has to be non-empty for the choice, so the player's car serves as its
        // head.
        raceRoots().cautionQueueHead = row.queue ? raceCar(1) : nullptr;
        wreckUpdate(car);
        EXPECT_FALSE(raceIsWreck(car)) << row.why;
        EXPECT_EQ(car->stoppedTicks, 0) << row.why;
        EXPECT_EQ(carSubState(car), row.sub) << row.why;
        EXPECT_EQ(car->pitCountdown, row.pitCountdown) << row.why;
        EXPECT_EQ(sliding.joined, row.joined) << row.why;
    }
}

// Module 11 offsets, from its layout.
constexpr size_t kOrderAt = raceStateOffset(RaceStateField::RunningOrder);
constexpr size_t kMapAt = raceStateOffset(RaceStateField::PositionMap);
constexpr size_t kCarsAt = raceStateOffset(RaceStateField::Cars);
// The head is a run of 4-byte words, so the word's number times 4 is its offset.
constexpr size_t headAt(RaceStateHead word) { return raceStateOffset(RaceStateField::Head) + 4 * static_cast<size_t>(word); }
// The field argument is a byte offset inside the car's saved block, not a field number: in the
// rows below the distance is at 1 and the laps to go at 5.
size_t carAt(int slot, size_t field) { return kCarsAt + kCarSavedBlockBytes * static_cast<size_t>(slot) + field; }

// The first argument is 0 to save and 1 to restore, and the second is the version. Saving,
// restoring and saving again must give equal bytes, which also covers links such as queueAhead
// that have to be turned back into pointers.
TEST_F(World, RaceStateRoundTripsByteForByte) {
    place({{5000, 30000}, {4000, 31000}, {3000, 32000}, {2000, 33000}});
    for (int i = 0; i < 200; ++i) raceWorldTick();
    raceCar(3)->queueAhead = raceCar(2);
    raceCar(1)->physFlags = 1;
    raceStateWords().leadChanges = 4;
    std::vector<uint8_t> saved(kRaceStateBytes), again(kRaceStateBytes);
    EXPECT_EQ(raceSaveRaceState(0, 100, saved.data()), 0);
    EXPECT_EQ(raceSaveRaceState(1, 100, saved.data()), 0);
    EXPECT_EQ(raceCar(3)->queueAhead, raceCar(2));
    EXPECT_EQ(raceStateWords().leadChanges, 4);
    EXPECT_EQ(raceSaveRaceState(0, 100, again.data()), 0);
    EXPECT_EQ(saved, again);

    // Another version reads nothing: the state stays as it is.
    raceCar(3)->queueAhead = nullptr;
    raceStateWords().leadChanges = 9;
    std::vector<uint8_t> before(kRaceStateBytes), after(kRaceStateBytes);
    raceSaveRaceState(0, 100, before.data());
    // Without a visible difference between the two states, the comparison after the refused
    // version would prove nothing.
    ASSERT_NE(before, saved);
    // An unfamiliar version is skipped and not treated as an error, hence the result 0 here
    // against 1 for a bad value.
    EXPECT_EQ(raceSaveRaceState(1, 99, saved.data()), 0);
    raceSaveRaceState(0, 100, after.data());
    EXPECT_EQ(after, before);
    EXPECT_EQ(raceCar(3)->queueAhead, nullptr);
    EXPECT_EQ(raceStateWords().leadChanges, 9);
}

// Each row spoils one value in a good copy. Saving again afterwards must give the good bytes, so a
// restore has to check the whole block before it writes anything: a bad value in a late car must
// not leave earlier ones half loaded.
TEST_F(World, RaceStateWithABadValueIsRefusedAndChangesNothing) {
    place({{5000, 30000}, {4000, 31000}, {3000, 32000}});  // 4 cars with the pace car
    for (int i = 0; i < 20; ++i) raceWorldTick();
    std::vector<uint8_t> good(kRaceStateBytes);
    raceSaveRaceState(0, 100, good.data());
    struct Row {
        const char* why;
        size_t offset;
        int32_t value;
    };
    // The field has slots 0 to 3, so 4 is the first slot outside it. The entry at 39 lies past the
    // field's end, where the value tried is 40, the first one outside the array itself.
    const Row rows[] = {
        {"another car count", headAt(kHeadCarCount), 5},
        {"a running-order slot beyond the field", kOrderAt + 4, 4},
        {"a negative running-order slot", kOrderAt, -1},
        {"a slot beyond the array after the field's end", kOrderAt + 4 * 39, 40},
        {"a place beyond the array", kMapAt, 40},
        {"a caution-queue link beyond the field", carAt(2, 33), 4},
        {"an unknown reason out", carAt(3, 25), 19},
        {"a computer car with no pit interval", carAt(2, 77), 0},
        {"a distance at the lap length", carAt(1, 1), kLap},
        {"a negative distance", carAt(3, 1), -1},
        {"a session type beyond the race", headAt(kHeadSessionType), 6},
        {"laps to go at the end of 32 bits", carAt(1, 5), INT32_MIN},
        {"laps to go beyond the longest race", carAt(2, 5), 2 * kRaceMaxLaps + 1},
        {"a negative race length", headAt(kHeadRaceLaps), -1},
        {"a race length beyond the longest race", headAt(kHeadRaceLaps), kRaceMaxLaps + 1},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> bad = good;
        packPutI32(bad.data() + row.offset, row.value);
        errClear();
        EXPECT_EQ(raceSaveRaceState(1, 100, bad.data()), 1) << row.why;
        std::vector<uint8_t> after(kRaceStateBytes);
        raceSaveRaceState(0, 100, after.data());
        EXPECT_EQ(after, good) << row.why;
    }
}

// The field has three slots, so slot 20 is outside it. Its link to slot 30 and its distance of
// five laps would be refused for a car in the field, but here they must load and save unchanged.
TEST_F(World, RaceStateKeepsStaleLinksOfSlotsOutsideTheField) {
    place({{5000, 30000}, {4000, 31000}});
    raceCar(20)->queueAhead = raceCar(30);  // left by an earlier, larger session
    raceCar(20)->distance = 5 * kLap;
    std::vector<uint8_t> saved(kRaceStateBytes), again(kRaceStateBytes);
    raceSaveRaceState(0, 100, saved.data());
    EXPECT_EQ(raceSaveRaceState(1, 100, saved.data()), 0);
    raceSaveRaceState(0, 100, again.data());
    EXPECT_EQ(saved, again);
}

// A restored race re-forms the field, initialises the player's physics in
// full and starts the view poses afresh, but leaves alone the pit-stop,
// pit-board, flag and replay state that the modules before it restored.
TEST_F(World, RestoredRaceResetsOnlyTheViewPoses) {
    struct Step : WorldStepParts {
        int otherResets = 0;
        void pitTimerReset() override { ++otherResets; }
    } step;
    struct Overlays : RacePitBoard, RaceInstruments, RaceCameras {
        int resets = 0;
        void pitBoardResetInstructions() override { ++resets; }
        void hudResetFlagState() override { ++resets; }
        void replayReset() override { ++resets; }
    } overlays;
    struct Reform : PlainField {
        int reformed = 0;
        void reformField() override { ++reformed; }
    } reform;
    worldSetParts(&reform);
    place({{5000, 30000}, {4000, 31000}});
    worldStepSetParts(&step);
    // The services now point at a local object, so they are reset before the test ends and that
    // object goes away.
    raceSetServices({nullptr, nullptr, nullptr, &overlays, &overlays, &overlays, nullptr, nullptr});
    racePauseToggle();
    for (int i = 0; i < 3; ++i) raceFrameStep(0);
    std::vector<uint8_t> saved(kRaceStateBytes);
    raceSaveRaceState(0, 100, saved.data());
    // The distance and the gear are marks: values the restore must replace, which shows that the
    // pose and the physics were really set up again.
    viewLive().distance = 1234;
    physCar().gear = 4;
    EXPECT_EQ(raceSaveRaceState(1, 100, saved.data()), 0);
    EXPECT_EQ(physCar().gear, 0) << "the physics starts afresh in first gear";
    EXPECT_EQ(step.otherResets, 0);
    EXPECT_EQ(overlays.resets, 0);
    EXPECT_EQ(racePaused(), 1) << "the pause stays";
    // The pause and the services are put back before the remaining checks, because the fixture's
    // reset does not call for either.
    racePauseToggle();
    raceResetServices();
    EXPECT_EQ(reform.reformed, 1);
    EXPECT_NE(viewLive().distance, 1234) << "the physics placed the car afresh";
    // The three poses have to agree after a restore, or the view would be drawn moving in from
    // where the car was before it.
    EXPECT_EQ(viewPrevious().distance, viewLive().distance);
    EXPECT_EQ(viewDrawn().distance, viewLive().distance);
}

}  // namespace
