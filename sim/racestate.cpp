// RACESTATE - saved-game module 11: the field's words, the player's physics
// words, the running order and position map, then each slot's saved block.
//
// One walk names the fields of the image in file order; the writer puts them
// and the reader takes them back, both at the offsets of the layout table
// (racestate.h), whose sizes the walk checks at compile time. A restore
// decodes into a staged copy and checks it whole before anything changes.
#include "sim/racestate.h"

#include <array>
#include <cstring>
#include <memory>

#include "sim/physics.h"
#include "sim/ringorder.h"
#include "sim/session.h"
#include "sim/standtable.h"
#include "sim/track.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/packing.h"
#include "support/wrap.h"

namespace {

RaceStateWords words{};

// The fields before the cars, as plain values.
struct RaceStateImage {
    int32_t head[kRaceStateHeadWords];
    uint8_t physFlags;
    int32_t physWord[2];
    int32_t physWheel[4];
    std::array<int32_t, kCarSlots> order;
    std::array<int32_t, kCarSlots> map;
};

template <typename Io, typename Image>
void walkRaceState(Io& io, Image& im) {
    io.template words<RaceStateField::Head>(im.head);
    io.template byte<RaceStateField::PhysFlags>(im.physFlags);
    io.template words<RaceStateField::PhysWords>(im.physWord);
    io.template words<RaceStateField::PhysWheels>(im.physWheel);
    io.template words<RaceStateField::RunningOrder>(im.order.data(), im.order.size());
    io.template words<RaceStateField::PositionMap>(im.map.data(), im.map.size());
}

template <RaceStateField F, size_t N>
constexpr void checkSize() {
    static_assert(kRaceStateFieldBytes[static_cast<int>(F)] == N, "the walk and the layout table disagree");
}

class Writer {
public:
    explicit Writer(uint8_t* bytes) : p_(bytes) {}
    template <RaceStateField F, size_t N>
    void words(const int32_t (&values)[N]) {
        checkSize<F, 4 * N>();
        put(raceStateOffset(F), values, N);
    }
    template <RaceStateField F>
    void words(const int32_t* values, size_t n) {
        put(raceStateOffset(F), values, n);
    }
    template <RaceStateField F>
    void byte(uint8_t value) {
        checkSize<F, 1>();
        p_[raceStateOffset(F)] = value;
    }

private:
    void put(size_t at, const int32_t* values, size_t n) {
        for (size_t i = 0; i < n; ++i) packPutI32(p_ + at + 4 * i, values[i]);
    }
    uint8_t* p_;
};

class Reader {
public:
    explicit Reader(const uint8_t* bytes) : p_(bytes) {}
    template <RaceStateField F, size_t N>
    void words(int32_t (&values)[N]) {
        checkSize<F, 4 * N>();
        get(raceStateOffset(F), values, N);
    }
    template <RaceStateField F>
    void words(int32_t* values, size_t n) {
        get(raceStateOffset(F), values, n);
    }
    template <RaceStateField F>
    void byte(uint8_t& value) {
        checkSize<F, 1>();
        value = p_[raceStateOffset(F)];
    }

private:
    void get(size_t at, int32_t* values, size_t n) {
        for (size_t i = 0; i < n; ++i) values[i] = packGetI32(p_ + at + 4 * i);
    }
    const uint8_t* p_;
};

static_assert(kRaceStateFieldBytes[static_cast<int>(RaceStateField::RunningOrder)] == 4 * kCarSlots);
static_assert(kRaceStateFieldBytes[static_cast<int>(RaceStateField::PositionMap)] == 4 * kCarSlots);

uint8_t* carBlock(uint8_t* bytes, int slot) {
    return bytes + raceStateOffset(RaceStateField::Cars) + kCarSavedBlockBytes * static_cast<size_t>(slot);
}
const uint8_t* carBlock(const uint8_t* bytes, int slot) {
    return bytes + raceStateOffset(RaceStateField::Cars) + kCarSavedBlockBytes * static_cast<size_t>(slot);
}

void encodeRaceState(uint8_t* bytes) {
    const CarSessionSetup& s = carSessionSetup();
    const RaceStateWords& v = words;
    RaceStateImage im{};
    im.head[kHeadFinishUp] = v.finishUp;
    im.head[kHeadCarCount] = raceCarCount();
    im.head[kHeadQualifyingBegun] = s.qualifyingBegun;
    im.head[kHeadPlayerEndStage] = v.playerEndStage;
    im.head[kHeadSessionType] = s.sessionType;
    im.head[kHeadRaceClock] = raceClockMs();
    im.head[kHeadCautions] = v.cautions;
    im.head[kHeadPaceHalfLaps] = v.paceHalfLaps;
    im.head[kHeadLeadChanges] = v.leadChanges;
    // A race keeps its own length, which a tool may have set apart from the
    // race-length option; other sessions keep the option's.
    im.head[kHeadRaceLaps] = s.sessionType == kSessionRace ? session().raceLaps : v.raceLaps;
    im.physFlags = raceRoots().player ? raceRoots().player->physFlags : 0;
    std::memcpy(im.physWord, v.physWord, sizeof im.physWord);
    std::memcpy(im.physWheel, v.physWheel, sizeof im.physWheel);
    im.order = raceRunningOrder();
    im.map = racePositionMap();
    Writer out(bytes);
    walkRaceState(out, im);
    for (int i = 0; i < kCarSlots; ++i) carSavedBlockEncode(*raceCar(i), carBlock(bytes, i));
}

// Everything module 11 restores, checked before any of it is used.
struct StagedRaceState {
    RaceStateImage image;
    RaceStateWords words;
    CarRecord cars[kCarSlots];
};

bool decodeRaceState(const uint8_t* bytes, int count, StagedRaceState* st) {
    RaceStateImage& im = st->image;
    Reader in(bytes);
    walkRaceState(in, im);
    if (im.head[kHeadCarCount] != count) return false;
    if (im.head[kHeadSessionType] < 0 || im.head[kHeadSessionType] > kSessionRace) return false;
    if (im.head[kHeadRaceLaps] < 0 || im.head[kHeadRaceLaps] > kRaceMaxLaps) return false;
    RaceStateWords& v = st->words;
    v.finishUp = im.head[kHeadFinishUp];
    v.playerEndStage = im.head[kHeadPlayerEndStage];
    v.cautions = im.head[kHeadCautions];
    v.paceHalfLaps = im.head[kHeadPaceHalfLaps];
    v.leadChanges = im.head[kHeadLeadChanges];
    v.raceLaps = im.head[kHeadRaceLaps];
    std::memcpy(v.physWord, im.physWord, sizeof v.physWord);
    std::memcpy(v.physWheel, im.physWheel, sizeof v.physWheel);
    for (size_t i = 0; i < kCarSlots; ++i) {
        const int32_t slotLimit = static_cast<int>(i) < count ? count : kCarSlots;
        if (im.order[i] < 0 || im.order[i] >= slotLimit) return false;
        if (im.map[i] < 0 || im.map[i] >= kCarSlots) return false;
    }
    const int32_t lap = trackLapLength();
    for (int i = 0; i < kCarSlots; ++i) {
        CarRecord& car = st->cars[i];
        car = *raceCar(i);
        // Slots outside the field keep whatever an earlier, larger session
        // left in them; only their links must stay inside the car array.
        const int linkLimit = i < count ? count : kCarSlots;
        if (!carSavedBlockDecode(carBlock(bytes, i), linkLimit, &car)) return false;
        if (i >= count) continue;
        if (car.distance < 0 || (lap > 0 && car.distance >= lap)) return false;
        // Laps to go count down from the race's length (and on, negated, in
        // practice): never beyond the longest race either way.
        if (car.lapsToGo < -kRaceMaxLaps || car.lapsToGo > 2 * kRaceMaxLaps) return false;
        if (i > kPaceCarSlot && raceRole(i) == kRoleComputer && car.pitInterval <= 0) return false;
    }
    return true;
}

// The saved block's fields of a staged car, queue link included.
void applySavedBlock(CarRecord* car, const CarRecord& staged) {
    car->finished = staged.finished;
    car->distance = staged.distance;
    car->lapsToGo = staged.lapsToGo;
    car->bestLap = staged.bestLap;
    car->sessionTime = staged.sessionTime;
    car->pitCountdown = staged.pitCountdown;
    car->lapsLed = staged.lapsLed;
    car->reasonOut = staged.reasonOut;
    car->cautionLap = staged.cautionLap;
    car->queueAhead = staged.queueAhead;
    std::memcpy(car->followGap, staged.followGap, sizeof car->followGap);
    std::memcpy(car->driverParam, staged.driverParam, sizeof car->driverParam);
    car->damage = staged.damage;
    car->pitInterval = staged.pitInterval;
}

}  // namespace

