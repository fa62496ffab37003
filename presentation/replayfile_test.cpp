#include "presentation/replayfile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "presentation/replay_testing.h"
#include "sim/roster.h"
#include "support/err.h"
#include "support/packing.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Bytes> heldFrames() {
    std::vector<Bytes> out;
    for (const uint8_t* f = replayOldestFrame(); f; f = replayNextFrame(f))
        out.emplace_back(f, f + replayDecode(f).size());
    return out;
}

class ReplayFile : public ::testing::Test {
protected:
    void SetUp() override {
        errClear();
        rosterSetCarSetCount(40);
    }
    void TearDown() override {
        replayFreeBuffer();
        rosterSetCarSetCount(0);
        errClear();
    }
};

// A file read back into a fresh ring holds the same frames and writes the
// same bytes; the header names the oldest frame and the cars per frame.
TEST_F(ReplayFile, RoundTripOfTheWholeRing) {
    replaytest::makeRing(100000, 3);
    replaytest::recordRun(50, 3);
    const Bytes file = replayEncodeFile(replayOldestFrame(), nullptr);
    const std::vector<Bytes> frames = heldFrames();
    ASSERT_EQ(packGetI32(file.data()), 0);
    EXPECT_EQ(packGetI32(file.data() + 4), static_cast<int32_t>(file.size() - 16));
    EXPECT_EQ(packGetI32(file.data() + 12), 3);

    replayFreeBuffer();
    replaytest::makeRing(100000, 1);
    ASSERT_EQ(replayDecodeFile(file), 0);
    EXPECT_EQ(errFlag, 0);
    EXPECT_EQ(heldFrames(), frames);
    EXPECT_EQ(replayCarsPerFrame(), 3);
    EXPECT_EQ(replayFrameNumber(), 0);
    EXPECT_EQ(replayEncodeFile(replayOldestFrame(), nullptr), file);
}

// A small ring that has wrapped: the whole recording and a selection across
// the wrap are written in play order and numbered from the ring's oldest.
TEST_F(ReplayFile, SelectionAcrossTheWrapIsWrittenInPlayOrder) {
    replaytest::makeRing(kReplayMinBytes, 2);
    replaytest::recordRun(300, 2);
    const std::vector<Bytes> frames = heldFrames();
    const int32_t oldest = replayOldestFrameNumber();
    ASSERT_GT(oldest, 0);
    // The selection runs from the fifth frame held to the fifth from the end;
    // the block's frames wrap in between.
    const uint8_t* from = replayFrameAt(oldest + 4);
    const uint8_t* to = replayFrameAt(replayNewestFrameNumber() - 4);
    ASSERT_LT(to, from);
    const Bytes cut = replayEncodeFile(from, to);
    EXPECT_EQ(packGetI32(cut.data() + 8), oldest);
    const Bytes whole = replayEncodeFile(replayOldestFrame(), nullptr);

    replayFreeBuffer();
    replaytest::makeRing(100000, 2);
    ASSERT_EQ(replayDecodeFile(whole), 0);
    EXPECT_EQ(heldFrames(), frames);
    ASSERT_EQ(replayDecodeFile(cut), 0);
    EXPECT_EQ(heldFrames(), std::vector<Bytes>(frames.begin() + 4, frames.end() - 5)); // up to, not with, `to`
    EXPECT_EQ(replayOldestFrameNumber(), oldest);
}

