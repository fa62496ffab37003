// RACEMSG - the race messages' layouts, writers and readers (see racemsg.h).
#include "multiplayer/racemsg.h"

#include "sim/weekend.h"
#include "support/packing.h"

#include <algorithm>
#include <cstring>

namespace {

// A text field of size bytes holding at most max characters: written
// zero-filled; read up to its NUL and never past max characters, so a field
// without a NUL is cut there.
struct TextField {
    // The offset counts from the start of the message, or of the record in a names message. Where
    // max is below size the last byte stays a NUL; where they are equal a full text has none, and
    // the reader must stop at max.
    size_t offset, size, max;
};

// Field offsets, one table per layout.
namespace login {
// Bytes 24 to 27 and byte 31 belong to no field and go out as zero.
constexpr TextField kRole{0, 8, 7}, kVersion{8, 16, 15};
constexpr size_t kRaceLength = 28;
constexpr size_t kPeerSlot = 30;
constexpr TextField kName{32, 26, 25}, kShort{58, 11, 10};
} // namespace login

namespace choice {
constexpr size_t kTrack = 0, kCarCount = 2, kPeerSlot = 3, kFailures = 4, kPaceStart = 5,
                 kYellows = 6, kFinal = 7, kRaceLength = 17;
// All 9 bytes can hold text, so a 9-character folder runs right up to the race length at 17 with
// no NUL between.
constexpr TextField kFolder{8, 9, 9};
} // namespace choice

namespace phase {
// The order takes bytes 3 to 42, one slot each, with the car count right behind it. Only the
// host's longer form carries these two.
constexpr size_t kFlag = 0, kPhase = 1, kCheck = 2, kOrder = 3, kCarCount = 43;
} // namespace phase

namespace standings {
// The laps led are 16-bit values indexed by slot: slot 1 is at 11, and the two bytes at 9 stand
// for slot 0, which is never filled.
constexpr size_t kCautions = 0, kCautionLaps = 1, kLeadChanges = 3, kMargin = 5, kLapsLed = 9;
} // namespace standings

namespace names {
// Offsets within one record. Bytes 0 and 1 are used in the first record alone, for the count of
// records.
constexpr size_t kSlot = 2;
constexpr TextField kName{4, 26, 25}, kShort{30, 9, 9};
} // namespace names

// The casts keep the bit pattern, so negative values survive the unsigned packing: -1 travels as
// 0xFFFF.
int16_t getI16(const uint8_t* p) { return int16_t(packGetU16(p)); }
void putI16(uint8_t* p, int16_t v) { packPutU16(p, uint16_t(v)); }

// Clears the field first, so no older bytes remain behind a short text. A text with a NUL inside
// ends there, and one of 30 characters in a 26-byte name field keeps 25.
void putText(uint8_t* msg, TextField f, const std::string& text) {
    std::memset(msg + f.offset, 0, f.size);
    std::memcpy(msg + f.offset, text.data(), std::min(std::strlen(text.c_str()), f.max));
}

// The search is bounded by max, so a field that arrives without a NUL cannot run into the next
// one.
std::string getText(const uint8_t* msg, TextField f) {
    const uint8_t* field = msg + f.offset;
    const void* nul = std::memchr(field, '\0', f.max);
    const size_t n = nul ? size_t(static_cast<const uint8_t*>(nul) - field) : f.max;
    return std::string(reinterpret_cast<const char*>(field), n);
}

// Slot 0 passes. The second limit holds even if carCount is too large, which msgReadPhase needs
// because it indexes an array of kMsgMaxCars with the slot.
bool slotOfSession(int32_t slot, int32_t carCount) {
    return slot >= 0 && slot < carCount && slot < kMsgMaxCars;
}

} // namespace

bool msgKnown(int32_t id) {
    switch (id) {
    case MSG_LOGIN: case MSG_TRACKS: case MSG_TRACK_CHOICE: case MSG_CONDITIONS:
    case MSG_NAMES: case MSG_POSITIONS: case MSG_PHASE: case MSG_RACE_EVENT:
    case MSG_STANDINGS: case MSG_CAR_NUMBERS: case MSG_TRACK_CHECK: case MSG_RACE_CLOCK:
    case MSG_SETUP: case MSG_CAR_ENTRY: case MSG_CHAT: case MSG_LEAVE:
        return true;
    default:
        return false;
    }
}

