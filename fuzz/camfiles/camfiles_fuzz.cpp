// The camera files on arbitrary bytes: a file taken is one the writer gives
// back byte for byte (the bytes it read, all of them when none are left over).
#include <cstdlib>
#include <cstring>

#include "presentation/camfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TrackCameraSet cameras;
    if (camDecodeTrackCameras(data, size, &cameras)) {
        const std::vector<uint8_t> out = camEncodeTrackCameras(cameras);
        if (out.size() > size || std::memcmp(out.data(), data, out.size()) != 0) std::abort();
    }
    TrackCutLists cuts;
    if (camDecodeTrackScr(data, size, &cuts)) {
        const std::vector<uint8_t> out = camEncodeTrackScr(cuts);
        if (out.size() > size || std::memcmp(out.data(), data, out.size()) != 0) std::abort();
    }
    return 0;
}
