// PCX - 256-colour PCX pictures: the reader (into an ImageBuffer, or into a
// packed bottom-up device-independent bitmap) and the writer the data
// generator uses. Pictures are read whole through the file layer.
#pragma once

#include "graphics/imagebuf.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t kPcxHeaderSize = 128;
constexpr int32_t kPcxPaletteBlock = 769; // marker 12, then 256 x RGB
constexpr int32_t kPcxMaxSide = 4096;

// Reads the header: the image's width and height, stride = width. When the
// image has pixels they receive the picture, which must fit in the image's
// width x height bytes as given on entry; when palette is not null it gets
// the 256 colours as 6-bit values. Returns the soft error flag (0 = success).
int32_t pcxLoad(const char* name, ImageBuffer& image, uint8_t* palette);
// The same, but the picture is decoded into the image at its own stride; it
// must fit in stride columns and the image's height.
int32_t pcxLoadIntoBuffer(const char* name, ImageBuffer& image, uint8_t* palette);
// The picture with memory of its own: pixels sized and the image pointing
// into them. The soft error flag.
int32_t pcxLoadPicture(const char* name, std::vector<uint8_t>& pixels, ImageBuffer& image,
                       uint8_t* palette);
// A packed DIB: 40-byte header (bottom-up, 8 bits), 256 {b, g, r, 0}, rows
// bottom first padded to 4 bytes. Empty when the file or header is bad; a
// bad palette leaves the colour table black.
std::vector<uint8_t> pcxLoadDib(const char* name);

// The same decoding on bytes in memory (the loaders above read the file).
// keepStride: pcxLoadIntoBuffer's rule.
bool pcxDecode(const uint8_t* data, size_t size, ImageBuffer& image, uint8_t* palette,
               bool keepStride);
std::vector<uint8_t> pcxDecodeDib(const uint8_t* data, size_t size);

// A picture of width x height pixels (rows stride apart) with a 6-bit
// palette, run-length coded with bytes per line = width rounded up to even.
std::vector<uint8_t> pcxEncode(const uint8_t* pixels, int32_t width, int32_t height,
                               int32_t stride, const uint8_t* palette6);