// 0 stands for an unknown id and also for a known one whose length varies: the track list, names,
// phase, car numbers and chat. msgKnown tells the two apart.
size_t msgFixedSize(int32_t id) {
    switch (id) {
    case MSG_LOGIN: return kMsgLoginSize;
    case MSG_TRACK_CHOICE: return kMsgTrackChoiceSize;
    case MSG_CONDITIONS: return 24;
    case MSG_POSITIONS: return 14;
    case MSG_RACE_EVENT: return kMsgRaceEventSize;
    case MSG_STANDINGS: return kMsgStandingsSize;
    case MSG_TRACK_CHECK: return 37;
    case MSG_RACE_CLOCK: return kMsgRaceClockSize;
    case MSG_SETUP: return 307;
    case MSG_CAR_ENTRY: return 13;
    case MSG_LEAVE: return kMsgLeaveSize;
    default: return 0;
    }
}

void msgWriteLogin(const LoginMessage& m, uint8_t out[kMsgLoginSize]) {
    using namespace login;
    // The fields do not cover every byte; without this the gaps would send whatever the buffer
    // held.
    std::memset(out, 0, kMsgLoginSize);
    putText(out, kRole, m.role);
    putText(out, kVersion, m.version);
    putI16(out + kRaceLength, m.raceLength);
    out[kPeerSlot] = m.peerSlot;
    putText(out, kName, m.driverName);
    putText(out, kShort, m.shortName);
}

bool msgReadLogin(const uint8_t* data, size_t size, LoginMessage& m) {
    using namespace login;
    // The exact size is what makes the fixed offsets below valid, so it is tested before any byte
    // is read.
    if (size != kMsgLoginSize) return false;
    m.role = getText(data, kRole);
    m.version = getText(data, kVersion);
    m.raceLength = getI16(data + kRaceLength);
    m.peerSlot = data[kPeerSlot];
    m.driverName = getText(data, kName);
    m.shortName = getText(data, kShort);
    return true;
}

void msgWriteTrackChoice(const TrackChoiceMessage& m, uint8_t out[kMsgTrackChoiceSize]) {
    using namespace choice;
    std::memset(out, 0, kMsgTrackChoiceSize);
    putI16(out + kTrack, m.track);
    out[kCarCount] = m.carCount;
    out[kPeerSlot] = m.peerSlot;
    out[kFailures] = m.failures;
    out[kPaceStart] = m.paceStart;
    out[kYellows] = m.yellows;
    out[kFinal] = m.final;
    putText(out, kFolder, m.folder);
    out[kRaceLength] = m.raceLength;
}

bool msgReadTrackChoice(const uint8_t* data, size_t size, TrackChoiceMessage& m) {
    using namespace choice;
    if (size != kMsgTrackChoiceSize) return false;
    const int32_t cars = data[kCarCount], slot = data[kPeerSlot];
    // The slot must be at least 2 and below the car count, so the smallest message accepted has 3
    // cars and slot 2. Tested before m is written, so a refused message leaves it unchanged.
    if (cars < 2 || cars > kMsgMaxCars || slot < 2 || slot >= cars) return false;
    m.track = getI16(data + kTrack);
    m.carCount = uint8_t(cars);
    m.peerSlot = uint8_t(slot);
    m.failures = data[kFailures];
    m.paceStart = data[kPaceStart];
    m.yellows = data[kYellows];
    m.final = data[kFinal];
    m.folder = getText(data, kFolder);
    m.raceLength = data[kRaceLength];
    return true;
}

// Returns the number of bytes to send, which differs by sender. The buffer must have the host's
// size for a joiner too, as all of it is cleared.
size_t msgWritePhase(const PhaseMessage& m, uint8_t out[kMsgPhaseHostSize]) {
    using namespace phase;
    std::memset(out, 0, kMsgPhaseHostSize);
    out[kFlag] = m.flag;
    out[kPhase] = m.fromHost ? m.phase : 0;
    out[kCheck] = m.trackCheck;
    if (!m.fromHost) return kMsgPhaseJoinerSize;
    // The unused places stay 0, and that zero ends the list for the reader. Slot 0 therefore
    // cannot appear in an order.
    std::copy_n(m.order.begin(), std::min<size_t>(m.order.size(), kMsgMaxCars), out + kOrder);
    out[kCarCount] = m.carCount;
    return kMsgPhaseHostSize;
}

