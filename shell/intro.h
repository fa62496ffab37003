// INTRO - the intro the game plays while it starts: the recorded race
// "intro.rp1" on LAKEVIEW replayed in the race window through the replay
// scene, television and car cameras switched at fixed frames, the title
// picture between passes, the music "intro.raw" from frame 170 until it runs
// out, until a key, a mouse button or a joystick button ends it (see
// intro.cpp).
#pragma once

#include <cstdint>
#include <span>

inline constexpr char kIntroTrack[] = "LAKEVIEW";
inline constexpr char kIntroReplay[] = "intro.rp1";
inline constexpr char kLowTitlePicture[] = "copy.pcx"; // the title in the 320x200 modes

// Frames of a pass (ticks since the replay began, two per replay frame).
inline constexpr int32_t kIntroMusicFrame = 170;
inline constexpr int32_t kIntroLastFrame = 2078;

struct IntroCamera {
    int32_t frame, car, mode; // mode: presentation/camera.h's CameraMode
};
std::span<const IntroCamera> introCameraSchedule();

// What a pass's steps do to the world around them.
class IntroStage {
  public:
    virtual ~IntroStage() = default;
    virtual void selectCamera(int32_t car, int32_t mode) = 0;
    // The next replay frame decoded and the half frame toward it built.
    virtual void halfFrame() = 0;
    virtual void fullFrame() = 0;
    // The music's feeding step, its start, and whether a buffer still plays
    // (see input_sound/sndmusic.h); called only for a pass with music.
    virtual void feedMusic() = 0;
    virtual void startMusic() = 0;
    virtual bool musicPlaying() = 0;
};

// The state of a pass. With music the pass is over when the music has run
// out; without it at its last frame: the music counts as started at frame
// 170 and as run out at frame 2078.
struct IntroPass {
    bool music = false; // the music opened
    int32_t frame = 0;
    bool half = true; // the next step builds a half frame
    bool musicStarted = false, musicPlaying = false;
};
// One step: the music fed, the camera of the schedule's frame, a half or a
// full replay frame, the frame counted and the frame's events.
void introStep(IntroPass& pass, IntroStage& stage);
// The music has started and no buffer plays.
bool introPassOver(const IntroPass& pass);

// The intro in the open race display on the circuit loaded (LAKEVIEW, its
// palette set): passes until a key, a mouse button, a joystick button or
// the application's end. 1 with the soft error flag when the replay cannot
// be read; 0 when it ran.
int RunIntroSequence();
