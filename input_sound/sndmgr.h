// SNDMGR - the sound manager: the driver of the chosen back end, the engine,
// skid and other-car loops, the one-shot effects, positional crashes and
// their log for the replay, and the group volumes (see sndmgr.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "input_sound/sndcall.h"
#include "presentation/replay.h"

inline constexpr int32_t kSndEngineId = 4096;
inline constexpr int32_t kSndSkidId = 4097;
inline constexpr int32_t kSndCarFirstId = 4098; // the seven other cars: 4098-4104
inline constexpr int32_t kSndCrashFirstId = 8192; // four crash variants: 8192-8195
inline constexpr int32_t kSndWrenchOnId = 8196;
inline constexpr int32_t kSndWrenchOffId = 8197;
inline constexpr int32_t kSndAirHissId = 8198;
inline constexpr int32_t kSndWhatId = 8199;
inline constexpr int32_t kSndGreetingId = 8200;
inline constexpr int32_t kSndSceneId = 8201;
inline constexpr int kSndCarSlots = 7;
inline constexpr int kSndLogEntries = 9;
inline constexpr int32_t kSndEnginePitchRef = 5357; // the engine loop at its recorded rate
inline constexpr int32_t kSndSkidPitchRef = 5800;

// The files, in the SOUND folder of the home tree (or its archive).
inline constexpr const char* kSndEngineFile = "fullloop.raw";
inline constexpr const char* kSndSkidFile = "skidloop.raw";
inline constexpr const char* kSndEffectFiles[] = {"crash1.raw",   "crash3.raw",   "crash5.raw",  "crash6.raw",
                                                   "wrenchon.raw", "wrenchof.raw", "airhiss.raw", "what.raw"};
inline constexpr const char* kSndGreetingFile = "greeting.raw";

// Sound groups; each volume is its option (26-31) scaled by the master (39).
enum SoundGroup : int { kGroupMusic, kGroupEngine, kGroupSkid, kGroupOtherEngines, kGroupSounds, kGroupAnnouncer,
                        kGroupCount };

// The calls the manager makes of the sound call layer; tests put a recorder
// in their place.
struct SoundCallLayer {
    int32_t (*initDriver)(SoundDriver* driver, int32_t* handle);
    int32_t (*uninitDriver)(int32_t handle, int32_t flag1, int32_t flag2);
    int32_t (*getCaps)(int32_t handle, SoundCaps* caps);
    int32_t (*startSample)(int32_t handle, const SoundSample& sample);
    int32_t (*stopSample)(int32_t handle, int32_t sample);
    void (*setVolume)(int32_t handle, int32_t sample, int32_t value);
    void (*setPan)(int32_t handle, int32_t sample, int32_t value);
    void (*setRate)(int32_t handle, int32_t sample, int32_t value);
    const char* (*errorText)(int32_t code);
};
// nullptr: the real call layer.
void sndSetCallLayer(const SoundCallLayer* calls);

// One other car's engine voice, written by the other-car update on the
// physics task and ramped and read by the sound tick.
struct SoundCarVoice {
    std::atomic<int32_t> pitch{2000}, pitchStep{0}, volume{0}, volumeStep{0}, pan{0x8000};
};
SoundCarVoice& sndCarVoice(int slot);

// The player's engine and skid as the physics leaves them each world step.
void sndSetEngine(int32_t pitch, int32_t pitchStep, int32_t volume);
void sndSetSkid(int32_t pitch, int32_t volume, int32_t volumeStep);

bool sndIsReady();
// The open driver's handle, for the calls the manager does not make itself.
int32_t sndDriverHandle();
// Opens the driver and loads both loops; failures are shown and leave the
// manager not ready, with errFlag cleared.
void sndInit();
// The same without a box: for the intro and the credits, which play silent
// when the sound does not open and leave the telling to the race.
void sndInitQuietly();
void sndShutdown();
int32_t sndLoadEffects(); // 0 or errFlag
void sndFreeEffects();
int32_t sndLoadGreeting();
void sndFreeGreeting();
// The end-of-race scene's sound, a file of the SOUND folder, played once
// at the effects volume (option 30, 0-100 as 0-127, x 256) until stopped;
// without a device or the file nothing plays and the soft error flag is
// clear. Stopping frees it.
void sndPlaySceneSound(const char* name);
void sndStopSceneSound();
void sndApplyVolumes();
int32_t sndGroupVolume(SoundGroup group);
void sndStartRaceSounds();
void sndStopRaceSounds();
// The per-tick service; works on every second call.
void sndTick();
// Level 0..100 for the greeting, 0..400 for the rest: the sample handle, or
// -1 when nothing was started.
int32_t sndPlayEffect(int32_t id, int32_t level);
void sndStopEffect(int32_t handle);
// A crash of intensity 0..127 at a track position, heard from the listener.
void sndPlayCrash(int32_t intensity, int32_t distance, int32_t lateral);
// Once per world step: the ear's place, and a fresh effect log.
void sndSetListener(int32_t distance, int32_t lateral, int32_t heading);
// A logged crash played back, heard from (distance, lateral, heading).
void sndReplayEffectEntry(const ReplaySoundEntry& entry, int32_t distance, int32_t lateral, int32_t heading);
// The crashes logged since the listener was last set, for the recorder.
std::span<const ReplaySoundEntry> sndEffectLog();

// The sound mixer's preview: one sound (the engine, skid or an other-car
// loop, a crash variant or the greeting, by id) started at a sample volume
// (loudness 0..127 x 256) and pan 0x8000, each other-car loop at its own
// rate so that they beat. The handle, or -1 when nothing was started.
int32_t sndPreviewStart(int32_t id, int32_t volume);
// The volume (as above) given to the back end in its own form.
void sndPreviewVolume(int32_t handle, int32_t volume);
void sndPreviewStop(int32_t handle);

void sndRampsBegin();
void sndRampsStep();
void sndRampsEnd();

// The loudness (0..127) and pan (0..0xFFFF) of a crash of `intensity` at
// (distance, lateral), heard at the listener's place; the replay form fades
// with distance its own way.
struct SoundPlacement {
    int32_t loudness, pan;
};
SoundPlacement sndCrashPlacement(int32_t intensity, int32_t distance, int32_t lateral);
int32_t sndReplayLoudness(int32_t intensity, int32_t distance, int32_t lateral, int32_t listenerDistance,
                          int32_t listenerLateral);
// The pan of a world point heard from (x, y) facing `heading`.
int32_t sndBearingPan(int32_t x, int32_t y, int32_t fromX, int32_t fromY, int32_t heading);

// Back to the start-up state, the call layer restored (tests).
void sndReset();
