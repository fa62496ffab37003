// WEATHER - the weather record, its text and the circuit check.
//
// The compass reads west again above 0x70000000, as it does at and below
// -0x70000000: the two ends of the signed angle meet at due west.
#include "sim/weather.h"

#include "sim/options.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "support/fxmath.h"
#include "sim/racelink.h"
#include "sim/savegame.h"
#include "support/packing.h"
#include "support/wrap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kSpeedUnitsPerMph = 586;
constexpr char kDegreeSign = '\x83';

WeatherRecord current{};
WeatherRecord copy{};
WeatherLink baseLink;
// Never null, since weatherSetLink swaps a null pointer for baseLink, so the senders call through
// it untested. The link is not owned and must stay alive while installed.
WeatherLink* link = &baseLink;

int32_t clampTo32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The record keeps the direction as given, while the vector is turned by the offset as well. The
// sum is unsigned so that it wraps round the circle: -1000 with offset 268435456 aims the vector
// at 268434456.
void setWind(WeatherRecord& r, int32_t direction, int32_t speed, int32_t offset) {
    r.direction = direction;
    r.speed = speed;
    weatherWindVector(speed, static_cast<uint32_t>(direction) + static_cast<uint32_t>(offset),
                      &r.windX, &r.windY);
}

} // namespace

const WeatherRecord& weatherCurrent() {
    return current;
}

void weatherReset() {
    current = copy = WeatherRecord{};
}

// Two draws of 0 to m-1, one added and one subtracted, centre the result on base: 700 with spread
// 10 gives 691 to 709. A zero spread returns first, which avoids a modulo by zero and leaves the
// random sequence where it was.
int32_t weatherVary(int32_t base, int32_t spread) {
    if (spread == 0) return base;
    const uint32_t m = spread < 0 ? 0u - static_cast<uint32_t>(spread) : static_cast<uint32_t>(spread);
    const uint32_t up = fxRandom() % m;
    const uint32_t down = fxRandom() % m;
    return clampTo32(int64_t{base} + up - down);
}

void weatherWindVector(int32_t speed, uint32_t angle, int32_t* x, int32_t* y) {
    // The product is taken in 64 bits and then clamped; speed 100 (10 mph) gives 100 * 586 / 10 =
    // 5860.
    const int32_t units = clampTo32(int64_t{speed} * kSpeedUnitsPerMph / 10);
    // The added quarter turn gives angle 0 a cosine of 0 and a sine of 1, so that wind points
    // along y.
    const uint32_t a = angle + 0x40000000u;
    *x = fxMul30(units, fxCos(a));
    *y = fxMul30(units, fxSin(a));
}

void weatherSetLink(WeatherLink* l) {
    link = l ? l : &baseLink;
}

void weatherRoll(int secondSet) {
    const NetRole role = raceLink().netRole();
    // Returning before any draw keeps the record weatherTake stored and does not advance the
    // joiner's random sequence.
    if (role == NetRole::Joiner) return;
    WeatherRecord r{};
    if (getOption(0, OPT_WEATHER_TYPE)) {
        const TrackInfoValues& info = trackInfo();
        const int set = secondSet ? 1 : 0;
        const int32_t* wind = info.wind[set];
        r.rain = 0;
        // The draws run direction, speed, temperature; another order would give other weather from
        // the same seed.
        const int32_t direction = weatherVary(wind[0], wrapMul(wind[1], 2));
        const int32_t speed = weatherVary(wind[2], wind[3]);
        setWind(r, direction, speed, info.windShared);
        r.temperature = weatherVary(info.temperature[set][0], info.temperature[set][1]);
    } else {
        r.temperature = getOption(0, OPT_TEMPERATURE);
        setWind(r, getOption(0, OPT_WIND_DIRECTION), getOption(0, OPT_WIND_SPEED), 0);
        r.rain = getOption(0, OPT_RAIN);
    }
    current = r;
    if (role == NetRole::Host) {
        uint8_t packed[kWeatherRecordBytes];
        weatherPack(current, packed);
        link->sendConditions(packed, sizeof packed);
    }
}

void weatherSaveCopy() {
    copy = current;
}

