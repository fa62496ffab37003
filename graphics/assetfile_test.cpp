/*
 * Builds small assets in memory and runs them through the encoders and parsers, without reading
 * any file. One test demands that what was encoded parses back equal; another applies a single
 * edit to valid encoded bytes and demands a refusal. The rest check run measuring, name rules and
 * the patchmap scale table directly. The edits address fields by byte offset in the encoded form,
 * so a changed layout or a changed sample asset means recomputing those numbers.
 */
#include "graphics/assetfile.h"

#include "graphics/dlbuild.h"
#include "support/packing.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

MipTexture twoLevelTexture() {
    MipTexture t;
    t.width = 4;
    t.height = 2;
    t.flatColour = 77;
    // 20 + 2 x 12 = 44, where the pixels start. Level 0 takes 4 x 2 = 8 bytes from there and level
    // 1 takes 2 x 1 from 52, which uses up the 10 pixels exactly.
    const int32_t start = kMipHeaderSize + 2 * kMipLevelEntrySize;
    t.levels = {{3, -8, start}, {1, -4, start + 8}};
    t.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    return t;
}

PackedSprite sprite(int16_t w, int16_t h, std::vector<uint8_t> runs) {
    PackedSprite s;
    s.width = w;
    s.height = h;
    s.xOffset = 3;
    s.yOffset = -1;
    s.runs = std::move(runs);
    return s;
}

} // namespace

TEST(AssetFile, EveryFormatReadsBackWhatItsEncoderWrote) {
    DlBuilder b;
    const int32_t v0 = b.vertex(1, 2, 3, 4, -5);
    const int32_t v1 = b.vertex(-1, 0x7FFFFFFF, 0, 0, 0);
    const int32_t root = b.group({b.poly(9, {v0, v1})});
    // The lists differ in length and content, so names landing in the wrong list would break the
    // comparison.
    const ObjectFile object = b.file(root, {"ABCDEFGH"}, {"P"}, {"SUB1", "SUB2"});
    ObjectFile objectBack;
    const std::vector<uint8_t> objectBytes = objEncodeFile(object);
    ASSERT_TRUE(objParseFile(objectBytes.data(), objectBytes.size(), objectBack));
    EXPECT_EQ(objectBack, object) << "an 8-character name survives without its terminator";

    const MipTexture texture = twoLevelTexture();
    MipTexture textureBack;
    const std::vector<uint8_t> textureBytes = mipEncode(texture);
    ASSERT_TRUE(mipParse(textureBytes.data(), textureBytes.size(), textureBack));
    EXPECT_EQ(textureBack, texture);
    // Level 1 starts at 52 - 44 = 8, and pixels[8] is 9.
    EXPECT_EQ(textureBack.levelPixels(1)[0], 9);

    // The four bytes all differ, so two swapped in the field list would show.
    Patchmap patchmap;
    patchmap.b0 = 3;
    patchmap.b1 = 4;
    patchmap.b2 = 9;
    patchmap.b3 = 20;
    patchmap.value = -7;
    patchmap.data = {1, 2, 3, 4, 0, 0};
    Patchmap patchmapBack;
    const std::vector<uint8_t> patchmapBytes = pmpEncode(patchmap);
    EXPECT_EQ(patchmapBytes.size(), size_t(kPatchmapHeaderSize + 4))
        << "the two zeros are not stored";
    ASSERT_TRUE(pmpParse(patchmapBytes.data(), patchmapBytes.size(), patchmapBack));
    EXPECT_EQ(patchmapBack, patchmap);

    SpriteRoll roll;
    // 0x42 fills two pixels with 7, 0x81 skips one and 0x01 copies the 9: four pixels for 2 x 2.
    // 0x83 skips all three of the second sprite.
    roll.sprites = {sprite(2, 2, {0x42, 7, 0x81, 1, 9}), sprite(3, 1, {0x83})};
    SpriteRoll rollBack;
    const std::vector<uint8_t> rollBytes = rolEncode(roll);
    EXPECT_EQ(packGetI32(rollBytes.data()), 8) << "a roll of two sprites starts its sprites at 8";
    ASSERT_TRUE(rolParse(rollBytes.data(), rollBytes.size(), rollBack));
    EXPECT_EQ(rollBack, roll);
}

