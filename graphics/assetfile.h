// ASSETFILE - the art file formats: 3D objects (".3DO"), textures (".MIP"),
// patchmaps (".PMP"), packed sprites (".stp") and sprite rolls (".rol").
//
// Each format has a parser from bytes and an encoder to bytes, side by side,
// so the generator writes exactly what the game reads. Parsers check every
// size, count and offset against the bytes they were given and refuse what
// does not fit; they never touch the file layer. assetReadFile is the one way
// the loaders fetch a file's bytes (DAT members first, as the file layer
// finds them). All layouts are little-endian, read and written field by field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Files above this size are refused before anything is allocated.
constexpr int32_t kAssetMaxFileSize = 64 << 20;

// Reads the whole named file through the file layer. false (and the soft
// error flag) when it is missing, empty, too large or reads short; *why then
// says which ("could not be opened", "empty", ...) when given.
bool assetReadFile(const char* name, std::vector<uint8_t>& out, std::string* why = nullptr);

// Names of textures, patchmaps and sub-objects: 1 to 8 characters, none of
// them a control character, '\', '/' or ':', and no "..": a name from a
// file never leaves the data folders.
bool assetNameIsSafe(const std::string& name);

// --- .3DO ---------------------------------------------------------------
// {int32 body size, root offset, T, P, S; 8-byte names x (T + P + S); body}.
// The body is kept exactly as stored (unbound); see objload.h for binding.
struct ObjectFile {
    int32_t rootOffset = 0;
    std::vector<std::string> textures, patchmaps, subObjects;
    std::vector<int32_t> body;
    bool operator==(const ObjectFile&) const = default;
};
constexpr int32_t kObjectHeaderSize = 20;
constexpr int32_t kAssetNameSize = 8;

bool objParseFile(const uint8_t* data, size_t size, ObjectFile& out);
std::vector<uint8_t> objEncodeFile(const ObjectFile& file);

// --- .MIP ---------------------------------------------------------------
// {int32 size; header: texel scale, width, height, level count, flat colour;
// level entries {column mask, row mask, pixel offset from the header start};
// pixels}. Level n is (width >> n) x (height >> n) texels (at least 1 x 1).
struct MipLevel {
    int32_t columnMask, rowMask;
    int32_t pixelOffset;
    bool operator==(const MipLevel&) const = default;
};
constexpr int32_t kTexelScaleSide = 320;
struct MipTexture {
    // 0 in the file; set when an object binds it, for a view whose larger
    // side is kTexelScaleSide (drawing scales it to the view in use, so it
    // does not depend on the view current when the object loads).
    int32_t texelScale = 0;
    int32_t width = 0, height = 0;
    int32_t flatColour = 0; // the mean colour (low byte)
    std::vector<MipLevel> levels;
    std::vector<uint8_t> pixels; // the bytes behind the level entries
    bool operator==(const MipTexture&) const = default;

    int32_t levelCount() const { return static_cast<int32_t>(levels.size()); }
    int32_t levelWidth(int32_t n) const;
    int32_t levelHeight(int32_t n) const;
    const uint8_t* levelPixels(int32_t n) const;
};
constexpr int32_t kMipHeaderSize = 20;
constexpr int32_t kMipLevelEntrySize = 12;
constexpr int32_t kMipMaxWidth = 1024;

bool mipParse(const uint8_t* data, size_t size, MipTexture& out);
std::vector<uint8_t> mipEncode(const MipTexture& texture);

// --- .PMP ---------------------------------------------------------------
// {bytes b0, b1 (the pair whose diagonal normalises sizes), b2, b3 (row
// limit); int32 data length; int32 value; data (4-byte runs)}. In memory the
// data is followed by two zero bytes.
struct Patchmap {
    uint8_t b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    int32_t value = 0;
    std::vector<uint8_t> data; // data length bytes, then two zeros
    bool operator==(const Patchmap&) const = default;

    int32_t dataLength() const { return static_cast<int32_t>(data.size()) - 2; }
};
constexpr int32_t kPatchmapHeaderSize = 12;

// The scaled patchmap blits look their offsets up here: entry [p][b] is
// p x (b - 128) / 100, truncated toward zero, for scale percents p of 0-100.
using PatchmapScaleTable = std::array<std::array<int8_t, 256>, 101>;
extern const PatchmapScaleTable patchmapScaleTable;

bool pmpParse(const uint8_t* data, size_t size, Patchmap& out);
std::vector<uint8_t> pmpEncode(const Patchmap& patchmap);

// --- .stp and .rol ------------------------------------------------------
// A packed sprite: int16 width, height, x offset, y offset, then runs that
// cover width x height pixels row after row: 0x80 | n skips n, 0x40 | n
// fills n with the next byte, any other n is n literal bytes.
struct PackedSprite {
    int16_t width = 0, height = 0, xOffset = 0, yOffset = 0;
    std::vector<uint8_t> runs;
    bool operator==(const PackedSprite&) const = default;
};
constexpr int32_t kSpriteHeaderSize = 8;

// Bytes of the run stream at data that cover width x height pixels exactly,
// or -1 when the stream ends early, overshoots or runs past size.
int32_t spriteRunLength(const uint8_t* data, size_t size, int32_t width, int32_t height);
// A sprite at the start of data; trailing bytes are ignored.
bool stpParse(const uint8_t* data, size_t size, PackedSprite& out);
std::vector<uint8_t> stpEncode(const PackedSprite& sprite);

// {int32 offsets x count (the first offset is 4 x count); sprites}.
struct SpriteRoll {
    std::vector<PackedSprite> sprites;
    bool operator==(const SpriteRoll&) const = default;
};
bool rolParse(const uint8_t* data, size_t size, SpriteRoll& out);
std::vector<uint8_t> rolEncode(const SpriteRoll& roll);
