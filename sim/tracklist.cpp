// TRACKLIST - the circuit catalogue and the circuit information file.
//
// Every circuit is a sub-folder of "TRACKS" in the home folder, named with at
// most 8 characters and holding "<folder>.txt", its information file. The
// catalogue lists at most 30 of them, sorted by the display name (TNAME) of
// each; in a two-player session each entry also says whether the peer has the
// circuit. The information file is a keyword text file: lines of a
// five-character keyword and blank-separated numbers (or a text), CR LF line
// ends; unknown keywords are ignored and a line reader that meets an empty
// line without CR stops there, as the game always has.
//
// State: the catalogue, the current circuit index, the values of the
// information file read last (some are reset before every file, some carry
// over from the circuit before, starting from built-in tables) and the rule
// that turns them into the session's field size. The shared 256-byte line
// buffer of trackReadLine lives here too. Everything runs on the main thread
// between sessions; the simulation reads the values during a session.
//
// Outside input: folder names come from the disk, information files and the
// peer's track-list message from outside. Counts and names are bounded, TTYPE
// is kept within the six track types and numbers wrap instead of overflowing.
#include "sim/tracklist.h"

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "sim/car.h"
#include "sim/racelink.h"
#include "support/err.h"
#include "support/file.h"
#include "support/fxmath.h"
#include "support/lib.h"
#include "support/packing.h"

// The index of a word is its key id, which trackKeywordOf returns, so the order must match the
// kKey constants. Each word is padded with blanks to five characters because five are compared:
// "PIT  " and "PIT2 " differ only at the fourth.
const char* const kTrackKeywords[kKeyCount] = {
    "PIT  ", "SPDWY", "TTYPE", "TNAME", "SNAME", "LENGT", "LAPS ", "FNAME", "CITYN",
    "PACEA", "QUAL ", "BLIMP", "GFLAG", "CARS ", "BLAP ", "TEMP ", "TEMP2", "WIND ",
    "WIND2", "RAIN ", "RELS ", "PIT2 ", "TIRES", "TIRE2", "THEAT", "TWEAR", "TCFF ",
    "TCFR ", "SCTNS", "FASTN", "FASTT", "FASTP", "QUALN", "QUALT", "QUALP", "RACEN",
    "RACET", "RACEP", "RACEL", "RACEO", "OPPN ", "PLYRN", "VERSN", "XXXXX",
};

