// The geometry reader on arbitrary file bytes: it refuses them and leaves no
// geometry, or accepts a geometry whose writer's form reads back to the same
// form, and on which every query stays inside its tables.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sim/track.h"
#include "support/err.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errClear();
    if (trackDecodeGeometry(data, size) != 0) {
        if (trackSectionCount() != 0 || trackLapLength() != 0) std::abort();
        return 0;
    }
    const std::vector<uint8_t> written = trackEncodeGeometry(trackGeometry());
    if (trackDecodeGeometry(written.data(), written.size()) != 0) std::abort();
    if (trackEncodeGeometry(trackGeometry()) != written) std::abort();

    // Probe positions taken from the input itself.
    int32_t probe[4] = {};
    std::memcpy(probe, data, std::min(sizeof probe, size));
    const int32_t lap = trackLapLength();
    for (int32_t d : {0, lap - 1, lap / 2, probe[0], probe[1]}) {
        WorldPose pose;
        trackToWorld(&pose, d, probe[2]);
        trackToWorldHint(probe[3], &pose, d, probe[3]);
        trackSurfaceAt(d, probe[2]);
        TrackPosition back;
        trackFromWorld(&back, pose.x, pose.y, 0);
        trackFromWorldHint(probe[1], &back, probe[2], probe[3], 0);
        if (back.distance < 0 || back.distance >= lap) std::abort();
        trackDistDiff(d, probe[3]);
        trackWrap(d);
    }
    trackFreeGeometry();
    return 0;
}
