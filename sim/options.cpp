// OPTIONS - the option store.
//
// One OptionsBlock holds every setting that is neither in a saved game nor in
// a control-settings file: 49 integer options by id, the car-set folder
// (option 19, a short name or a long path), the automatic-detail priority and
// the replay memory size. "gameopts.cfg" is the block packed field by field
// (optionsBlockDesc, 1277 bytes); a file of any other size is refused whole.
//
// Values that size or index something elsewhere (the car field of 40 slots,
// the seven engine-sound slots, the screen modes, the volumes, ...) are
// brought into their ranges whenever they enter the store, by setOption and
// by optLoadFile, so a damaged file or saved game cannot push them out. Texts loaded from the file
// are terminated within their fields.
//
// State: the block and the hooks, in this file; main thread only. optReset
// restores the defaults.
#include "sim/options.h"

#include "support/err.h"
#include "support/fgmem.h"
#include "support/file.h"
#include "support/lib.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace {

constexpr std::array<PackField, 54> makeDesc() {
    std::array<PackField, 54> d{};
    size_t n = 0;
    auto value = [&](int32_t id) {
        d[n++] = {4, int32_t(offsetof(OptionsBlock, values) + 4 * size_t(id)), 0};
    };
    for (int32_t id = 1; id <= 13; ++id) value(id);
    value(51);
    for (int32_t id = 14; id <= 18; ++id) value(id);
    d[n++] = {OPT_NAME_SIZE, int32_t(offsetof(OptionsBlock, carSetName)), 0};
    for (int32_t id = 20; id <= 45; ++id) value(id);
    d[n++] = {4 * OPT_DETAIL_ITEMS, int32_t(offsetof(OptionsBlock, detailRank)), 0};
    for (int32_t id = 47; id <= 50; ++id) value(id);
    d[n++] = {4, int32_t(offsetof(OptionsBlock, replayMemoryKb)), 0};
    d[n++] = {OPT_PATH_SIZE, int32_t(offsetof(OptionsBlock, carSetPath)), 0};
    d[n++] = {0, int32_t(sizeof(OptionsBlock)), 0};
    return d;
}

constexpr std::array<PackField, 54> kDesc = makeDesc();

OptionsBlock defaults() {
    OptionsBlock b{};
    const int32_t values[OPT_COUNT] = {
        0,                                             // 0: no option
        2,   2,   2,   2,   2,   2,   2,   2, 2,       // 1-9 detail
        1,   1,   1,   1,                              // 10-13
        13,  27,  85,  10,  0,                         // 14-18
        0,                                             // 19: text
        32,  0,   0,   0,   6,   3,                    // 20-25
        100, 100, 100, 100, 100, 100, 3,               // 26-32
        0,   0,   700, 0,   0,   0,   100, 1, 1, 0, 0, // 33-43
        0,   1,                                        // 44-45
        0,                                             // 46: no option
        1,   0,   0,   2,   0,                         // 47-51
    };
    std::memcpy(b.values, values, sizeof values);
    std::strcpy(b.carSetName, "CARS95");
    for (int32_t i = 0; i < OPT_DETAIL_ITEMS; ++i) b.detailRank[i] = i;
    b.replayMemoryKb = 1024;
    return b;
}

// Options first..last keep values lo..hi. The volumes are percentages that
// the sound code turns into indices of its attenuation table.
struct Range {
    int32_t first, last, lo, hi;
};
constexpr Range kRanges[] = {
    {OPT_OBJECTS, OPT_OBJECTS, 0, 3},
    {OPT_CAR_COUNT, OPT_CAR_COUNT, 1, 40},
    {OPT_CAR_DAMAGE, OPT_CAR_DAMAGE, 0, 2},
    {OPT_CARS_AHEAD, OPT_CARS_BEHIND, 0, 39},
    {OPT_VOLUME_FIRST, OPT_VOLUME_LAST, 0, 100},
    {OPT_ENGINES_HEARD, OPT_ENGINES_HEARD, 0, 7},
    {OPT_MASTER_VOLUME, OPT_MASTER_VOLUME, 0, 100},
    {OPT_DASH_PAGE, OPT_DASH_PAGE, 0, 2},
    {OPT_SOUND_BACK_END, OPT_DISPLAY_BACK_END, 0, 2},
    {OPT_SCREEN_MODE, OPT_SCREEN_MODE, 0, 2},
    // The realism settings a saved game restores, bounded a little beyond
    // the dialog's spin controls: the physics and the weather compute with
    // them.
    {OPT_OPPONENT_STRENGTH, OPT_OPPONENT_STRENGTH, 0, 1000},
    {OPT_RACE_LENGTH, OPT_RACE_LENGTH, 1, 100},
    {OPT_TEMPERATURE, OPT_TEMPERATURE, -1000, 2000},
    {OPT_WIND_SPEED, OPT_WIND_SPEED, 0, 2000},
};
OptionsBlock block = defaults();
OptionHooks hooks{};
char textCopy[OPT_PATH_SIZE];

bool isOption(int32_t id) {
    return id >= 1 && id < OPT_COUNT && id != 46;
}

int32_t inRange(int32_t id, int32_t value) {
    if (id == OPT_MOUSE_GAIN) return value >= 0 && value <= 2 ? value : 1;
    for (const Range& r : kRanges) {
        if (id >= r.first && id <= r.last) return value < r.lo ? r.lo : value > r.hi ? r.hi : value;
    }
    return value;
}

