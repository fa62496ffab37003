// Pictures of the engine: the Bitmap record (logo, textures, screen
// buffers), texture maps, and the picture members of the MAS archive: four
// int32 words {width, height, compressed, hasPalette}, the pixels (8 bits,
// or blue-green-red when the name contains ".BMP"), and with hasPalette the
// palette as the member's last 768 bytes (6-bit components).
//
// Loose picture files are PCX (one colour plane, run-length lines, the
// palette in the last 768 bytes), BMP (8 or 24 bits, uncompressed, rows
// bottom to top padded to 4 bytes) and BTM (the member layout, raw or
// run-length, the palette 8-bit). Sizes are bounded (1 to 4096 on a side),
// run-length data stop at the picture's end and at the data's, and a picture
// must hold its header, its pixels and its palette. When the screen has 16
// bits, 8-bit pictures are converted to 5-6-5 through their palette or the
// screen's, and 24-bit pictures to 5-6-5 (grey on 8-bit screens).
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
// The texture from the loose file path + ".PCX", ".BMP" or ".BTM", the
// first that exists; -2 when there is none.
int32_t TextureFromFile(TextureMap* out, const char* path);

enum class PictureKind { Pcx, Bmp, Btm };
// A loose picture file held whole in bytes (name for the messages): 0 or -1.
// With palette non-null and a palette in the file, *palette is a new
// 768-byte block of 6-bit components.
int32_t pictureDecodeFile(PictureKind kind, const uint8_t* bytes, int32_t size, const char* name, Bitmap* out,
                          uint8_t** palette, bool convert);
// The loose files: 0, -1, or -2 when the file cannot be opened.
int32_t LoadPcx(const char* path, Bitmap* out, uint8_t** palette, bool convert);
int32_t LoadBmp(const char* path, Bitmap* out, uint8_t** palette, bool convert);
int32_t ReadBtmFile(const char* path, Bitmap* out, uint8_t** palette, bool convert);
// Frees the pixels (the record is the caller's).
void FreeBitmapPixels(Bitmap* bitmap);

// A picture member, raw 8-bit, with the palette when one is given.
std::vector<uint8_t> pictureEncode(int32_t width, int32_t height, const std::vector<uint8_t>& pixels,
                                   const std::vector<uint8_t>& palette);