// Damaged files: refused with the ring as it was, or read up to the first
// frame that is cut short or bad, keeping the frames before it.
TEST_F(ReplayFile, DamagedFiles) {
    replaytest::makeRing(100000, 3);
    replaytest::recordRun(10, 3);
    const Bytes good = replayEncodeFile(replayOldestFrame(), nullptr);
    std::vector<size_t> starts; // where each frame starts in the file
    for (size_t at = 16; at < good.size(); at += replayDecode(good.data() + at).size()) starts.push_back(at);
    ASSERT_EQ(starts.size(), 10u);
    const auto i32At = [](size_t at, int32_t v) { return [=](Bytes& b) { packPutI32(b.data() + at, v); }; };
    const auto byteAt = [](size_t at, uint8_t v) { return [=](Bytes& b) { b[at] = v; }; };
    // Frame 6's parts: car entries at its start, its particle count after
    // them (frame 6 has none), its sound count after that.
    const size_t f6 = starts[6], f6n = f6 + 3 * 13, f6m = f6n + 1;
    const size_t f4 = starts[4], f4effect = f4 + 3 * 13 + 1; // frame 4 has one particle
    const size_t f5sound = starts[5] + 3 * 13 + 1 + 2 * 14 + 1; // frame 5: two particles, one sound
    const struct {
        const char* name;
        std::function<void(Bytes&)> damage;
        int result, frames;
        bool flag;
    } cases[] = {
        {"undamaged", [](Bytes&) {}, 0, 10, false},
        {"header under 16 bytes", [](Bytes& b) { b.resize(15); }, 1, -1, true},
        {"first field not 0", i32At(0, 4), 1, -1, true},
        {"cars per frame 0", i32At(12, 0), 1, -1, true},
        {"cars per frame negative", i32At(12, -3), 1, -1, true},
        {"cars per frame above the car set", i32At(12, 41), 1, -1, true},
        {"negative frame number", i32At(8, -1), 1, -1, true},
        {"no frame data", i32At(4, 0), 1, -1, true},
        {"first frame bad", byteAt(16, 100 << 1), 1, -1, true},
        {"last frame cut short", [](Bytes& b) { b.pop_back(); }, 0, 9, false},
        {"bytes short of the last frame", i32At(4, static_cast<int32_t>(good.size() - 17)), 0, 9, false},
        {"bad stored size in frame 6", [&](Bytes& b) { b[starts[7] - 4] ^= 1; }, 0, 6, true},
        {"car index 100 in frame 6", byteAt(f6 + 13, 100 << 1), 0, 6, false},
        {"200 particles in frame 6", byteAt(f6n, 200), 0, 6, false},
        {"10 sounds in frame 6", byteAt(f6m, 10), 0, 6, false},
        {"particle kind 0 in frame 4", byteAt(f4effect, 0), 0, 4, false},
        {"particle kind 22 in frame 4", byteAt(f4effect, 22), 0, 4, false},
        {"smoke at frame 21 in frame 4", byteAt(f4effect + 1, 21), 0, 4, false},
        {"sparks at frame 5 in frame 4", [&](Bytes& b) { b[f4effect] = 3, b[f4effect + 1] = 5; }, 0, 4, false},
        {"a loose part of car 40 in frame 4", [&](Bytes& b) { b[f4effect] = 12, b[f4effect + 1] = 40; }, 0, 4, false},
        {"sound sample 4 in frame 5", byteAt(f5sound, 4), 0, 5, false},
    };
    for (const auto& c : cases) {
        // The ring holds a recording of its own before each load.
        replayReset(2);
        replaytest::recordRun(3, 2);
        const std::vector<Bytes> before = heldFrames();
        Bytes file = good;
        c.damage(file);
        errClear();
        EXPECT_EQ(replayDecodeFile(file), c.result) << c.name;
        EXPECT_EQ(errFlag != 0, c.flag) << c.name;
        if (c.frames < 0) {
            EXPECT_EQ(heldFrames(), before) << c.name;
            continue;
        }
        const std::vector<Bytes> held = heldFrames();
        ASSERT_EQ(held.size(), static_cast<size_t>(c.frames)) << c.name;
        for (size_t k = 0; k < held.size(); ++k)
            EXPECT_EQ(held[k], Bytes(good.begin() + long(starts[k]), good.begin() + long(starts[k] + held[k].size())))
                << c.name << " frame " << k;
    }
}

