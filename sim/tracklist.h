// TRACKLIST - the installed circuits, the current circuit's information file
// and the line and number readers of the game's keyword text files (see
// tracklist.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kTrackListMax = 30;
constexpr int kTrackDirNameMax = 8;
constexpr int kTrackLineBytes = 256;

enum TrackAvailability : uint8_t { kTrackInstalled = 1, kTrackPeerHasIt = 2 };

struct TrackListEntry {
    std::string folder;
    std::string displayName;
    uint8_t availability = 0;
};

enum TrackInfoKeyword : int {
    kKeyPit,
    kKeySpdwy,
    kKeyTtype,
    kKeyTname,
    kKeySname,
    kKeyLengt,
    kKeyLaps,
    kKeyFname,
    kKeyCityn,
    kKeyPacea,
    kKeyQual,
    kKeyBlimp,
    kKeyGflag,
    kKeyCars,
    kKeyBlap,
    kKeyTemp,
    kKeyTemp2,
    kKeyWind,
    kKeyWind2,
    kKeyRain,
    kKeyRels,
    kKeyPit2,
    kKeyTires,
    kKeyTire2,
    kKeyTheat,
    kKeyTwear,
    kKeyTcff,
    kKeyTcfr,
    kKeySctns,
    kKeyFastn,
    kKeyFastt,
    kKeyFastp,
    kKeyQualn,
    kKeyQualt,
    kKeyQualp,
    kKeyRacen,
    kKeyRacet,
    kKeyRacep,
    kKeyRacel,
    kKeyRaceo,
    kKeyOppn,
    kKeyPlyrn,
    kKeyVersn,
    kKeyNone,
    kKeyCount
};
// The five-character keywords, short ones padded with blanks, by id.
extern const char* const kTrackKeywords[kKeyCount];
// The id of the keyword at the start of a line (case-sensitive), or kKeyNone.
int trackKeywordOf(const char* line);

// A pit area: its eleven values as read. value[0] is the pit-wall line,
// value[1] the distance where the pit lane starts; the entry zone is the
// 1,800,000 units before it.
struct TrackPitArea {
    int32_t value[11];
};
// Where the values the race uses stand in a pit area: laterals (the pit
// wall, the lane, the lane's edge), distances along the lap, and the count
// of boxes.
struct PitAreaValue {
    static constexpr int kWall = 0, kRoadEntry = 1, kLaneStart = 2, kLaneEnd = 3, kFirstBox = 4,
                         kLastBox = 5, kLaneLateral = 6, kBoxCount = 7, kRoadExit = 8, kLaneEdge = 9;
};
constexpr int32_t kPitEntryZone = 1800000;

struct TrackTyreCompound {
    int32_t a, b, c;
};

// Track types (TTYPE): 0..kTrackTypeMax, also the index of the simulation's
// per-type tables. On type 4 lap values show as times, trouble throws a
// caution only above level 4, and a disabled car throws one.
constexpr int32_t kTrackTypeMax = 5;
constexpr int32_t kTrackTypeTimed = 4;

struct TrackInfoValues {
    int32_t trackType; // 0..kTrackTypeMax
    int32_t speedway;
    int32_t speedwayLaps[2];
    char fullName[51];
    char city[31];
    int32_t lengthThou; // thousandths of a mile
    char lengthText[24];
    int32_t raceLaps[2];
    int32_t pace[5]; // cars per row, grid distance, lane offsets 0..2
    int32_t qualifyKind;
    int32_t qualifyAmount;
    int32_t blimp[2];
    int32_t greenFlag;
    int32_t cars[2];
    int32_t referenceLap; // BLAP, ms
    int32_t temperature[2][2];
    int32_t wind[2][4];
    int32_t windShared;
    int32_t relativeStrength; // RELS, percent
    TrackPitArea pit[2];
    int32_t hasSecondPit;
    TrackTyreCompound tyres[4];
    int32_t tyreHeat[8];
    int32_t tyreWear[3]; // stored x 65536
    int32_t tyreFront[8];
    int32_t tyreRear[8];
    int32_t sectionCounts[3];
    int32_t version;
};

// How the session's field size follows from the information file: the shell
// and the multiplayer code keep these current.
struct TrackFieldRule {
    int joiner = 0; // a two-player joiner keeps the field it was sent
    int championship = 0;
    int seasonFieldSize = 0;
    int carSetCount = 40;
    int opponents = 39; // option 20
};

// Module state.
const TrackInfoValues& trackInfo();
// The pit area a car's `pitArea` names: the second only where the circuit
// has one.
const TrackPitArea& trackPitArea(int32_t pitArea);
TrackFieldRule& trackFieldRule();
void trackListReset(); // the start-up state: empty list, built-in tables

// Track list.
int trackScanDirs();
// After a refused scan: the folder and the rule it broke
// ("TRACKS\BAD: needs BAD.txt with the circuit's name"); empty otherwise.
const std::string& trackScanProblem();
void trackFreeList();
int trackCount();
int trackCurrent();
void trackSetCurrent(int index);
const char* trackDirName(int n);
const char* trackDisplayName(int n);
const TrackListEntry& trackEntry(int n);
int trackFindDir(const char* name);
int trackIsUsable(int n);
int trackFindUsable(const char* name);
int trackEnterDir(int n);
int trackEnterCurrentDir();
// The body of the track-list message; merge refuses (returns 1) a body whose
// count or names do not fit in its size.
int trackListPack(uint8_t* buffer, int limit);
int trackListMerge(const uint8_t* buffer, size_t size);

// Information file.
void trackInfoDefaults();
void trackInfoLine(const char* line);
int trackReadInfo(const char* path);
// Reads a whole information text from memory, as trackReadInfo reads a file.
void trackReadInfoText(const uint8_t* data, size_t size);
// The first of the keywords a race cannot do without (TNAME, PACEA, PIT)
// that the last information text read lacked, or empty. An empty or cut
// file reads without error, the defaults standing in; a program that runs
// a race refuses it by this.
std::string trackInfoMissingKey();
// The TNAME text of an information file; empty with errFlag raised when the
// file does not open, empty when it has no TNAME line.
std::string trackReadName(const char* path);
std::string trackNameFromText(const uint8_t* data, size_t size);
int32_t trackRaceLaps(int choice, int raceLengthPercent);
// The session's field size after an information file (2..40), from the rule.
int trackFieldSize();

// Shared text helpers. trackReadLine reads one line of an open file into the
// shared buffer (trackLineText) and returns the characters stored before the
// line feed; 0 ends a reading loop. TrackTextCursor does the same over bytes
// in memory.
int trackReadLine(int handle);
const char* trackLineText();
struct TrackTextCursor {
    const uint8_t* at;
    const uint8_t* end;
};
int trackReadLineFrom(TrackTextCursor* cursor);
int parseNumbers(const char* text, int count, int32_t* out);

// Reads a whole small file of the current folder through the file layer;
// false when it does not open or is larger than the text readers accept.
bool trackReadTextFile(const char* path, std::vector<uint8_t>* bytes);
