// The logo demo's loose picture readers (PCX, BMP, BTM; the first byte picks
// one) on arbitrary files: a picture that decodes has a bounded size and
// pixels to match, a BTM picture written again by the picture writer reads
// back with the same pixels, and every block is given back.
#include "vdemo/engine.h"
#include "vdemo/picture.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 24)) return 0;
    const auto kind = static_cast<PictureKind>(data[0] % 3);
    Bitmap bitmap{};
    uint8_t* palette = nullptr;
    if (pictureDecodeFile(kind, data + 1, int32_t(size - 1), "fuzz", &bitmap, &palette, false) != 0) {
        if (bitmap.pixels || palette || EngineAllocatedTotal() != 0) std::abort();
        return 0;
    }
    if (bitmap.width < 1 || bitmap.height < 1 || bitmap.width > kPictureMaxSide || bitmap.height > kPictureMaxSide ||
        bitmap.stride != bitmap.width * bitmap.bits / 8)
        std::abort();
    const size_t bytes = size_t(bitmap.stride) * size_t(bitmap.height);
    std::vector<uint8_t> pixels(bitmap.pixels, bitmap.pixels + bytes); // every byte readable
    if (bitmap.bits == 8) {
        const std::vector<uint8_t> again = pictureEncode(bitmap.width, bitmap.height, pixels, {});
        Bitmap back{};
        if (pictureDecodeFile(PictureKind::Btm, again.data(), int32_t(again.size()), "again", &back, nullptr, false) != 0 ||
            back.width != bitmap.width || back.height != bitmap.height ||
            std::memcmp(back.pixels, pixels.data(), bytes) != 0)
            std::abort();
        FreeBitmapPixels(&back);
    }
    FreeBitmapPixels(&bitmap);
    EngineFree(palette);
    if (EngineAllocatedTotal() != 0) std::abort();
    return 0;
}
