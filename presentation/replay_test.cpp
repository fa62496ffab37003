/*
 * Drives the replay ring through its public functions and compares the stored bytes with frames
 * assembled separately by the test. Random frames go into the ring and, as expected bytes, into a
 * list of all that was recorded; walks in both directions must then give the end of that list.
 * Other tests cover resizing, refused budgets, the byte layout of entries, the live race's frame
 * and the list of car slots. The ring, the memory budget, the error flag and the message box log
 * are shared by the tests, so the fixture resets them around each one.
 */
#include "presentation/replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "platform/win/msgbox.h"
#include "sim/car.h"
#include "sim/ringorder.h"
#include "support/err.h"
#include "support/fgmem.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One random frame's parts and the bytes the ring must store for it.
struct Frame {
    // May hold more entries than the frame's car count; expected() then cuts them as the ring
    // does.
    std::vector<ReplayCarEntry> cars;
    std::vector<ReplayEffectEntry> effects;
    std::vector<ReplaySoundEntry> sounds;
    // All eight bits are random although only the low four are stored, so the masking is tested
    // too.
    uint8_t flags = 0;

    // The spans point into this Frame, which must outlive the call that records them.
    ReplayFrameParts parts() const { return {cars, effects, sounds, flags}; }

    // Builds the layout by hand and not with replayFrameBytes, so that an error in the ring's own
    // arithmetic shows up. Effects and sounds are not cut here, so a Frame must stay within 100
    // and 9 of them.
    Bytes expected(int32_t carsPerFrame) const {
        Bytes b;
        for (int k = 0; k < carsPerFrame; ++k) {
            const ReplayCarEntry e = k < static_cast<int>(cars.size()) ? cars[static_cast<size_t>(k)] : replayPaddingEntry();
            b.insert(b.end(), e.begin(), e.end());
        }
        b.push_back(static_cast<uint8_t>(effects.size()));
        for (const auto& e : effects) b.insert(b.end(), e.begin(), e.end());
        b.push_back(static_cast<uint8_t>(sounds.size()));
        for (const auto& e : sounds) b.insert(b.end(), e.begin(), e.end());
        b.push_back(flags & 0x0F);
        // The size counts its own four bytes: 40 cars, 100 effects and 9 sounds give 520 + 1 +
        // 1400 + 1 + 63 + 1 + 4 = 1990.
        const uint32_t size = static_cast<uint32_t>(b.size() + 4);
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(size >> (8 * k)));
        return b;
    }
};

Frame randomFrame(std::mt19937& rng, int32_t carsPerFrame) {
    auto byte = [&] { return static_cast<uint8_t>(rng()); };
    Frame f;
    // Gives 0 to carsPerFrame + 3 entries, so padding and cutting both occur.
    f.cars.resize(rng() % static_cast<uint32_t>(carsPerFrame + 4)); // sometimes more than the frame holds
    for (auto& e : f.cars) std::generate(e.begin(), e.end(), byte);
    // The + 1 lets the full 100 occur, and none at all.
    f.effects.resize(rng() % (kReplayMaxEffects + 1));
    for (auto& e : f.effects) std::generate(e.begin(), e.end(), byte);
    f.sounds.resize(rng() % (kReplayMaxSounds + 1));
    for (auto& e : f.sounds) std::generate(e.begin(), e.end(), byte);
    f.flags = byte();
    return f;
}

// Copies the frame, since a later record or resize may overwrite or free the bytes pointed to.
Bytes frameBytes(const uint8_t* frame) {
    return Bytes(frame, frame + replayDecode(frame).size());
}

std::vector<Bytes> forwardWalk() {
    std::vector<Bytes> out;
    for (const uint8_t* f = replayOldestFrame(); f; f = replayNextFrame(f)) out.push_back(frameBytes(f));
    return out;
}

std::vector<Bytes> backwardWalk() {
    std::vector<Bytes> out;
    // Starts at the newest frame and follows the trailing sizes back, then turns the list round so
    // that it compares directly with forwardWalk().
    for (const uint8_t* f = replayFrameAt(replayNewestFrameNumber()); f; f = replayPrevFrame(f))
        out.push_back(frameBytes(f));
    std::reverse(out.begin(), out.end());
    return out;
}