bool msgReadPhase(const uint8_t* data, size_t size, PhaseMessage& m) {
    using namespace phase;
    if (size != kMsgPhaseHostSize && size != kMsgPhaseJoinerSize) return false;
    if (data[kFlag] > 1 || data[kPhase] >= kPhaseCount) return false;
    // Built aside and moved into m at the end, so an order found bad halfway leaves m as it was.
    PhaseMessage got;
    got.flag = data[kFlag];
    got.phase = data[kPhase];
    got.trackCheck = data[kCheck];
    // The length alone tells who sent the message; no byte in it says so.
    got.fromHost = size == kMsgPhaseHostSize;
    if (got.fromHost) {
        got.carCount = data[kCarCount];
        if (got.carCount > kMsgMaxCars) return false;
        bool seen[kMsgMaxCars] = {};
        // Stops at the first 0 or after kMsgMaxCars places. With 3 cars, the bytes 2, 1, 0 give
        // the order 2, 1; the bytes 2, 2 are refused as a repeat, and a 3 as outside the session.
        for (size_t i = 0; i < size_t(kMsgMaxCars) && data[kOrder + i] != 0; ++i) {
            const uint8_t slot = data[kOrder + i];
            if (!slotOfSession(slot, got.carCount) || seen[slot]) return false;
            seen[slot] = true;
            got.order.push_back(slot);
        }
    }
    m = std::move(got);
    return true;
}

void msgWriteRaceEvent(const RaceEventMessage& m, uint8_t out[kMsgRaceEventSize]) {
    putI16(out, m.kind);
    packPutI32(out + 2, m.value);
}

bool msgReadRaceEvent(const uint8_t* data, size_t size, RaceEventMessage& m) {
    if (size != kMsgRaceEventSize) return false;
    const int16_t kind = getI16(data);
    const int32_t value = packGetI32(data + 2);
    // The value is checked for these two kinds alone; with another kind it is passed on whatever
    // it is, and the caller must judge it.
    if ((kind == 36 || kind == 38) && (value < 0 || value > kMsgMaxPostedMessage)) return false;
    m.kind = kind;
    m.value = value;
    return true;
}

void msgWriteStandings(const StandingsMessage& m, uint8_t out[kMsgStandingsSize]) {
    using namespace standings;
    std::memset(out, 0, kMsgStandingsSize);
    out[kCautions] = m.cautions;
    putI16(out + kCautionLaps, m.cautionLaps);
    putI16(out + kLeadChanges, m.leadChanges);
    packPutI32(out + kMargin, m.marginMs);
    // Starts at slot 1; the place of slot 0 keeps the zeros from the clearing above.
    for (int32_t s = 1; s < kMsgMaxCars; ++s) putI16(out + kLapsLed + 2 * size_t(s), m.lapsLed[s]);
}

bool msgReadStandings(const uint8_t* data, size_t size, StandingsMessage& m) {
    using namespace standings;
    if (size != kMsgStandingsSize) return false;
    StandingsMessage got;
    got.cautions = data[kCautions];
    got.cautionLaps = getI16(data + kCautionLaps);
    got.leadChanges = getI16(data + kLeadChanges);
    got.marginMs = packGetI32(data + kMargin);
    // A margin of -1 is let through, while the two counts must not be negative.
    if (got.cautionLaps < 0 || got.leadChanges < 0 || got.marginMs < -1) return false;
    for (int32_t s = 1; s < kMsgMaxCars; ++s) {
        got.lapsLed[s] = getI16(data + kLapsLed + 2 * size_t(s));
        // One bad count refuses the whole message, and m is untouched because the values are still
        // in got.
        if (got.lapsLed[s] < 0) return false;
    }
    m = got;
    return true;
}

// Six bytes: the value, then two flags written as 1 or 0. The reader takes any nonzero byte as
// set.
void msgWriteRaceClock(const RaceClockMessage& m, uint8_t out[kMsgRaceClockSize]) {
    packPutI32(out, m.value);
    out[4] = m.countUp ? 1 : 0;
    out[5] = m.running ? 1 : 0;
}

