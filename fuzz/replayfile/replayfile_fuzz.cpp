// Replay files on arbitrary bytes: a file taken gives back, written again,
// exactly the frame bytes it was read from, and every frame held decodes
// within its entries.
#include <cstdlib>
#include <cstring>

#include "presentation/replay.h"
#include "presentation/replayfile.h"
#include "presentation/replayplay.h"
#include "sim/roster.h"
#include "support/err.h"
#include "support/fgmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        memSetAvail(64 * 1024);
        rosterSetCarSetCount(40);
        return replayCreateBuffer(0) == 0;
    }();
    if (!ready) std::abort();
    errClear();
    if (replayDecodeFile({data, size}) != 0) return 0;
    const std::vector<uint8_t> out = replayEncodeFile(replayOldestFrame(), nullptr);
    if (out.size() > size || std::memcmp(out.data() + 16, data + 16, out.size() - 16) != 0) std::abort();
    ReplayRenderFrame frame;
    for (const uint8_t* f = replayOldestFrame(); f; f = replayNextFrame(f)) {
        replayDecodeInto(f, &frame);
        for (const ReplayCarPose& car : frame.cars)
            if (!car.empty && car.slot >= 40) std::abort();
    }
    return 0;
}
