// ROSTER - the drivers file and the roster table.
//
// A drivers file is keyword lines (VERSN, NUMDR, NUMCH, NUMEN, CHASS, ENGIN,
// "NUMT ", TIRES, DINFO). A maker list is split into as many names as its
// count says at that moment, so a count line must come before its list. The
// counts are kept within 1..10 and within the names a list line gave, so no
// index ever names an unset maker. DINFO lines fill the slots from 0 upward;
// a line short of its 18 fields gives 0 for the missing numbers (clamped as
// any other) and empty texts.
//
// The writer puts back what was read: the version, NUMDR, the maker lists
// and one DINFO line for each slot the file (or the caller) filled. An empty
// text has no form of its own in the format, so it is written as a lone '_',
// which reads back as empty.
#include "sim/roster.h"

#include "sim/car.h"
#include "sim/options.h"
#include "sim/racelink.h"
#include "sim/snapshots.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace {

struct MakerList {
    int32_t count = 1;
    int32_t named = 0; // names given by this file's list line, 0 before it
    std::string names[kRosterMakersMax];
};

struct Roster {
    RosterDriver slot[kRosterSlots];
    int32_t item[kRosterSlots] = {};
    MakerList makers[3];
    int32_t version = 0;
    int32_t driverCount = 0;
    int32_t entriesRead = 0;
    int32_t entryCount = 0;
    int32_t carSetCount = 0;
    // Low starts at the top of the ability scale and high at the bottom, so the first driver read
    // replaces both: a range of 300..400 gives 300 and 400.
    int32_t spreadLow = 999;
    int32_t spreadHigh = 1;
};

// Guards r and snapshot. The mutex is not recursive, so the helpers that touch r without a guard
// (setCount, setList, clampDriver, takeDriver, parseLocked, beginFile) expect the caller to hold
// it, while bindSession, bindCarObjects and the accessors take it and must be called without it.
std::mutex lock;

// The two-player snapshot: one block, so taking it allocates once.
struct Snapshot {
    char name[kRosterSlots][kRosterNameMax + 1];
    char nickname[kRosterSlots][kRosterNicknameMax + 1];
    int32_t carNumber[kRosterSlots];
    int32_t item[kRosterSlots];
};
std::unique_ptr<Snapshot> snapshot;

// A copy of one roster word, taken under the lock.
template <typename T>
T readLocked(const T& field) {
    // field is a reference, so nothing is read before the lock is held, and the return value is
    // copied before the guard lets go.
    std::lock_guard guard(lock);
    return field;
}
Roster r;

constexpr const char* kDrivers2 = "DRIVERS2.TXT";
constexpr const char* kDrivers = "DRIVERS.TXT";
constexpr const char* kDrivers2Written = "drivers2.txt";
constexpr const char* kCarsFolder = "CARS";

std::string bounded(const char* text, size_t max) {
    if (!text) return {};
    return std::string(text, strnlen(text, max));
}

