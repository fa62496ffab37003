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

void hearCar(CarEngineSlot& slot, SoundCarVoice& voice, const Listener& ear) {
    const CarRecord& car = *slot.car;
    const int32_t v = std::min(std::abs(car.speed), kTopSpeed);
    const int32_t engine = st.engine[static_cast<size_t>(std::clamp(car.index, 0, kCarSlots - 1))];
    int32_t pitch = sndGearPitch(v, engine, &slot.gearRow);

    // Loudness from the speed's running mean: louder while accelerating.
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
    int32_t loudness = (c + 100) / 6 + 40;

    // The line-of-sight speed bends the pitch.
    const int32_t dd = trackDistDiff(car.distance, ear.distance);
    const int32_t dl = wrapSub(car.lateral, ear.lateral);
    int32_t h = fxHypot(dd, dl);
    if (h == 0) h = 1;
    const int32_t s = wrapAdd(fxMulDiv(v - ear.speed, dd, h), fxMulDiv(wrapSub(car.lateralStep, ear.lateralSpeed), dl, h));
    pitch = fxMulDiv(pitch, wrapAdd(s, kSoundSpeed), kSoundSpeed);

    const int32_t d = wrapAdd(h, std::abs(wrapSub(car.bodyHeight, ear.height)) / 2);
    if (d >= kHearingLimit || d < 0)
        loudness = 0;
    else
        loudness = fxMulDiv(loudness, 61440000 / std::max(fxMulShift(d, d, 20), 512001), 127);

    voice.pitchStep.store((pitch - voice.pitch.load(std::memory_order_relaxed)) / 4, std::memory_order_relaxed);
    voice.pan.store(sndBearingPan(car.pose.x, car.pose.y, ear.x, ear.y, ear.heading), std::memory_order_relaxed);
    const int32_t volume = voice.volume.load(std::memory_order_relaxed);
    if (loudness < 4 && volume < 4) {
        voice.volume.store(0, std::memory_order_relaxed);
        voice.volumeStep.store(0, std::memory_order_relaxed);
    } else {
        voice.volumeStep.store((loudness - volume) / 4, std::memory_order_relaxed);
    }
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