class Replay : public ::testing::Test {
protected:
    void SetUp() override {
        winResetMessageBoxes();
        errClear();
    }
    void TearDown() override {
        replayFreeBuffer();
        errClear();
    }
    // A ring of `size` bytes recording `carsPerFrame` cars.
    static void makeRing(int32_t size, int32_t carsPerFrame) {
        // The block is sized by the budget, so that is set first. Creation leaves one car per
        // frame, and the reset then brings in the wanted count. A failed ASSERT here leaves only
        // this helper, not the calling test.
        memSetAvail(size);
        ASSERT_EQ(replayCreateBuffer(0), 0);
        replayReset(carsPerFrame);
    }
};

// After every record the ring holds exactly the newest frames, in order both
// ways, the dropped count names the oldest, and the play cursor sits on a
// held frame.
TEST_F(Replay, RingHoldsTheNewestFramesAfterEveryRecord) {
    // A fixed seed makes each run record the same frames.
    std::mt19937 rng(2024);
    for (int round = 0; round < 24; ++round) {
        // From 4073 to 20072 bytes, so that some rings hold only a few frames and wrap often.
        const int32_t size = kReplayMinBytes + static_cast<int32_t>(rng() % 16000);
        const int32_t cars = 1 + static_cast<int32_t>(rng() % 40);
        makeRing(size, cars);
        std::deque<Bytes> recorded;
        const size_t maxFrame = 13u * static_cast<size_t>(cars) + 14 * kReplayMaxEffects + 7 * kReplayMaxSounds + 7;
        for (int step = 0; step < 300; ++step) {
            const Frame f = randomFrame(rng, cars);
            recorded.push_back(f.expected(cars));
            replayRecord(f.parts());
            // Moves the play cursor in about one step of five, to one of the eight oldest numbers,
            // where it is soon overtaken by dropping. Numbers past the newest are clamped by the
            // seek.
            if (rng() % 5 == 0) replaySeek(replayOldestFrameNumber() + static_cast<int32_t>(rng() % 8));

            const std::vector<Bytes> walk = forwardWalk();
            const size_t held = walk.size();
            ASSERT_GE(held, 1u);
            ASSERT_LE(held, recorded.size());
            // The walk must equal the last `held` frames recorded, byte for byte.
            ASSERT_TRUE(std::equal(walk.begin(), walk.end(), recorded.end() - static_cast<std::ptrdiff_t>(held)))
                << "round " << round << " step " << step;
            ASSERT_EQ(backwardWalk(), walk);
            ASSERT_EQ(replayDroppedCount(), static_cast<int32_t>(recorded.size() - held));
            ASSERT_EQ(replayOldestFrameNumber(), replayDroppedCount());
            ASSERT_EQ(replayNewestFrameNumber(), static_cast<int32_t>(recorded.size()) - 1);

            // Nothing is dropped that would have fitted with room for the
            // ring's two gaps (before the last byte and before the oldest).
            size_t newestThatFit = 0, bytes = 0;
            for (auto it = recorded.rbegin(); it != recorded.rend(); ++it) {
                bytes += it->size();
                // Allows one largest frame for each gap, besides the header and the last byte.
                // With 8000 bytes and 40 cars, 8000 - 3980 - 17 leaves 4003, so two full frames of
                // 1990 must still be held.
                if (bytes + 2 * maxFrame + kReplayHeaderBytes + 1 > static_cast<size_t>(size)) break;
                ++newestThatFit;
            }
            ASSERT_GE(held, newestThatFit);

            const int32_t play = replayFrameNumber();
            ASSERT_GE(play, replayOldestFrameNumber());
            ASSERT_LE(play, replayNewestFrameNumber());
            // Compares addresses, so the cursor's offset and its number must agree and not merely
            // point to equal bytes.
            ASSERT_EQ(replayPlayCursor(), replayFrameAt(play)) << "the play cursor is on its frame's start";
        }
        // The header follows the ring.
        const auto block = replayBlock();
        uint32_t oldest = 0, perFrame = 0;
        // Bytes 8 to 11 hold the oldest frame's number and 12 to 15 the cars per frame.
        std::memcpy(&oldest, block.data() + 8, 4);
        std::memcpy(&perFrame, block.data() + 12, 4);
        EXPECT_EQ(oldest, static_cast<uint32_t>(replayDroppedCount()));
        EXPECT_EQ(perFrame, static_cast<uint32_t>(cars));
        replayFreeBuffer();
    }
}

