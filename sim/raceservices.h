// RACESERVICES - what a driving session asks of the layers above the
// simulation: one small interface per service, each named for what the race
// tick, the frame and the race loop need of it (see raceservices.cpp).
//
// The program's start-up installs the implementations (raceSetServices); an
// interface left out keeps its default, which reads no keys, plays and draws
// nothing, loads every art step and never ends the session. The tick's calls
// come from the physics task, the frame's from the main thread.
#pragma once

#include <array>
#include <cstdint>

struct CarSnapshot;
struct ViewState;
struct WorldPose;

enum RaceView : int32_t { kViewCockpit = 0 };

// A part thrown off a car: where (the impact point), its velocity per step
// and the car's heading; a wheel also carries the tyre maker and the wheel's
// angle.
struct LoosePart {
    int32_t carIndex;
    int32_t part;
    int32_t distance, lateral;
    int32_t vx, vy, vz;
    int32_t heading;
    int32_t tyreMaker, wheelAngle;
};

// The race art, loaded in this order and freed in the reverse one.
enum RaceArt : int { kArtCockpit, kArtMirrors, kArtLapInfo, kArtPitBoard, kArtDriverInfo, kArtStandings, kArtPitCrew,
                     kArtCount };

// The keyboard and the driving controls, read by the race keys of each world
// step: pressed since the last query, held now; the function key 1-10
// pressed (0 none). The driver inputs of the step come from the controls,
// are neutral, or hold the brake while a pit stop is asked for.
class RaceKeys {
public:
    virtual ~RaceKeys() = default;
    virtual bool keyPressed(int32_t scan) { (void)scan; return false; }
    virtual bool keyHeld(int32_t scan) { (void)scan; return false; }
    virtual int32_t keyFunctionKey() { return 0; }
    virtual void keyFlush() {}
    virtual void ctrlReadDriverInputs() {}
    virtual void ctrlNeutralInputs() {}
    virtual void ctrlHoldForPitStop() {}
    virtual void ctrlPrepareMapping() {}
    // Option 44 from the steering binding (mouse axis or not), at session start.
    virtual void applySteeringOption() {}
};

// The race sounds: started and stopped with the session and the pause, the
// music held for the session, the other cars' engines heard from the live
// pose and the player's car, the listener moved by each world step.
class RaceSound {
public:
    virtual ~RaceSound() = default;
    virtual void sndStartRaceSounds() {}
    virtual void sndStopRaceSounds() {}
    virtual void musicPause() {}
    virtual void musicUnpause() {}
    virtual void sndUpdateCarEngines(int32_t distance, int32_t lateral, int32_t height, int32_t heading,
                                     int32_t speed, int32_t lateralStep) {
        (void)distance; (void)lateral; (void)height; (void)heading; (void)speed; (void)lateralStep;
    }
    virtual void sndSetListener(int32_t distance, int32_t lateral, int32_t heading) {
        (void)distance; (void)lateral; (void)heading;
    }
    // Every engine sound back to idle when the cars are reset.
    virtual void sndResetEngines() {}
    // A sound effect by id (the pit crew's), volume 0-127.
    virtual void sndPlayEffect(int32_t id, int32_t volume) { (void)id; (void)volume; }
    // A crash of volume 0..127 at a track position.
    virtual void sndPlayCrash(int32_t volume, int32_t distance, int32_t lateral) {
        (void)volume; (void)distance; (void)lateral;
    }
};

// The display and the detail control as the session and its frame use them.
// The 3D views get the smoothed frame pose.
class RaceDisplay {
public:
    virtual ~RaceDisplay() = default;
    virtual void showRaceWindow() {}
    virtual void fadeIn() {}
    // Display buffers the static art must be drawn into.
    virtual int32_t displayBufferCount() { return 2; }
    virtual void selectFullScreenViewport() {}
    virtual void selectUpperViewport() {}
    virtual void spanBuildClipTables() {}
    virtual void drawChaseView(const ViewState& pose) { (void)pose; }
    virtual void drawCockpitView(const ViewState& pose) { (void)pose; }
    virtual void gfxPresentFrame() {}
    virtual void detailApplySettings() {}
    virtual void detailAutoAdjust() {}
    virtual void detailCountTick() {}
    virtual void detailCountFrame() {}
    virtual void detailHandleKeys() {}
};

