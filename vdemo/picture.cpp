// Pictures (see picture.h).
#include "vdemo/picture.h"

#include "vdemo/bytes.h"
#include "vdemo/engine.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Takes 6-bit components. Red and blue lose their lowest bit, green keeps all six: 32, 16, 8
// becomes 0x8000 + 0x0200 + 0x0004 = 0x8204. A green above 63 would spill into red.
uint16_t rgb565(const uint8_t* entry) {
    return static_cast<uint16_t>((entry[0] & 0x3E) << 10 | entry[1] << 5 | entry[2] >> 1);
}

// 8 bits to 5-6-5 through the palette; index 255 takes the screen's entry 255.
int32_t widen(Bitmap* bitmap, const uint8_t* palette) {
    const uint8_t* screen = engineContext().screenPalette;
    // The picture's own palette comes first; the screen's is the fallback.
    if (!palette) palette = screen;
    if (!palette) return 0; // nothing to convert through: kept as 8 bits
    const int32_t count = bitmap->width * bitmap->height;
    auto* wide = static_cast<uint8_t*>(EngineAlloc(count * 2));
    if (!wide) {
        SetLastError(3, "Could not allocate for expanded texmap.\n");
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t index = bitmap->pixels[i];
        uint16_t colour = rgb565(palette + 3 * index);
        // Transparent pixels take the screen's colour even when the picture has its own palette,
        // so they come out as the same 16-bit value in every picture widened under one screen
        // palette. Without a screen palette the picture's own entry stays, and the flag is set all
        // the same.
        if (index == kTransparentIndex) {
            if (screen) colour = rgb565(screen + 3 * kTransparentIndex);
            bitmap->bitmapFlags |= 4;
        }
        // The low byte goes first whatever the host's byte order.
        wide[2 * i] = static_cast<uint8_t>(colour);
        wide[2 * i + 1] = static_cast<uint8_t>(colour >> 8);
    }
    // The old pixels go only once the new ones are complete. When the allocation above fails they
    // are still in the record, and `finish` frees them.
    EngineFree(bitmap->pixels);
    bitmap->pixels = wide;
    bitmap->bits = 16;
    bitmap->stride = bitmap->width * 2;
    bitmap->bitmapFlags |= 2;
    return 0;
}

// 24 bits (blue, green, red) to 5-6-5 on 16-bit screens, to grey on 8-bit ones.
int32_t narrow(Bitmap* bitmap) {
    const bool wide = engineContext().screenBits == 16;
    const int32_t count = bitmap->width * bitmap->height;
    // Two bytes a pixel for 16-bit screens, one for grey.
    auto* pixels = static_cast<uint8_t*>(EngineAlloc(count * (wide ? 2 : 1)));
    if (!pixels) {
        SetLastError(3, "Could not allocate for expanded texmap.\n");
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = bitmap->pixels + 3 * i;
        if (wide) {
            // Blue 255, green 128, red 0 gives 32 << 5 | 31 = 0x041F.
            const uint16_t colour = static_cast<uint16_t>((p[2] / 8) << 11 | (p[1] / 4) << 5 | p[0] >> 3);
            pixels[2 * i] = static_cast<uint8_t>(colour);
            pixels[2 * i + 1] = static_cast<uint8_t>(colour >> 8);
        } else {
            // Each share is at most 63, so grey ends at 189 and cannot become the transparent
            // index 255.
            pixels[i] = static_cast<uint8_t>(p[0] / 4 + p[1] / 4 + p[2] / 4);
        }
    }
    EngineFree(bitmap->pixels);
    bitmap->pixels = pixels;
    bitmap->bits = wide ? 16 : 8;
    bitmap->stride = bitmap->width * (wide ? 2 : 1);
    bitmap->bitmapFlags |= 2;
    return 0;
}