namespace {

// A larger file is refused before trackReadTextFile sizes its buffer.
constexpr size_t kMaxTextFileBytes = 1 << 20;
constexpr int32_t kStartTyreHeat[8] = {13398, 8520, 6000, 18198, 5400, 4200, 3600, 10500};
// Stored times 65536, as a TWEAR line is: 1158 becomes 75890688.
constexpr int32_t kStartTyreWear = 1158;
constexpr int32_t kStartTyreFront[8] = {53460, 52300, 51140, 53460, 31800, 31041, 31041, 44800};
constexpr int32_t kStartTyreRear[8] = {58200, 56700, 55100, 58200, 34800, 33989, 33989, 49000};
// Pit-area values that carry over from the circuit read before (7, 10, 11).
constexpr bool kPitValueKept[11] = {false, false, false, false, false, false,
                                    true,  false, false, true,  true};

// Both line readers write the one line buffer, so the text of a line lasts only until the next
// line is read.
struct ListModule {
    std::vector<TrackListEntry> entries;
    int current = 0;
    TrackInfoValues info;
    TrackFieldRule rule;
    char line[kTrackLineBytes];
    std::string scanProblem; // why the last scan refused the catalogue
    uint64_t keysRead = 0;   // bit k: the information text held keyword k with a value
};

ListModule s;

bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Bounds of values the race computes with, far beyond any circuit's: laps
// or minutes, a percentage, a lateral offset (1000 feet).
constexpr int32_t kMaxInfoCount = 100000;
constexpr int32_t kMaxInfoPercent = 1000;
constexpr int32_t kMaxInfoLateral = 6000000;

int32_t clampTo(int32_t v, int32_t lo, int32_t hi) {
    return std::max(lo, std::min(hi, v));
}

// The text behind a line's first word and the blanks after it.
const char* valueText(const char* line) {
    while (*line && !isBlank(static_cast<unsigned char>(*line))) ++line;
    while (*line && isBlank(static_cast<unsigned char>(*line))) ++line;
    // Points into the caller's line; for a keyword without a value it points at the terminating
    // zero, which trackInfoLine takes as nothing to store.
    return line;
}

// Text longer than the field is cut to capacity - 1 characters and still terminated. Going through
// "%s" keeps a percent sign in the text from being taken as a format.
void copyText(char* dst, size_t capacity, const char* text) {
    std::snprintf(dst, capacity, "%s", text);
}

void sortEntries() {
    // Case is ignored, and entries with equal names keep their order. Sorting a list that is
    // already sorted therefore moves nothing, so the second sort in trackListMerge leaves the
    // indices from the scan valid.
    std::stable_sort(s.entries.begin(), s.entries.end(),
                     [](const TrackListEntry& a, const TrackListEntry& b) {
                         return strcasecmp(a.displayName.c_str(), b.displayName.c_str()) < 0;
                     });
}

// The shared line splitter over any byte source (`next` gives -1 at the end).
template <typename Next> int readLine(Next&& next) {
    int stored = 0;
    for (;;) {
        // Tested before a byte is taken, so the rest of an overlong line stays in the source and
        // comes back as the next line.
        if (stored == kTrackLineBytes - 1) break;
        const int c = next();
        if (c < 0 || c == '\n') break;
        s.line[stored++] = static_cast<char>(c);
    }
    // The cut at CR comes after the terminator is set, and the returned count is taken before the
    // cut. A line of only CR LF thus gives an empty text but a count of 1, while a bare LF gives
    // 0, the same as the end of the data, and ends the loops of the callers.
    s.line[stored] = '\0';
    s.line[std::strcspn(s.line, "\r\n")] = '\0';
    return stored;
}

// Handles the keywords whose numbers belong together: a line with fewer numbers than its keyword
// needs changes nothing, so a table is never half old and half new.
void storeAll(int id, const int32_t* v, int read) {
    TrackInfoValues& t = s.info;
    const auto all = [read](int n) { return read >= n; };
    switch (id) {
    case kKeyPit:
    case kKeyPit2:
        if (all(11)) {
            const int area = id == kKeyPit ? 0 : 1;
            int32_t* value = t.pit[area].value;
            std::copy(v, v + 11, value);
            // Offsets across the road, distances on the lap, a count of boxes.
            for (const int k : {PitAreaValue::kWall, PitAreaValue::kLaneLateral, PitAreaValue::kLaneEdge})
                value[k] = clampTo(value[k], -kMaxInfoLateral, kMaxInfoLateral);
            for (const int k : {PitAreaValue::kRoadEntry, PitAreaValue::kLaneStart, PitAreaValue::kLaneEnd,
                                PitAreaValue::kFirstBox, PitAreaValue::kLastBox, PitAreaValue::kRoadExit})
                value[k] = clampTo(value[k], 0, INT32_MAX / 2);
            value[PitAreaValue::kBoxCount] = clampTo(value[PitAreaValue::kBoxCount], 0, kMaxInfoCount);
            // Set only after a full PIT2 line has been stored; until then trackPitArea answers
            // with the first area.
            if (area == 1) t.hasSecondPit = 1;
        }
        break;
    case kKeyTires:
    case kKeyTire2:
        if (all(7)) {
            const int first = id == kKeyTires ? 0 : 2;
            for (int c = 0; c < 2; ++c) {
                // Each compound takes three numbers: v[0] to v[2] for the first and v[3] to v[5]
                // for the second. TIRES fills entries 0 and 1, TIRE2 entries 2 and 3.
                t.tyres[first + c] = {std::min(v[3 * c], static_cast<int32_t>(65535)), v[3 * c + 1],
                                      v[3 * c + 2]};
            }
        }
        break;
    case kKeyTheat:
        if (all(8)) {
            for (int i = 0; i < 8; ++i) t.tyreHeat[i] = clampTo(v[i], 0, 32767);
        }
        break;
    case kKeyTwear:
        if (all(4)) {
            // The limit of 32767 keeps the product within 32 bits: 32767 * 65536 is 2147418112.
            for (int i = 0; i < 3; ++i) t.tyreWear[i] = clampTo(v[i], 0, 32767) * 65536;
        }
        break;
    case kKeyTcff:
    case kKeyTcfr:
        if (all(8)) {
            int32_t* table = id == kKeyTcff ? t.tyreFront : t.tyreRear;
            for (int i = 0; i < 8; ++i) table[i] = clampTo(v[i], 0, 65535);
        }
        break;
    default:
        break;
    }
}

// Handles the keywords whose numbers stand alone: those present are stored and the missing ones
// keep their former values. An id without a case here goes on to storeAll.
void storeRead(int id, const int32_t* v, int read) {
    TrackInfoValues& t = s.info;
    const auto take = [&](int32_t* dst, int n) {
        // Stops at the shorter of the wanted and the read count, so the zeros that fill the rest
        // of v never overwrite a default.
        for (int i = 0; i < n && i < read; ++i) dst[i] = v[i];
    };
    switch (id) {
    case kKeySpdwy:
        if (read > 0) t.speedway = v[0];
        // The first number is the speedway value itself, so numbers two and three land in
        // speedwayLaps[0] and [1].
        for (int i = 1; i < 3 && i < read; ++i) t.speedwayLaps[i - 1] = v[i];
        break;
    case kKeyTtype:
        if (read > 0) t.trackType = clampTo(v[0], 0, kTrackTypeMax);
        break;
    case kKeyLengt:
        if (read > 0) {
            t.lengthThou = v[0];
            // The number is in thousandths of a mile: 2500 becomes "2.500 miles" and 1058 becomes
            // "1.058 miles".
            std::snprintf(t.lengthText, sizeof t.lengthText, "%1d.%03d miles", v[0] / 1000,
                          v[0] % 1000);
        }
        break;
    case kKeyLaps:
        for (int i = 0; i < 2 && i < read; ++i) t.raceLaps[i] = clampTo(v[i], 0, kMaxInfoCount);
        break;
    case kKeyPacea:
        take(t.pace, 5);
        // The grid front is a distance on the lap, the column offsets lie
        // across the road.
        t.pace[1] = clampTo(t.pace[1], 0, INT32_MAX / 2);
        for (int i = 2; i < 5; ++i) t.pace[i] = clampTo(t.pace[i], -kMaxInfoLateral, kMaxInfoLateral);
        break;
    case kKeyQual:
        if (read > 0) t.qualifyKind = v[0];
        if (read > 1) t.qualifyAmount = clampTo(v[1], 0, kMaxInfoCount);
        break;
    case kKeyBlimp:
        take(t.blimp, 2);
        break;
    case kKeyGflag:
        take(&t.greenFlag, 1);
        break;
    case kKeyCars:
        take(t.cars, 2);
        break;
    case kKeyBlap:
        take(&t.referenceLap, 1);
        break;
    case kKeyTemp:
        take(t.temperature[0], 2);
        break;
    case kKeyTemp2:
        take(t.temperature[1], 2);
        break;
    case kKeyWind:
    case kKeyWind2:
        take(t.wind[id == kKeyWind ? 0 : 1], 4);
        // The fifth number has one place for both wind lines, so the later line in the file wins.
        if (read > 4) t.windShared = v[4];
        break;
    case kKeyRels:
        if (read > 0) t.relativeStrength = clampTo(v[0], 0, kMaxInfoPercent);
        break;
    case kKeySctns:
        take(t.sectionCounts, 3);
        break;
    case kKeyVersn:
        take(&t.version, 1);
        break;
    default:
        // Reached by the pit and tyre keywords; ids that storeAll does not know either are dropped
        // there.
        storeAll(id, v, read);
        break;
    }
}

} // namespace