int32_t clampIndex(int32_t value, int32_t count) {
    return std::clamp(value, 0, std::max(count, 1) - 1);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Leading digits with an optional sign; anything else ends the number.
int32_t signedField(const char* text) {
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    // Unsigned, so a number with too many digits wraps around instead of overflowing a signed
    // type; the sign is applied at the end in the same arithmetic.
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

int32_t& makerIndex(RosterDriver& d, int list) {
    return list == kMakerChassis ? d.chassis : list == kMakerEngine ? d.engine : d.tyre;
}

// A count after its list cannot name more makers than the list gave, and a
// count lowered after DINFO lines takes their indices down with it.
void setCount(int list, int32_t value) {
    MakerList& m = r.makers[list];
    m.count = std::clamp(value, 1, kRosterMakersMax);
    // named is 0 until this file's list line has come, and until then the count is limited by
    // 1..10 alone. After a list of one name, NUMCH 3 gives min(3, 1) = 1.
    if (m.named > 0) m.count = std::min(m.count, m.named);
    for (int n = 0; n < r.entryCount; ++n) {
        int32_t& index = makerIndex(r.slot[n], list);
        index = clampIndex(index, m.count);
    }
}

// A lone '_' is the written form of an empty text.
std::string textField(char* const* fields, int found, int i, size_t max) {
    // rosterSplitFields has already turned '_' into a space, so the lone '_' arrives here as " ".
    // A field past found was not in the line and its pointer is unset, so the index test must come
    // first.
    if (i >= found || std::strcmp(fields[i], " ") == 0) return {};
    return bounded(fields[i], max);
}

void setList(int list, const char* value) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", value);
    char* fields[kRosterMakersMax];
    MakerList& m = r.makers[list];
    // m.count still holds what the last count line gave, which caps the split: NUMCH 3 before four
    // names takes three and drops the fourth.
    const int found = rosterSplitFields(buffer, fields, m.count);
    if (found == 0) return;
    for (int i = 0; i < found; ++i) m.names[i] = textField(fields, found, i, kRosterMakerNameMax);
    // Set before setCount, which reads it. A list shorter than its count lowers the count, so
    // NUMCH 4 with two names ends at 2, and drivers already read have their indices clamped to it.
    m.named = found;
    setCount(list, found);
}

void clampDriver(RosterDriver& d) {
    d.carNumber = std::clamp(d.carNumber, 0, kRosterCarNumberMax);
    // The counts are those known at this moment, so a driver that comes before the maker lines is
    // clamped to an older count, and a later, higher count does not bring the lost index back.
    d.chassis = clampIndex(d.chassis, r.makers[kMakerChassis].count);
    d.engine = clampIndex(d.engine, r.makers[kMakerEngine].count);
    d.tyre = clampIndex(d.tyre, r.makers[kMakerTyre].count);
    for (RosterAbility& a : d.ability) a = rosterClampAbility(a.low, a.high);
    d.name.resize(std::min(d.name.size(), kRosterNameMax));
    d.nickname.resize(std::min(d.nickname.size(), kRosterNicknameMax));
    d.hometown.resize(std::min(d.hometown.size(), kRosterHometownMax));
    d.country.resize(std::min(d.country.size(), kRosterCountryMax));
    d.countryCode.resize(std::min(d.countryCode.size(), kRosterCountryCodeMax));
    d.team.resize(std::min(d.team.size(), kRosterTeamMax));
}

void takeDriver(char* value) {
    if (r.entriesRead >= kRosterSlots) return;
    char* f[18];
    const int found = rosterSplitFields(value, f, 18);
    // Zeroed because a short line fills only its first numbers. A missing ability pair is then 0
    // 0, which clampDriver makes {1, 2}.
    int32_t n[12] = {};
    for (int i = 0; i < 12 && i < found; ++i) n[i] = signedField(f[i]);
    RosterDriver d;
    d.carNumber = n[0];
    d.chassis = n[1];
    d.engine = n[2];
    d.tyre = n[3];
    for (int k = 0; k < kRosterAbilityRanges; ++k) d.ability[k] = {n[4 + 2 * k], n[5 + 2 * k]};
    d.name = textField(f, found, 12, kRosterNameMax);
    d.nickname = textField(f, found, 13, kRosterNicknameMax);
    d.hometown = textField(f, found, 14, kRosterHometownMax);
    d.country = textField(f, found, 15, kRosterCountryMax);
    d.countryCode = textField(f, found, 16, kRosterCountryCodeMax);
    d.team = textField(f, found, 17, kRosterTeamMax);
    clampDriver(d);
    // Comes after clampDriver, so the spread is built from clamped values within 1..999, not from
    // the raw numbers of the line.
    r.spreadLow = std::min(r.spreadLow, d.ability[1].low);
    r.spreadHigh = std::max(r.spreadHigh, d.ability[1].high);
    r.slot[r.entriesRead++] = std::move(d);
    r.entryCount = r.entriesRead;
}

void parseLocked(const char* line) {
    static constexpr const char* kKeys[] = {"VERSN", "NUMDR", "NUMCH", "NUMEN", "CHASS",
                                            "ENGIN", "NUMT ", "TIRES", "DINFO"};
    // Five characters are compared, case and all. The blank inside "NUMT " counts, so NUMTS does
    // not match; an unknown word leaves key at 9 and the line is ignored.
    int key = 0;
    while (key < 9 && std::strncmp(line, kKeys[key], 5) != 0) ++key;
    if (key == 9) return;
    const char* p = line;
    while (*p && !isBlank(*p)) ++p;
    while (*p && isBlank(*p)) ++p;
    if (!*p) return;
    int32_t number = 0;
    if (key <= 3 || key == 6) parseNumbers(p, 1, &number);
    switch (key) {
    case 0: r.version = number; break;
    case 1: r.driverCount = number; break;
    case 2: setCount(kMakerChassis, number); break;
    case 3: setCount(kMakerEngine, number); break;
    case 4: setList(kMakerChassis, p); break;
    case 5: setList(kMakerEngine, p); break;
    case 6: setCount(kMakerTyre, number); break;
    case 7: setList(kMakerTyre, p); break;
    default: {
        char buffer[kTrackLineBytes];
        std::snprintf(buffer, sizeof buffer, "%s", p);
        takeDriver(buffer);
    }
    }
}

// Clears what is counted per file and leaves the slots, the version, the maker counts and their
// names. A file without maker lines therefore goes on with the makers of the one before, and
// clearing named frees its count lines from the limit of the earlier list.
void beginFile() {
    r.entriesRead = 0;
    r.entryCount = 0;
    r.spreadLow = 999;
    r.spreadHigh = 1;
    for (MakerList& m : r.makers) m.named = 0;
}

// A text as one field: spaces as '_', empty as a lone '_'.
void appendText(std::string& out, const std::string& text) {
    if (text.empty()) {
        out += '_';
        return;
    }
    for (char c : text) out += c == ' ' ? '_' : c;
}

// Returns 1 only for a folder that cannot be entered. A file that does not open is not a failure
// here: it shows as -1 in *handle, which lets rosterLoadDrivers try the second name.
int openIn(const char* name, int* handle) {
    if (rosterChdirCarSet() != 0) return 1;
    *handle = fileOpen(name);
    return 0;
}

// The cars of a session draw from their drivers' ability ranges; slots the
// file did not fill keep the neutral range.
void bindSession() {
    CarSessionSetup& setup = carSessionSetup();
    std::lock_guard guard(lock);
    for (int n = 0; n < kRosterSlots; ++n)
        for (int k = 0; k < kRosterAbilityRanges; ++k) {
            // Slots from entryCount on may still hold drivers of an earlier, longer file, so they
            // are not read; the default range 499..500 is used instead.
            const RosterAbility a = n < r.entryCount ? r.slot[n].ability[k] : RosterAbility{};
            setup.ability[n][k] = {a.low, a.high};
        }
}

// The session's cars name their slots' car objects again, and the drawn
// copies follow.
void bindCarObjects() {
    const int32_t count = rosterCarSetCount();
    // rosterCarItem takes the lock for itself, so this must run after the callers' guards have
    // ended. Cars at and past count keep their model. The drawn copies are made again last, when
    // the new models are in place.
    for (int n = 0; n < count; ++n) raceCar(n)->model = rosterCarItem(n);
    snapInitDrawn();
}

} // namespace

