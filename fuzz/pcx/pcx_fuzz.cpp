// The PCX reader on arbitrary bytes: the size, then the pixels into a buffer
// of exactly that size, then the packed DIB; an accepted picture written
// again reads back the same.
#include "graphics/pcx.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageBuffer header{};
    uint8_t palette[768];
    pcxDecodeDib(data, size);
    if (!pcxDecode(data, size, header, nullptr, false)) return 0;
    std::vector<uint8_t> pixels(size_t(header.width) * size_t(header.height));
    ImageBuffer image = header;
    image.pixels = pixels.data();
    if (!pcxDecode(data, size, image, palette, false)) return 0;
    for (uint8_t& c : palette) c &= 63;
    const std::vector<uint8_t> again = pcxEncode(pixels.data(), image.width, image.height,
                                                 image.stride, palette);
    std::vector<uint8_t> back(pixels.size());
    ImageBuffer reread{image.width, image.height, 0, 0, back.data()};
    uint8_t paletteBack[768];
    if (!pcxDecode(again.data(), again.size(), reread, paletteBack, false) || back != pixels)
        std::abort();
    return 0;
}