// The reference is to the live values, which the next information file read changes in place.
const TrackInfoValues& trackInfo() {
    return s.info;
}
const TrackPitArea& trackPitArea(int32_t pitArea) {
    // Any number other than 1, and 1 on a circuit without a second area, gives the first area, so
    // the caller need not test hasSecondPit.
    return s.info.pit[pitArea == 1 && s.info.hasSecondPit ? 1 : 0];
}
// The caller sets the rule through this reference; trackFieldSize reads it afresh on each call.
TrackFieldRule& trackFieldRule() {
    return s.rule;
}

void trackListReset() {
    s.entries.clear();
    s.current = 0;
    // Must come before the tables and trackInfoDefaults, as it wipes all values. The four tyre
    // tables are filled only here, because trackInfoDefaults leaves them alone.
    s.info = TrackInfoValues{};
    std::copy(std::begin(kStartTyreHeat), std::end(kStartTyreHeat), s.info.tyreHeat);
    std::fill(std::begin(s.info.tyreWear), std::end(s.info.tyreWear), kStartTyreWear * 65536);
    std::copy(std::begin(kStartTyreFront), std::end(kStartTyreFront), s.info.tyreFront);
    std::copy(std::begin(kStartTyreRear), std::end(kStartTyreRear), s.info.tyreRear);
    s.rule = TrackFieldRule{};
    trackInfoDefaults();
}