TEST(AssetFile, RunStreamsMustCoverTheSpriteExactly) {
    struct Case {
        const char* why;
        int32_t width, height;
        std::vector<uint8_t> runs;
        int32_t length;
    };
    // length is in stream bytes, not pixels. The first case covers 100 + 28 = 128 = 64 x 2 pixels
    // with two bytes; the second covers 1 + 2 + 1 pixels with 2 + 3 + 1 = 6 bytes.
    const Case cases[] = {
        {"a skip of 100 in a 64-wide sprite runs 36 pixels into the next row",
         64,
         2,
         {0x80 | 100, 0x80 | 28},
         2},
        {"fill, literal and skip", 4, 1, {0x41, 5, 0x02, 6, 7, 0x81}, 6},
        {"trailing bytes belong to the next sprite", 1, 1, {0x81, 0x99, 0x99}, 1},
        {"an empty sprite has no runs", 0, 5, {}, 0},
        {"runs stop short of the last row", 4, 2, {0x84}, -1},
        {"a run overshoots the sprite", 4, 1, {0x85}, -1},
        {"a literal run is cut off", 4, 1, {0x04, 1, 2}, -1},
        {"a fill run lacks its colour", 4, 1, {0x44}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spriteRunLength(c.runs.data(), c.runs.size(), c.width, c.height), c.length)
            << c.why;
}

TEST(AssetFile, DamagedFilesAreRefused) {
    const ObjectFile object = [] {
        DlBuilder b;
        return b.file(b.end(), {"T"});
    }();
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    // Captures by value because the returned edit runs long after this call's arguments are gone.
    auto put32 = [](size_t at, int32_t v) {
        return Edit([=](std::vector<uint8_t>& b) { packPutI32(b.data() + at, v); });
    };
    auto cut = [](size_t n) {
        return Edit([=](std::vector<uint8_t>& b) { b.resize(b.size() - n); });
    };
    struct Case {
        const char* why;
        std::vector<uint8_t> bytes;
        Edit edit;
        // A plain function pointer; the unary + in the table turns each lambda, which captures
        // nothing, into one.
        bool (*parse)(const std::vector<uint8_t>&);
    };
    auto obj = [](const std::vector<uint8_t>& b) {
        ObjectFile f;
        return objParseFile(b.data(), b.size(), f);
    };
    auto mip = [](const std::vector<uint8_t>& b) {
        MipTexture t;
        return mipParse(b.data(), b.size(), t);
    };
    auto pmp = [](const std::vector<uint8_t>& b) {
        Patchmap p;
        return pmpParse(b.data(), b.size(), p);
    };
    auto rol = [](const std::vector<uint8_t>& b) {
        SpriteRoll r;
        return rolParse(b.data(), b.size(), r);
    };
    // b1 stays 0, so clearing byte 0 alone makes the diagonal zero. The six data bytes are four
    // stored ones and the two zeros kept in memory.
    Patchmap patchmap;
    patchmap.b0 = 1;
    patchmap.data = {0, 0, 0, 0, 0, 0};
    SpriteRoll roll;
    roll.sprites = {sprite(1, 1, {0x81}), sprite(1, 1, {0x81})};
    // Object counts sit at 8, 12 and 16 and the first name at 20; 0x10000000 names of 8 bytes need
    // 2^31 bytes, more than int32 holds, and 0x5C2E2E is stored as two dots and a backslash. In
    // the texture, 32 and 44 are the two pixel offsets: 53 + 2 texels passes the record's 54 bytes
    // by one. Level count 4 is one more than width 4 allows.
    const Case cases[] = {
        {"object: body cut short", objEncodeFile(object), cut(1), +obj},
        {"object: body size not a multiple of 4", objEncodeFile(object), put32(0, 6), +obj},
        {"object: root outside the body", objEncodeFile(object), put32(4, 4), +obj},
        {"object: negative name count", objEncodeFile(object), put32(12, -1), +obj},
        {"object: name count past the file", objEncodeFile(object), put32(16, 0x10000000), +obj},
        {"object: a name climbing out of the folder", objEncodeFile(object), put32(20, 0x5C2E2E),
         +obj},
        {"texture: level count too large for its width", mipEncode(twoLevelTexture()), put32(16, 4),
         +mip},
        {"texture: no levels", mipEncode(twoLevelTexture()), put32(16, 0), +mip},
        {"texture: width not a power of two", mipEncode(twoLevelTexture()), put32(8, 6), +mip},
        {"texture: level pixels past the end", mipEncode(twoLevelTexture()), put32(44, 53), +mip},
        {"texture: level pixels inside the header", mipEncode(twoLevelTexture()), put32(32, 8),
         +mip},
        {"texture: size larger than the file", mipEncode(twoLevelTexture()), put32(0, 200), +mip},
        {"texture: pixels cut short", mipEncode(twoLevelTexture()), cut(1), +mip},
        {"patchmap: both diagonal bytes zero", pmpEncode(patchmap), [](auto& b) { b[0] = 0; },
         +pmp},
        {"patchmap: data length past the file", pmpEncode(patchmap), put32(4, 8), +pmp},
        {"patchmap: negative data length", pmpEncode(patchmap), put32(4, -4), +pmp},
        {"roll: offset beyond the file", rolEncode(roll), put32(4, 400), +rol},
        {"roll: offset into the table", rolEncode(roll), put32(4, 2), +rol},
        {"roll: table size not a multiple of 4", rolEncode(roll), put32(0, 6), +rol},
        {"roll: empty table", rolEncode(roll), put32(0, 0), +rol},
    };
    for (const Case& c : cases) {
        // The untouched bytes must parse first; otherwise a refusal below would not prove that the
        // edit caused it.
        ASSERT_TRUE(c.parse(c.bytes)) << "undamaged: " << c.why;
        std::vector<uint8_t> damaged = c.bytes;
        c.edit(damaged);
        EXPECT_FALSE(c.parse(damaged)) << c.why;
    }
}

TEST(AssetFile, NamesStayInsideTheDataFolders) {
    // "A..B" shows that two dots are refused anywhere in a name, and NINECHARS is one character
    // over the limit.
    for (const char* bad : {"", "..", "A..B", "A\\B", "A/B", "C:X", "NINECHARS", "A\tB"})
        EXPECT_FALSE(assetNameIsSafe(bad)) << bad;
    // "12345678" is exactly at the limit, and a single dot is allowed.
    for (const char* good : {"ASPHALT", "A.B", "12345678", "grass_1"})
        EXPECT_TRUE(assetNameIsSafe(good)) << good;
}

TEST(AssetFile, PatchmapScaleTableTruncatesTowardZero) {
    EXPECT_EQ(patchmapScaleTable[50][0], -64);
    EXPECT_EQ(patchmapScaleTable[50][129], 0) << "50 x 1 / 100 truncates to 0";
    EXPECT_EQ(patchmapScaleTable[33][125], -0) << "33 x -3 / 100 = -0.99 truncates to 0, not -1";
    // The two ends of the int8 range, reached only at 100 percent.
    EXPECT_EQ(patchmapScaleTable[100][255], 127);
    EXPECT_EQ(patchmapScaleTable[100][0], -128);
    EXPECT_EQ(patchmapScaleTable[0][7], 0);
}
