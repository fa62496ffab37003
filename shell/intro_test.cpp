// The intro's pass on a stepping clock: the cameras it switches to, the
// music it feeds and starts, and when the pass ends.
#include "shell/intro.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for the game's stage and logs the calls of introStep. Only the frame builders advance
// steps, and introStep selects cameras before it builds, so a cut made at frame 186 is logged with
// 186 steps.
class RecordingStage : public IntroStage {
  public:
    struct Cut {
        int32_t step, car, mode;
        bool operator==(const Cut&) const = default;
    };
    void selectCamera(int32_t car, int32_t mode) override { cuts.push_back({steps, car, mode}); }
    void halfFrame() override {
        ++halves;
        ++steps;
        // This half is already counted and its full frame is not: at the third half frame, halves
        // is 3 and fulls 2.
        EXPECT_EQ(halves, fulls + 1) << "a half frame before each full one";
    }
    void fullFrame() override {
        ++fulls;
        ++steps;
    }
    // The music plays from its start until the step `musicEnds`.
    void feedMusic() override { ++feeds; }
    void startMusic() override {
        ++starts;
        startStep = steps;
    }
    // introStep asks this before it builds the step's frame, so steps counts the earlier steps
    // only. With musicEnds 600 the 601st call sees 600 and answers false, which is why the cases
    // below expect one step more than musicEnds.
    bool musicPlaying() override { return starts > 0 && steps < musicEnds; }
    std::vector<Cut> cuts;
    int32_t steps = 0, halves = 0, fulls = 0;
    int32_t feeds = 0, starts = 0, startStep = -1, musicEnds = 0;
};

TEST(Intro, APassCutsToEachScheduledCameraAtItsFrameAndEndsAtFrame2078) {
    RecordingStage stage;
    IntroPass pass;
    int32_t steps = 0;
    while (!introPassOver(pass)) {
        introStep(pass, stage);
        // The bound turns an endless pass into a failure; it must stay above the longest pass
        // expected here, 3001 steps.
        ASSERT_LT(++steps, 5000) << "the pass never ends";
    }
    EXPECT_EQ(steps, kIntroLastFrame);
    EXPECT_EQ(pass.frame, kIntroLastFrame);
    // 2078 is even, so a silent pass ends on a full frame, with 1039 of each kind.
    EXPECT_EQ(stage.halves, kIntroLastFrame / 2);
    EXPECT_EQ(stage.fulls, kIntroLastFrame / 2);
    // The camera log is the schedule: 16 cuts, each at its frame.
    const auto schedule = introCameraSchedule();
    ASSERT_EQ(schedule.size(), 16u);
    ASSERT_EQ(stage.cuts.size(), schedule.size());
    for (size_t i = 0; i < schedule.size(); ++i)
        EXPECT_EQ(stage.cuts[i], (RecordingStage::Cut{schedule[i].frame, schedule[i].car, schedule[i].mode})) << i;
    EXPECT_EQ(stage.cuts.front(), (RecordingStage::Cut{0, 8, 0}));
    EXPECT_EQ(stage.cuts.back(), (RecordingStage::Cut{1704, 6, 0}));
}

TEST(Intro, TheMusicMarksGoOnAtFrame170AndThePassIsOverOnlyAtItsEnd) {
    RecordingStage stage;
    IntroPass pass;
    while (pass.frame < kIntroMusicFrame - 1) introStep(pass, stage);
    // After 169 steps the frame count is 169; the next step raises it to 170 and sets both marks,
    // although this pass has no music.
    EXPECT_FALSE(pass.musicStarted);
    introStep(pass, stage);
    EXPECT_TRUE(pass.musicStarted);
    EXPECT_TRUE(pass.musicPlaying);
    // The loop stops at frame 2077, leaving the step that ends the pass to be checked by itself.
    while (pass.frame < kIntroLastFrame - 1) {
        introStep(pass, stage);
        ASSERT_FALSE(introPassOver(pass)) << pass.frame;
    }
    introStep(pass, stage);
    EXPECT_TRUE(introPassOver(pass));
}

TEST(Intro, WithMusicThePassEndsWhenTheMusicRunsOutNotAtItsLastFrame) {
    const struct {
        int32_t musicEnds, steps;
    } cases[] = {
        {600, 601},                        // shorter than the replay
        {3000, 3001},                      // longer: the replay runs on past frame 2078
        {kIntroMusicFrame, kIntroMusicFrame + 1}, // nothing to play: over at the first look
    };
    for (const auto& c : cases) {
        RecordingStage stage;
        stage.musicEnds = c.musicEnds;
        IntroPass pass;
        pass.music = true;
        int32_t steps = 0;
        while (!introPassOver(pass)) {
            introStep(pass, stage);
            ASSERT_LT(++steps, 5000) << "the pass never ends";
        }
        EXPECT_EQ(steps, c.steps) << c.musicEnds;
        // The closing step feeds too, because introStep feeds before it asks whether the music
        // still plays.
        EXPECT_EQ(stage.feeds, steps) << "fed at every step";
        EXPECT_EQ(stage.starts, 1);
        EXPECT_EQ(stage.startStep, kIntroMusicFrame) << "started as frame 170 is counted";
    }
}

TEST(Intro, WithoutMusicNothingIsFedOrStarted) {
    RecordingStage stage;
    IntroPass pass;
    while (!introPassOver(pass)) introStep(pass, stage);
    // The pass ended through its own marks at frames 170 and 2078, without calling the stage's
    // music methods.
    EXPECT_EQ(stage.feeds, 0);
    EXPECT_EQ(stage.starts, 0);
}

} // namespace