bool msgReadRaceClock(const uint8_t* data, size_t size, RaceClockMessage& m) {
    if (size != kMsgRaceClockSize) return false;
    const int32_t value = packGetI32(data);
    if (value < 0) return false;
    m.value = value;
    m.countUp = data[4] != 0;
    m.running = data[5] != 0;
    return true;
}

// The size is tested first, so data[0] is read only when it exists. loggedOff is written on
// success alone and is then 0 or 1.
bool msgReadLeave(const uint8_t* data, size_t size, uint8_t& loggedOff) {
    if (size != kMsgLeaveSize || data[0] > 1) return false;
    loggedOff = data[0];
    return true;
}

// One byte of the limit is kept for the closing NUL, so the result has 1 to kMsgChatMax bytes; an
// empty text is a single NUL. A NUL inside the text ends it.
std::vector<uint8_t> msgWriteChat(const std::string& text) {
    const size_t n = std::min(std::strlen(text.c_str()), kMsgChatMax - 1);
    std::vector<uint8_t> out(text.begin(), text.begin() + std::ptrdiff_t(n));
    out.push_back(0);
    return out;
}

bool msgReadChat(const uint8_t* data, size_t size, std::string& text) {
    if (size == 0 || size > kMsgChatMax) return false;
    const void* nul = std::memchr(data, '\0', size);
    // A missing NUL is accepted and the text then fills the message. The cut below brings a
    // full-length one to what msgWriteChat could have sent.
    const size_t n = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
    text.assign(reinterpret_cast<const char*>(data), std::min(n, kMsgChatMax - 1));
    return true;
}

std::vector<uint8_t> msgWriteNames(const std::vector<NameRecord>& records) {
    using namespace names;
    // An empty list still takes one zeroed record, since the count sits inside the first one and
    // msgReadNames refuses anything shorter.
    std::vector<uint8_t> out(std::max<size_t>(records.size(), 1) * kMsgNameRecordSize, 0);
    // Shares the first record with its slot and names, so it adds no header: record i starts at i
    // times the record size.
    putI16(out.data(), int16_t(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        uint8_t* r = out.data() + i * kMsgNameRecordSize;
        r[kSlot] = uint8_t(records[i].slot);
        putText(r, kName, records[i].driverName);
        putText(r, kShort, records[i].shortName);
    }
    return out;
}

bool msgReadNames(const uint8_t* data, size_t size, int32_t carCount, std::vector<NameRecord>& out) {
    using namespace names;
    if (size < kMsgNameRecordSize) return false;
    const int16_t n = getI16(data);
    // The sign is tested before the cast to size_t, where a negative count would become huge.
    // Bytes beyond the counted records are allowed and ignored.
    if (n < 0 || n > kMsgMaxCars || size_t(n) * kMsgNameRecordSize > size) return false;
    std::vector<NameRecord> got;
    for (int16_t i = 0; i < n; ++i) {
        const uint8_t* r = data + size_t(i) * kMsgNameRecordSize;
        const int32_t slot = r[kSlot];
        // One slot outside the session refuses the whole list; out is replaced only after every
        // record has passed.
        if ((slot & 0x80) != 0 || !slotOfSession(slot, carCount)) return false;
        got.push_back({slot, getText(r, kName), getText(r, kShort)});
    }
    out = std::move(got);
    return true;
}

// The count is a single byte, so more than 255 numbers would not be counted right.
std::vector<uint8_t> msgWriteCarNumbers(const std::vector<uint8_t>& numbers) {
    std::vector<uint8_t> out(numbers.size() + 1);
    out[0] = uint8_t(numbers.size());
    std::copy(numbers.begin(), numbers.end(), out.begin() + 1);
    return out;
}

bool msgReadCarNumbers(const uint8_t* data, size_t size, int32_t carCount, std::vector<uint8_t>& numbers) {
    if (size < 1) return false;
    const size_t n = data[0];
    // The count must fit the bytes that follow it and be at least one below the car count: with 5
    // cars, 4 numbers pass and 5 do not. A count of 0 gives an empty list.
    if (n > size - 1 || int32_t(n) > carCount - 1 || int32_t(n) >= kMsgMaxCars) return false;
    numbers.assign(data + 1, data + 1 + n);
    return true;
}
