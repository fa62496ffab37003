// The paint link's readers on arbitrary bytes: a notice as it comes over the
// socket (a taken topic packs and reads back the same), and the car set's
// archive patched with a small car (a refused archive stays as it was, a
// patched one keeps its size).
#include "platform/win/paintlink.h"
#include "shell/carpaintset.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const std::optional<std::string> topic = paintLinkTopic(bytes, true)) {
        if (paintLinkTopic(paintLinkPack(kPaintLinkService, *topic), true) != topic) std::abort();
        if (paintLinkTopic(bytes, false)) std::abort();
    }

    MipTexture car;
    car.width = 2;
    car.height = 2;
    car.levels = {{1, 1, 44}, {0, 0, 48}};
    car.pixels = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> before(data, data + size);
    for (int32_t index = 0; index < 2; ++index) {
        std::vector<uint8_t> archive = before;
        const bool patched = carSetPatchArchive(archive, index, {{1, 2}}, car, nullptr);
        if (patched ? archive.size() != before.size() : archive != before) std::abort();
    }
    return 0;
}