// Run-length data (a byte of 192 or more: a count in its low 6 bits, then
// the value; any other byte one pixel) as height lines of lineBytes, of
// which the first width are kept. False when the data end first.
bool unpackRuns(const uint8_t* data, int64_t size, int32_t lineBytes, int32_t width, int32_t height, uint8_t* out) {
    // `at` walks the packed bytes while i walks the unpacked ones, padding included.
    int64_t at = 0;
    const int64_t total = int64_t(lineBytes) * height;
    for (int64_t i = 0; i < total;) {
        if (at >= size) return false;
        int32_t count = 1;
        uint8_t value = data[at++];
        if (value >= 192) {
            // A count byte at the very end has no value behind it, so the data are refused.
            if (at >= size) return false;
            // 0xC3 followed by 7 gives three sevens. A count of 0 uses up both bytes and writes
            // nothing.
            count = value & 0x3F;
            value = data[at++];
        }
        // A run may cross from one line into the next; what reaches beyond the last line is
        // dropped.
        for (; count > 0 && i < total; --count, ++i) {
            // Columns from `width` on are line padding, counted but not stored: with lineBytes 12
            // and width 10, columns 10 and 11 are skipped.
            const int64_t column = i % lineBytes;
            if (column < width) out[(i / lineBytes) * width + column] = value;
        }
    }
    return true;
}

// The picture's pixels in place (width x height x bits / 8 bytes, rows top
// to bottom): the palette handed out when asked for, and the conversion to
// the screen's depth when asked for. ownPalette is 6-bit or null.
int32_t finish(Bitmap* out, const uint8_t* ownPalette, uint8_t** palette, bool convert, const char* name) {
    if (palette) {
        *palette = nullptr;
        // Without a palette of its own the picture leaves *palette null. Otherwise the caller gets
        // a copy in an engine block, because ownPalette points into a buffer that ends with the
        // decoding.
        if (ownPalette) {
            *palette = static_cast<uint8_t*>(EngineAlloc(kPaletteBytes));
            if (!*palette) {
                SetLastError(3, "Could not allocate bit map palette space for %s\n", name);
                FreeBitmapPixels(out);
                return -1;
            }
            std::memcpy(*palette, ownPalette, kPaletteBytes);
        }
    }
    int32_t result = 0;
    const int32_t screenBits = engineContext().screenBits;
    // A 24-bit picture is narrowed for both screen depths, an 8-bit one is widened for 16 bits
    // only. Other combinations keep their pixels as decoded.
    if (convert && out->bits == 24 && (screenBits == 16 || screenBits == 8)) result = narrow(out);
    else if (convert && out->bits == 8 && screenBits == 16) result = widen(out, ownPalette);
    // On failure both the pixels and the palette copy are freed, so the caller owns nothing.
    if (result != 0) {
        FreeBitmapPixels(out);
        if (palette) {
            EngineFree(*palette);
            *palette = nullptr;
        }
        return -1;
    }
    // Finds transparency in 8-bit pictures on an 8-bit screen, with or without conversion; `widen`
    // sets the same flag itself for 16-bit ones.
    if (out->bits == 8 && screenBits == 8)
        for (int32_t i = 0; i < out->width * out->height; ++i)
            if (out->pixels[i] == kTransparentIndex) out->bitmapFlags |= 4;
    return 0;
}

// A new picture record of the size with room for its pixels.
int32_t allocate(Bitmap* out, int32_t width, int32_t height, int32_t bits, const char* name) {
    *out = Bitmap{};
    // The product is taken in 32 bits, so callers have to pass sizeFits first. The old record is
    // overwritten without being freed.
    out->pixels = static_cast<uint8_t*>(EngineAlloc(width * height * (bits / 8)));
    if (!out->pixels) {
        SetLastError(3, "Could not allocate bit map space for %s\n", name);
        return -1;
    }
    out->width = width;
    out->height = height;
    out->bits = bits;
    out->stride = width * (bits / 8);
    return 0;
}

// Refuses zero and negative sides as well as large ones. The decoders call it before they multiply
// the sides or allocate.
bool sizeFits(int32_t width, int32_t height) {
    return width >= 1 && height >= 1 && width <= kPictureMaxSide && height <= kPictureMaxSide;
}

