// DETAIL - graphics details and the automatic detail control.
//
// Each DetailItem has a mode option (0 off, 1 on, 2 automatic; option 3 is
// the combined mode of objects and their textures) and a switch: a bit of
// the detail word or one of the three flags. detailApplySettings sets the
// switches from the modes; the number keys toggle a mode with its switch
// (a key on an automatic detail fixes it); detailAutoAdjust changes one
// automatic switch at a time, every 20th call, walking the priority order
// from rank 0 to raise and from rank 9 to lower.
//
// Threads: the adjustment runs on the physics task while the main thread
// draws with the switches and takes keys, so the word, the flags, the
// Grandstand block, the frame rate, the thresholds and the modes the
// adjustment reads are atomics (relaxed: each is one independent switch,
// and a change takes effect from the next object drawn). The modes are kept
// here as well as in the option store, which belongs to the main thread;
// the keys write both. The priority order is changed only outside sessions.
//
// State: in this file; detailReset restores the start-up values.
#include "graphics/detail.h"

#include "sim/options.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace {

enum Flag : int32_t { FLAG_NONE = -1, FLAG_OBJECTS, FLAG_SKIDS_PAINT, FLAG_SMOKE_DIRT };

struct ItemInfo {
    int32_t option; // mode option
    int32_t bit;    // detail bit, or -1 for a flag
    Flag flag;
    int32_t stringId;
};

constexpr std::array<ItemInfo, kDetailItemCount> kItems = {{
    {OPT_OBJECTS, -1, FLAG_OBJECTS, 5032},
    {OPT_WALL_TEXTURE, 2, FLAG_NONE, 5035},
    {OPT_CAR_TEXTURE, 4, FLAG_NONE, 5037},
    {OPT_OBJECTS, 3, FLAG_NONE, 5033},
    {OPT_HORIZON_TEXTURE, 5, FLAG_NONE, 5036},
    {OPT_GRANDSTAND_TEXTURE, 6, FLAG_NONE, 5034},
    {OPT_SMOKE_DIRT, -1, FLAG_SMOKE_DIRT, 5038},
    {OPT_SKIDS_PAINT, -1, FLAG_SKIDS_PAINT, 5039},
    {OPT_GRASS_TEXTURE, 1, FLAG_NONE, 5030},
    {OPT_ASPHALT_TEXTURE, 0, FLAG_NONE, 5031},
}};

constexpr int32_t kGrandstandBit = 6;
constexpr int32_t kObjectTexturesBit = 3;
constexpr int32_t kAlwaysOnBit = 7;
constexpr int32_t kFirstCountdown = 15, kSecondCountdown = 4;
constexpr int32_t kModeOff = 0, kModeOn = 1, kModeAuto = 2;
constexpr int32_t kObjectsOff = 3; // option 3: objects off

struct Switches {
    std::atomic<uint32_t> word{0xFFFFFFFFu};
    std::array<std::atomic<bool>, 3> flags{true, true, true};
    std::atomic<bool> grandstandBlocked{false};
    std::atomic<int32_t> frameRate{40};
    std::atomic<int32_t> lowRate{13}, highRate{27};
    std::array<std::atomic<int32_t>, OPT_DETAIL_LOW_RATE> modes{}; // by option id 1-9
};

struct Counters {
    int32_t first = kFirstCountdown, second = kSecondCountdown;
    int32_t frames = 0, ticks = 0;
};

struct Snapshot {
    uint32_t bits = 0;
    bool flags[3] = {};
};

Switches sw;
Counters counters; // physics task
Snapshot snapshot;
// Each item at the rank of its number until the option file moves them: a
// file's ranks are applied as moves, which keep the order a permutation
// only when it starts as one.
constexpr std::array<int32_t, kDetailItemCount> kDefaultOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
std::array<int32_t, kDetailItemCount> rankOf = kDefaultOrder;
std::array<int32_t, kDetailItemCount> itemAt = kDefaultOrder;

constexpr auto relaxed = std::memory_order_relaxed;

void resetCounters() {
    counters = Counters{};
}

bool switchOn(int32_t item) {
    const ItemInfo& info = kItems[item];
    return info.bit >= 0 ? detailIsOn(info.bit) != 0 : sw.flags[info.flag].load(relaxed);
}

void setSwitch(int32_t item, bool on) {
    const ItemInfo& info = kItems[item];
    if (info.bit < 0)
        sw.flags[info.flag].store(on, relaxed);
    else if (on)
        detailOn(info.bit);
    else
        detailOff(info.bit);
}

int32_t mode(int32_t option) {
    return sw.modes[option].load(relaxed);
}

void setMode(int32_t option, int32_t value) {
    sw.modes[option].store(value, relaxed);
    setOption(0, option, value);
}

bool automatic(int32_t item) {
    return mode(kItems[item].option) == kModeAuto;
}

void rebuildItemAt() {
    for (int32_t item = 0; item < kDetailItemCount; ++item) itemAt[rankOf[item]] = item;
    optSetDetailRanks(rankOf.data());
}

