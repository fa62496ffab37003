// SNDMGR - the sound manager.
//
// The physics task writes the engine, skid and other-car words and the
// crashes; the sound tick runs on whichever thread dispatches the ticks and
// takes one snapshot of the shared words per working tick. The shared words
// are relaxed atomics: each is a value in its own right and a tick that sees
// one of them a step late only plays that step later. Everything else
// (samples, handles, the log and listener) belongs to the caller's thread
// of the moment as the dispatch hands over, so it needs no lock.
//
// Loop pitch is an engine speed: 5357 plays the engine loop at its recorded
// rate (5800 the skid loop). The mixer takes it as a 16.16 rate, DirectSound
// as a frequency in Hz; loudness 0..127 becomes the mixer's volume x 256 or
// DirectSound's attenuation curve.
#include "input_sound/sndmgr.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "input_sound/snddsound.h"
#include "sim/options.h"
#include "sim/track.h"
#include "support/err.h"
#include "support/file.h"
#include "support/fxmath.h"
#include "support/lib.h"
#include "support/wrap.h"

namespace {

// Entries 0..3 are the crash variants, picked by fxRandom() & 3 in sndPlayCrash.
constexpr int kEffects = 8;
// A mile of 5280 feet makes 6000 units to the foot. The limit also keeps the falloff formulas in
// range: 31680000 squared and shifted right by 20 is about 957 million, which still fits in 32
// bits.
constexpr int32_t kHearingLimit = 31680000; // a mile
constexpr int32_t kLoopFlags = SAMPLE_LOOP | SAMPLE_RATE | SAMPLE_VOLUME;
constexpr int32_t kCarLoopFlags = kLoopFlags | SAMPLE_PAN;
constexpr int32_t kEffectFlags = SAMPLE_VOLUME | SAMPLE_PAN;

const SoundCallLayer kRealCalls = {sosInitDriver, sosUninitDriver, sosGetCaps, sosStartSample, sosStopSample,
                                   sosSetVolume,  sosSetPan,       sosSetRate, sosErrorText};

// sample.data points into data, so the vector must not be resized or freed while the sample, or a
// copy of it, is in use. The car loops are such copies of the engine's sample.
struct Loaded {
    std::vector<uint8_t> data;
    SoundSample sample;
};

// What the physics shares with the sound tick.
struct Shared {
    std::atomic<int32_t> enginePitch{2000}, enginePitchStep{0}, engineVolume{0};
    std::atomic<int32_t> skidPitch{8192}, skidVolume{0}, skidVolumeStep{0};
    std::array<SoundCarVoice, kSndCarSlots> cars;
};

// Plain copies of the shared words, so that updateLoops works from one reading per tick. Car
// entries past the number of cars heard keep their old values.
struct Snapshot {
    int32_t enginePitch = 2000, engineVolume = 0, skidPitch = 8192, skidVolume = 0;
    std::array<int32_t, kSndCarSlots> carPitch{}, carVolume{}, carPan{};
};

// The initial values are also the reset state, since sndReset assigns a fresh Manager. ready means
// that the driver is open and both loops are loaded; almost all calls to the driver depend on it.
struct Manager {
    const SoundCallLayer* calls = &kRealCalls;
    bool ready = false, raceOn = false, loopsStarted = false, rampsOn = false;
    bool tickToggle = false;
    SoundDriver driver;
    int32_t driverHandle = 0;
    Loaded engine, skid;
    std::array<SoundSample, kSndCarSlots> carLoops;
    std::array<Loaded, kEffects> effects;
    Loaded greeting, scene;
    int32_t sceneHandle = -1;
    bool effectsLoaded = false, greetingLoaded = false;
    int32_t engineHandle = 0, skidHandle = 0;
    std::array<int32_t, kSndCarSlots> carHandles{};
    std::array<int32_t, kGroupCount> groups{};
    Snapshot snap;
    std::array<ReplaySoundEntry, kSndLogEntries> log{};
    int32_t logCount = 0;
    // Loudness of the last crash let through, and how many more sndSetListener calls it holds back
    // crashes that are not clearly louder.
    int32_t holdLevel = 0, holdTicks = 0;
    int32_t listenerDistance = 0, listenerLateral = 0, listenerHeading = 0, listenerX = 0, listenerY = 0;
};

Shared shared;
Manager m;

int32_t master() { return getOption(0, OPT_MASTER_VOLUME); }
// The clamp keeps the option usable as a bound for the per-car arrays.
int32_t carsHeard() { return std::clamp(getOption(0, OPT_ENGINES_HEARD), 0, kSndCarSlots); }
bool directSound() { return sndGetBackEnd() == 0; }

// The whole file from the home tree's SOUND folder (errFlag on failure).
bool loadRaw(const char* name, Loaded* out) {
    out->data.clear();
    // The current directory is left in SOUND afterwards, so a caller that needs another one has to
    // change it back.
    if (fileChdir(libHomeDir()) != 0 || fileChdir("SOUND") != 0) {
        errFlag = 1;
        return false;
    }
    const FileHandle h = fileOpen(name);
    if (h == -1) {
        errFlag = 1;
        return false;
    }
    const int32_t size = fileSize(h);
    if (size > 0) {
        out->data.resize(static_cast<size_t>(size));
        int32_t got = 0;
        // A read may return less than asked, so it repeats until the size is reached or a read
        // gives nothing. What did arrive is kept and the vector cut to it; only an empty result
        // counts as a failure.
        while (got < size) {
            const int32_t n = fileRead(h, out->data.data() + got, size - got);
            if (n <= 0) break;
            got += n;
        }
        out->data.resize(static_cast<size_t>(got));
    }
    fileClose(h);
    if (out->data.empty()) {
        errFlag = 1;
        return false;
    }
    // Set only after the last resize, which could have moved the bytes.
    out->sample.data = out->data.data();
    out->sample.length = static_cast<uint32_t>(out->data.size());
    return true;
}

void freeLoaded(Loaded* l) {
    l->data.clear();
    // clear() alone keeps the capacity; this asks for the memory to be given back.
    l->data.shrink_to_fit();
    l->sample.data = nullptr;
    l->sample.length = 0;
}

void prepareLoops() {
    m.engine.sample.id = kSndEngineId;
    m.skid.sample.id = kSndSkidId;
    for (Loaded* l : {&m.engine, &m.skid}) {
        l->sample.loopCount = -1;
        l->sample.flags = kLoopFlags;
        l->sample.rate = 0x10000;
    }
    // The car loops share the engine's bytes and differ in id and flags, so the engine sample must
    // be loaded and set up before it is copied here.
    for (int k = 0; k < kSndCarSlots; ++k) {
        SoundSample& s = m.carLoops[static_cast<size_t>(k)];
        s = m.engine.sample;
        s.id = kSndCarFirstId + k;
        s.flags = kCarLoopFlags;
        s.pan = 0x8000;
    }
}

void resetRampValues() {
    // Pitch 2000 is the lowest that updateLoops passes on for an engine, volume 0 is silence and
    // pan 0x8000 is the centre.
    shared.enginePitch = 2000;
    shared.skidPitch = 8192;
    shared.enginePitchStep = 0;
    shared.engineVolume = 0;
    shared.skidVolume = 0;
    shared.skidVolumeStep = 0;
    for (SoundCarVoice& v : shared.cars) {
        v.pitch = 2000;
        v.pitchStep = 0;
        v.volume = 0;
        v.volumeStep = 0;
        v.pan = 0x8000;
    }
}

void takeSnapshot() {
    m.snap.enginePitch = shared.enginePitch.load(std::memory_order_relaxed);
    m.snap.engineVolume = shared.engineVolume.load(std::memory_order_relaxed);
    m.snap.skidPitch = shared.skidPitch.load(std::memory_order_relaxed);
    m.snap.skidVolume = shared.skidVolume.load(std::memory_order_relaxed);
    const int n = carsHeard();
    for (int k = 0; k < n; ++k) {
        const SoundCarVoice& v = shared.cars[static_cast<size_t>(k)];
        m.snap.carPitch[static_cast<size_t>(k)] = v.pitch.load(std::memory_order_relaxed);
        m.snap.carVolume[static_cast<size_t>(k)] = v.volume.load(std::memory_order_relaxed);
        m.snap.carPan[static_cast<size_t>(k)] = v.pan.load(std::memory_order_relaxed);
    }
}

// One loop's pitch and loudness to the back end.
void setLoop(int32_t handle, int32_t pitch, int32_t volume, int32_t reference) {
    // With reference 5357, pitch 10714 becomes 22050 Hz for DirectSound and 0x20000 for the mixer,
    // double speed in both. Volume 127 becomes attenuation 0 or 32512.
    if (directSound()) {
        m.calls->setRate(m.driverHandle, handle, fxMulDiv(pitch, 11025, reference));
        m.calls->setVolume(m.driverHandle, handle, dsndVolume(volume));
    } else {
        m.calls->setRate(m.driverHandle, handle, fxMulDiv(0x10000, pitch, reference));
        m.calls->setVolume(m.driverHandle, handle, volume * 256);
    }
}

void updateLoops() {
    if (!m.ready || !m.loopsStarted || master() == 0) return;
    const int32_t engineGroup = m.groups[kGroupEngine];
    if (engineGroup != 0) {
        const int32_t p = std::clamp(m.snap.enginePitch, 2000, 20000);
        // At a group volume of 100 the divisor 400 leaves a quarter of the loudness: 127 becomes a
        // little under 32. Full loudness would take a group volume of 400.
        setLoop(m.engineHandle, p, fxMulDiv(m.snap.engineVolume, engineGroup, 400), kSndEnginePitchRef);
    }
    const int32_t skidGroup = m.groups[kGroupSkid];
    if (skidGroup != 0) {
        // DirectSound gets the skid pitch held to 2000..20000 and the volume to at most 127; the
        // mixer gets both as the snapshot has them.
        if (directSound())
            setLoop(m.skidHandle, std::clamp(m.snap.skidPitch, 2000, 20000),
                    fxMulDiv(std::min(m.snap.skidVolume, 127), skidGroup, 400), kSndSkidPitchRef);
        else
            setLoop(m.skidHandle, m.snap.skidPitch, fxMulDiv(m.snap.skidVolume, skidGroup, 400), kSndSkidPitchRef);
    }
    const int32_t carGroup = m.groups[kGroupOtherEngines];
    if (carGroup == 0) return;
    const int n = carsHeard();
    for (int k = 0; k < n; ++k) {
        const size_t s = static_cast<size_t>(k);
        const int32_t p = std::clamp(m.snap.carPitch[s], 2000, 20000);
        // The divisor 500 below puts other cars a fifth under the player's engine: 127 at group
        // volume 100 gives about 25 rather than 32.
        const int32_t level = directSound() ? std::min(m.snap.carVolume[s], 127) : m.snap.carVolume[s];
        setLoop(m.carHandles[s], p, fxMulDiv(level, carGroup, 500), kSndEnginePitchRef);
        m.calls->setPan(m.driverHandle, m.carHandles[s], directSound() ? dsndPan(m.snap.carPan[s]) : m.snap.carPan[s]);
    }
}

void raceSoundsOn() {
    if (!m.ready) return;
    m.raceOn = true;
    // The group volumes are cached, so they are worked out again here for option changes to take
    // effect in this race.
    sndApplyVolumes();
    if (master() != 0) {
        m.engineHandle = m.calls->startSample(m.driverHandle, m.engine.sample);
        m.skidHandle = m.calls->startSample(m.driverHandle, m.skid.sample);
        const int n = carsHeard();
        for (int k = 0; k < n; ++k)
            m.carHandles[static_cast<size_t>(k)] = m.calls->startSample(m.driverHandle, m.carLoops[static_cast<size_t>(k)]);
    }
    m.loopsStarted = true;
}

void raceSoundsOff() {
    if (!m.ready) return;
    m.raceOn = false;
    if (master() != 0) {
        m.calls->stopSample(m.driverHandle, m.engineHandle);
        m.calls->stopSample(m.driverHandle, m.skidHandle);
        const int n = carsHeard();
        for (int k = 0; k < n; ++k) m.calls->stopSample(m.driverHandle, m.carHandles[static_cast<size_t>(k)]);
    }
    m.loopsStarted = false;
}

int32_t startEffect(const Loaded& effect, int32_t volume, int32_t pan) {
    if (effect.data.empty()) return -1;
    // Working on a copy leaves the loaded sample as it was. Volume and pan stay in the mixer's
    // scale for both back ends, because dsndStartSample converts them itself, whereas
    // dsndSetVolume and dsndSetPan expect device units.
    SoundSample s = effect.sample;
    s.flags = kEffectFlags;
    s.loopCount = 0;
    s.volume = volume;
    s.pan = pan;
    return m.calls->startSample(m.driverHandle, s);
}

// Positional play of a crash variant at a loudness and pan.
void playPositional(int variant, int32_t loudness, int32_t pan) {
    const int32_t sounds = m.groups[kGroupSounds];
    if (!m.ready || master() == 0 || !m.raceOn || sounds == 0 || !m.effectsLoaded) return;
    startEffect(m.effects[static_cast<size_t>(variant)], fxMulDiv(loudness, sounds, 400) * 256, pan);
}

int32_t distanceBetween(int32_t distance, int32_t lateral, int32_t fromDistance, int32_t fromLateral) {
    // The distance is measured in track coordinates, along the track and across it, not between
    // world positions.
    return fxHypot(std::abs(trackDistDiff(distance, fromDistance)), wrapSub(fromLateral, lateral));
}

// The live path from the loudness on: played when it beats the hold.
void crashAt(int variant, int32_t loudness, int32_t pan) {
    // With no hold, a crash needs a loudness of at least 17 to be heard. After one of 40, the next
    // must reach 57 until the hold runs out, and it then starts a new hold of 12. The hold is set
    // before playPositional checks the volumes, so a muted crash takes it too.
    if (loudness > m.holdLevel + 16) {
        m.holdLevel = loudness;
        m.holdTicks = 12;
        playPositional(variant, loudness, pan);
    }
}

}  // namespace

