// Pictures of the engine: the Bitmap record (logo, textures, screen
// buffers), texture maps, and the picture members of the MAS archive: four
// int32 words {width, height, compressed, hasPalette}, the pixels (8 bits,
// or blue-green-red when the name contains ".BMP"), and with hasPalette the
// palette as the member's last 768 bytes (6-bit components).
//
// So far members are read raw (a run-length member is refused), and loose
// texture files are read in the same layout with the extension ".BTM".
// Sizes are bounded (1 to 4096 on a side) and a member must hold its header,
// its pixels and its palette. When the screen has 16 bits, 8-bit pictures
// are converted to 5-6-5 through their palette or the screen's.
#pragma once

#include "vdemo/mas.h"

#include <cstdint>
#include <vector>

inline constexpr int32_t kPictureHeaderBytes = 16;
inline constexpr int32_t kPaletteBytes = 768;
inline constexpr int32_t kPictureMaxSide = 4096;
inline constexpr uint8_t kTransparentIndex = 255;

struct Bitmap {
    uint8_t* pixels;
    int32_t width;
    int32_t height;
    int32_t bits;
    int32_t stride;
    void* chipBlock;
    int32_t chipSurface; // the board's texture surface while resident
    float idleTime;      // seconds since the texture was last made current
    uint8_t bitmapFlags; // bit 0 resident on the board, bit 1 converted, bit 2 holds the transparent colour
    uint8_t memFlags;
};

struct TextureMap {
    int32_t log2Width;
    int32_t log2Height;
    Bitmap bitmap;
    TextureMap* nextLevel;
};

// Reads the member `name` (upper-cased in a copy) converted to the screen
// format; with palette non-null and a palette in the member, *palette is a
// new 768-byte block. 0, -1 (allocation, read, malformed) or -2 (missing).
int32_t BitmapFromMas(Bitmap* out, const char* name, uint8_t** palette, MasArchive* archive);
// The texture `name` from the first member named name + ".BTM", ".PCX" or ".BMP".
int32_t TextureFromMas(TextureMap* out, const char* name, MasArchive* archive);
// The texture from the loose file path + ".BTM"; -2 when there is none.
int32_t TextureFromFile(TextureMap* out, const char* path);
// Frees the pixels (the record is the caller's).
void FreeBitmapPixels(Bitmap* bitmap);

// A picture member, raw 8-bit, with the palette when one is given.
std::vector<uint8_t> pictureEncode(int32_t width, int32_t height, const std::vector<uint8_t>& pixels,
                                   const std::vector<uint8_t>& palette);