// Growing and shrinking keep the newest frames in order and the play cursor
// on the same frame while it is kept.
TEST_F(Replay, ResizeKeepsTheNewestFramesAndTheCursor) {
    std::mt19937 rng(7);
    // Forty frames of some 870 bytes on average far exceed 6000 bytes, so old frames have been
    // dropped by the time of the resize.
    makeRing(6000, 10);
    std::deque<Bytes> recorded;
    for (int step = 0; step < 40; ++step) {
        const Frame f = randomFrame(rng, 10);
        recorded.push_back(f.expected(10));
        replayRecord(f.parts());
    }
    const std::vector<Bytes> before = forwardWalk();
    replaySeek(replayNewestFrameNumber() - 1);
    // Kept as a copy, because the resize frees the block the cursor points into.
    const Bytes playing = frameBytes(replayPlayCursor());
    const int32_t playNumber = replayFrameNumber();

    ASSERT_EQ(replayResize(30000), 1);
    // The bigger block has room for everything held, so nothing may be lost while the frames are
    // laid out anew behind the header.
    EXPECT_EQ(forwardWalk(), before);
    EXPECT_EQ(backwardWalk(), before);
    EXPECT_EQ(replayFrameNumber(), playNumber);
    EXPECT_EQ(frameBytes(replayPlayCursor()), playing);
    EXPECT_EQ(replayBlock().size(), 30000u);
    uint32_t used = 0;
    std::memcpy(&used, replayBlock().data() + 4, 4);
    size_t total = 0;
    for (const Bytes& b : before) total += b.size();
    EXPECT_EQ(used, total) << "bytes used after a resize";

    // Recording goes on in the bigger block.
    for (int step = 0; step < 10; ++step) {
        const Frame f = randomFrame(rng, 10);
        recorded.push_back(f.expected(10));
        replayRecord(f.parts());
    }
    // Ten more frames of at most 1600 bytes, added to fewer than 6000, stay below 30000.
    const std::vector<Bytes> grown = forwardWalk();
    EXPECT_TRUE(std::equal(grown.begin(), grown.end(), recorded.end() - static_cast<std::ptrdiff_t>(grown.size())));

}

// Frames of 1990 bytes: the smallest ring holds two of them, not three.
TEST_F(Replay, ShrinkingToRoomForTwoKeepsTheTwoNewest) {
    std::mt19937 rng(11);
    makeRing(20000, 40);
    std::vector<Bytes> recorded;
    for (int k = 0; k < 6; ++k) {
        Frame f = randomFrame(rng, 40);
        // Filling all three lists to their limits gives each frame the same size; entries added by
        // resize are zeros.
        f.cars.resize(40);
        f.effects.resize(kReplayMaxEffects);
        f.sounds.resize(kReplayMaxSounds);
        recorded.push_back(f.expected(40));
        replayRecord(f.parts());
    }
    ASSERT_EQ(recorded.back().size(), 1990u);
    // Frame 1 is among those the shrink drops, which puts the cursor rule to work.
    replaySeek(1);
    // Behind the header 4057 bytes remain: two frames take 3980, three would take 5970.
    ASSERT_EQ(replayResize(kReplayMinBytes), 1);
    const std::vector<Bytes> kept = forwardWalk();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], recorded[4]);
    EXPECT_EQ(kept[1], recorded[5]);
    EXPECT_EQ(backwardWalk(), kept);
    EXPECT_EQ(replayOldestFrameNumber(), 4);
    EXPECT_EQ(replayFrameNumber(), 4) << "a cursor on a dropped frame goes to the oldest";
    EXPECT_EQ(replayPlayCursor(), replayOldestFrame());

    // The next frame wraps within the small block and drops the oldest.
    Frame f = randomFrame(rng, 40);
    recorded.push_back(f.expected(40));
    // The two kept frames end at 16 + 3980 = 3996. A frame of 40 cars has at least 527 bytes, so
    // it goes past the end and is written at 16, over frame 4. Frame 5, starting at 2006, stays
    // only if the new one is shorter than 1990 bytes, so just the newest frame is checked.
    replayRecord(f.parts());
    EXPECT_EQ(forwardWalk().back(), recorded.back());
    EXPECT_EQ(replayNewestFrameNumber(), 6);
}