// The table is kept by pointer, so it must outlive its use. Set it before sndInit, because the
// driver handle belongs to the layer that opened it; sndReset goes back to the real calls.
void sndSetCallLayer(const SoundCallLayer* calls) { m.calls = calls ? calls : &kRealCalls; }

// The caller writes the slot's atomics directly. A slot out of range lands on the nearest valid
// one, so -1 changes car 0.
SoundCarVoice& sndCarVoice(int slot) { return shared.cars[static_cast<size_t>(std::clamp(slot, 0, kSndCarSlots - 1))]; }

void sndSetEngine(int32_t pitch, int32_t pitchStep, int32_t volume) {
    // The three stores are separate, so a tick may see the new pitch with the old step. The pitch
    // is not limited here; updateLoops does that when it plays it.
    shared.enginePitch.store(pitch, std::memory_order_relaxed);
    shared.enginePitchStep.store(pitchStep, std::memory_order_relaxed);
    shared.engineVolume.store(std::clamp(volume, 0, 127), std::memory_order_relaxed);
}

void sndSetSkid(int32_t pitch, int32_t volume, int32_t volumeStep) {
    shared.skidPitch.store(pitch, std::memory_order_relaxed);
    shared.skidVolume.store(std::clamp(volume, 0, 127), std::memory_order_relaxed);
    shared.skidVolumeStep.store(volumeStep, std::memory_order_relaxed);
}