// The views and the chase camera, the particle effects and the replay.
class RaceCameras {
public:
    virtual ~RaceCameras() = default;
    virtual int32_t currentView() { return kViewCockpit; }
    virtual void camCycleView() {}
    virtual void camChaseTick() {}
    virtual void camChaseInterpolate() {}
    virtual void camChaseSavePrev() {}
    virtual void camChaseSaveCurrent() {}
    // The television cameras back to their first mode (a circuit is set up).
    virtual void camResetTv() {}
    // In a chase view replaces the frame pose by the camera's; the view mode
    // the frame draws.
    virtual int32_t camChasePublish(ViewState& frame) { (void)frame; return currentView(); }
    virtual void updateParticles() {}
    // Sparks and flames at a track position; a car part thrown off (a wheel
    // for parts 0-3) with its velocity and the car's heading.
    virtual void effectSpawnSparks(int32_t distance, int32_t lateral) { (void)distance; (void)lateral; }
    virtual void effectSpawnFlame(int32_t distance, int32_t lateral) { (void)distance; (void)lateral; }
    virtual void effectSpawnLoosePart(const LoosePart& part) { (void)part; }
    // Tyre smoke and dirt off the road at a track position, with the
    // contact patch's velocity per step.
    virtual void effectSpawnSmoke(int32_t distance, int32_t lateral, int32_t vx, int32_t vy) {
        (void)distance; (void)lateral; (void)vx; (void)vy;
    }
    virtual void effectSpawnDust(int32_t distance, int32_t lateral, int32_t vx, int32_t vy) {
        (void)distance; (void)lateral; (void)vx; (void)vy;
    }
    virtual void effectInterpolate() {}
    // The frame's copy of the effects (and the cars it draws), taken in the held section.
    virtual void effectSnapshot() {}
    // A car near the viewer handed to the depth-sorted object list of the frame.
    virtual void effectListAddCar(CarSnapshot& snap, const WorldPose& place, const WorldPose& orientation) {
        (void)snap; (void)place; (void)orientation;
    }
    // The replay: a frame recorded per world step, the recorder emptied.
    virtual void replayRecord() {}
    virtual void replayReset() {}
};

// The pit board (pages F1-F9 and its own keys), the pit stop's picture and
// the race message line.
// The message line's texts the race posts (msgLinePost), by number.
enum RaceMessage : int32_t {
    kMsgPressEsc = 0,
    kMsgWaitingForField = 2,
    kMsgStayBehindCar = 4,
    kMsgStayBehindPace = 5,
    kMsgPitOpen = 7,
    kMsgOneLapToGreen = 8,
    kMsgPitSpeeding = 9,
    kMsgPassedUnderYellow = 11,
    kMsgMustPit = 12,
    kMsgNoFuel = 13,
    kMsgBlownTire = 14,
    kMsgDamagedWheel = 15,
    kMsgBlownEngine = 16,
    kMsgDamagedEngine = 17,
    kMsgYouWon = 20,
    kMsgDisqualified = 23,
};

class RacePitBoard {
public:
    virtual ~RacePitBoard() = default;
    virtual int32_t pitBoardOpenPage() { return 0; }
    virtual void pitBoardOpen(int32_t page) { (void)page; }
    virtual void pitBoardClose() {}
    virtual void pitBoardInvalidate() {}
    virtual void handlePitBoardKeys() {}
    virtual void pitBoardGather() {}
    virtual void pitBoardSnapshot() {}
    virtual void pitBoardDraw() {}
    virtual void pitBoardResetInstructions() {}
    virtual void pitStopSnapshot() {}
    virtual void pitStopDraw() {}
    virtual void msgLineShowToggle(const char* text) { (void)text; }
    virtual void msgLinePost(int32_t messageId) { (void)messageId; }
    // Message 4 with the car number of the car in that slot.
    virtual void msgLineStayBehind(int32_t slot) { (void)slot; }
    // Message 21: the player's finishing place.
    virtual void msgLineFinished(int32_t place) { (void)place; }
    virtual void msgLineTick() {}
    virtual void msgLineClear() {}
    virtual void msgLineDraw() {}
    virtual void drawPauseText(const char* text) { (void)text; }
};