void rosterReset() {
    std::lock_guard guard(lock);
    r = Roster{};
    snapshot.reset();
}

int32_t rosterCarNumber(int n) {
    std::lock_guard guard(lock);
    return r.slot[n].carNumber;
}

std::string rosterCarNumberText(int n) {
    const int32_t number = rosterCarNumber(n);
    char text[16];
    if (number < 100)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(number));
    else
        std::snprintf(text, sizeof text, "%02d", static_cast<int>(number - 100));
    return text;
}

int32_t rosterChassisIndex(int n) {
    std::lock_guard guard(lock);
    return r.slot[n].chassis;
}
int32_t rosterEngineIndex(int n) {
    std::lock_guard guard(lock);
    return r.slot[n].engine;
}
int32_t rosterTireIndex(int n) {
    std::lock_guard guard(lock);
    return r.slot[n].tyre;
}
void rosterSetChassisIndex(int n, int32_t value) {
    std::lock_guard guard(lock);
    r.slot[n].chassis = value;
}
void rosterSetEngineIndex(int n, int32_t value) {
    std::lock_guard guard(lock);
    r.slot[n].engine = value;
}
void rosterSetTireIndex(int n, int32_t value) {
    std::lock_guard guard(lock);
    r.slot[n].tyre = value;
}

RosterAbility rosterAbility(int n, int range) {
    std::lock_guard guard(lock);
    return r.slot[n].ability[range];
}

