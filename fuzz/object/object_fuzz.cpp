// The ".3DO" reader and binder on arbitrary bytes. A parsed file encodes and
// parses back to itself; it is bound against stand-in textures, patchmaps
// and sub-objects, and a bound object is drawn (to a rasteriser that only
// counts) from a view inside it, so every operand the binder let through is
// used by the walk.
#include "graphics/bindfixtures_testing.h"
#include "graphics/display.h"
#include "graphics/dlrender.h"
#include "graphics/objload.h"
#include "graphics/viewport.h"

#include <cstdlib>
#include <vector>

namespace {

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
    static BindFixtures fixtures;
    ObjectFile file;
    if (!objParseFile(data, size, file)) return 0;
    const std::vector<uint8_t> encoded = objEncodeFile(file);
    ObjectFile again;
    if (!objParseFile(encoded.data(), encoded.size(), again) || !(again == file)) std::abort();

    if (file.textures.size() + file.patchmaps.size() + file.subObjects.size() > 64) return 0;
    ObjectRecord record;
    fixtures.texture.texelScale = 0;
    if (!fixtures.bind(file, record)) return 0;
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
