// Stand-ins an object can be bound against without loading files: a 1x1
// texture, a small patchmap and an empty sub-object, with a 320x200 frame to
// draw into. For fuzz targets that bind arbitrary objects.
#pragma once

#include "graphics/display.h"
#include "graphics/objload.h"

#include <cstdlib>
#include <vector>

struct BindFixtures {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200);
    MipTexture texture;
    Patchmap patchmap;
    ObjectRecord sub;

    BindFixtures() {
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

    // Binds a parsed file with every texture, patchmap and sub-object taken
    // by the stand-ins.
    bool bind(const ObjectFile& file, ObjectRecord& record) {
        return objBind(file, std::vector<MipTexture*>(file.textures.size(), &texture),
                       std::vector<Patchmap*>(file.patchmaps.size(), &patchmap),
                       std::vector<ObjectRecord*>(file.subObjects.size(), &sub), record);
    }
};
