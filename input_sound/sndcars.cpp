// SNDCARS - the other cars' engines.
//
// Every other car is heard through the player car's gearing: a car's speed
// picks a gear on the engine's shift limits (with hysteresis on the way
// down), the gear gives an engine speed and that a pitch; the speed along the
// line of sight bends it. Loudness grows with acceleration (a running mean
// of the speed) and fades with distance. Runs on the physics task; the
// results go to the manager's voices, whose words are atomic.
#include "input_sound/sndcars.h"

#include <algorithm>
#include <cstdlib>

#include "sim/cardyn.h"
#include "sim/options.h"
#include "sim/physics.h"
#include "sim/roster.h"
#include "sim/setup.h"
#include "sim/track.h"
#include "support/fxmath.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kHearingLimit = 31680000;
constexpr int32_t kTopSpeed = 293000;
constexpr int32_t kSoundSpeed = 436000; // the line-of-sight speed that doubles the pitch
// The replay's listener height while the camera is off the followed car,
// and the height its cars are heard at.
constexpr int32_t kReplayHighEar = 180000;
constexpr int32_t kReplayCarHeight = 8500;
constexpr int32_t kPanCentre = 0x8000;

struct EngineRow {
    int32_t pitchScale, upShift, downShift;
};
constexpr EngineRow kEngineRows[3] = {{256, 6250, 3750}, {252, 6400, 3900}, {240, 6750, 3900}};
constexpr int32_t kDefaultGearFactors[6] = {52089, 33396, 22847, 22410, 22410, 22410};

struct State {
    CarEngineSlots slots;
    std::array<int32_t, kCarSlots> engine{};
    const CarRecord* ear = nullptr;
};
State st;

const EngineRow& engineRow(int32_t engine) { return kEngineRows[std::clamp(engine, 0, 2)]; }

int32_t gearFactor(int g) {
    const int32_t* ratios = physCar().ratios;
    return ratios[0] != 0 ? ratios[g] : kDefaultGearFactors[g];
}

int32_t engineRpm(int32_t speed, int g) { return fxMulDiv(speed, gearFactor(g), 512000); }

// The nearness measure of the walk.
int32_t nearness(const CarRecord& car, int32_t distance, int32_t lateral) {
    const int32_t b = std::abs(trackDistDiff(distance, car.distance));
    const int32_t c = std::abs(wrapSub(lateral, car.lateral));
    return b < c ? c + b / 2 : b + c / 2;
}

bool disabled(const CarRecord& car) { return (car.damage & kDamageDisabled) != 0; }

// The N nearest cars on the active ring, walking out both ways from the
// player's car. The walk ends when a cursor comes round to the ear's car
// or to a car the other cursor has already passed, so no car is taken twice.
std::array<CarRecord*, kSndCarSlots> chooseCars(int n, int32_t distance, int32_t lateral) {
    std::array<CarRecord*, kSndCarSlots> chosen{};
    const CarRecord* player = st.ear ? st.ear : raceRoots().player;
    if (!player || !player->activeAhead || player->activeAhead == player) return chosen;
    std::array<bool, kCarSlots> passed{};
    auto seen = [&](const CarRecord* c) {
        return c == player || !c || passed[static_cast<size_t>(std::clamp(c->index, 0, kCarSlots - 1))];
    };
    CarRecord* ahead = player->activeAhead;
    CarRecord* behind = player->activeBehind;
    int taken = 0;
    while (taken < n && !seen(ahead) && !seen(behind)) {
        const bool takeAhead = nearness(*ahead, distance, lateral) < nearness(*behind, distance, lateral);
        CarRecord*& cursor = takeAhead ? ahead : behind;
        passed[static_cast<size_t>(std::clamp(cursor->index, 0, kCarSlots - 1))] = true;
        if (!disabled(*cursor)) chosen[static_cast<size_t>(taken++)] = cursor;
        cursor = takeAhead ? cursor->activeAhead : cursor->activeBehind;
    }
    return chosen;
}

void fadeOut(SoundCarVoice& voice) {
    voice.pitchStep.store(0, std::memory_order_relaxed);
    const int32_t volume = voice.volume.load(std::memory_order_relaxed);
    if (volume < 4) {
        voice.volume.store(0, std::memory_order_relaxed);
        voice.volumeStep.store(0, std::memory_order_relaxed);
    } else {
        voice.volumeStep.store(-volume / 4, std::memory_order_relaxed);
    }
}