bool sndIsReady() { return m.ready; }

int32_t sndDriverHandle() { return m.driverHandle; }

namespace {

// Opens the driver and loads both loops; on failure, with `tell`, the box
// and the log line say why.
void openDriver(bool tell) {
    if (m.ready) return;
    m.driver = SoundDriver{};
    m.driver.rate = 11025;
    const int32_t code = m.calls->initDriver(&m.driver, &m.driverHandle);
    if (code != 0) {
        if (tell) {
            const char* text = m.calls->errorText(code);
            dbgPrintf("Digital Sound Device Initialization Error : %s\n", text ? text : "");
            errorBox("Unable to init SOS SFX System.  Verify sound card settings in setup.exe.\n");
        }
        // Every way out clears the error state, which loadRaw may have set, so a failure shows
        // only in sndIsReady.
        errClear();
        return;
    }
    SoundCaps caps;
    m.calls->getCaps(m.driverHandle, &caps);
    if (!loadRaw(kSndEngineFile, &m.engine)) {
        if (tell) errorBox("Couldn't read engine sound.  Incomplete installation?\n");
        // Each failure undoes what was opened so far, because sndShutdown does nothing while ready
        // is false.
        m.calls->uninitDriver(m.driverHandle, 1, 1);
        errClear();
        return;
    }
    if (!loadRaw(kSndSkidFile, &m.skid)) {
        if (tell) errorBox("Couldn't read skid sound.  Incomplete installation?\n");
        freeLoaded(&m.engine);
        m.calls->uninitDriver(m.driverHandle, 1, 1);
        errClear();
        return;
    }
    // Both files must be loaded by now, as the car loops copy the engine's data pointer and
    // length. ready is set last, when everything it stands for is in place.
    prepareLoops();
    m.ready = true;
    errClear();
}

} // namespace