// What saved games keep of the race display (modules 5-8): the driver
// information's mark (its three texts are kept empty), the cockpit's fuel
// smoothing, the lap information box and the flag light.
struct RaceDisplaySave {
    int32_t driverInfoEnabled;
    std::array<int32_t, 4> fuel;      // speed sum, speed average, fuel sum, fuel average
    std::array<int32_t, 6> lapInfo;   // visible, visible drawn, ticks since update, visible before, 2 buffer counts
    std::array<int32_t, 5> flagLight; // ticks, buffer count, frame, animating, finished
};

// The cockpit instruments, mirrors and digital dashboard, the chase view's
// overlays (driver information, flag light, lap information) and the race art.
class RaceInstruments {
public:
    virtual ~RaceInstruments() = default;
    // The display's state for a saved game; the default gives back what the
    // last restore held, so a program without the display keeps it.
    virtual RaceDisplaySave displaySave(const RaceDisplaySave& held) { return held; }
    // A checked state from a saved game, applied now and when the race art loads.
    virtual void displayRestore(const RaceDisplaySave& state) { (void)state; }
    virtual void dashGather() {}
    virtual void cockpitCopyGauges() {}
    virtual void driverInfoSnapshot() {}
    virtual void hudDrawDriverInfo() {}
    virtual void hudDrawFlagLightChase() {}
    virtual void hudDrawLapInfoChase() {}
    virtual void hudInvalidateLapInfo() {}
    virtual void hudResetFlagState() {}
    virtual void mirrorClear() {}
    virtual void mirrorBlit() {}
    virtual void cockpitDrawBitmap() {}
    virtual void cockpitInvalidate() {}
    virtual void cockpitDraw() {}
    virtual void hudDrawFlagLightCockpit() {}
    virtual void hudDrawLapInfoCockpit() {}
    virtual void dashDrawEdgePieces() {}
    // 0 loaded, nonzero failed.
    virtual int loadArt(RaceArt art) { (void)art; return 0; }
    virtual void freeArt(RaceArt art) { (void)art; }
};

// The race weekend around a session: restart's session starters (the grid of
// a race not yet started comes from the qualifying order), the setup model,
// mechanical failures, the standings window's end of the session, and the
// collisions held off during a two-player start wait.
class RaceWeekend {
public:
    virtual ~RaceWeekend() = default;
    virtual bool raceHasStarted() { return true; }
    virtual void startTestingOrPractice() {}
    virtual void startQualifying() {}
    virtual void gridFromQualifyingOrder() {}
    virtual void startRace() {}
    virtual void selectSetupParameterSets() {}
    // Option 22 on and the weekend in Race or Resume Race.
    virtual bool breakdownsApply() { return false; }
    virtual void rollMechanicalFailure() {}
    virtual void collSuspendCarCollisions(int32_t ticks) { (void)ticks; }
};

// The chat overlay of a two-player race; each works on the frame's redraw
// counter, so an overlay can force a full redraw. While the message entry is
// open the keys belong to it.
class RaceChat {
public:
    virtual ~RaceChat() = default;
    virtual void chatOverlayTick(int32_t& state) { (void)state; }
    virtual void chatEntryKeys(int32_t& state) { (void)state; }
    virtual void chatRaceInput(int32_t& state, int32_t layout) { (void)state; (void)layout; }
    virtual void chatEntrySnapshot(int32_t& state) { (void)state; }
    virtual void chatOverlayDraw(int32_t& state) { (void)state; }
    virtual bool chatEntryOpen() { return false; }
};

// The installed services; never null.
struct RaceServices {
    RaceKeys* keys;
    RaceSound* sound;
    RaceDisplay* display;
    RaceCameras* cameras;
    RacePitBoard* pitBoard;
    RaceInstruments* instruments;
    RaceWeekend* weekend;
    RaceChat* chat;
};
const RaceServices& raceServices();
// A null member puts that service's default back. Install before a session starts.
void raceSetServices(const RaceServices& services);
// Every service back to its default (tests).
void raceResetServices();