// A file saved with 20 cars a frame is refused by a car set of 18; a file
// longer than the ring loads the frames that fit.
TEST_F(ReplayFile, CarSetAndRingBoundTheLoad) {
    replaytest::makeRing(100000, 20);
    replaytest::recordRun(200, 20);
    const Bytes file = replayEncodeFile(replayOldestFrame(), nullptr);
    rosterSetCarSetCount(18);
    EXPECT_EQ(replayDecodeFile(file), 1);
    errClear();
    rosterSetCarSetCount(40);
    replayFreeBuffer();
    replaytest::makeRing(kReplayMinBytes, 1);
    ASSERT_EQ(replayDecodeFile(file), 0);
    const size_t frameSize = replayDecode(replayOldestFrame()).size();
    size_t bytes = 0, frames = 0;
    for (const Bytes& f : heldFrames()) bytes += f.size(), ++frames;
    EXPECT_GT(frames, 10u);
    EXPECT_LE(bytes, replayLoadCapacity());
    EXPECT_GT(bytes + frameSize + 2 * 14 + 7, replayLoadCapacity()); // the next frame would not fit
}

// Files in the circuit's folder of a home tree.
class ReplayFileInCircuit : public replaytest::CircuitHome {
  protected:
    static std::string inHome() {
        char cwd[260] = {};
        fileGetCwd(cwd);
        return cwd;
    }
};

// Saved whole or in part in the circuit's folder and read back from there,
// the home folder current again after each; the ring can be refilled from
// the file of a stretch.
TEST_F(ReplayFileInCircuit, SaveAndLoadInTheCircuitsFolder) {
    const std::string home = inHome();
    ASSERT_EQ(replaySaveFull("whole.rpy"), 0);
    EXPECT_EQ(inHome(), home);
    const std::string whole = get("c/TRACKS/OVAL/whole.rpy");
    const Bytes expected = replayEncodeFile(replayOldestFrame(), nullptr);
    EXPECT_EQ(whole, std::string(expected.begin(), expected.end()));

    const struct {
        int32_t first, last, from, frames;
    } cuts[] = {{10, 19, 10, 10}, {0, 0, 0, 1}, {55, 99, 55, 5}, {-5, 2, 0, 3}};
    for (const auto& c : cuts) {
        ASSERT_EQ(replaySaveCut("cut.rpy", c.first, c.last), 0) << c.first;
        const std::vector<Bytes> all = heldFrames();
        ASSERT_EQ(replayLoadFile("cut.rpy"), 0) << c.first;
        EXPECT_EQ(inHome(), home);
        const std::vector<Bytes> loaded = heldFrames();
        ASSERT_EQ(loaded.size(), size_t(c.frames)) << c.first;
        EXPECT_EQ(loaded.front(), all[size_t(c.from)]) << c.first;
        // Back to the whole recording for the next cut.
        ASSERT_EQ(replayLoadFile("whole.rpy"), 0);
        EXPECT_EQ(heldFrames(), all);
    }
}

// A missing or refused file, or a failed save, raises errFlag and leaves
// the ring and the file there as they were.
TEST_F(ReplayFileInCircuit, FailuresLeaveTheRingAndTheFileAsTheyWere) {
    ASSERT_EQ(replaySaveFull("keep.rpy"), 0);
    const std::string kept = get("c/TRACKS/OVAL/keep.rpy");
    const std::vector<Bytes> frames = heldFrames();
    put("c/TRACKS/OVAL/junk.rpy", std::string(40, '\x7f'));
    for (const char* name : {"none.rpy", "junk.rpy"}) {
        errClear();
        EXPECT_EQ(replayLoadFile(name), 1) << name;
        EXPECT_NE(errFlag, 0) << name;
        EXPECT_EQ(heldFrames(), frames) << name;
    }
    errClear();
    EXPECT_EQ(replaySaveFull("NOFOLDER\\keep.rpy"), 1);
    EXPECT_NE(errFlag, 0);
    EXPECT_EQ(get("c/TRACKS/OVAL/keep.rpy"), kept);
    // Nothing to save.
    replayFreeBuffer();
    errClear();
    EXPECT_EQ(replaySaveFull("keep.rpy"), 1);
    EXPECT_EQ(replaySaveCut("keep.rpy", 0, 5), 1);
    EXPECT_EQ(get("c/TRACKS/OVAL/keep.rpy"), kept);
}

}  // namespace