// Decodes a picture held whole in `bytes` (a member or a loose file).
int32_t decode(const uint8_t* bytes, int32_t size, bool wideName, const char* name, Bitmap* out,
               uint8_t** palette) {
    // Needed before the four header words are read.
    if (size < kPictureHeaderBytes) {
        SetLastError(3, "Error loading bit map %s\n", name);
        return -1;
    }
    const int32_t width = leGet32(bytes), height = leGet32(bytes + 4);
    const bool compressed = leGet32(bytes + 8) != 0, hasPalette = leGet32(bytes + 12) != 0;
    // The header has no depth field, so the name decides: three bytes a pixel for wide names, one
    // for the others.
    const int32_t bytesPer = wideName ? 3 : 1;
    const int64_t paletteBytes = hasPalette ? kPaletteBytes : 0;
    // Turns negative when the header promises a palette that the member is too short to hold.
    const int64_t dataBytes = int64_t(size) - kPictureHeaderBytes - paletteBytes;
    if (!sizeFits(width, height) || dataBytes < 0) {
        SetLastError(3, "Error loading bit map %s\n", name);
        return -1;
    }
    const int64_t pixelBytes = int64_t(width) * height * bytesPer;
    // Plain pixels can be measured in advance, and extra bytes after them are tolerated. For
    // packed data only unpackRuns can tell whether they suffice.
    if (!compressed && pixelBytes > dataBytes) {
        SetLastError(3, "Error loading bit map %s\n", name);
        return -1;
    }
    if (allocate(out, width, height, 8 * bytesPer, name) != 0) return -1;
    const uint8_t* data = bytes + kPictureHeaderBytes;
    if (!compressed) {
        std::memcpy(out->pixels, data, size_t(pixelBytes));
    } else if (!unpackRuns(data, dataBytes, width * bytesPer, width * bytesPer, height, out->pixels)) {
        FreeBitmapPixels(out);
        SetLastError(3, "Error decompressing and loading bit map %s\n", name);
        return -1;
    }
    // The palette is found from the member's end, not from where the pixels stop. Its components
    // are used as stored, in 6 bits, unlike those of the loose files in pictureDecodeFile.
    return finish(out, hasPalette ? bytes + size - kPaletteBytes : nullptr, palette, true, name);
}

int32_t readMember(const MasEntry* entry, MasArchive* archive, const char* name, bool wide, Bitmap* out,
                   uint8_t** palette) {
    std::vector<uint8_t> bytes(size_t(entry->size));
    if (!masRead(archive, entry, 0, bytes.data(), entry->size)) {
        SetLastError(3, "Error loading bit map %s\n", name);
        return -1;
    }
    // `decode` copies what it keeps, so the buffer can go on return.
    return decode(bytes.data(), entry->size, wide, name, out, palette);
}

int32_t log2Of(int32_t n) {
    // The quotient is cut to a whole number: a side of 100 gives 6, from 6.64. The side must be at
    // least 1, which sizeFits has ensured.
    return static_cast<int32_t>(std::log(double(n)) / 0.6931471805599453);
}

void wrap(TextureMap* out, const Bitmap& bitmap) {
    *out = TextureMap{};
    out->log2Width = log2Of(bitmap.width);
    out->log2Height = log2Of(bitmap.height);
    // Copies the record but not the pixels: from here the texture holds the block, and the
    // caller's local record is simply dropped.
    out->bitmap = bitmap;
}

} // namespace

int32_t BitmapFromMas(Bitmap* out, const char* name, uint8_t** palette, MasArchive* archive) {
    char upper[kMasNameBytes];
    const MasEntry* entry = masUpperName(name, upper) ? MasFind(archive, upper) : nullptr;
    if (!entry) {
        SetLastError(3, "File %s not found in MAS file\n", name);
        return -2;
    }
    // ".BMP" anywhere in the upper-case name selects three bytes a pixel.
    return readMember(entry, archive, upper, std::strstr(upper, ".BMP") != nullptr, out, palette);
}

int32_t TextureFromMas(TextureMap* out, const char* name, MasArchive* archive) {
    char names[3][kMasNameBytes];
    bool fit = true;
    for (int i = 0; i < 3; ++i) {
        const std::string full = std::string(name) + (i == 0 ? ".BTM" : i == 1 ? ".PCX" : ".BMP");
        // The name is converted before `fit` is consulted, so all three are filled in. If one of
        // them does not fit, the search is skipped and the texture counts as not found.
        fit = masUpperName(full.c_str(), names[i]) && fit;
    }
    // The archive's order decides, not the order of the extensions: a .BMP entry that stands
    // before the .PCX one is taken.
    for (int32_t i = 0; fit && archive && i < archive->entryCount; ++i) {
        const MasEntry& entry = archive->directory[i];
        for (int n = 0; n < 3; ++n) {
            if (std::strncmp(entry.name, names[n], kMasNameBytes) != 0) continue;
            Bitmap bitmap;
            // A match that cannot be decoded ends the search with -1; no other extension is tried.
            if (readMember(&entry, archive, names[n], n == 2, &bitmap, nullptr) != 0) return -1;
            wrap(out, bitmap);
            return 0;
        }
    }
    SetLastError(3, "File %s not found in MAS file\n", name);
    return -2;
}

