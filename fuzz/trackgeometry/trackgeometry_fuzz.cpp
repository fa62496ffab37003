// The geometry reader on arbitrary file bytes: it refuses them and leaves no
// geometry, or accepts a geometry whose writer's form reads back to the same
// form, and on which every query stays inside its tables. Each input is tried
// as a file of its own and as a patch over a valid file (the oval of the
// tests), so that the checks behind the header are reached from the start.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sim/track.h"
#include "sim/trackfixture_testing.h"
#include "support/err.h"

namespace {

void tryFile(const uint8_t* data, size_t size) {
    errClear();
    if (trackDecodeGeometry(data, size) != 0) {
        if (trackSectionCount() != 0 || trackLapLength() != 0) std::abort();
        return;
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tryFile(data, size);
    if (size < 2) return 0;
    static const std::vector<uint8_t> valid = fixture::ovalFile();
    std::vector<uint8_t> patched = valid;
    const size_t at = (data[0] | data[1] << 8) % valid.size();
    const size_t n = std::min(size - 2, valid.size() - at);
    std::memcpy(patched.data() + at, data + 2, n);
    tryFile(patched.data(), patched.size());
    return 0;
}
