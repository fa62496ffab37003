// PCX reader and writer. Header (128 bytes, little-endian): manufacturer 10,
// version 5, encoding 1 (run-length), 8 bits per pixel, xmin, ymin, xmax,
// ymax (signed 16-bit) at 4..11, planes 1 at 65, bytes per line at 66. Runs:
// a byte b >= 0xC0 repeats the next byte (b & 0x3F) times (0xC0 still gives
// it once), any other byte is itself. The palette is the last 769 bytes:
// marker 12, then 256 x RGB with 8-bit components, kept as 6-bit values.
//
// Every size is checked before anything is decoded: sides 1..4096, bytes per
// line at least the width, and the picture must fit its destination.
#include "graphics/pcx.h"

#include "graphics/assetfile.h"
#include "support/err.h"

#include <algorithm>
#include <cstring>

namespace {

// Filled by readHeader and usable only when that returns true; an early refusal leaves the fields
// unset.
struct Header {
    int32_t width, height, bytesPerLine;
};

int16_t word(const uint8_t* p) {
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

// The length is checked first because the fields are read from fixed places up to byte 67.
bool readHeader(const uint8_t* data, size_t size, Header& h) {
    if (size < static_cast<size_t>(kPcxHeaderSize)) return false;
    if (data[0] != 10 || data[1] != 5 || data[2] != 1 || data[3] != 8 || data[65] != 1)
        return false;
    // Both ends are inclusive, so xmin 2 and xmax 4 make a width of 3. The subtraction is done in
    // 32 bits, where two 16-bit ends cannot overflow.
    h.width = int32_t(word(data + 8)) - word(data + 4) + 1;
    h.height = int32_t(word(data + 10)) - word(data + 6) + 1;
    // Unlike the corners this field is unsigned: 0x8000 must read as 32768, not as a negative
    // number.
    h.bytesPerLine = static_cast<uint16_t>(word(data + 66));
    return h.width >= 1 && h.width <= kPcxMaxSide && h.height >= 1 && h.height <= kPcxMaxSide &&
           h.bytesPerLine >= h.width;
}

// Yields one pixel per call from the run-coded data after the header.
class RunDecoder {
  public:
    // Needs size to be at least the header's, which readHeader has checked. The end is that of the
    // whole file, not the palette marker, so it is decodeRows that ends the picture by counting
    // values.
    RunDecoder(const uint8_t* data, size_t size) : p_(data + kPcxHeaderSize), end_(data + size) {}
    // A run is handed out over several calls: 0xC3 0x05 returns 5 and leaves repeat_ at 2 for the
    // next two. False means that the data ended, also between a run byte and its value.
    bool next(uint8_t& out) {
        if (repeat_ > 0) {
            --repeat_;
            out = value_;
            return true;
        }
        if (p_ >= end_) return false;
        const uint8_t b = *p_++;
        if (b < 0xC0) {
            out = b;
            return true;
        }
        if (p_ >= end_) return false;
        // This call already delivers one value, hence the minus one; the max turns a count of 0
        // into a single value too.
        repeat_ = std::max((b & 0x3F) - 1, 0);
        value_ = *p_++;
        out = value_;
        return true;
    }

  private:
    const uint8_t* p_;
    const uint8_t* end_;
    int32_t repeat_ = 0;
    uint8_t value_ = 0;
};

// Decodes height rows of bytesPerLine values, handing each row's first width
// values to row(y, values).
template <typename RowSink>
bool decodeRows(const uint8_t* data, size_t size, const Header& h, RowSink row) {
    // One decoder serves the whole picture, so a run may cross from one row into the next.
    RunDecoder decoder(data, size);
    std::vector<uint8_t> line(static_cast<size_t>(h.bytesPerLine));
    for (int32_t y = 0; y < h.height; ++y) {
        // The values beyond the width are decoded as well, to keep the position right for the next
        // row. When the data ends early, the rows before it have already gone to the sink.
        for (uint8_t& v : line)
            if (!decoder.next(v)) return false;
        row(y, line.data());
    }
    return true;
}

bool readPalette(const uint8_t* data, size_t size, uint8_t* palette) {
    // Asks for header and block together, so the block counted back from the end cannot overlap
    // the header.
    if (size < static_cast<size_t>(kPcxHeaderSize + kPcxPaletteBlock)) return false;
    const uint8_t* block = data + size - kPcxPaletteBlock;
    if (block[0] != 12) return false;
    for (int i = 0; i < 768; ++i) palette[i] = block[1 + i] >> 2;
    return true;
}

// The flag is raised on failure but not cleared on success, so the result also reports an error
// raised before the call.
int32_t load(const char* name, ImageBuffer& image, uint8_t* palette, bool keepStride) {
    std::vector<uint8_t> bytes;
    if (!assetReadFile(name, bytes) ||
        !pcxDecode(bytes.data(), bytes.size(), image, palette, keepStride))
        errFlag = 1;
    return errFlag;
}

} // namespace

bool pcxDecode(const uint8_t* data, size_t size, ImageBuffer& image, uint8_t* palette,
               bool keepStride) {
    Header h;
    if (!readHeader(data, size, h)) return false;
    // Without pixels only the sizes are wanted and the runs are not decoded. The packed form
    // compares areas in 64 bits, so a 3 x 2 picture fits a 6 x 1 image; with keepStride each side
    // must fit on its own.
    if (image.pixels) {
        const bool fits = keepStride ? h.width <= image.stride && h.height <= image.height
                                     : int64_t(h.width) * h.height <=
                                           int64_t(std::max(image.width, 0)) *
                                               std::max(image.height, 0);
        if (!fits) return false;
    }
    // From here the image describes the picture, not the room it had. A caller that reuses a
    // larger buffer must set the sizes again before the next load, or the fit is judged by the
    // last picture.
    image.width = h.width;
    image.height = h.height;
    if (!keepStride) image.stride = h.width;
    if (image.pixels) {
        uint8_t* pixels = image.pixels;
        const int32_t stride = image.stride;
        if (!decodeRows(data, size, h, [&](int32_t y, const uint8_t* values) {
                std::memcpy(pixels + static_cast<ptrdiff_t>(y) * stride, values,
                            static_cast<size_t>(h.width));
            }))
            return false;
    }
    // The palette comes last, so a bad one returns false with the pixels already written.
    return !palette || readPalette(data, size, palette);
}

std::vector<uint8_t> pcxDecodeDib(const uint8_t* data, size_t size) {
    Header h;
    if (!readHeader(data, size, h)) return {};
    // (-width) & 3 is the distance to the next multiple of 4: 1 for a width of 3, 0 for 4.
    const int32_t padded = h.width + ((-h.width) & 3);
    constexpr int32_t kInfo = 40, kColours = 1024;
    // Zero filling supplies the row padding, the fourth byte of each colour and the header fields
    // not set below, among them the compression, where 0 means uncompressed.
    std::vector<uint8_t> dib(static_cast<size_t>(kInfo + kColours) +
                                 static_cast<size_t>(padded) * h.height,
                             0);
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) dib[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, kInfo);
    put32(4, static_cast<uint32_t>(h.width));
    put32(8, static_cast<uint32_t>(h.height));
    // One plane and 8 bits per pixel; both fields are 16 bits wide with a zero high byte.
    dib[12] = 1;
    dib[14] = 8;
    uint8_t* rows = dib.data() + kInfo + kColours;
    if (!decodeRows(data, size, h, [&](int32_t y, const uint8_t* values) {
            // A positive height in the header means bottom-up rows, so picture row 0 goes to the
            // last place.
            std::memcpy(rows + static_cast<ptrdiff_t>(h.height - 1 - y) * padded, values,
                        static_cast<size_t>(h.width));
        }))
        return {};
    uint8_t palette[768];
    if (readPalette(data, size, palette))
        for (int i = 0; i < 256; ++i) {
            uint8_t* quad = dib.data() + kInfo + 4 * i;
            // The table stores blue first. Colours come back from 6 bits by times 4, so 255 in the
            // file becomes 252 here.
            quad[0] = static_cast<uint8_t>(palette[3 * i + 2] * 4);
            quad[1] = static_cast<uint8_t>(palette[3 * i + 1] * 4);
            quad[2] = static_cast<uint8_t>(palette[3 * i] * 4);
        }
    return dib;
}