struct Listener {
    int32_t distance, lateral, height, heading, speed, lateralSpeed, x, y;
};

// What a car is heard by: its engine, speed and lateral speed, and where it
// is against the listener.
struct HeardCar {
    int32_t engine, speed, lateralSpeed, distance, lateral;
};

struct Heard {
    int32_t pitch, loudness, reach; // reach: the line-of-sight distance (1 at least)
};

// The gear pitch bent by the line-of-sight speed, and the loudness of the
// speed's running mean (louder while accelerating), before any fade.
Heard hearEngine(CarEngineSlot& slot, const HeardCar& car, const Listener& ear) {
    const int32_t v = std::min(std::abs(car.speed), kTopSpeed);
    int32_t pitch = sndGearPitch(v, car.engine, &slot.gearRow);
    int32_t c;
    if (slot.speedFilter < 0) {
        slot.speedFilter = 4 * v;
        c = -1000;
    } else {
        const int32_t q = slot.speedFilter / 4;
        slot.speedFilter = slot.speedFilter - q + v;
        c = slot.speedFilter / 4 - q;
    }
    const int32_t filtered = slot.speedFilter / 4;
    if (filtered < 146500) c += fxMulDiv(filtered, filtered, 44266778);
    c = std::clamp(c, -100, 300);
    const int32_t loudness = (c + 100) / 6 + 40;

    const int32_t dd = trackDistDiff(car.distance, ear.distance);
    const int32_t dl = wrapSub(car.lateral, ear.lateral);
    int32_t h = fxHypot(dd, dl);
    if (h == 0) h = 1;
    const int32_t s = wrapAdd(fxMulDiv(v - ear.speed, dd, h), fxMulDiv(wrapSub(car.lateralSpeed, ear.lateralSpeed), dl, h));
    pitch = fxMulDiv(pitch, wrapAdd(s, kSoundSpeed), kSoundSpeed);
    return {pitch, loudness, h};
}

// The loudness at distance d: `near` over the square of d (in 2^20 units,
// at least `floor`), 0 out of hearing.
int32_t fade(int32_t loudness, int32_t d, int32_t near, int32_t floor) {
    if (d >= kHearingLimit || d < 0) return 0;
    return fxMulDiv(loudness, near / std::max(fxMulShift(d, d, 20), floor), 127);
}

void setVoice(SoundCarVoice& voice, int32_t pitch, int32_t loudness, int32_t pan) {
    voice.pitchStep.store((pitch - voice.pitch.load(std::memory_order_relaxed)) / 4, std::memory_order_relaxed);
    voice.pan.store(pan, std::memory_order_relaxed);
    const int32_t volume = voice.volume.load(std::memory_order_relaxed);
    if (loudness < 4 && volume < 4) {
        voice.volume.store(0, std::memory_order_relaxed);
        voice.volumeStep.store(0, std::memory_order_relaxed);
    } else {
        voice.volumeStep.store((loudness - volume) / 4, std::memory_order_relaxed);
    }
}

int32_t engineOf(int32_t carIndex) { return st.engine[static_cast<size_t>(std::clamp(carIndex, 0, kCarSlots - 1))]; }

void hearCar(CarEngineSlot& slot, SoundCarVoice& voice, const Listener& ear) {
    const CarRecord& car = *slot.car;
    const Heard heard =
        hearEngine(slot, {engineOf(car.index), car.speed, car.lateralStep, car.distance, car.lateral}, ear);
    const int32_t d = wrapAdd(heard.reach, std::abs(wrapSub(car.bodyHeight, ear.height)) / 2);
    setVoice(voice, heard.pitch, fade(heard.loudness, d, 61440000, 512001),
             sndBearingPan(car.pose.x, car.pose.y, ear.x, ear.y, ear.heading));
}

// The replay's other cars: an entry heard and its speeds between the two
// frames of the pair.
bool audible(const ReplayCarPose& e) { return !e.empty && e.slot >= 0 && e.slot < kCarSlots; }

const ReplayCarPose& partner(const std::vector<ReplayCarPose>& other, size_t k, const ReplayCarPose& e) {
    if (k < other.size() && other[k].slot == e.slot) return other[k];
    for (const ReplayCarPose& o : other)
        if (o.slot == e.slot) return o;
    return e;
}

