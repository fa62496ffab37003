// PCX - the paint program's 8-bit PCX pictures (ZSoft version 5, run-length
// coded, 768-byte palette after the marker 12), the format of exported cars
// and imported decals. The writer codes each row in runs of 1 to 63; a lone
// value below 192 stands for itself, every other run is 192 + its length and
// the value. The reader takes outside files: it checks the header, the
// sizes (1 to kPcxPictureMaxSide per side, bytes per line at least the
// width) and the palette's place, and stops at the end of the data. No state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kPcxPictureMaxSide = 4096;

struct PcxPicture {
    int32_t width = 0, height = 0;
    int32_t bytesPerLine = 0;          // the row stride of pixels
    std::array<uint8_t, 768> palette{}; // red, green, blue of entries 0-255
    std::vector<uint8_t> pixels;       // rows top first
};

// Why a file was refused: the header is not one of an 8-bit one-plane
// run-length PCX (or its sizes are out of bounds), the palette marker is
// missing, or the rows end before the picture is complete.
enum class PcxError { none, header, palette, data };

std::vector<uint8_t> pcxWritePicture(const PcxPicture& picture);
PcxError pcxReadPicture(const uint8_t* data, size_t size, PcxPicture& out);
// The message a refused file is reported with.
std::string pcxErrorText(PcxError error);