TEST_F(Replay, BudgetBelow4073IsRefusedWithTheMessage) {
    memSetAvail(kReplayMinBytes - 1);
    EXPECT_EQ(replayCreateBuffer(0), 1);
    ASSERT_EQ(winMessageBoxLog().size(), 1u);
    EXPECT_EQ(winMessageBoxLog()[0].text, "Not enough memory for the replay.");
    EXPECT_FALSE(replayHasFrames());
    // Creation returns the error flag itself, so a flag left standing would make the next call
    // look failed.
    errClear();

    // Exactly 4073 is the smallest size accepted.
    memSetAvail(kReplayMinBytes);
    EXPECT_EQ(replayCreateBuffer(0), 0);
    EXPECT_EQ(replayBlock().size(), static_cast<size_t>(kReplayMinBytes));
    EXPECT_EQ(memAvail(0), kReplayMinBytes);

    memSetAvail(100);
    EXPECT_EQ(replayCreateBuffer(1), 0) << "the intro takes its own size";
    EXPECT_EQ(replayBlock().size(), 700000u);
    // Still the one box from the refused budget; the two later creations added none.
    EXPECT_EQ(winMessageBoxLog().size(), 1u);
}

TEST_F(Replay, EntryEncodings) {
    const ReplayCarEntry pad = replayPaddingEntry();
    EXPECT_EQ(pad, (ReplayCarEntry{1, 0, 0, 0, 0x39, 0xD2, 0, 0, 0, 0, 0, 0, 0}));

    CarRecord car{};
    car.distance = 0x123456;
    car.lateral = -0x1234;
    car.heading = static_cast<int32_t>(0xABCD0000u);
    car.steerAngle = 0x7F000000;
    car.damage = 0x80000003u;
    car.reasonOut = 1;
    // Slot 5 with the accident bit is 5 * 2 + 1 = 11. The lateral is shifted with its sign:
    // -0x1234 >> 8 is -0x13, stored as ED FF.
    EXPECT_EQ(replayCarEntry(car, 5), (ReplayCarEntry{11, 0x34, 0x12, 0x00, 0xED, 0xFF, 0xCD, 0xAB, 0x7F, 3, 0, 0, 0x80}));
    car.reasonOut = 2;
    EXPECT_EQ(replayCarEntry(car, 5)[0], 10) << "only an accident sets bit 0";

    // Covers both sides of the saturation limits. The shift rounds down, so -1 stays -1 (0xFF) and
    // does not become 0, and -259999 gives -127 (0x81).
    struct { int32_t change; uint8_t stored; } changes[] = {
        {300000, 127}, {-300000, 0x80}, {259999, 126}, {-259999, 0x81}, {2048, 1}, {-1, 0xFF}, {0, 0},
    };
    for (const auto& c : changes) {
        ReplayEffectSource p{};
        p.distanceChange = c.change;
        p.lateralChange = c.change;
        const ReplayEffectEntry e = replayEffectEntry(p);
        EXPECT_EQ(e[12], c.stored) << c.change;
        EXPECT_EQ(e[13], c.stored) << c.change;
    }
    ReplayEffectSource p{3, 9, 0x00AABBCC, 0x4400, -0x200, 0x11000000u, 0x22000000u, 0x33000000u, 0, 0};
    // The frame 9 stands where the distance's low byte CC would be, and the height -0x200 becomes
    // -2, stored as FE FF.
    EXPECT_EQ(replayEffectEntry(p), (ReplayEffectEntry{3, 9, 0xBB, 0xAA, 0, 0x44, 0, 0xFE, 0xFF, 0x11, 0x22, 0x33, 0, 0}));

    EXPECT_EQ(replaySoundEntry(2, 0x00102030, -256, 99), (ReplaySoundEntry{2, 0x20, 0x10, 0, 0xFF, 0xFF, 99}));

    // State 4 has no bit of its own, and a flag that is not shown gives 0 whatever its state.
    struct { bool shown; int32_t state; uint8_t bits; } flags[] = {
        {true, 1, 2}, {true, 2, 1}, {true, 3, 4}, {true, 6, 8}, {true, 7, 1}, {true, 4, 0}, {false, 2, 0},
    };
    for (const auto& f : flags) EXPECT_EQ(replayFlagBits(f.shown, f.state), f.bits) << f.state;
}