std::string rosterDriverName(int n) {
    std::lock_guard guard(lock);
    return r.slot[n].name;
}
std::string rosterNickname(int n) {
    std::lock_guard guard(lock);
    return r.slot[n].nickname;
}
std::string rosterHometown(int n) {
    std::lock_guard guard(lock);
    return r.slot[n].hometown;
}
std::string rosterTeam(int n) {
    std::lock_guard guard(lock);
    return r.slot[n].team;
}
void rosterSetDriverName(int n, const char* text) {
    std::string t = bounded(text, kRosterNameMax);
    std::lock_guard guard(lock);
    r.slot[n].name = std::move(t);
}
void rosterSetNickname(int n, const char* text) {
    std::string t = bounded(text, kRosterNicknameMax);
    std::lock_guard guard(lock);
    r.slot[n].nickname = std::move(t);
}
void rosterSetHometown(int n, const char* text) {
    std::string t = bounded(text, kRosterHometownMax);
    std::lock_guard guard(lock);
    r.slot[n].hometown = std::move(t);
}
void rosterSetTeam(int n, const char* text) {
    std::string t = bounded(text, kRosterTeamMax);
    std::lock_guard guard(lock);
    r.slot[n].team = std::move(t);
}

RosterDriver rosterDriver(int n) {
    std::lock_guard guard(lock);
    return r.slot[n];
}

void rosterSetDriver(int n, const RosterDriver& driver) {
    std::lock_guard guard(lock);
    RosterDriver d = driver;
    clampDriver(d);
    r.slot[n] = std::move(d);
    // Setting slot 3 of an empty roster gives an entry count of 4, so slots 0..2 count as filled
    // too and are written with what they hold. entriesRead and the spread stay as the file left
    // them.
    r.entryCount = std::max(r.entryCount, static_cast<int32_t>(n + 1));
}

int32_t rosterMakerCount(RosterMakerList list) {
    std::lock_guard guard(lock);
    return r.makers[list].count;
}

std::string rosterMakerName(RosterMakerList list, int i) {
    std::lock_guard guard(lock);
    return r.makers[list].names[i];
}

void rosterSetMakers(RosterMakerList list, const std::string* names, int count) {
    std::lock_guard guard(lock);
    MakerList& m = r.makers[list];
    // Names from an earlier list line must not limit the new count, so named is cleared before
    // setCount. A count of 0 or less still leaves one maker, which the loop gives an empty name.
    m.named = 0;
    setCount(list, count);
    for (int i = 0; i < m.count; ++i) m.names[i] = i < count ? names[i] : std::string();
}

int32_t rosterChassisCount() {
    return rosterMakerCount(kMakerChassis);
}
int32_t rosterEngineCount() {
    return rosterMakerCount(kMakerEngine);
}
int32_t rosterTireCount() {
    return rosterMakerCount(kMakerTyre);
}

int32_t rosterDriverCount() {
    return readLocked(r.driverCount);
}
void rosterSetDriverCount(int32_t count) {
    std::lock_guard guard(lock);
    r.driverCount = count;
}
int32_t rosterVersion() {
    return readLocked(r.version);
}
int32_t rosterEntriesRead() {
    return readLocked(r.entriesRead);
}
int32_t rosterAbilitySpreadLow() {
    return readLocked(r.spreadLow);
}
int32_t rosterAbilitySpreadHigh() {
    return readLocked(r.spreadHigh);
}
int32_t rosterEntryCount() {
    return readLocked(r.entryCount);
}

RosterAbility rosterClampAbility(int32_t a, int32_t b) {
    RosterAbility out;
    out.low = std::clamp(a, 1, 999);
    out.high = std::clamp(b, out.low, 999);
    // An equal pair is put one apart by lowering low: (800, 200) gives high 800, then low 799. At
    // the bottom there is no room for that: (0, 0) gives 1 and 1, low falls to 0, and the result
    // is {1, 2}.
    if (out.high == out.low) --out.low;
    if (out.low < 1) out = {1, 2};
    return out;
}

int rosterSplitFields(char* text, char** fields, int max) {
    int found = 0;
    char* p = text;
    while (*p == ' ') ++p;
    while (found < max && *p && *p != '\r') {
        fields[found++] = p;
        for (; *p && *p != ' ' && *p != '\r'; ++p)
            if (*p == '_') *p = ' ';
        if (!*p) break;
        // Looked at before the zero overwrites the character: at a CR the field is finished, but
        // nothing after it is read.
        const bool end = *p == '\r';
        *p++ = '\0';
        if (end) break;
        while (*p == ' ') ++p;
    }
    return found;
}

