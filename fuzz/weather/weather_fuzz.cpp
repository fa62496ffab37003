// The weather record and the circuit check as received from a peer or a
// saved game: a record of the right size is taken whole and packs back to
// the same bytes; anything else changes nothing. Its text fits its field.
#include <cstdlib>
#include <cstring>

#include "sim/weather.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    weatherReset();
    const int refused = weatherTake(data, size);
    if (refused != (size != kWeatherRecordBytes)) std::abort();
    uint8_t packed[kWeatherRecordBytes];
    weatherPack(weatherCurrent(), packed);
    if (!refused && std::memcmp(packed, data, size) != 0) std::abort();
    char text[kWeatherTextBytes];
    weatherDescribe(text);
    if (strnlen(text, sizeof text) >= sizeof text) std::abort();
    const int same = weatherSameTrackConditions(data, size);
    if (same != 0 && same != 1) std::abort();
    return 0;
}
