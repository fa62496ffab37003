// The draw list's layout check on arbitrary circuit objects. The first four
// bytes give the lap length, the rest is a ".3DO" file; a file that binds and
// passes the check is drawn from viewers all round the lap, both ways and
// sideways, and from track-side cameras, so every record, piece and node the
// check let through is read.
#include "graphics/display.h"
#include "graphics/dlrender.h"
#include "graphics/drawlist.h"
#include "graphics/objload.h"
#include "graphics/viewport.h"

#include <cstring>
#include <vector>

namespace {

struct Fixtures {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200);
    MipTexture texture;
    Patchmap patchmap;
    ObjectRecord sub;
    Fixtures() {
        gfxSetFrame(pixels.data(), 320, 200, 320, 120);
        texture.width = texture.height = 1;
        texture.levels = {{0, -2, kMipHeaderSize + kMipLevelEntrySize}};
        texture.pixels = {7};
        patchmap.b0 = 3;
        patchmap.b1 = 4;
        patchmap.data = {0, 0};
        ObjectFile empty;
        empty.body = {int32_t(kDlUnbound)};
        objBind(empty, {}, {}, {}, sub);
        dlSetRasteriser({[](int32_t, ModelVertex* const*) {},
                         [](int32_t, ModelVertex* const*, const MipTexture&) {}, nullptr, nullptr});
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixtures fixtures;
    if (size < 4) return 0;
    int32_t lap;
    std::memcpy(&lap, data, 4);
    ObjectFile file;
    if (!objParseFile(data + 4, size - 4, file)) return 0;
    if (file.textures.size() + file.patchmaps.size() + file.subObjects.size() > 64) return 0;
    ObjectRecord record;
    if (!objBind(file, std::vector<MipTexture*>(file.textures.size(), &fixtures.texture),
                 std::vector<Patchmap*>(file.patchmaps.size(), &fixtures.patchmap),
                 std::vector<ObjectRecord*>(file.subObjects.size(), &fixtures.sub), record))
        return 0;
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
