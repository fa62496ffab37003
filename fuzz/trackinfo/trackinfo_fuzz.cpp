// The circuit readers of text and peer input on arbitrary bytes: the
// information file, its TNAME, the records file and the peer's track-list
// message. Reading never fails on the text files and bounds what the race
// computes with; the records' written form reads back to the same form; a
// track-list body is taken whole or refused.
#include <cstdlib>
#include <string>

#include "sim/records.h"
#include "sim/tracklist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    trackReadInfoText(data, size);
    const TrackInfoValues& info = trackInfo();
    if (info.trackType < 0 || info.trackType > kTrackTypeMax) std::abort();
    // The values the race computes with come out bounded.
    if (info.relativeStrength < 0 || info.relativeStrength > 1000 || info.qualifyAmount < 0) std::abort();
    for (int i = 2; i < 5; ++i)
        if (info.pace[i] < -6000000 || info.pace[i] > 6000000) std::abort();
    trackInfoMissingKey();
    trackNameFromText(data, size);

    trackRecordsFromText(data, size);
    const std::string written = trackRecordsToText();
    trackRecordsFromText(reinterpret_cast<const uint8_t*>(written.data()), written.size());
    if (trackRecordsToText() != written) std::abort();

    const int merged = trackListMerge(data, size);
    if (merged != 0 && merged != 1) std::abort();
    if (trackCount() != 0) std::abort();
    return 0;
}
