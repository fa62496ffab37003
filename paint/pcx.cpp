// The paint program's PCX pictures (see pcx.h).
#include "paint/pcx.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kHeader = 128, kPaletteBlock = 769;

// Low byte first, and the upper 16 bits of v are dropped; out must already reach at + 1.
void put16(std::vector<uint8_t>& out, size_t at, int32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
int32_t get16(const uint8_t* d, size_t at) { return int32_t(d[at]) | int32_t(d[at + 1]) << 8; }

} // namespace

// Expects pixels to hold height rows of bytesPerLine bytes. The header bytes not set here stay 0,
// among them x min and y min, which is why x max and y max are the size less 1.
std::vector<uint8_t> pcxWritePicture(const PcxPicture& p) {
    std::vector<uint8_t> out(kHeader, 0);
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    put16(out, 8, p.width - 1);
    put16(out, 10, p.height - 1);
    put16(out, 12, 320);
    put16(out, 14, 200);
    out[65] = 1;
    // The file's line length is the width: padding in the source rows is skipped, not written.
    put16(out, 66, p.width);
    put16(out, 68, 1);
    put16(out, 70, 320);
    put16(out, 72, 200);
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t* row = p.pixels.data() + size_t(y) * size_t(p.bytesPerLine);
        for (int32_t x = 0; x < p.width;) {
            // A run ends at the row's end and at 63, the largest length six bits hold.
            int32_t n = 1;
            while (x + n < p.width && n < 63 && row[x + n] == row[x]) ++n;
            // A lone 200 would read back as a run length, so it is written as 193, 200; a lone 100
            // needs one byte.
            if (n > 1 || row[x] >= 192) out.push_back(uint8_t(192 + n));
            out.push_back(row[x]);
            x += n;
        }
    }
    out.push_back(12);
    out.insert(out.end(), p.palette.begin(), p.palette.end());
    return out;
}

PcxError pcxReadPicture(const uint8_t* data, size_t size, PcxPicture& out) {
    // From here on the fixed header offsets and the palette block at the end lie inside the data.
    if (size < kHeader + kPaletteBlock) return PcxError::header;
    if (data[0] != 10 || data[1] != 5 || data[2] != 1 || data[3] != 8 || data[65] != 1) return PcxError::header;
    const int32_t width = get16(data, 8) - get16(data, 4) + 1;
    const int32_t height = get16(data, 10) - get16(data, 6) + 1;
    const int32_t bytesPerLine = get16(data, 66);
    if (width < 1 || height < 1 || width > kPcxPictureMaxSide || height > kPcxPictureMaxSide || bytesPerLine < width)
        return PcxError::header;
    if (data[size - kPaletteBlock] != 12) return PcxError::palette;

    PcxPicture p;
    p.width = width;
    p.height = height;
    p.bytesPerLine = bytesPerLine;
    p.pixels.resize(size_t(height) * size_t(bytesPerLine));
    // Row codes may not reach into the palette block, even when the picture is still incomplete.
    const size_t end = size - kPaletteBlock;
    size_t at = kHeader, filled = 0;
    while (filled < p.pixels.size()) {
        if (at >= end) return PcxError::data;
        size_t count = 1;
        uint8_t value = data[at++];
        if ((value & 0xC0) == 0xC0) {
            if (at >= end) return PcxError::data;
            count = value & 0x3F;
            value = data[at++];
        }
        // The rows are filled as one block, so a run may cross a row's end; what goes past the
        // last row is cut off. A length of 0 adds nothing but still uses up two bytes.
        count = std::min(count, p.pixels.size() - filled);
        std::memset(p.pixels.data() + filled, value, count);
        filled += count;
    }
    std::memcpy(p.palette.data(), data + size - 768, 768);
    // Assigned last, so a refused file leaves the caller's picture as it was.
    out = std::move(p);
    return PcxError::none;
}

std::string pcxErrorText(PcxError error) {
    switch (error) {
    case PcxError::none: return {};
    case PcxError::header: return "is not an 8-bit PCX picture of a size this program takes";
    case PcxError::palette: return "has no 256-colour palette";
    case PcxError::data: return "ends before its picture is complete";
    }
    return {};
}
