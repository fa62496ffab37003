// WEATHER - the weekend's weather: drawn around the circuit's climate or
// taken from the realism options, described in a short text, and the
// circuit values two peers compare before they race (see weather.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

struct WeatherRecord {
    int32_t temperature; // deg F x 10
    int32_t windX;       // speed units
    int32_t windY;
    int32_t direction;   // binary angle, without the circuit's offset
    int32_t speed;       // mph x 10
    int32_t rain;
};

// The packed record: saved-game module 3 and the body of message 1004.
constexpr size_t kWeatherRecordBytes = 24;
// Message 1012: the circuit values compared between peers.
constexpr size_t kTrackConditionsBytes = 37;
// The weather text of the season record, with its terminator.
constexpr size_t kWeatherTextBytes = 16;

const WeatherRecord& weatherCurrent();
void weatherReset();

// base when spread is 0, else base + (random mod spread) - (random mod spread).
int32_t weatherVary(int32_t base, int32_t spread);
// The wind vector of a speed (mph x 10) towards a direction (binary angle).
void weatherWindVector(int32_t speed, uint32_t angle, int32_t* x, int32_t* y);
// Draws the record (weather-type option set) or takes it from the options;
// secondSet uses TEMP2/WIND2. A joiner keeps the host's record; the host
// sends its own (message 1004).
void weatherRoll(int secondSet);
void weatherSaveCopy();
void weatherRestoreCopy();

// The compass letters of a direction.
const char* weatherCompass(int32_t direction);
// "%s %dmph  %d%cF" (the degree sign 0x83), cut to fit its 16-byte field.
void weatherDescribe(char (&out)[kWeatherTextBytes]);

void weatherPack(const WeatherRecord& record, uint8_t* out);
// A received record: 1 (nothing taken) unless size is 24.
int weatherTake(const uint8_t* data, size_t size);
// Saved-game module 3: the record. A restore refuses a negative speed or a
// wind vector longer than the speed gives. Returns errFlag.
int32_t weatherSaveState(int mode, int32_t version, uint8_t bytes[kWeatherRecordBytes]);

// What the weather sends to the peer of a two-player session (messages 1004
// and 1012); multiplayer installs it beside its race link. The base sends
// nothing.
class WeatherLink {
public:
    virtual ~WeatherLink() = default;
    virtual void sendConditions(const uint8_t* record, size_t size) { (void)record, (void)size; }
    virtual void sendTrackCheck(const uint8_t* message, size_t size) { (void)message, (void)size; }
};
// nullptr puts the base back.
void weatherSetLink(WeatherLink* link);

// Message 1012 of the loaded circuit: the first two values of each of the
// four tyre compounds as 16-bit halves, their third values, the lap length
// and the speedway byte.
void weatherTrackConditions(uint8_t* out);
void weatherSendTrackConditions();
// 1 when a received message 1012 is exactly the local one, else 0.
int weatherSameTrackConditions(const uint8_t* data, size_t size);
