// The ".3DO" reader and binder on arbitrary bytes. A parsed file encodes and
// parses back to itself; it is bound against stand-in textures, patchmaps
// and sub-objects, and a bound object is drawn (to a rasteriser that only
// counts) from a view inside it, so every operand the binder let through is
// used by the walk.
#include "graphics/display.h"
#include "graphics/dlrender.h"
#include "graphics/objload.h"
#include "graphics/viewport.h"

#include <cstdlib>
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
        if (!objBind(empty, {}, {}, {}, sub)) std::abort();
    }
};

int64_t drawn = 0;
void countFlat(int32_t, ModelVertex* const*) {
    ++drawn;
}
void countTextured(int32_t, ModelVertex* const*, const MipTexture&) {
    ++drawn;
}
void countPatchmap(char, int, int32_t, int32_t, const Patchmap&, int32_t) {
    ++drawn;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixtures fixtures;
    ObjectFile file;
    if (!objParseFile(data, size, file)) return 0;
    const std::vector<uint8_t> encoded = objEncodeFile(file);
    ObjectFile again;
    if (!objParseFile(encoded.data(), encoded.size(), again) || !(again == file)) std::abort();

    if (file.textures.size() + file.patchmaps.size() + file.subObjects.size() > 64) return 0;
    ObjectRecord record;
    fixtures.texture.texelScale = 0;
    if (!objBind(file, std::vector<MipTexture*>(file.textures.size(), &fixtures.texture),
                 std::vector<Patchmap*>(file.patchmaps.size(), &fixtures.patchmap),
                 std::vector<ObjectRecord*>(file.subObjects.size(), &fixtures.sub), record))
        return 0;
    if (record.visits > 100000) return 0; // long but legal walks are not the point here

    viewInitViewports();
    viewPushCamera(0, 0, 0, 0, 0, 0);
    dlReset();
    dlSetRasteriser({countFlat, countTextured, countPatchmap, nullptr});
    dlDrawObject(&record);
    viewPop();
    dlSetRasteriser(dlDefaultRasteriser());
    dlDrawObject(&record);
    for (int32_t i = 0; i < 256; ++i)
        if (dlColourMap(i) != i) std::abort();
    return 0;
}