void raise(int32_t fps) {
    for (int32_t rank = 0; rank < kDetailItemCount; ++rank) {
        const int32_t item = itemAt[rank];
        if (!automatic(item) || switchOn(item)) continue;
        if (item == DETAIL_GRANDSTAND_TEXTURES && sw.grandstandBlocked.load(relaxed)) continue;
        if (item == DETAIL_ASPHALT_TEXTURE && !(sw.lowRate.load(relaxed) < fps / 2)) continue;
        setSwitch(item, true);
        return;
    }
}

void lower() {
    for (int32_t rank = kDetailItemCount - 1; rank >= 0; --rank) {
        const int32_t item = itemAt[rank];
        if (!automatic(item) || !switchOn(item)) continue;
        if (item == DETAIL_GRANDSTAND_TEXTURES && sw.grandstandBlocked.load(relaxed)) continue;
        setSwitch(item, false);
        return;
    }
}

// A key on a plain item: an item that is on (fixed, or automatic and on)
// goes off, else on; either way its mode is fixed.
void toggle(int32_t item) {
    const int32_t option = kItems[item].option;
    const int32_t m = mode(option);
    const bool off = m != kModeOff && (m == kModeOn || switchOn(item));
    setMode(option, off ? kModeOff : kModeOn);
    setSwitch(item, !off);
}

// Key 3: objects with textures -> objects without -> no objects -> both.
void cycleObjects() {
    auto texturesOff = [] { setMode(OPT_OBJECTS, kModeOff), detailOff(kObjectTexturesBit); };
    auto objectsOff = [] {
        setMode(OPT_OBJECTS, kObjectsOff);
        sw.flags[FLAG_OBJECTS].store(false, relaxed);
    };
    auto bothOn = [] {
        setMode(OPT_OBJECTS, kModeOn);
        detailOn(kObjectTexturesBit);
        sw.flags[FLAG_OBJECTS].store(true, relaxed);
    };
    switch (mode(OPT_OBJECTS)) {
    case kModeOn:
        texturesOff();
        break;
    case kModeOff:
        objectsOff();
        break;
    case kObjectsOff:
        bothOn();
        break;
    default:
        if (detailIsOn(kObjectTexturesBit))
            texturesOff();
        else if (sw.flags[FLAG_OBJECTS].load(relaxed))
            objectsOff();
        else
            bothOn();
        break;
    }
}

} // namespace

int32_t detailItemStringId(int32_t item) {
    return item >= 0 && item < kDetailItemCount ? kItems[item].stringId : 0;
}

void detailOff(int32_t bit) {
    if (bit < 0)
        sw.word.store(0, relaxed);
    else if (bit < 32)
        sw.word.fetch_and(~(1u << bit), relaxed);
}

void detailOn(int32_t bit) {
    if (bit < 0)
        sw.word.store(0xFFFFFFFFu, relaxed);
    else if (bit < 32)
        sw.word.fetch_or(1u << bit, relaxed);
}

int32_t detailIsOn(int32_t bit) {
    return bit >= 0 && bit < 32 && (sw.word.load(relaxed) >> bit & 1u) ? 1 : 0;
}

uint32_t detailWord() {
    return sw.word.load(relaxed);
}
void detailSetWord(uint32_t word) {
    sw.word.store(word, relaxed);
}
bool detailObjectsOn() {
    return sw.flags[FLAG_OBJECTS].load(relaxed);
}
bool detailSkidsPaintOn() {
    return sw.flags[FLAG_SKIDS_PAINT].load(relaxed);
}
bool detailSmokeDirtOn() {
    return sw.flags[FLAG_SMOKE_DIRT].load(relaxed);
}

void detailApplySettings() {
    resetCounters();
    for (int32_t option = OPT_GRASS_TEXTURE; option <= OPT_SKIDS_PAINT; ++option)
        sw.modes[option].store(getOption(0, option), relaxed);
    sw.lowRate.store(getOption(0, OPT_DETAIL_LOW_RATE), relaxed);
    sw.highRate.store(getOption(0, OPT_DETAIL_HIGH_RATE), relaxed);

    sw.flags[FLAG_OBJECTS].store(mode(OPT_OBJECTS) != kObjectsOff, relaxed);
    sw.flags[FLAG_SMOKE_DIRT].store(mode(OPT_SMOKE_DIRT) != kModeOff, relaxed);
    sw.flags[FLAG_SKIDS_PAINT].store(mode(OPT_SKIDS_PAINT) != kModeOff, relaxed);
    uint32_t word = 1u << kAlwaysOnBit;
    for (int32_t item = 0; item < kDetailItemCount; ++item) {
        const ItemInfo& info = kItems[item];
        if (info.bit < 0 || mode(info.option) == kModeOff) continue;
        if (info.bit == kGrandstandBit && sw.grandstandBlocked.load(relaxed)) continue;
        word |= 1u << info.bit;
    }
    sw.word.store(word, relaxed);
}