namespace {
// Runs the reset during static initialisation. It has to stay below the definition of s, since
// objects in one source file are initialised in the order they are defined.
const bool listReady = (trackListReset(), true);
}

int trackKeywordOf(const char* line) {
    for (int id = 0; id < kKeyNone; ++id) {
        // The comparison minds case and includes the padding, so "LAPS" followed by a tab is not
        // recognised. A line shorter than five characters differs at its terminating zero.
        if (std::strncmp(line, kTrackKeywords[id], 5) == 0) return id;
    }
    return kKeyNone;
}

// Runs before each information file and resets only what must not pass from one circuit to the
// next. Values not named here, such as the names, race laps, temperatures and the tyre heat, wear
// and grip tables, stay until a line replaces them.
void trackInfoDefaults() {
    TrackInfoValues& t = s.info;
    t.speedway = 0;
    t.trackType = 0;
    const int32_t pace[5] = {1, 1500000, 0, 0, 0};
    std::copy(pace, pace + 5, t.pace);
    t.qualifyKind = 0;
    t.qualifyAmount = 10;
    t.greenFlag = 6000000;
    t.cars[0] = t.cars[1] = 32;
    t.referenceLap = 30000;
    t.windShared = 0;
    t.relativeStrength = 100;
    for (TrackPitArea& area : t.pit) {
        for (int i = 0; i < 11; ++i) {
            // Entries 6, 9 and 10, counted from zero, survive for both areas when the new file has
            // no complete pit line.
            if (!kPitValueKept[i]) area.value[i] = 0;
        }
    }
    t.hasSecondPit = 0;
    for (TrackTyreCompound& c : t.tyres) c = {32768, 5000, 76000000};
    t.sectionCounts[0] = 3;
    t.sectionCounts[1] = 5;
    t.sectionCounts[2] = 8;
    t.version = 0;
}

void trackInfoLine(const char* line) {
    const char* rest = valueText(line);
    if (*rest == '\0') return;
    const int id = trackKeywordOf(line);
    // Recorded before the switch, so TNAME counts as present for trackInfoMissingKey although its
    // text is not stored here.
    if (id < kKeyNone) s.keysRead |= uint64_t{1} << id;
    switch (id) {
    case kKeyFname:
        copyText(s.info.fullName, sizeof s.info.fullName, rest);
        return;
    case kKeyCityn:
        copyText(s.info.city, sizeof s.info.city, rest);
        return;
    case kKeyTname:
    case kKeySname:
    case kKeyRain:
    case kKeyNone:
        return;
    default:
        break;
    }
    // A range test that relies on the keywords from FASTN to PLYRN standing together in the table;
    // a keyword inserted between them would be ignored too.
    if (id >= kKeyFastn && id <= kKeyPlyrn) return;
    // Eleven is the longest list, that of the pit lines. The zeros keep unread places defined.
    int32_t values[11] = {};
    const int read = parseNumbers(rest, 11, values);
    storeRead(id, values, read);
}

// Defaults and key bits are reset first, so that afterwards they describe this text alone.
void trackReadInfoText(const uint8_t* data, size_t size) {
    trackInfoDefaults();
    s.keysRead = 0;
    TrackTextCursor cursor{data, data + size};
    while (trackReadLineFrom(&cursor) > 0) trackInfoLine(trackLineText());
}

// Names the first of TNAME, PACEA and PIT that had no value in the text read last; an empty string
// means all three were there.
std::string trackInfoMissingKey() {
    for (const int id : {kKeyTname, kKeyPacea, kKeyPit}) {
        // The shift binds tighter than the &, so this tests bit id.
        if (s.keysRead & uint64_t{1} << id) continue;
        std::string key = kTrackKeywords[id];
        // Removes the padding of the table: "PIT  " becomes "PIT".
        key.erase(key.find_last_not_of(' ') + 1);
        return key;
    }
    return {};
}

