// The keyword text readers on arbitrary bytes: the information file, its
// TNAME and the records file. Reading never fails; the records' written form
// reads back to the same form.
#include <cstdlib>
#include <string>

#include "sim/records.h"
#include "sim/tracklist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    trackReadInfoText(data, size);
    const TrackInfoValues& info = trackInfo();
    if (info.trackType < 0 || info.trackType > 5) std::abort();
    trackNameFromText(data, size);

    trackRecordsFromText(data, size);
    const std::string written = trackRecordsToText();
    trackRecordsFromText(reinterpret_cast<const uint8_t*>(written.data()), written.size());
    if (trackRecordsToText() != written) std::abort();
    return 0;
}