void parseDriversLine(const char* line) {
    std::lock_guard guard(lock);
    parseLocked(line);
}

void rosterReadDriversText(const uint8_t* data, size_t size) {
    // The lock is held for the whole text, so another thread sees the roster before the file or
    // after it, not half of it. The loop calls parseLocked because parseDriversLine would take the
    // lock a second time.
    std::lock_guard guard(lock);
    beginFile();
    TrackTextCursor cursor{data, data + size};
    while (trackReadLineFrom(&cursor) > 0) parseLocked(trackLineText());
}

void readDriversFile(int handle) {
    {
        // The guard ends before the loop because parseDriversLine locks for each line. Other
        // threads can therefore see the roster between two lines, partly filled.
        std::lock_guard guard(lock);
        beginFile();
    }
    while (trackReadLine(handle) > 0) parseDriversLine(trackLineText());
    fileClose(handle);
}

std::string rosterDriversText() {
    std::lock_guard guard(lock);
    std::string out;
    char number[48];
    const auto numberLine = [&](const char* key, int32_t value) {
        std::snprintf(number, sizeof number, "%s%d\r\n", key, static_cast<int>(value));
        out += number;
    };
    const auto listLine = [&](const char* key, const MakerList& m) {
        out += key;
        for (int i = 0; i < m.count; ++i) {
            if (i) out += ' ';
            appendText(out, m.names[i]);
        }
        out += "\r\n";
    };
    numberLine("VERSN ", r.version);
    numberLine("NUMDR ", r.driverCount);
    numberLine("NUMCH ", r.makers[kMakerChassis].count);
    numberLine("NUMEN ", r.makers[kMakerEngine].count);
    listLine("CHASS ", r.makers[kMakerChassis]);
    listLine("ENGIN ", r.makers[kMakerEngine]);
    numberLine("NUMT  ", r.makers[kMakerTyre].count);
    listLine("TIRES ", r.makers[kMakerTyre]);
    for (int i = 0; i < r.entryCount; ++i) {
        const RosterDriver& d = r.slot[i];
        std::snprintf(number, sizeof number, "DINFO %3d %d %d %d ", static_cast<int>(d.carNumber),
                      static_cast<int>(d.chassis), static_cast<int>(d.engine),
                      static_cast<int>(d.tyre));
        out += number;
        for (const RosterAbility& a : d.ability) {
            std::snprintf(number, sizeof number, "%3d %3d ", static_cast<int>(a.low),
                          static_cast<int>(a.high));
            out += number;
        }
        const std::string* texts[] = {&d.name,    &d.nickname,    &d.hometown,
                                      &d.country, &d.countryCode, &d.team};
        for (size_t t = 0; t < std::size(texts); ++t) {
            if (t) out += ' ';
            appendText(out, *texts[t]);
        }
        out += "\r\n";
    }
    return out;
}

void rosterSetCarSetCount(int32_t items) {
    const int32_t count = std::clamp(items, 0, static_cast<int32_t>(kRosterSlots));
    {
        std::lock_guard guard(lock);
        r.carSetCount = count;
        // All forty items go back to their own slot number, which undoes earlier swaps by
        // rosterClaimCarNumber.
        for (int32_t n = 0; n < kRosterSlots; ++n) r.item[n] = n;
    }
    trackFieldRule().carSetCount = count;
}

int32_t rosterCarSetCount() {
    return readLocked(r.carSetCount);
}

int32_t rosterCarItem(int n) {
    std::lock_guard guard(lock);
    return n < r.carSetCount ? r.item[n] : -1;
}

void rosterAssignPlayerSlot() {
    RaceLink& link = raceLink();
    const int32_t peer = link.mpPeerCarSlot();
    // Slot 0 and slots from 40 on are not accepted even for a joiner, and the player then gets
    // slot 1. playerSlot is set before raceAssignRoles, so that the roles are given out with the
    // new slot.
    carSessionSetup().playerSlot =
        link.netRole() == NetRole::Joiner && peer > 0 && peer < kRosterSlots ? peer : 1;
    raceAssignRoles();
}