void sndInit() { openDriver(true); }

void sndInitQuietly() { openDriver(false); }

void sndShutdown() {
    if (!m.ready) return;
    // Sounds are stopped while their bytes and the driver still exist. The effects and the
    // greeting have their own free calls, which do nothing once ready is false, so those must come
    // before this.
    if (m.raceOn) raceSoundsOff();
    sndStopSceneSound();
    freeLoaded(&m.engine);
    freeLoaded(&m.skid);
    m.calls->uninitDriver(m.driverHandle, 1, 1);
    m.ready = false;
}

int32_t sndLoadEffects() {
    m.logCount = 0;
    m.holdLevel = m.holdTicks = 0;
    if (!m.ready) {
        errFlag = 1;
        return errFlag;
    }
    for (int k = 0; k < kEffects; ++k) {
        Loaded& e = m.effects[static_cast<size_t>(k)];
        if (!loadRaw(kSndEffectFiles[k], &e)) {
            // Loading is all or nothing: one file that fails frees those already read.
            for (Loaded& l : m.effects) freeLoaded(&l);
            return errFlag;
        }
        e.sample.id = kSndCrashFirstId + k;
    }
    m.effectsLoaded = true;
    return 0;
}

void sndFreeEffects() {
    if (!m.ready) return;
    for (Loaded& l : m.effects) freeLoaded(&l);
    m.effectsLoaded = false;
}

