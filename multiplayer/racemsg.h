// RACEMSG - the race messages two copies of the game exchange: their ids,
// their layouts, one writer and one reader for each.
//
// A race message travels as one ARQ message (multiplayer/arq.h) whose id
// names it. Every layout is written once here, as the offsets of its
// fields, and used by both the writer and the reader. All multi-byte fields
// are little-endian and unaligned; bytes a layout leaves unset go out as 0.
//
// The readers take what the other copy sent and hand it on checked: a
// message of the wrong length, a count beyond the bytes received or 40
// cars, a slot outside the session's field, a text not terminated inside
// its field (cut there) or a value outside its range is refused (false), so
// the caller logs and drops it. Messages whose bodies belong to another
// layer (conditions, track check, setup, car entry, positions) are checked
// here for their exact length only. No state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum RaceMsgId : int32_t {
    MSG_LOGIN = 1001,
    MSG_TRACKS = 1002,
    MSG_TRACK_CHOICE = 1003,
    MSG_CONDITIONS = 1004,
    MSG_NAMES = 1005,
    MSG_POSITIONS = 1007,
    MSG_PHASE = 1008,
    MSG_RACE_EVENT = 1009,
    MSG_STANDINGS = 1010,
    MSG_CAR_NUMBERS = 1011,
    MSG_TRACK_CHECK = 1012,
    MSG_RACE_CLOCK = 1013,
    MSG_SETUP = 1014,
    MSG_CAR_ENTRY = 1015,
    MSG_CHAT = 1021,
    MSG_LEAVE = 1022,
};

// 1 for an id of the catalogue above.
bool msgKnown(int32_t id);
// The one length a message of the id may have; 0 for a variable length.
size_t msgFixedSize(int32_t id);

inline constexpr size_t kMsgTracksMax = 500;
inline constexpr size_t kMsgPhaseHostSize = 44;
inline constexpr size_t kMsgPhaseJoinerSize = 3;
inline constexpr size_t kMsgNameRecordSize = 39;
inline constexpr size_t kMsgChatMax = 1024;
inline constexpr int32_t kMsgMaxCars = 40;
inline constexpr int32_t kMsgMaxPostedMessage = 26;

// MSG_LOGIN, both ways, once. Texts at most field - 1 characters.
struct LoginMessage {
    std::string role;          // "MASTER" or "SLAVE" (8-byte field)
    std::string version;       // 16-byte field
    int16_t raceLength = 0;    // game option 17
    uint8_t peerSlot = 0;      // bit 7: the low bits are a car number to claim
    std::string driverName;    // 26-byte field
    std::string shortName;     // 11-byte field
};
inline constexpr size_t kMsgLoginSize = 69;
void msgWriteLogin(const LoginMessage& m, uint8_t out[kMsgLoginSize]);
bool msgReadLogin(const uint8_t* data, size_t size, LoginMessage& m);

// MSG_TRACK_CHOICE, host to joiner. carCount 2..40; peerSlot 2..carCount-1;
// folder at most 9 characters (empty when the index is no track).
struct TrackChoiceMessage {
    int16_t track = 0;
    uint8_t carCount = 2;
    uint8_t peerSlot = 2;
    uint8_t failures = 0;   // option 21
    uint8_t paceStart = 0;  // option 18
    uint8_t yellows = 0;    // option 23
    uint8_t final = 0;
    std::string folder;
    uint8_t raceLength = 0; // option 17
};
inline constexpr size_t kMsgTrackChoiceSize = 19;
void msgWriteTrackChoice(const TrackChoiceMessage& m, uint8_t out[kMsgTrackChoiceSize]);
bool msgReadTrackChoice(const uint8_t* data, size_t size, TrackChoiceMessage& m);

// MSG_PHASE: 3 bytes from the joiner, 44 from the host (with the running
// order and the car count). flag 0 asks, 1 answers; phase below 9. The
// host's order lists distinct slots below its car count (at most 40) up to
// the first 0.
struct PhaseMessage {
    uint8_t flag = 0;
    uint8_t phase = 0;
    uint8_t trackCheck = 0;
    bool fromHost = false;
    std::vector<uint8_t> order;
    uint8_t carCount = 0;
};
// The message's length (3 or 44).
size_t msgWritePhase(const PhaseMessage& m, uint8_t out[kMsgPhaseHostSize]);
bool msgReadPhase(const uint8_t* data, size_t size, PhaseMessage& m);

// MSG_RACE_EVENT. Kinds 36 and 38 carry a posted message id, 0..26.
struct RaceEventMessage {
    int16_t kind = 0;
    int32_t value = 0;
};
inline constexpr size_t kMsgRaceEventSize = 6;
void msgWriteRaceEvent(const RaceEventMessage& m, uint8_t out[kMsgRaceEventSize]);
bool msgReadRaceEvent(const uint8_t* data, size_t size, RaceEventMessage& m);

// MSG_STANDINGS, host to joiner: the session's counters and the laps led
// by slots 1..39 (slot 0 unused). Counts are not negative; the margin is
// -1 or more.
struct StandingsMessage {
    uint8_t cautions = 0;
    int16_t cautionLaps = 0;
    int16_t leadChanges = 0;
    int32_t marginMs = -1;
    int16_t lapsLed[kMsgMaxCars] = {};
};
inline constexpr size_t kMsgStandingsSize = 89;
void msgWriteStandings(const StandingsMessage& m, uint8_t out[kMsgStandingsSize]);
bool msgReadStandings(const uint8_t* data, size_t size, StandingsMessage& m);

// MSG_RACE_CLOCK, host to joiner; the clock value is not negative.
struct RaceClockMessage {
    int32_t value = 0;
    bool countUp = false;
    bool running = false;
};
inline constexpr size_t kMsgRaceClockSize = 6;
void msgWriteRaceClock(const RaceClockMessage& m, uint8_t out[kMsgRaceClockSize]);
bool msgReadRaceClock(const uint8_t* data, size_t size, RaceClockMessage& m);

// MSG_LEAVE: 1 logged off, 0 leaving the race.
inline constexpr size_t kMsgLeaveSize = 1;
bool msgReadLeave(const uint8_t* data, size_t size, uint8_t& loggedOff);

// MSG_CHAT: the text and its NUL. The reader takes the text up to the first
// NUL inside the bytes received (all of them when none), at most 1023.
std::vector<uint8_t> msgWriteChat(const std::string& text);
bool msgReadChat(const uint8_t* data, size_t size, std::string& text);

// MSG_NAMES, host to joiner: count n in the first record's first two
// bytes, n records of 39 bytes, each with a slot below carCount, a driver
// name (at most 25 characters) and a short name (at most 9).
struct NameRecord {
    int32_t slot = 0;
    std::string driverName;
    std::string shortName;
};
std::vector<uint8_t> msgWriteNames(const std::vector<NameRecord>& records);
bool msgReadNames(const uint8_t* data, size_t size, int32_t carCount, std::vector<NameRecord>& out);

// MSG_CAR_NUMBERS, host to joiner: count n, then the numbers of slots
// 1..n. More than the bytes received, or than carCount - 1, is refused.
std::vector<uint8_t> msgWriteCarNumbers(const std::vector<uint8_t>& numbers);
bool msgReadCarNumbers(const uint8_t* data, size_t size, int32_t carCount, std::vector<uint8_t>& numbers);