int rosterClaimCarNumber(int slot, int32_t number) {
    {
        std::lock_guard guard(lock);
        // The slot comes from the peer: one outside the set's cars claims nothing.
        if (slot < 0 || slot >= r.carSetCount) return 0;
        // Tested before the search, so a slot that has the number keeps it even when a lower slot
        // carries the same number.
        if (r.slot[slot].carNumber == number) return 1;
        int j = 0;
        while (j < r.carSetCount && r.slot[j].carNumber != number) ++j;
        if (j == r.carSetCount) return 0;
        // Number and item move together, so the number stays with its car object. With numbers 10,
        // 11, 12, 13, slot 1 claiming 13 gives 10, 13, 12, 11 and items 0, 3, 2, 1.
        std::swap(r.slot[slot].carNumber, r.slot[j].carNumber);
        std::swap(r.item[slot], r.item[j]);
    }
    bindCarObjects();
    return 1;
}

int rosterSaveSnapshot() {
    // Allocated before the lock and with nothrow, so running out of memory returns 0 and leaves a
    // copy already held as it was.
    std::unique_ptr<Snapshot> copy(new (std::nothrow) Snapshot);
    if (!copy) return 0;
    std::lock_guard guard(lock);
    for (int n = 0; n < kRosterSlots; ++n) {
        std::snprintf(copy->name[n], sizeof copy->name[n], "%s", r.slot[n].name.c_str());
        std::snprintf(copy->nickname[n], sizeof copy->nickname[n], "%s",
                      r.slot[n].nickname.c_str());
        copy->carNumber[n] = r.slot[n].carNumber;
        copy->item[n] = r.item[n];
    }
    snapshot = std::move(copy);
    return 1;
}

int rosterRestoreSnapshot() {
    {
        std::lock_guard guard(lock);
        if (!snapshot) return 0;
        for (int n = 0; n < kRosterSlots; ++n) {
            r.slot[n].name = snapshot->name[n];
            r.slot[n].nickname = snapshot->nickname[n];
            r.slot[n].carNumber = snapshot->carNumber[n];
            r.item[n] = snapshot->item[n];
        }
        snapshot.reset();
    }
    bindCarObjects();
    return 1;
}

int rosterChdirCarSet() {
    // Each step starts from where the one before it ended, and || stops at the first that fails.
    // The current folder stays changed afterwards, which lets the callers open files by bare name.
    if (fileChdir(libHomeDir()) != 0 || fileChdir(kCarsFolder) != 0 ||
        fileChdir(getOptionText(0, OPT_CAR_SET)) != 0) {
        errFlag = 1;
        return 1;
    }
    return 0;
}

int rosterOpenDrivers2(int* handle) {
    return openIn(kDrivers2, handle);
}

int rosterOpenDrivers(int* handle) {
    return openIn(kDrivers, handle);
}

namespace {
const char* driversFileRead = ""; // the file the last load read, or ""
} // namespace

const char* rosterDriversFile() {
    return driversFileRead;
}

int rosterLoadDrivers() {
    int handle = -1;
    driversFileRead = "";
    if (rosterOpenDrivers2(&handle) != 0) return 1;
    if (handle != -1) driversFileRead = kDrivers2;
    // -1 with a return of 0 means that the folder is there but DRIVERS2.TXT did not open; that is
    // the one case in which DRIVERS.TXT is tried.
    if (handle == -1 && rosterOpenDrivers(&handle) != 0) return 1;
    if (handle == -1) {
        errFlag = 1;
        return 1;
    }
    // Still empty here means that the second file was opened. The name is kept even if the file
    // then turns out to hold no driver.
    if (!*driversFileRead) driversFileRead = kDrivers;
    readDriversFile(handle);
    // An empty or binary file names no driver: no field can be made of it.
    if (rosterEntryCount() == 0) {
        errFlag = 1;
        return 1;
    }
    // Reached only with at least one driver, so a failed load leaves the session's ability ranges
    // as they were.
    bindSession();
    return 0;
}

int writeDriversFile() {
    if (rosterChdirCarSet() != 0) return 1;
    const std::string text = rosterDriversText();
    const FileHandle handle = fileSaveBegin(kDrivers2Written);
    // text is complete before the save begins. A handle of -1 skips the write, and fileSaveEnd is
    // called in either case, with ok telling it whether the write went through.
    const bool ok = handle != -1 &&
                    fileWrite(handle, text.data(), static_cast<int32_t>(text.size())) == 0;
    if (fileSaveEnd(handle, kDrivers2Written, ok) != 0) {
        errFlag = 1;
        return 1;
    }
    return 0;
}