// In a championship the season sets the size, otherwise the opponents plus one, limited by the car
// set. With 40 cars in the set, 19 opponents and a second CARS number of 32, this gives min(40,
// 20) = 20, then min(20, 33) = 20.
int trackFieldSize() {
    const TrackFieldRule& r = s.rule;
    int64_t n = r.championship ? r.seasonFieldSize
                               : std::min<int64_t>(r.carSetCount, int64_t{r.opponents} + 1);
    // The sums are made in 64 bits because the CARS number comes from the file unbounded, and
    // adding 1 to the largest 32-bit value would overflow.
    n = std::min<int64_t>(n, int64_t{s.info.cars[1]} + 1);
    return static_cast<int>(std::clamp<int64_t>(n, 2, kCarSlots));
}

bool trackReadTextFile(const char* path, std::vector<uint8_t>* bytes) {
    const int handle = fileOpen(path);
    if (handle == -1) return false;
    const int32_t size = fileSize(handle);
    bool ok = size >= 0 && static_cast<size_t>(size) <= kMaxTextFileBytes;
    if (ok) {
        bytes->resize(static_cast<size_t>(size));
        // An empty file succeeds without a read; a short read is a failure, and the contents of
        // bytes are then not to be used.
        ok = size == 0 || fileRead(handle, bytes->data(), size) == size;
    }
    fileClose(handle);
    return ok;
}

// Returns 0 on success and 1 on failure. After a failure the defaults are in force, errFlag is set
// and the session's car count is left as it was.
int trackReadInfo(const char* path) {
    std::vector<uint8_t> bytes;
    if (!trackReadTextFile(path, &bytes)) {
        trackInfoDefaults();
        errFlag = 1;
        return 1;
    }
    trackReadInfoText(bytes.data(), bytes.size());
    // Has to follow the parsing, as trackFieldSize uses the CARS number just read. A joiner's car
    // count is not touched.
    if (!s.rule.joiner) carSessionSetup().carCount = trackFieldSize();
    return 0;
}

// Leaves the information values alone, so the scan can read every circuit's name without
// disturbing the current one, but it does overwrite the shared line buffer.
std::string trackNameFromText(const uint8_t* data, size_t size) {
    TrackTextCursor cursor{data, data + size};
    while (trackReadLineFrom(&cursor) > 0) {
        const char* line = trackLineText();
        if (std::strncmp(line, "TNAME", 5) != 0) continue;
        const char* start = std::strchr(line, ' ');
        if (!start) return {};
        ++start;
        const char* end = start;
        // The test for the terminating zero must come first, because strchr also finds the zero
        // that ends its list. The name ends at the first other character: "TNAME Oval (old)" gives
        // "Oval " with its trailing blank.
        while (*end &&
               (std::isalnum(static_cast<unsigned char>(*end)) || std::strchr(" -./", *end)))
            ++end;
        return std::string(start, end);
    }
    return {};
}

std::string trackReadName(const char* path) {
    std::vector<uint8_t> bytes;
    if (!trackReadTextFile(path, &bytes)) {
        errFlag = 1;
        return {};
    }
    return trackNameFromText(bytes.data(), bytes.size());
}

int32_t trackRaceLaps(int choice, int raceLengthPercent) {
    const int32_t laps = fxMulDiv(s.info.raceLaps[choice == 1 ? 1 : 0], raceLengthPercent, 100);
    // However short the chosen race length, at least 3 laps remain.
    return std::max(laps, static_cast<int32_t>(3));
}

int trackReadLine(int handle) {
    return readLine([handle]() {
        uint8_t byte = 0;
        // Reading single bytes leaves the file position just behind the line end, where the next
        // call goes on. A failed read counts as the end of the file.
        return fileRead(handle, &byte, 1) == 1 ? static_cast<int>(byte) : -1;
    });
}

int trackReadLineFrom(TrackTextCursor* cursor) {
    return readLine(
        [cursor]() { return cursor->at < cursor->end ? static_cast<int>(*cursor->at++) : -1; });
}

const char* trackLineText() {
    return s.line;
}

