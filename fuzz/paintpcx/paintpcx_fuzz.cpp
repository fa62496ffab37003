// The paint program's PCX reader on arbitrary bytes: an accepted picture has
// every row inside its pixels, and written again reads back to the same rows.
#include "paint/pcx.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PcxPicture picture;
    if (pcxReadPicture(data, size, picture) != PcxError::none) return 0;
    if (picture.pixels.size() != size_t(picture.height) * size_t(picture.bytesPerLine) ||
        picture.bytesPerLine < picture.width)
        std::abort();
    const std::vector<uint8_t> file = pcxWritePicture(picture);
    PcxPicture again;
    if (pcxReadPicture(file.data(), file.size(), again) != PcxError::none || again.width != picture.width ||
        again.height != picture.height || again.palette != picture.palette)
        std::abort();
    for (int32_t y = 0; y < picture.height; ++y)
        if (std::memcmp(again.pixels.data() + size_t(y) * size_t(again.bytesPerLine),
                        picture.pixels.data() + size_t(y) * size_t(picture.bytesPerLine), size_t(picture.width)) != 0)
            std::abort();
    return 0;
}