// A frame always holds its car count of entries: a longer running order is
// cut there, a shorter one padded.
TEST_F(Replay, FramesHoldTheirCarCount) {
    makeRing(8000, 3);
    Frame f;
    // First bytes 2, 4, 6, 8 and 10, which are slots 1 to 5 without the accident bit.
    for (uint8_t k = 0; k < 5; ++k) f.cars.push_back(ReplayCarEntry{static_cast<uint8_t>(2 * k + 2)});
    replayRecord(f.parts());
    f.cars.resize(1);
    replayRecord(f.parts());
    const ReplayFrameView first = replayDecode(replayOldestFrame());
    EXPECT_EQ(first.size(), 13u * 3 + 7);
    // Entry 2 starts at 2 * 13 = 26, and its 6 is slot 3.
    EXPECT_EQ(first.carEntries()[26], 6) << "the third car is the last held";
    EXPECT_EQ(first.effects, 0);
    const ReplayFrameView second = replayDecode(replayNextFrame(replayOldestFrame()));
    EXPECT_EQ(second.carEntries()[13], 1) << "padding after the one car";
    // Byte 4 of the second entry, the low byte of the padding's lateral.
    EXPECT_EQ(second.carEntries()[17], 0x39);
}

// The live race's frame: the cars in running order, then the pace car
// where it runs (its entry after theirs, at its place), or padding while it
// is parked off the track; the session's car count has room for it.
TEST_F(Replay, TheLiveRaceRecordsThePaceCarAfterTheRunningOrder) {
    carResetModule();
    raceOrdersReset();
    // The zeros after the two cars end the running order.
    std::array<int32_t, kCarSlots> order{}, places{};
    order[0] = 2;
    order[1] = 1;
    raceSetOrders(order, places);
    raceCar(1)->distance = 500000;
    raceCar(2)->distance = 800000;
    CarRecord& pace = *raceCar(kPaceCarSlot);
    // Two cars in the order and one place for the pace car.
    ASSERT_EQ(replaySessionCarCount(), 3);
    makeRing(8000, replaySessionCarCount());
    // The last case lies exactly on the limit, which counts as parked because the comparison is
    // strict.
    const struct {
        int32_t lateral;
        bool recorded;
    } cases[] = {{-60000, true}, {0, true}, {kOffTrackLateral, false}, {kOffTrackLateral / 2, false}};
    for (const auto& c : cases) {
        pace.distance = 1200000;
        pace.lateral = c.lateral;
        pace.heading = 0x12345678;
        replayRecordCars({}, 0);
        // All cases go into one ring, so each looks at the frame just recorded.
        const ReplayFrameView frame = replayDecode(replayNewestFrame());
        ASSERT_EQ(frame.cars, 3);
        EXPECT_EQ(frame.carEntries()[0] >> 1, 2) << "the leader first";
        EXPECT_EQ(frame.carEntries()[kReplayCarBytes] >> 1, 1);
        const uint8_t* third = frame.carEntries() + 2 * kReplayCarBytes;
        const ReplayCarEntry expected = c.recorded ? replayCarEntry(pace, kPaceCarSlot) : replayPaddingEntry();
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), third)) << c.lateral;
    }
    // The car records and orders are shared state and would otherwise reach later tests.
    carResetModule();
    raceOrdersReset();
}

// The cars a replay offers to follow: the slots its oldest frame names,
// whatever the frame's car count - with or without the pace car's entry, a
// car in several entries once, padding and the pace car never.
TEST_F(Replay, TheCarSlotsAreThoseTheOldestFrameNames) {
    EXPECT_TRUE(replayCarSlots().empty()) << "no ring";
    // Only byte 0 is filled, since the slot list reads nothing else of an entry.
    const auto entry = [](int32_t slot) { return ReplayCarEntry{static_cast<uint8_t>(slot << 1)}; };
    const struct {
        int32_t carsPerFrame;
        std::vector<ReplayCarEntry> cars;
        std::vector<int32_t> slots;
    } cases[] = {
        {3, {entry(2), entry(1), entry(0)}, {1, 2}},        // a race with the pace car's entry
        {2, {entry(2), entry(1)}, {1, 2}},                  // written without it
        {4, {entry(3), replayPaddingEntry(), entry(3)}, {3}}, // padding, a doubled entry
        {2, {}, {}},
    };
    for (const auto& c : cases) {
        makeRing(8000, c.carsPerFrame);
        EXPECT_TRUE(replayCarSlots().empty()) << "no frames";
        Frame f;
        f.cars = c.cars;
        replayRecord(f.parts());
        // A second frame naming only slot 5 shows that the oldest frame alone is read: 5 must not
        // appear in the result.
        f.cars = {entry(5)};
        replayRecord(f.parts());
        EXPECT_EQ(replayCarSlots(), c.slots) << c.carsPerFrame;
        replayFreeBuffer();
    }
}

}  // namespace