int32_t pictureDecodeFile(PictureKind kind, const uint8_t* bytes, int32_t size, const char* name, Bitmap* out,
                          uint8_t** palette, bool convert) {
    // Used only before `allocate`, so there are no pixels to free on this path.
    const auto bad = [&] {
        SetLastError(3, "Error loading bit map %s\n", name);
        return -1;
    };
    // Lives until the return, which is long enough because `finish` copies what it hands out.
    uint8_t colours[kPaletteBytes];
    const uint8_t* ownPalette = nullptr;
    if (kind == PictureKind::Pcx) {
        // The size test comes first and covers the header reads that follow.
        if (size < 128 + kPaletteBytes || bytes[65] != 1) return bad(); // one colour plane only
        // The header gives the first and last column, both included: 0 to 319 is 320 wide.
        const int32_t width = leGet16(bytes + 8) - leGet16(bytes + 4) + 1;
        const int32_t height = leGet16(bytes + 10) - leGet16(bytes + 6) + 1;
        const int32_t lineBytes = leGet16(bytes + 66);
        // Lines may be padded beyond the width but must not be shorter than it.
        if (!sizeFits(width, height) || lineBytes < width) return bad();
        if (allocate(out, width, height, 8, name) != 0) return -1;
        // The packed data lie between the 128-byte header and the palette in the last 768 bytes.
        if (!unpackRuns(bytes + 128, size - 128 - kPaletteBytes, lineBytes, width, height, out->pixels)) {
            FreeBitmapPixels(out);
            SetLastError(3, "Error decompressing and loading bit map %s\n", name);
            return -1;
        }
        // Brings 8-bit components down to 6 bits, so 255 becomes 63.
        for (int i = 0; i < kPaletteBytes; ++i) colours[i] = bytes[size - kPaletteBytes + i] >> 2;
        ownPalette = colours;
    } else if (kind == PictureKind::Bmp) {
        // 19778 is 0x4D42, the letters BM read as a little-endian word.
        if (size < 54 || leGet16(bytes) != 19778) return bad();
        const int32_t offset = leGet32(bytes + 10), width = leGet32(bytes + 18), height = leGet32(bytes + 22);
        const int32_t bits = leGet16(bytes + 28), compression = leGet32(bytes + 30);
        // Rows stored top to bottom carry a negative height, which sizeFits refuses.
        if (compression != 0 || (bits != 8 && bits != 24) || !sizeFits(width, height) || offset < 54) return bad();
        // Rows are padded to 4 bytes and stored bottom to top.
        const int64_t row = int64_t(width) * (bits / 8), padded = (row + 3) / 4 * 4;
        // The last stored row may lack its padding. Width 5 at 24 bits has rows of 15 bytes padded
        // to 16, so two rows from offset 54 need 54 + 16 + 15 = 85 bytes.
        if (offset + padded * (height - 1) + row > size) return bad();
        if (bits == 8) {
            // The colour table is 256 entries of four bytes right behind the 54-byte header, in
            // blue, green, red order, which 2 - c turns round.
            if (54 + 1024 > size) return bad();
            for (int i = 0; i < 256; ++i)
                for (int c = 0; c < 3; ++c) colours[3 * i + c] = bytes[54 + 4 * i + 2 - c] >> 2;
            ownPalette = colours;
        }
        if (allocate(out, width, height, bits, name) != 0) return -1;
        // Output row 0 is the last one in the file. Pixels of 24 bits keep their blue, green, red
        // order, as `narrow` expects.
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(out->pixels + int64_t(y) * row, bytes + offset + int64_t(height - 1 - y) * padded, size_t(row));
    } else {
        if (size < kPictureHeaderBytes) return bad();
        const int32_t width = leGet32(bytes), height = leGet32(bytes + 4);
        const bool compressed = leGet32(bytes + 8) != 0, hasPalette = leGet32(bytes + 12) != 0;
        const int64_t dataBytes = int64_t(size) - kPictureHeaderBytes - (hasPalette ? kPaletteBytes : 0);
        if (!sizeFits(width, height) || dataBytes < 0) return bad();
        // A loose file of this kind has one byte a pixel whatever its name.
        if (!compressed && int64_t(width) * height > dataBytes) return bad();
        if (allocate(out, width, height, 8, name) != 0) return -1;
        if (!compressed) {
            std::memcpy(out->pixels, bytes + kPictureHeaderBytes, size_t(width) * size_t(height));
        } else if (!unpackRuns(bytes + kPictureHeaderBytes, dataBytes, width, width, height, out->pixels)) {
            FreeBitmapPixels(out);
            SetLastError(3, "Error decompressing and loading bit map %s\n", name);
            return -1;
        }
        if (hasPalette) {
            for (int i = 0; i < kPaletteBytes; ++i) colours[i] = bytes[size - kPaletteBytes + i] >> 2;
            ownPalette = colours;
        }
    }
    return finish(out, ownPalette, palette, convert, name);
}