bool printable(const char* text) {
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) < 0x20 || static_cast<unsigned char>(*text) > 0x7E) return false;
    return true;
}

// A block read from the file, made safe to use.
void sanitize(OptionsBlock& b) {
    for (int32_t id = 1; id < OPT_COUNT; ++id) b.values[id] = inRange(id, b.values[id]);
    b.values[0] = b.values[46] = 0;
    b.carSetName[OPT_NAME_SIZE - 1] = 0;
    b.carSetPath[OPT_PATH_SIZE - 1] = 0;
    // A car-set folder of bytes no folder name has (a damaged file) is the
    // default one.
    if (!printable(b.carSetName) || !printable(b.carSetPath) || (!b.carSetName[0] && !b.carSetPath[0])) {
        const OptionsBlock d = defaults();
        std::memcpy(b.carSetName, d.carSetName, sizeof b.carSetName);
        std::memcpy(b.carSetPath, d.carSetPath, sizeof b.carSetPath);
    }
    // A rank is a place in the detail control's ten-entry order.
    for (int32_t& rank : b.detailRank) rank = std::clamp(rank, 0, OPT_DETAIL_ITEMS - 1);
    if (b.replayMemoryKb < 0) b.replayMemoryKb = 0;
    if (b.replayMemoryKb > kMaxReplayKb) b.replayMemoryKb = kMaxReplayKb;
}

int32_t fail() {
    errFlag = 1;
    return errFlag;
}

} // namespace

const PackField* const optionsBlockDesc = kDesc.data();

void optSetHooks(const OptionHooks& h) {
    hooks = h;
}

int32_t getOption(int32_t, int32_t id) {
    return isOption(id) && id != OPT_CAR_SET ? block.values[id] : 0;
}

int32_t setOption(int32_t, int32_t id, int32_t value) {
    if (!isOption(id) || id == OPT_CAR_SET) return 0;
    value = inRange(id, value);
    block.values[id] = value;
    if (id == OPT_SOUND_BACK_END && hooks.setSoundBackEnd) return hooks.setSoundBackEnd(value);
    if (id == OPT_DISPLAY_BACK_END && hooks.setDisplayMode) return hooks.setDisplayMode(value);
    return value;
}

const char* getOptionText(int32_t, int32_t id) {
    if (id != OPT_CAR_SET) return nullptr;
    std::strcpy(textCopy, block.carSetName[0] ? block.carSetName : block.carSetPath);
    return textCopy;
}

int32_t setOptionText(int32_t, int32_t id, const char* text) {
    const size_t length = std::strlen(text);
    if (id != OPT_CAR_SET || length >= size_t(OPT_PATH_SIZE)) return 0;
    if (length < size_t(OPT_NAME_SIZE)) {
        std::strcpy(block.carSetName, text);
    } else {
        block.carSetName[0] = 0;
        std::strcpy(block.carSetPath, text);
    }
    return 1;
}

int32_t optDetailRank(int32_t item) {
    return item >= 0 && item < OPT_DETAIL_ITEMS ? block.detailRank[item] : 0;
}

void optSetDetailRanks(const int32_t* ranks) {
    std::memcpy(block.detailRank, ranks, sizeof block.detailRank);
}

int32_t optReplayMemoryKb() {
    return block.replayMemoryKb;
}

void optSetReplayMemoryKb(int32_t kilobytes) {
    block.replayMemoryKb = std::clamp(kilobytes, int32_t{0}, kMaxReplayKb);
}

int32_t optLoadFile() {
    errClear();
    if (fileChdir(libHomeDir()) != 0) return fail();
    const FileHandle h = fileOpen("gameopts.cfg");
    if (h == -1) return fail();
    OptionsBlock staged{}; // read aside: a refused file changes nothing
    const bool accepted =
        fileSize(h) == packSize(optionsBlockDesc) &&
        fRPS(h, &staged, sizeof staged, optionsBlockDesc, fileRead) == int32_t(sizeof staged);
    fileClose(h);
    if (!accepted) return fail();
    sanitize(staged);
    block = staged;
    if (hooks.setDetailPriority) {
        // The hook may store ranks as it goes: hand it the loaded ones, from
        // the first rank down, so that its moves rebuild the file's order.
        int32_t ranks[OPT_DETAIL_ITEMS];
        std::memcpy(ranks, block.detailRank, sizeof ranks);
        int32_t items[OPT_DETAIL_ITEMS];
        for (int32_t i = 0; i < OPT_DETAIL_ITEMS; ++i) items[i] = i;
        std::stable_sort(std::begin(items), std::end(items), [&](int32_t a, int32_t b) { return ranks[a] < ranks[b]; });
        for (int32_t item : items) hooks.setDetailPriority(item, ranks[item]);
    }
    memSetAvail(block.replayMemoryKb * 1024);
    return 0;
}

int32_t optSaveFile() {
    errClear();
    if (fileChdir(libHomeDir()) != 0) return fail();
    const FileHandle h = fileSaveBegin("gameopts.cfg");
    if (h == -1) return fail();
    const bool written = fWPS(h, &block, sizeof block, optionsBlockDesc, fileWrite) == 0;
    if (fileSaveEnd(h, "gameopts.cfg", written) != 0) return fail();
    return errFlag;
}

void optReset() {
    block = defaults();
    hooks = {};
}