int32_t pcxLoad(const char* name, ImageBuffer& image, uint8_t* palette) {
    return load(name, image, palette, false);
}

int32_t pcxLoadIntoBuffer(const char* name, ImageBuffer& image, uint8_t* palette) {
    return load(name, image, palette, true);
}

int32_t pcxLoadPicture(const char* name, std::vector<uint8_t>& pixels, ImageBuffer& image,
                       uint8_t* palette) {
    std::vector<uint8_t> bytes;
    ImageBuffer size{};
    // The first pass, without pixels, only learns the size; the second decodes into memory of that
    // size. If the first fails, pixels and image stay as they were.
    if (!assetReadFile(name, bytes) || !pcxDecode(bytes.data(), bytes.size(), size, nullptr, false)) {
        errFlag = 1;
        return errFlag;
    }
    pixels.assign(static_cast<size_t>(size.width) * size.height, 0);
    image = size;
    // The image borrows the caller's vector, so it is valid only until the vector is resized or
    // destroyed.
    image.pixels = pixels.data();
    if (!pcxDecode(bytes.data(), bytes.size(), image, palette, false)) errFlag = 1;
    return errFlag;
}

std::vector<uint8_t> pcxLoadDib(const char* name) {
    std::vector<uint8_t> bytes;
    // Failure shows as an empty result; errFlag is not raised here.
    if (!assetReadFile(name, bytes)) return {};
    return pcxDecodeDib(bytes.data(), bytes.size());
}

std::vector<uint8_t> pcxEncode(const uint8_t* pixels, int32_t width, int32_t height,
                               int32_t stride, const uint8_t* palette6) {
    std::vector<uint8_t> out(static_cast<size_t>(kPcxHeaderSize), 0);
    const int32_t bytesPerLine = width + (width & 1);
    const auto put16 = [&](size_t at, int32_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    // The top left corner stays 0, 0 and the far corner is inclusive, hence the minus one.
    put16(8, width - 1);
    put16(10, height - 1);
    put16(12, 72);
    put16(14, 72);
    out[65] = 1;
    put16(66, bytesPerLine);
    put16(68, 1);
    // The zero fill gives the extra byte of an odd width its value; the copy below touches only
    // the first width bytes.
    std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine), 0);
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(line.data(), pixels + static_cast<ptrdiff_t>(y) * stride,
                    static_cast<size_t>(width));
        for (size_t i = 0; i < line.size();) {
            // A count has six bits, so a run stops at 63, and also at the end of the row, since
            // each row is coded on its own.
            size_t n = 1;
            while (i + n < line.size() && n < 63 && line[i + n] == line[i]) ++n;
            // A lone value from 0xC0 up would read as a run byte, so 0xC7 is written as 0xC1 0xC7.
            if (n > 1 || line[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | n));
            out.push_back(line[i]);
            i += n;
        }
    }
    out.push_back(12);
    // The reader's shift by 2 undoes this one, so 6-bit palettes come back exactly.
    for (int i = 0; i < 768; ++i) out.push_back(static_cast<uint8_t>((palette6[i] & 63) << 2));
    return out;
}