// The path speed between the two frames (the track distance covered scaled
// to the car's line on a curve) and the lateral speed.
HeardCar replayCar(const ReplayCarPose& e, const ReplayCarPose& o, bool otherBefore) {
    const ReplayCarPose& from = otherBefore ? o : e;
    const ReplayCarPose& to = otherBefore ? e : o;
    const int32_t covered = trackDistDiff(from.distance, to.distance);
    const int32_t onLine = arcTerms(e.lateral, 0, sectionRadius(trackSectionAt(e.distance))).inverse;
    const int32_t speed = static_cast<int32_t>(int64_t{covered} * onLine / 4096);
    return {engineOf(e.slot), speed, wrapSub(to.lateral, from.lateral), e.distance, e.lateral};
}

int32_t replayNearness(const ReplayCarPose& e, int32_t distance, int32_t lateral) {
    const int32_t b = std::abs(trackDistDiff(distance, e.distance));
    const int32_t c = std::abs(wrapSub(lateral, e.lateral));
    return b < c ? c + b / 2 : b + c / 2;
}

// Up to n entries of the frame, walking out both ways from the first at or
// past the camera's distance; -1 fills the rest.
std::array<int32_t, kSndCarSlots> chooseEntries(const std::vector<ReplayCarPose>& cars, int n, int32_t cameraDistance,
                                                const Listener& ear) {
    std::array<int32_t, kSndCarSlots> chosen;
    chosen.fill(-1);
    const int32_t m = static_cast<int32_t>(cars.size());
    if (m == 0) return chosen;
    int32_t back = 0;
    for (int32_t k = 0; k < m; ++k)
        if (cars[size_t(k)].distance >= cameraDistance) {
            back = k;
            break;
        }
    int32_t ahead = (back + 1) % m;
    std::vector<bool> taken(size_t(m), false);
    int picked = 0, walked = 0;
    while (picked < n && walked < m) {
        const bool backFree = !taken[size_t(back)], aheadFree = !taken[size_t(ahead)];
        if (!backFree && !aheadFree) break;
        const bool takeBack =
            backFree && (!aheadFree || replayNearness(cars[size_t(back)], ear.distance, ear.lateral) <=
                                           replayNearness(cars[size_t(ahead)], ear.distance, ear.lateral));
        int32_t& cursor = takeBack ? back : ahead;
        taken[size_t(cursor)] = true;
        ++walked;
        if (audible(cars[size_t(cursor)])) chosen[size_t(picked++)] = cursor;
        cursor = takeBack ? (cursor + m - 1) % m : (cursor + 1) % m;
    }
    return chosen;
}

}  // namespace

void sndSetCarEngine(int32_t carIndex, int32_t engine) {
    if (carIndex >= 0 && carIndex < kCarSlots) st.engine[static_cast<size_t>(carIndex)] = engine;
}

void sndSetEarCar(const CarRecord* car) { st.ear = car; }

void sndResetCarEngines() {
    st.slots = CarEngineSlots{};
    for (int32_t slot = 0; slot < kCarSlots; ++slot)
        st.engine[size_t(slot)] = rosterEngineIndex(slot);
}

const CarEngineSlots& sndCarEngineSlots() { return st.slots; }

int32_t sndGearPitch(int32_t speed, int32_t engine, int32_t* gearRow) {
    const EngineRow& row = engineRow(engine);
    const int gears = setupGearCount();
    int g = 0;
    int32_t r = engineRpm(speed, 0);
    while (r >= row.upShift && g < gears - 1) r = engineRpm(speed, ++g);
    if (g > *gearRow || *gearRow - g >= 2) {
        *gearRow = g;
    } else if (*gearRow - g == 1) {
        const int32_t held = engineRpm(speed, *gearRow);
        if (held > row.downShift)
            r = held;
        else
            *gearRow = g;
    }
    r = std::clamp(r, 1000, 10000);
    return fxMulShift(2 * r, row.pitchScale, 8);
}