void weatherRestoreCopy() {
    current = copy;
}

// The tests must stay in ascending order, as each relies on the ones before it having failed. A
// sector is an eighth of a turn wide and includes its upper edge: 0x10000000 is E, 0x10000001 is
// NE.
const char* weatherCompass(int32_t a) {
    if (a <= -0x70000000) return "W";
    if (a <= -0x50000000) return "SW";
    if (a <= -0x30000000) return "S";
    if (a <= -0x10000000) return "SE";
    if (a <= 0x10000000) return "E";
    if (a <= 0x30000000) return "NE";
    if (a <= 0x50000000) return "N";
    if (a <= 0x70000000) return "NW";
    return "W";
}

void weatherDescribe(char (&out)[kWeatherTextBytes]) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %dmph  %d%cF", weatherCompass(current.direction),
                  static_cast<int>(current.speed / 10), static_cast<int>(current.temperature / 10),
                  kDegreeSign);
    // Stopping at 15 characters leaves room for the terminator. Direction NW, speed 1000 and
    // temperature 1059 make 16, so the final F is dropped.
    const size_t n = strnlen(text, kWeatherTextBytes - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

void weatherPack(const WeatherRecord& r, uint8_t* out) {
    // This order is the format: weatherTake and weatherSaveState fill the record from the same six
    // positions.
    const int32_t values[] = {r.temperature, r.windX, r.windY, r.direction, r.speed, r.rain};
    for (size_t i = 0; i < std::size(values); ++i) packPutI32(out + 4 * i, values[i]);
}

int weatherTake(const uint8_t* data, size_t size) {
    if (size != kWeatherRecordBytes) return 1;
    int32_t v[6];
    for (size_t i = 0; i < 6; ++i) v[i] = packGetI32(data + 4 * i);
    current = {v[0], v[1], v[2], v[3], v[4], v[5]};
    return 0;
}

int32_t weatherSaveState(int mode, int32_t version, uint8_t bytes[kWeatherRecordBytes]) {
    if (version != kSaveVersion) return errFlag;
    if (mode == kSaveWrite) {
        weatherPack(current, bytes);
        return errFlag;
    }
    int32_t v[6];
    for (size_t i = 0; i < 6; ++i) v[i] = packGetI32(bytes + 4 * i);
    const WeatherRecord r{v[0], v[1], v[2], v[3], v[4], v[5]};
    // The wind vector is no longer than its speed gives.
    const int64_t units = int64_t{r.speed} * kSpeedUnitsPerMph / 10 + 1;
    // Tested before current is touched, so a refused record changes only errFlag. Each component
    // is held to the bound by itself: speed 100 allows up to 5861 either way.
    if (r.speed < 0 || std::abs(int64_t{r.windX}) > units || std::abs(int64_t{r.windY}) > units) {
        errFlag = 1;
        return errFlag;
    }
    if (mode == kSaveRestore) current = r;
    return errFlag;
}

void weatherTrackConditions(uint8_t* out) {
    const TrackInfoValues& info = trackInfo();
    std::memset(out, 0, kTrackConditionsBytes);
    // Bytes 0-15 hold the a and b pairs and 16-31 the c values, which puts the lap length at 32
    // and the speedway byte at 36.
    for (int c = 0; c < 4; ++c) {
        packPutU16(out + 4 * c, static_cast<uint16_t>(info.tyres[c].a));
        packPutU16(out + 4 * c + 2, static_cast<uint16_t>(info.tyres[c].b));
        packPutI32(out + 16 + 4 * c, info.tyres[c].c);
    }
    packPutI32(out + 32, trackLapLength());
    out[36] = static_cast<uint8_t>(info.speedway);
}

void weatherSendTrackConditions() {
    uint8_t message[kTrackConditionsBytes];
    weatherTrackConditions(message);
    link->sendTrackCheck(message, sizeof message);
}

int weatherSameTrackConditions(const uint8_t* data, size_t size) {
    if (size != kTrackConditionsBytes) return 0;
    uint8_t local[kTrackConditionsBytes];
    weatherTrackConditions(local);
    return std::memcmp(local, data, sizeof local) == 0 ? 1 : 0;
}