int32_t sndLoadGreeting() {
    if (!m.ready) {
        errFlag = 1;
        return errFlag;
    }
    if (!loadRaw(kSndGreetingFile, &m.greeting)) return errFlag;
    m.greeting.sample.id = kSndGreetingId;
    m.greetingLoaded = true;
    return 0;
}

void sndFreeGreeting() {
    if (!m.ready) return;
    freeLoaded(&m.greeting);
    m.greetingLoaded = false;
}

void sndPlaySceneSound(const char* name) {
    // The old sound has to stop first, since loadRaw reuses the storage it plays from.
    sndStopSceneSound();
    const bool loaded = m.ready && loadRaw(name, &m.scene);
    // Goes back from SOUND to the home folder whether or not the load worked. A scene without its
    // sound file is simply silent, so the error is cleared as well.
    fileChdir(libHomeDir());
    errClear();
    if (!loaded) return;
    m.scene.sample.id = kSndSceneId;
    // Taken straight from the option, without the master volume: 100 gives 127 x 256 = 32512.
    const int32_t effects = std::clamp(getOption(0, OPT_VOLUME_FIRST + int(kGroupSounds)), 0, 100);
    m.sceneHandle = startEffect(m.scene, fxMulDiv(effects, 127, 100) * 256, 0x7FFF);
}