void sndUpdateCarEngines(int32_t distance, int32_t lateral, int32_t height, int32_t heading, int32_t speed,
                         int32_t lateralSpeed) {
    const int n = std::clamp(getOption(0, OPT_ENGINES_HEARD), 0, kSndCarSlots);
    std::array<CarRecord*, kSndCarSlots> candidates = chooseCars(n, distance, lateral);
    // A car that stays heard keeps its slot.
    for (size_t k = 0; k < candidates.size(); ++k) {
        CarRecord* held = st.slots[k].car;
        if (!held) continue;
        for (size_t j = 0; j < candidates.size(); ++j)
            if (j != k && candidates[j] == held) {
                std::swap(candidates[j], candidates[k]);
                break;
            }
    }
    WorldPose at{};
    trackToWorld(&at, distance, lateral);
    const Listener ear{distance, lateral, height, heading, speed, lateralSpeed, at.x, at.y};
    for (size_t k = 0; k < st.slots.size(); ++k) {
        CarEngineSlot& slot = st.slots[k];
        slot.car = candidates[k];
        SoundCarVoice& voice = sndCarVoice(static_cast<int>(k));
        if (!slot.car) {
            slot.gearRow = -3;
            slot.speedFilter = -1;
            fadeOut(voice);
        } else {
            hearCar(slot, voice, ear);
        }
    }
}

void sndReplayCarEngines(const ReplayRenderFrame& shown, const ReplayRenderFrame& other, bool otherBefore,
                         const ReplayEar& camera) {
    if (!camera.playing) {
        for (int k = 0; k < kSndCarSlots; ++k) fadeOut(sndCarVoice(k));
        return;
    }
    // The listener rides with the followed car, high above it unless the
    // camera sits on it.
    const ReplayCarPose* followed = nullptr;
    for (const ReplayCarPose& e : shown.cars)
        if (e.slot == camera.followedCar && !e.empty) followed = &e;
    Listener ear{camera.cameraDistance, camera.cameraLateral, kReplayHighEar, camera.cameraHeading, 0, 0, 0, 0};
    if (followed) {
        ear.distance = followed->distance;
        ear.lateral = followed->lateral;
        if (camera.onCar) {
            const size_t k = static_cast<size_t>(followed - shown.cars.data());
            const HeardCar self = replayCar(*followed, partner(other.cars, k, *followed), otherBefore);
            ear.speed = self.speed;
            ear.lateralSpeed = self.lateralSpeed;
            ear.height = followed->slot == kPaceCarSlot ? kPaceCarBodyHeight : kCarBodyHeight;
        }
    }
    const int n = std::clamp(getOption(0, OPT_ENGINES_HEARD), 0, kSndCarSlots);
    std::array<int32_t, kSndCarSlots> candidates = chooseEntries(shown.cars, n, camera.cameraDistance, ear);
    // A car that stays heard keeps its slot.
    const auto carOf = [&](int32_t entry) { return entry < 0 ? -1 : shown.cars[size_t(entry)].slot; };
    for (size_t k = 0; k < candidates.size(); ++k) {
        const int32_t held = st.slots[k].replayCar;
        if (held < 0) continue;
        for (size_t j = 0; j < candidates.size(); ++j)
            if (j != k && carOf(candidates[j]) == held) {
                std::swap(candidates[j], candidates[k]);
                break;
            }
    }
    for (size_t k = 0; k < st.slots.size(); ++k) {
        CarEngineSlot& slot = st.slots[k];
        SoundCarVoice& voice = sndCarVoice(static_cast<int>(k));
        const int32_t car = carOf(candidates[k]);
        slot.replayCar = car;
        if (car < 0) {
            slot.gearRow = -3;
            slot.speedFilter = -1;
            fadeOut(voice);
            continue;
        }
        const ReplayCarPose& e = shown.cars[size_t(candidates[k])];
        const Heard heard = hearEngine(slot, replayCar(e, partner(other.cars, size_t(candidates[k]), e), otherBefore), ear);
        const int32_t d = wrapAdd(heard.reach, std::abs(kReplayCarHeight - ear.height) / 2);
        int32_t loudness = fade(heard.loudness, d, 245760000, 1920001);
        // Then fading with the distance from the camera.
        const int32_t l = fxHypot(trackDistDiff(e.distance, camera.cameraDistance), wrapSub(e.lateral, camera.cameraLateral));
        loudness = l > kHearingLimit - 1 || l < 0 ? 0 : fxMulDiv(loudness, 1020000, fxMulShift(l, l, 20) + 1020000);
        setVoice(voice, heard.pitch, loudness, kPanCentre);
    }
}