namespace {

int32_t loadFile(PictureKind kind, const char* path, Bitmap* out, uint8_t** palette, bool convert) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        SetLastError(3, "Unable to open %s\n", path);
        // -2 is kept for a file that cannot be opened, so TextureFromFile can tell a missing file
        // from a bad one.
        return -2;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    // Stops taking data at 64 MiB, which also keeps the size within int32_t. An empty file passes
    // on size 0, which each format's size test refuses.
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() < 64u << 20;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(f);
    return pictureDecodeFile(kind, bytes.data(), static_cast<int32_t>(bytes.size()), path, out, palette, convert);
}

} // namespace

int32_t LoadPcx(const char* path, Bitmap* out, uint8_t** palette, bool convert) {
    return loadFile(PictureKind::Pcx, path, out, palette, convert);
}

int32_t LoadBmp(const char* path, Bitmap* out, uint8_t** palette, bool convert) {
    return loadFile(PictureKind::Bmp, path, out, palette, convert);
}

int32_t ReadBtmFile(const char* path, Bitmap* out, uint8_t** palette, bool convert) {
    return loadFile(PictureKind::Btm, path, out, palette, convert);
}

int32_t TextureFromFile(TextureMap* out, const char* path) {
    constexpr struct {
        const char* extension;
        PictureKind kind;
    } kTried[] = {{".PCX", PictureKind::Pcx}, {".BMP", PictureKind::Bmp}, {".BTM", PictureKind::Btm}};
    for (const auto& t : kTried) {
        const std::string file = std::string(path) + t.extension;
        Bitmap bitmap;
        const int32_t result = loadFile(t.kind, file.c_str(), &bitmap, nullptr, true);
        // Only -2 moves on to the next extension. A file that opens but fails to decode ends the
        // search, and its error text stays.
        if (result == -1) return -1;
        if (result == 0) {
            wrap(out, bitmap);
            return 0;
        }
    }
    SetLastError(3, "Could not locate texmap file %s.\n", path);
    return -2;
}

void FreeBitmapPixels(Bitmap* bitmap) {
    EngineFree(bitmap->pixels);
    // Leaves no pointer to the freed block; the other fields of the record keep their values.
    bitmap->pixels = nullptr;
}

// Writes what `decode` reads, always unpacked: the zero third word says there are no runs.
// `pixels` must hold width * height pixels at the depth the member's name implies, and `palette`
// is either empty or exactly kPaletteBytes of 6-bit components, because the reader takes it from
// the end.
std::vector<uint8_t> pictureEncode(int32_t width, int32_t height, const std::vector<uint8_t>& pixels,
                                   const std::vector<uint8_t>& palette) {
    std::vector<uint8_t> out;
    lePut32(out, width);
    lePut32(out, height);
    lePut32(out, 0);
    lePut32(out, palette.empty() ? 0 : 1);
    out.insert(out.end(), pixels.begin(), pixels.end());
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
}