void detailSetFrameRate(int32_t fps) {
    sw.frameRate.store(fps, relaxed);
}
int32_t detailFrameRate() {
    return sw.frameRate.load(relaxed);
}
void detailCountFrame() {
    ++counters.frames;
}
void detailCountTick() {
    ++counters.ticks;
}

void detailAutoAdjust() {
    if (--counters.first >= 0) return;
    if (--counters.second >= 0) return;
    const int32_t fps = sw.frameRate.load(relaxed);
    if (fps >= sw.highRate.load(relaxed)) raise(fps);
    if (fps < sw.lowRate.load(relaxed)) lower();
    resetCounters();
}

void detailHandleKeys(bool (*pressed)(int32_t scanCode)) {
    // Scan codes 2-10 are the keys 1-9; each maps to the item it toggles.
    constexpr std::array<int32_t, 9> kKeyItem = {
        DETAIL_GRASS_TEXTURE,       DETAIL_ASPHALT_TEXTURE, DETAIL_OBJECTS,
        DETAIL_GRANDSTAND_TEXTURES, DETAIL_WALL_TEXTURE,    DETAIL_HORIZON_TEXTURE,
        DETAIL_CAR_TEXTURE,         DETAIL_SMOKE_DIRT,      DETAIL_SKIDS_PAINT};
    for (int32_t key = 1; key <= 9; ++key) {
        if (!pressed(key + 1)) continue;
        const int32_t item = kKeyItem[key - 1];
        if (item == DETAIL_OBJECTS)
            cycleObjects();
        else if (item != DETAIL_GRANDSTAND_TEXTURES || !sw.grandstandBlocked.load(relaxed))
            toggle(item);
    }
}

void detailAllOn() {
    for (auto& flag : sw.flags) flag.store(true, relaxed);
    detailOn(-1);
}

void detailSaveState() {
    snapshot.bits = sw.word.load(relaxed) & 0x3FFu;
    for (int i = 0; i < 3; ++i) snapshot.flags[i] = sw.flags[i].load(relaxed);
}

void detailRestoreState() {
    sw.word.store((sw.word.load(relaxed) & ~0x3FFu) | snapshot.bits, relaxed);
    for (int i = 0; i < 3; ++i) sw.flags[i].store(snapshot.flags[i], relaxed);
}

void detailAllowFeature6() {
    sw.grandstandBlocked.store(false, relaxed);
    if (getOption(0, OPT_GRANDSTAND_TEXTURE) != kModeOff) detailOn(kGrandstandBit);
}

void detailBlockFeature6() {
    detailOff(kGrandstandBit);
    sw.grandstandBlocked.store(true, relaxed);
}

void detailResetPriority() {
    for (int32_t i = 0; i < kDetailItemCount; ++i) rankOf[i] = i;
    rebuildItemAt();
}

void detailSetPriority(int32_t item, int32_t rank) {
    // Ranks from a damaged option file are ignored rather than indexed with.
    if (item < 0 || item >= kDetailItemCount || rank < 0 || rank >= kDetailItemCount) return;
    const int32_t old = rankOf[item];
    for (int32_t& r : rankOf) {
        if (rank < old && r >= rank && r < old)
            ++r;
        else if (rank > old && r > old && r <= rank)
            --r;
    }
    rankOf[item] = rank;
    rebuildItemAt();
}

int32_t detailFeatureAtRank(int32_t rank) {
    return rank >= 0 && rank < kDetailItemCount ? itemAt[rank] : -1;
}

void detailGetPriorities(int32_t* ranks) {
    for (int32_t i = 0; i < kDetailItemCount; ++i) ranks[i] = rankOf[i];
}

void detailSetPriorities(const int32_t* ranks) {
    // Moved to their ranks from the first rank down, each move leaves the
    // ranks above it alone, so an order comes out as it was given.
    std::array<int32_t, kDetailItemCount> items = kDefaultOrder;
    std::stable_sort(items.begin(), items.end(), [&](int32_t a, int32_t b) { return ranks[a] < ranks[b]; });
    const std::array<int32_t, kDetailItemCount> wanted = [&] {
        std::array<int32_t, kDetailItemCount> copy{};
        for (int32_t i = 0; i < kDetailItemCount; ++i) copy[i] = ranks[i];
        return copy;
    }();
    for (int32_t item : items) detailSetPriority(item, wanted[item]);
}

void detailReset() {
    sw.word.store(0xFFFFFFFFu, relaxed);
    for (auto& flag : sw.flags) flag.store(true, relaxed);
    sw.grandstandBlocked.store(false, relaxed);
    sw.frameRate.store(40, relaxed);
    sw.lowRate.store(13, relaxed);
    sw.highRate.store(27, relaxed);
    for (auto& m : sw.modes) m.store(kModeAuto, relaxed);
    resetCounters();
    snapshot = {};
    for (int32_t i = 0; i < kDetailItemCount; ++i) rankOf[i] = itemAt[i] = i;
}