RaceStateWords& raceStateWords() { return words; }

int32_t raceSaveRaceState(int mode, int32_t version, uint8_t bytes[kRaceStateBytes]) {
    if (version != kSaveVersion) return errFlag;
    const int count = raceCarCount();
    if (mode == 0) {
        encodeRaceState(bytes);
        return errFlag;
    }
    auto staged = std::make_unique<StagedRaceState>();
    if (!decodeRaceState(bytes, count, staged.get())) {
        errFlag = 1;
        return errFlag;
    }
    if (mode == kSaveCheck) return errFlag;
    CarSessionSetup& s = carSessionSetup();
    s.qualifyingBegun = 0;
    raceInitCars();
    if (CarRecord* player = raceRoots().player) raceCarPlace(player, 0, 0);
    physInit(raceRoots().player);
    if (CarRecord* player = raceRoots().player) player->physFlags = staged->image.physFlags;

    s.qualifyingBegun = staged->image.head[kHeadQualifyingBegun];
    s.sessionType = staged->image.head[kHeadSessionType];
    raceSetClock(staged->image.head[kHeadRaceClock]);
    words = staged->words;
    if (s.sessionType == kSessionRace) session().raceLaps = words.raceLaps;
    raceSetOrders(staged->image.order, staged->image.map);
    for (int i = 0; i < kCarSlots; ++i) applySavedBlock(raceCar(i), staged->cars[i]);

    if (s.qualifyingBegun) lapAccounting().rebuildTimingOrder();
    if (raceIsRaceSession()) lapAccounting().reformField();
    // The physics was placed at the line above: in every session the
    // player's car goes on from where its record stands (in a race, its
    // place in the re-formed field), and the drawn poses start from there.
    // A field without a player (the record in the pace car's slot) keeps
    // the physics where it is.
    CarRecord* player = raceRoots().player;
    if (player && player->index != kPaceCarSlot) physPlaceFromCar(player);
    raceResetViewCopies();
    return errFlag;
}

void raceTakeFinishTimes(const StandingsTable& saved, int32_t leaderTime) {
    if (!raceIsRaceSession() || leaderTime <= 0 || leaderTime >= kNoTime) return;
    for (const StandingsRow& row : saved.rows) {
        if (row.carIndex <= kPaceCarSlot || row.carIndex >= raceCarCount()) continue;
        CarRecord* car = raceCar(row.carIndex);
        if (!car->finished || car->reasonOut != kReasonRunning || row.lapsBehind != 0) continue;
        if (row.timeBehind < 0 || row.timeBehind >= kNoTime) continue;
        car->lineTime = wrapAdd(leaderTime, row.timeBehind);
    }
}

RaceShape raceStateShape(const uint8_t bytes[kRaceStateBytes]) {
    RaceStateImage im{};
    Reader in(bytes);
    walkRaceState(in, im);
    return {im.head[kHeadCarCount], im.head[kHeadRaceLaps]};
}

void raceStateReset() { words = RaceStateWords{}; }