void sndStopSceneSound() {
    if (m.scene.data.empty()) return;
    if (m.ready && m.sceneHandle >= 0) m.calls->stopSample(m.driverHandle, m.sceneHandle);
    m.sceneHandle = -1;
    freeLoaded(&m.scene);
}

void sndApplyVolumes() {
    const int32_t mv = master();
    // Both factors are percentages: an option of 80 under a master volume of 50 gives 40.
    for (int g = 0; g < kGroupCount; ++g) m.groups[static_cast<size_t>(g)] = fxMulDiv(getOption(0, OPT_VOLUME_FIRST + g), mv, 100);
}

int32_t sndGroupVolume(SoundGroup group) { return m.groups[static_cast<size_t>(group)]; }

void sndStartRaceSounds() {
    // The shared words go back to idle before the loops start, so the first working tick does not
    // pick up the last race's values.
    sndRampsBegin();
    raceSoundsOn();
}

void sndStopRaceSounds() {
    raceSoundsOff();
    sndRampsEnd();
}

void sndTick() {
    // Only every second call does any work, starting with the first after a reset, so ramp steps
    // apply once per two calls. The ramps move before the snapshot so that updateLoops plays this
    // tick's values, and the driver's service runs outside races too.
    m.tickToggle = !m.tickToggle;
    if (!m.tickToggle) return;
    sndRampsStep();
    takeSnapshot();
    if (m.ready && m.driver.service) m.driver.service();
    if (m.raceOn) updateLoops();
}

int32_t sndPlayEffect(int32_t id, int32_t level) {
    if (!m.ready || master() == 0) return -1;
    const int32_t announcer = m.groups[kGroupAnnouncer];
    const bool greeting = id == kSndGreetingId;
    // The greeting may play outside a race or with the sounds group at 0, as long as the announcer
    // volume is not 0. Other effects need both the race and the sounds group.
    if (!m.raceOn || m.groups[kGroupSounds] == 0) {
        if (!greeting || announcer == 0) return -1;
    }
    // Divided by 100 rather than the 400 used for effects below, so at the same level the greeting
    // is four times as strong.
    if (greeting) return startEffect(m.greeting, fxMulDiv(level, announcer, 100) * 256, 0x7FFF);
    const int32_t k = id - kSndCrashFirstId;
    if (k < 0 || k >= kEffects || !m.effectsLoaded) return -1;
    return startEffect(m.effects[static_cast<size_t>(k)], fxMulDiv(level, announcer, 400) * 256, 0x7FFF);
}

int32_t sndPreviewStart(int32_t id, int32_t volume) {
    // A preview needs no race and ignores the master and group volumes; its volume is already in
    // the mixer's scale of 0..0x7FFF.
    if (!m.ready) return -1;
    const int32_t car = id - kSndCarFirstId, crash = id - kSndCrashFirstId;
    SoundSample s;
    if (id == kSndEngineId || id == kSndSkidId) {
        s = (id == kSndEngineId ? m.engine : m.skid).sample;
        s.rate = 0x10000;
    } else if (car >= 0 && car < kSndCarSlots) {
        // 0x10000, then alternately 32 higher and lower, a step further each pair.
        s = m.carLoops[static_cast<size_t>(car)];
        // Cars 0 to 4 get offsets of 0, +32, -32, +64 and -64, which tells apart loops that share
        // the same bytes.
        const int32_t step = 32 * ((car + 1) / 2);
        s.rate = 0x10000 + (car % 2 ? step : -step);
    } else if (crash >= 0 && crash < 4 && m.effectsLoaded) {
        return startEffect(m.effects[static_cast<size_t>(crash)], volume, 0x8000);
    } else if (id == kSndGreetingId && m.greetingLoaded) {
        return startEffect(m.greeting, volume, 0x8000);
    } else {
        return -1;
    }
    if (s.data == nullptr) return -1;
    s.volume = volume;
    s.pan = 0x8000;
    return m.calls->startSample(m.driverHandle, s);
}

