// The draw list's layout check on arbitrary circuit objects. The first four
// bytes give the lap length, the rest is a ".3DO" file; a file that binds and
// passes the check is drawn from viewers all round the lap, both ways and
// sideways, and from track-side cameras, so every record, piece and node the
// check let through is read.
#include "graphics/bindfixtures_testing.h"
#include "graphics/display.h"
#include "graphics/dlrender.h"
#include "graphics/drawlist.h"
#include "graphics/objload.h"
#include "graphics/viewport.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static BindFixtures fixtures;
    dlSetRasteriser({[](int32_t, ModelVertex* const*) {},
                     [](int32_t, ModelVertex* const*, const MipTexture&) {}, nullptr, nullptr});
    if (size < 4) return 0;
    int32_t lap;
    std::memcpy(&lap, data, 4);
    ObjectFile file;
    if (!objParseFile(data + 4, size - 4, file)) return 0;
    if (file.textures.size() + file.patchmaps.size() + file.subObjects.size() > 64) return 0;
    ObjectRecord record;
    if (!fixtures.bind(file, record)) return 0;
    if (record.visits > 100000) return 0;
    if (!drawListSetCircuit(&record, lap)) return 0;
    viewInitViewports();
    viewPushCamera(0, 0, 0, 0, 0, 0);
    for (int i = 0; i < 8; ++i) {
        const int32_t d = int32_t(int64_t(lap) * i / 8);
        for (int32_t heading : {0, 0x30000000, int32_t(0x80000000u)})
            drawListTrackSections(1, 2, 3, d, heading);
        drawListTrackSpan(1, 2, 3, d, int32_t(int64_t(lap) * ((i + 3) % 8) / 8));
    }
    viewPop();
    drawListClearCircuit();
    return 0;
}
