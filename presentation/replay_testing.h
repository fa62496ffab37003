// Replay frames for the tests of playback and replay files: car, particle
// and sound entries from plain values, and a ring of a given size.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "presentation/replay.h"
#include "sim/car.h"
#include "sim/roster.h"
#include "sim/tracklist.h"
#include "support/fgmem.h"
#include "support/hometree_testing.h"

namespace replaytest {

// A car entry: slot, distance, lateral and heading in full units.
inline ReplayCarEntry car(int32_t slot, int32_t distance, int32_t lateral = 0, uint32_t heading = 0) {
    CarRecord c{};
    c.distance = distance;
    c.lateral = lateral;
    c.heading = static_cast<int32_t>(heading);
    return replayCarEntry(c, slot);
}

struct Frame {
    std::vector<ReplayCarEntry> cars;
    std::vector<ReplayEffectEntry> effects;
    std::vector<ReplaySoundEntry> sounds;
    uint8_t flags = 0;
    void record() const { replayRecord({cars, effects, sounds, flags}); }
};

// A ring of `size` bytes recording `carsPerFrame` cars.
inline void makeRing(int32_t size, int32_t carsPerFrame) {
    memSetAvail(size);
    ASSERT_EQ(replayCreateBuffer(0), 0);
    replayReset(carsPerFrame);
}

// `count` frames of `cars` cars moving kStep units a frame, car k (slot
// k + 1) starting k x kApart ahead; frame f holds f % 3 particles and f % 2 sounds.
inline constexpr int32_t kStep = 1024, kApart = 10240;
inline void recordRun(int32_t count, int32_t cars, int32_t firstFrame = 0) {
    for (int32_t f = firstFrame; f < firstFrame + count; ++f) {
        Frame frame;
        for (int32_t k = 0; k < cars; ++k) frame.cars.push_back(car(k + 1, kApart * k + kStep * f, 256 * k));
        for (int32_t p = 0; p < f % 3; ++p)
            frame.effects.push_back(replayEffectEntry({uint8_t(1 + p), 0, 5000 * f, 0, 0, 0, 0, 0, 4096, 0}));
        if (f % 2) frame.sounds.push_back(replaySoundEntry(1, 1000 * f, 0, 90));
        frame.flags = static_cast<uint8_t>(f % 16);
        frame.record();
    }
}

// A home tree with one circuit, OVAL, current (the working folder the home
// folder) and a ring of 60 recorded frames of 3 cars: for replay files.
class CircuitHome : public HomeTree {
  protected:
    static constexpr int32_t kFrames = 60;
    void SetUp() override {
        HomeTree::SetUp();
        trackListReset();
        rosterSetCarSetCount(40);
        put("c/TRACKS/OVAL/OVAL.txt", "TNAME Oval\r\n");
        ASSERT_EQ(libInit(), 0);
        ASSERT_EQ(trackScanDirs(), 0);
        ASSERT_EQ(fileChdir(libHomeDir()), 0);
        makeRing(100000, 3);
        recordRun(kFrames, 3);
    }
    void TearDown() override {
        replayFreeBuffer();
        rosterSetCarSetCount(0);
        trackListReset();
        HomeTree::TearDown();
    }
};

}  // namespace replaytest