void sndPreviewVolume(int32_t handle, int32_t volume) {
    if (!m.ready) return;
    m.calls->setVolume(m.driverHandle, handle, directSound() ? dsndVolume(volume >> 8) : volume);
}

void sndPreviewStop(int32_t handle) {
    if (m.ready && handle >= 0) m.calls->stopSample(m.driverHandle, handle);
}

void sndStopEffect(int32_t handle) {
    if (m.ready && master() != 0 && m.groups[kGroupSounds] != 0) m.calls->stopSample(m.driverHandle, handle);
}

int32_t sndBearingPan(int32_t x, int32_t y, int32_t fromX, int32_t fromY, int32_t heading) {
    // Unsigned arithmetic lets the angle wrap at a full turn of 2^32. A bearing a quarter turn
    // from the heading gives angle 0 and pan 0, the opposite side gives 0xFFFF, and a difference
    // of zero or half a turn gives 0x8000, the centre.
    const uint32_t angle = fxAtan2(wrapSub(x, fromX), wrapSub(y, fromY)) - static_cast<uint32_t>(heading) - 0x40000000u;
    const int32_t a = static_cast<int32_t>(angle);
    // Negated as unsigned because 0x80000000 has no positive signed counterpart. That value shifts
    // down to 0x10000, one past the range, hence the cap below.
    const uint32_t magnitude = a < 0 ? 0u - angle : angle;
    const uint32_t pan = magnitude >> 15;
    return pan >= 0x10000 ? 0xFFFF : static_cast<int32_t>(pan);
}

SoundPlacement sndCrashPlacement(int32_t intensity, int32_t distance, int32_t lateral) {
    const int32_t e = distanceBetween(distance, lateral, m.listenerDistance, m.listenerLateral);
    WorldPose at{};
    trackToWorld(&at, distance, lateral);
    SoundPlacement p;
    p.pan = sndBearingPan(at.x, at.y, m.listenerX, m.listenerY, m.listenerHeading);
    // At distance 0 the quotient is 153600000 / 1200001 = 127, so the intensity comes through
    // unchanged; without the final 1 it would be 128. Where the shifted square reaches 1200000 the
    // quotient is 63, about half.
    p.loudness = e >= kHearingLimit ? 0 : fxMulDiv(intensity, 153600000 / (fxMulShift(e, e, 20) + 1200001), 127);
    return p;
}

int32_t sndReplayLoudness(int32_t intensity, int32_t distance, int32_t lateral, int32_t listenerDistance,
                          int32_t listenerLateral) {
    const int32_t e = distanceBetween(distance, lateral, listenerDistance, listenerLateral);
    if (e > kHearingLimit - 1) return 0;
    // Falls off more slowly than the live curve: half the intensity is left where the shifted
    // square reaches 3000000.
    return fxMulDiv(intensity, 3000000, fxMulShift(e, e, 20) + 3000000);
}

void sndPlayCrash(int32_t intensity, int32_t distance, int32_t lateral) {
    // A crash that finds the log full is neither logged nor played. One that the hold keeps silent
    // is still logged, with its raw intensity, because replay works out loudness for its own
    // listener.
    if (m.logCount >= kSndLogEntries) return;
    const int variant = static_cast<int>(fxRandom() & 3);
    const SoundPlacement p = sndCrashPlacement(intensity, distance, lateral);
    crashAt(variant, p.loudness, p.pan);
    m.log[static_cast<size_t>(m.logCount++)] =
        replaySoundEntry(static_cast<uint8_t>(variant), distance, lateral, static_cast<uint8_t>(std::clamp(intensity, 0, 255)));
}