// Every blank ends a number and the blanks after it are skipped, so a value
// behind a tab is read as one behind a space is (none is passed over).
int parseNumbers(const char* text, int count, int32_t* out) {
    int read = 0;
    const char* p = text;
    while (read < count) {
        while (*p && isBlank(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        uint32_t value = 0;
        bool negative = false;
        // Characters other than digits and minus are passed over, and a minus counts anywhere in
        // the word: "1,200" gives 1200 and "12-" gives -12.
        for (; *p && !isBlank(static_cast<unsigned char>(*p)); ++p) {
            if (*p >= '0' && *p <= '9')
                value = value * 10u + static_cast<uint32_t>(*p - '0');
            else if (*p == '-')
                negative = true;
        }
        // Negated while still unsigned, so a number too large for 32 bits wraps without signed
        // overflow.
        out[read++] = static_cast<int32_t>(negative ? 0u - value : value);
        if (*p == ' ') ++p;
    }
    // Places in out beyond this count are left untouched.
    return read;
}

// ---- the catalogue ----

void trackFreeList() {
    s.entries.clear();
    s.current = 0;
}

int trackCount() {
    return static_cast<int>(s.entries.size());
}
int trackCurrent() {
    return s.current;
}
void trackSetCurrent(int index) {
    if (index >= 0 && index < trackCount()) s.current = index;
}
const TrackListEntry& trackEntry(int n) {
    // at() throws for an index outside the list; a negative one becomes a huge size_t and throws
    // as well.
    return s.entries.at(static_cast<size_t>(n));
}
const char* trackDirName(int n) {
    return trackEntry(n).folder.c_str();
}
const char* trackDisplayName(int n) {
    return trackEntry(n).displayName.c_str();
}

// Ignores case and returns -1 when nothing matches, unlike trackFindUsable, which returns
// trackCount() then.
int trackFindDir(const char* name) {
    for (int i = 0; i < trackCount(); ++i) {
        if (strcasecmp(trackDirName(i), name) == 0) return i;
    }
    return -1;
}

int trackIsUsable(int n) {
    if (n < 0 || n >= trackCount()) return 0;
    const uint8_t a = trackEntry(n).availability;
    // With two players both bits are needed: the scan sets the installed one, trackListMerge the
    // peer's.
    if (raceTwoPlayer())
        return (a & kTrackInstalled) && (a & kTrackPeerHasIt) ? 1 : 0;
    return (a & kTrackInstalled) ? 1 : 0;
}

int trackFindUsable(const char* name) {
    for (int i = 0; i < trackCount(); ++i) {
        if (std::strcmp(trackDirName(i), name) == 0 && trackIsUsable(i)) return i;
    }
    return trackCount();
}

int trackEnterDir(int n) {
    // Starts from the home folder each time, so the result does not depend on the current folder.
    // A failure at a later step leaves the folder partly changed.
    if (n < 0 || n >= trackCount() || fileChdir(libHomeDir()) != 0 || fileChdir("TRACKS") != 0 ||
        fileChdir(trackDirName(n)) != 0) {
        errFlag = 1;
        return 1;
    }
    return 0;
}

int trackEnterCurrentDir() {
    return trackEnterDir(s.current);
}

namespace {
// Names the folder and the rule it broke on the debug console and for
// trackScanProblem.
void scanRefused(const std::string& where, const char* rule) {
    s.scanProblem = where + ": " + rule;
    dbgPrintf("TRACKLIST: %s", s.scanProblem.c_str());
}
} // namespace

const std::string& trackScanProblem() {
    return s.scanProblem;
}

int trackScanDirs() {
    // The old catalogue and message go first, so neither outlives a scan that fails early.
    trackFreeList();
    s.scanProblem.clear();
    if (fileChdir(libHomeDir()) != 0) {
        errFlag = 1;
        errorBox("Couldn't change into home directory.");
        return 1;
    }
    if (fileChdir("TRACKS") != 0) {
        errFlag = 1;
        scanRefused("TRACKS", "not a folder of the home tree");
        errorBox("Couldn't change into TRACKS directory.");
        return 1;
    }
    const char* name = fileFindFirstDir("*");
    if (!name) {
        errFlag = 1;
        scanRefused("TRACKS", "holds no circuit folders");
        errorBox("Couldn't find any track directories.");
        return 1;
    }
    // All names are gathered before any folder is entered, so the search is finished when the
    // second loop starts changing folders.
    for (; name; name = fileFindNextDir()) {
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
            std::strlen(name) > kTrackDirNameMax)
            continue;
        // Only folders that passed the name test count, and one beyond the limit refuses the whole
        // scan instead of being left out.
        if (trackCount() == kTrackListMax) {
            errFlag = 1;
            scanRefused("TRACKS", "holds more circuit folders than the catalogue takes");
            return 1;
        }
        s.entries.push_back({name, {}, 0});
    }
    bool failed = s.entries.empty();
    for (TrackListEntry& e : s.entries) {
        if (failed) break;
        // Room for the longest folder name, the four characters of ".txt" and the terminating
        // zero.
        char fileName[kTrackDirNameMax + 5];
        std::snprintf(fileName, sizeof fileName, "%s.txt", e.folder.c_str());
        if (fileChdir(libHomeDir()) != 0 || fileChdir("TRACKS") != 0 ||
            fileChdir(e.folder.c_str()) != 0) {
            scanRefused("TRACKS\\" + e.folder, "cannot be entered");
            failed = true;
            break;
        }
        e.displayName = trackReadName(fileName);
        if (e.displayName.empty()) {
            scanRefused("TRACKS\\" + e.folder,
                        ("needs " + std::string(fileName) + " with the circuit's name").c_str());
            failed = true;
            break;
        }
        e.availability = kTrackInstalled;
    }
    sortEntries();
    if (failed) {
        errFlag = 1;
        errorBox("Problem reading tracks.");
        return 1;
    }
    return 0;
}

// The message is a 32-bit count, one flag byte for each of kTrackListMax places, then folder and
// display name of each circuit, both zero-terminated. Returns the length used, or 0 if not even
// the fixed part fits.
int trackListPack(uint8_t* buffer, int limit) {
    constexpr int kNamesAt = 4 + kTrackListMax;
    if (limit < kNamesAt) return 0;
    std::memset(buffer, 0, kNamesAt);
    int count = 0;
    int length = kNamesAt;
    for (const TrackListEntry& e : s.entries) {
        if (!(e.availability & kTrackInstalled)) continue;
        const int need = static_cast<int>(e.folder.size() + e.displayName.size() + 2);
        // A circuit that does not fit is left out whole, and a later one with shorter names may
        // still go in.
        if (length + need > limit) continue;
        std::memcpy(buffer + length, e.folder.c_str(), e.folder.size() + 1);
        length += static_cast<int>(e.folder.size() + 1);
        std::memcpy(buffer + length, e.displayName.c_str(), e.displayName.size() + 1);
        length += static_cast<int>(e.displayName.size() + 1);
        // Written from the receiver's point of view: to the other side, this player is the peer.
        buffer[4 + count] = kTrackPeerHasIt;
        ++count;
    }
    // Written last, since only now is it known how many circuits fitted.
    packPutI32(buffer, count);
    return length;
}

// Returns 1 for a malformed message, with the catalogue unchanged, and 0 once merged. Circuits
// only the peer has are not added.
int trackListMerge(const uint8_t* buffer, size_t size) {
    constexpr size_t kNamesAt = 4 + kTrackListMax;
    if (size < kNamesAt) return 1;
    const int32_t count = packGetI32(buffer);
    if (count < 0 || count > kTrackListMax) return 1;
    // Check the whole body before any entry changes.
    struct Received {
        const char* folder;
        const char* display;
        uint8_t flag;
    };
    // The names point into buffer and are not copied, so they hold only during this call.
    std::vector<Received> received;
    size_t at = kNamesAt;
    const auto takeName = [&](const char** name) {
        // The search is limited to the bytes left, so a name without a terminating zero refuses
        // the message instead of running past its end.
        const void* nul = at < size ? std::memchr(buffer + at, '\0', size - at) : nullptr;
        if (!nul) return false;
        *name = reinterpret_cast<const char*>(buffer + at);
        at = static_cast<size_t>(static_cast<const uint8_t*>(nul) - buffer) + 1;
        return true;
    };
    for (int i = 0; i < count; ++i) {
        Received r{nullptr, nullptr, buffer[4 + i]};
        if (!takeName(&r.folder) || !takeName(&r.display)) return 1;
        received.push_back(r);
    }
    for (const Received& r : received) {
        for (TrackListEntry& e : s.entries) {
            // Both names must agree, so a folder that holds a differently named circuit on the
            // other side is not taken as shared.
            if (strcasecmp(e.folder.c_str(), r.folder) == 0 &&
                strcasecmp(e.displayName.c_str(), r.display) == 0) {
                e.availability |= r.flag;
                break;
            }
        }
    }
    sortEntries();
    return 0;
}
