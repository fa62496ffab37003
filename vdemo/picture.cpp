// Pictures (see picture.h).
#include "vdemo/picture.h"

#include "vdemo/bytes.h"
#include "vdemo/engine.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

uint16_t rgb565(const uint8_t* entry) {
    return static_cast<uint16_t>((entry[0] & 0x3E) << 10 | entry[1] << 5 | entry[2] >> 1);
}

// 8 bits to 5-6-5 through the palette; index 255 takes the screen's entry 255.
int32_t widen(Bitmap* bitmap, const uint8_t* palette) {
    const uint8_t* screen = engineContext().screenPalette;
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
        if (index == kTransparentIndex) {
            if (screen) colour = rgb565(screen + 3 * kTransparentIndex);
            bitmap->bitmapFlags |= 4;
        }
        wide[2 * i] = static_cast<uint8_t>(colour);
        wide[2 * i + 1] = static_cast<uint8_t>(colour >> 8);
    }
    EngineFree(bitmap->pixels);
    bitmap->pixels = wide;
    bitmap->bits = 16;
    bitmap->stride = bitmap->width * 2;
    bitmap->bitmapFlags |= 2;
    return 0;
}

// Decodes a picture held whole in `bytes` (a member or a loose file).
int32_t decode(const uint8_t* bytes, int32_t size, bool wideName, const char* name, Bitmap* out,
               uint8_t** palette) {
    if (size < kPictureHeaderBytes) {
        SetLastError(3, "Error loading bit map %s\n", name);
        return -1;
    }
    const int32_t width = leGet32(bytes), height = leGet32(bytes + 4);
    const bool compressed = leGet32(bytes + 8) != 0, hasPalette = leGet32(bytes + 12) != 0;
    const int32_t bytesPer = wideName ? 3 : 1;
    if (width < 1 || height < 1 || width > kPictureMaxSide || height > kPictureMaxSide || compressed) {
        SetLastError(3, "Error decompressing and loading bit map %s\n", name);
        return -1;
    }
    const int64_t pixelBytes = int64_t(width) * height * bytesPer;
    if (kPictureHeaderBytes + pixelBytes + (hasPalette ? kPaletteBytes : 0) > size) {
        SetLastError(3, "Error loading bit map %s\n", name);
        return -1;
    }
    *out = Bitmap{};
    out->pixels = static_cast<uint8_t*>(EngineAlloc(static_cast<int32_t>(pixelBytes)));
    if (!out->pixels) {
        SetLastError(3, "Could not allocate bit map space for %s\n", name);
        return -1;
    }
    std::memcpy(out->pixels, bytes + kPictureHeaderBytes, size_t(pixelBytes));
    out->width = width;
    out->height = height;
    out->bits = 8 * bytesPer;
    out->stride = width * bytesPer;
    const uint8_t* ownPalette = hasPalette ? bytes + size - kPaletteBytes : nullptr;
    if (palette) {
        *palette = nullptr;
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
    if (out->bits == 8 && engineContext().screenBits == 16 && widen(out, ownPalette) != 0) {
        FreeBitmapPixels(out);
        if (palette) {
            EngineFree(*palette);
            *palette = nullptr;
        }
        return -1;
    }
    if (out->bits == 8 && engineContext().screenBits == 8)
        for (int32_t i = 0; i < width * height; ++i)
            if (out->pixels[i] == kTransparentIndex) out->bitmapFlags |= 4;
    return 0;
}

int32_t readMember(const MasEntry* entry, MasArchive* archive, const char* name, bool wide, Bitmap* out,
                   uint8_t** palette) {
    std::vector<uint8_t> bytes(size_t(entry->size));
    if (!masRead(archive, entry, 0, bytes.data(), entry->size)) {
        SetLastError(3, "Error loading bit map %s\n", name);
        return -1;
    }
    return decode(bytes.data(), entry->size, wide, name, out, palette);
}

int32_t log2Of(int32_t n) {
    return static_cast<int32_t>(std::log(double(n)) / 0.6931471805599453);
}

void wrap(TextureMap* out, const Bitmap& bitmap) {
    *out = TextureMap{};
    out->log2Width = log2Of(bitmap.width);
    out->log2Height = log2Of(bitmap.height);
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
    return readMember(entry, archive, upper, std::strstr(upper, ".BMP") != nullptr, out, palette);
}

int32_t TextureFromMas(TextureMap* out, const char* name, MasArchive* archive) {
    char names[3][kMasNameBytes];
    bool fit = true;
    for (int i = 0; i < 3; ++i) {
        const std::string full = std::string(name) + (i == 0 ? ".BTM" : i == 1 ? ".PCX" : ".BMP");
        fit = masUpperName(full.c_str(), names[i]) && fit;
    }
    for (int32_t i = 0; fit && archive && i < archive->entryCount; ++i) {
        const MasEntry& entry = archive->directory[i];
        for (int n = 0; n < 3; ++n) {
            if (std::strncmp(entry.name, names[n], kMasNameBytes) != 0) continue;
            Bitmap bitmap;
            if (readMember(&entry, archive, names[n], n == 2, &bitmap, nullptr) != 0) return -1;
            wrap(out, bitmap);
            return 0;
        }
    }
    SetLastError(3, "File %s not found in MAS file\n", name);
    return -2;
}

int32_t TextureFromFile(TextureMap* out, const char* path) {
    const std::string file = std::string(path) + ".BTM";
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        SetLastError(3, "Could not locate texmap file %s.\n", path);
        return -2;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() < 64u << 20;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(f);
    Bitmap bitmap;
    if (decode(bytes.data(), static_cast<int32_t>(bytes.size()), false, file.c_str(), &bitmap, nullptr) != 0)
        return -1;
    wrap(out, bitmap);
    return 0;
}

void FreeBitmapPixels(Bitmap* bitmap) {
    EngineFree(bitmap->pixels);
    bitmap->pixels = nullptr;
}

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