void sndSetListener(int32_t distance, int32_t lateral, int32_t heading) {
    // Each call starts a new log, so sndEffectLog has to be read before the next one. The crash
    // hold is also counted down here, not in sndTick.
    m.logCount = 0;
    if (m.holdTicks > 0 && --m.holdTicks == 0) m.holdLevel = 0;
    m.listenerDistance = distance;
    m.listenerLateral = lateral;
    m.listenerHeading = heading;
    WorldPose at{};
    trackToWorld(&at, distance, lateral);
    m.listenerX = at.x;
    m.listenerY = at.y;
}

void sndReplayEffectEntry(const ReplaySoundEntry& entry, int32_t distance, int32_t lateral, int32_t heading) {
    // Bytes 1..3 hold the distance without its low 8 bits, lowest byte first: 0x34, 0x12, 0 gives
    // 0x123400. Bytes 4 and 5 hold the lateral the same way but signed, so 0xFF, 0xFF gives -256.
    const int32_t at = static_cast<int32_t>((uint32_t{entry[1]} | uint32_t{entry[2]} << 8 | uint32_t{entry[3]} << 16) << 8);
    const int32_t side = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int16_t>(entry[4] | entry[5] << 8)) << 8);
    // This first falloff is for the viewpoint passed in; the result then serves as the intensity
    // for the second one, against the current listener.
    const int32_t loudness = sndReplayLoudness(entry[6], at, side, distance, lateral);
    WorldPose point{}, ear{};
    trackToWorld(&point, at, side);
    trackToWorld(&ear, distance, lateral);
    const int32_t pan = sndBearingPan(point.x, point.y, ear.x, ear.y, heading);
    // The live path from the loudness on, against the current listener.
    const SoundPlacement live = sndCrashPlacement(loudness, at, side);
    // The pan comes from the viewpoint passed in, not from live.pan. The mask keeps the variant
    // within the four crash effects.
    crashAt(entry[0] & 3, live.loudness, pan);
}

// The span looks into the manager's own array, so later crashes and sndSetListener change what it
// stands for; copy entries that must last.
std::span<const ReplaySoundEntry> sndEffectLog() { return {m.log.data(), static_cast<size_t>(m.logCount)}; }

void sndRampsBegin() {
    resetRampValues();
    m.rampsOn = true;
}

void sndRampsEnd() {
    resetRampValues();
    m.rampsOn = false;
}

void sndRampsStep() {
    if (!m.rampsOn) return;
    // The engine pitch is kept to 16 bits, so 65500 plus a step of 100 wraps to 64. Car pitches
    // use the full 32 bits.
    const uint16_t pitch = static_cast<uint16_t>(shared.enginePitch.load(std::memory_order_relaxed) +
                                                 shared.enginePitchStep.load(std::memory_order_relaxed));
    shared.enginePitch.store(pitch, std::memory_order_relaxed);
    shared.skidVolume.store(std::clamp(shared.skidVolume.load(std::memory_order_relaxed) +
                                           shared.skidVolumeStep.load(std::memory_order_relaxed),
                                       0, 127),
                            std::memory_order_relaxed);
    for (SoundCarVoice& v : shared.cars) {
        v.pitch.store(wrapAdd(v.pitch.load(std::memory_order_relaxed), v.pitchStep.load(std::memory_order_relaxed)),
                      std::memory_order_relaxed);
        // Clamping after every step ends a fade at silence: volume 5 with step -8 becomes 0 and
        // stays there.
        v.volume.store(std::clamp(v.volume.load(std::memory_order_relaxed) + v.volumeStep.load(std::memory_order_relaxed),
                                  0, 127),
                       std::memory_order_relaxed);
    }
}

void sndReset() {
    if (m.ready) {
        freeLoaded(&m.engine);
        freeLoaded(&m.skid);
        // The driver is closed through the current call layer, before the assignment below
        // replaces it. The shared words live outside the Manager and need their own reset.
        m.calls->uninitDriver(m.driverHandle, 1, 1);
    }
    m = Manager{};
    resetRampValues();
}
