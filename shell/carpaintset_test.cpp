/*
 * Checks how a car's texture and colour table are patched into a car set archive, first on bytes
 * in memory and then on a file. The helpers build a small archive by hand, so the expected bytes
 * come from a known layout and not from the code under test. Each patch case compares the result
 * with a copy taken beforehand, which shows that bytes outside the patched fields keep their
 * values. Refused patches must leave the archive equal to that copy and give a reason.
 */
#include "shell/carpaintset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Appends the value low byte first, so 44 becomes 44, 0, 0, 0. The cast to unsigned makes the
// shift take the plain bit pattern of a negative value.
void put32(std::vector<uint8_t>& out, int32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(uint32_t(value) >> shift));
}

// A car set archive as the game's: u16 count, 27-byte entries, then the
// members back to back.
std::vector<uint8_t> archiveOf(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& members) {
    // The count's high byte is fixed at 0, so this builder serves up to 255 members.
    std::vector<uint8_t> out = {uint8_t(members.size()), 0};
    // The first member starts right after the directory: with four members at 2 + 27 * 4 = 110.
    int32_t offset = 2 + 27 * int32_t(members.size());
    for (const auto& [name, bytes] : members) {
        out.insert(out.end(), {0, 0});
        put32(out, int32_t(bytes.size()));
        put32(out, 0);
        // The zeroed 13 bytes and the copy limit of 12 leave a terminator after even the longest
        // name.
        char field[13] = {};
        std::strncpy(field, name.c_str(), 12);
        out.insert(out.end(), field, field + 13);
        // The offset is the entry's last field, after 2 + 4 + 4 + 13 = 23 bytes; memberAt relies
        // on that position.
        put32(out, offset);
        offset += int32_t(bytes.size());
    }
    for (const auto& member : members) out.insert(out.end(), member.second.begin(), member.second.end());
    return out;
}

// 2 x 2 with a 1 x 1 level.
MipTexture tinyTexture(uint8_t first, int32_t texelScale) {
    MipTexture t;
    t.texelScale = texelScale;
    t.width = 2;
    t.height = 2;
    t.flatColour = 0x33;
    // Level offsets count from after the member's size word: five header words and two 12-byte
    // entries give 20 + 24 = 44, and the four pixels of the 2 x 2 image put the next level at 48.
    t.levels = {{1, 1, 44}, {0, 0, 48}};
    t.pixels = {first, uint8_t(first + 1), uint8_t(first + 2), uint8_t(first + 3), uint8_t(first + 16)};
    return t;
}

// The order of the names gives the texture index used by the tests: 0 is CAR01 and 1 is CAR02.
std::vector<uint8_t> carList() {
    ObjectFile list;
    list.textures = {"CAR01", "CAR02"};
    list.body = {0};
    return objEncodeFile(list);
}

// Only CAR02 has an object member. Its 52 bytes hold exactly one colour: 36 before the table, 8
// for tag and count, 8 for the pair. The 0xEE filling makes a stray write show.
std::vector<uint8_t> fixture() {
    return archiveOf({{"CAR01.MIP", mipEncode(tinyTexture(1, 0))},
                      {"CAR02.MIP", mipEncode(tinyTexture(0x41, 0))},
                      {"CAR02.3DO", std::vector<uint8_t>(52, 0xEE)},
                      {"CARS.3DO", carList()}});
}

// Reads the low three bytes of the entry's offset, enough for archives below 16 MB. In the
// fixture, index 1 gives 110 + 53 = 163.
size_t memberAt(const std::vector<uint8_t>& archive, int index) {
    const size_t at = 2 + 27 * size_t(index) + 23;
    return size_t(archive[at]) | size_t(archive[at + 1]) << 8 | size_t(archive[at + 2]) << 16;
}

TEST(CarSetStore, TheCarsTextureAndColoursArePatchedInTheirMembersAndNothingElse) {
    const std::vector<uint8_t> before = fixture();
    std::vector<uint8_t> archive = before;
    std::string why;
    // The texture is given texel scale 9, yet the expected member has 0 there, so the test fails
    // if the caller's scale is stored.
    ASSERT_TRUE(carSetPatchArchive(archive, 1, {{5, 7}}, tinyTexture(0xA0, 9), &why)) << why;

    std::vector<uint8_t> expected = before;
    // CAR02.MIP after its size word: texel scale 0, 2 x 2, 2 levels, flat
    // colour, the level entries, the new pixels.
    const uint8_t mip[] = {0, 0, 0, 0,  2, 0, 0, 0,  2, 0, 0, 0,  2, 0, 0, 0,  0x33, 0, 0, 0,
                           1, 0, 0, 0,  1, 0, 0, 0,  44, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  48, 0, 0, 0,
                           0xA0, 0xA1, 0xA2, 0xA3, 0xB0};
    // Starting 4 bytes in keeps the member's own size word in the expected archive.
    std::memcpy(&expected[memberAt(before, 1) + 4], mip, sizeof mip);
    // CAR02.3DO at byte 36: the tag, one colour, {5, 7}.
    const uint8_t table[] = {0x0E, 0, 0, 0x80, 1, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0};
    // The table fills bytes 36 to 51, the end of the member, while the 36 bytes before it must
    // stay 0xEE.
    std::memcpy(&expected[memberAt(before, 2) + 36], table, sizeof table);
    EXPECT_EQ(archive, expected);

    // The first car, without colours, needs no object member.
    ASSERT_TRUE(carSetPatchArchive(archive, 0, {}, tinyTexture(0x10, 0), &why)) << why;
    MipTexture read;
    // The member is 53 bytes long: the size word 4, the header and level entries 44, the pixels 5.
    // Its position in the old archive still holds because a patch moves nothing.
    ASSERT_TRUE(mipParse(&archive[memberAt(before, 0)], 53, read));
    EXPECT_EQ(read, tinyTexture(0x10, 0));
}

// The colour table a car's object member keeps: what the store writes the
// export reads back; a member missing, cut short or of other ids gives the
// new car's table.
TEST(CarSetStore, TheCarsColoursComeBackFromItsObjectMember) {
    std::vector<CarColour> painted = carSetNewColours();
    ASSERT_EQ(painted.size(), 18u + kCrewSlotCount);
    // Values counting up from 40 differ from one another, so a table read back in the wrong order
    // would not compare equal.
    for (size_t i = 0; i < painted.size(); ++i) painted[i].value = int32_t(40 + i);
    std::vector<CarColour> otherIds = painted;
    // One changed id is enough to have the whole table refused, although its length is right.
    otherIds[3].id = 99;
    const std::vector<uint8_t> object = carSetCarObject(carSetNewColours());
    const auto archiveWith = [&](const std::vector<uint8_t>& member) {
        return archiveOf({{"CAR02.MIP", mipEncode(tinyTexture(0x41, 0))}, {"CAR02.3DO", member}, {"CARS.3DO", carList()}});
    };
    std::vector<uint8_t> archive = archiveWith(object);
    EXPECT_EQ(carSetColours(archive, 1), carSetNewColours());
    std::string why;
    ASSERT_TRUE(carSetPatchArchive(archive, 1, painted, tinyTexture(0xA0, 0), &why)) << why;
    EXPECT_EQ(carSetColours(archive, 1), painted);
    const struct {
        const char* what;
        std::vector<uint8_t> archive;
        int32_t index;
    } refused[] = {
        {"no member", archiveWith(object), 0},
        {"no such car", archiveWith(object), 2},
        {"cut short", archiveWith(std::vector<uint8_t>(object.begin(), object.end() - 1)), 1},
        {"other ids", archiveWith(carSetCarObject(otherIds)), 1},
        {"another count", archiveWith(carSetCarObject({{10, 70}})), 1},
    };
    // Each refused archive has to give the full default table, not a part of what could be read.
    for (const auto& r : refused) EXPECT_EQ(carSetColours(r.archive, r.index), carSetNewColours()) << r.what;
}

TEST(CarSetStore, ACarThatDoesNotFitItsMembersLeavesTheArchiveAsItWas) {
    MipTexture wider = tinyTexture(0xA0, 0);
    wider.width = 3;
    // The extra byte makes six pixel bytes against the five the member has room for.
    wider.pixels.push_back(0);
    const std::vector<uint8_t> good = fixture();
    // The directory alone takes 110 bytes; 40 bytes hold the first entry, which ends at 29, and
    // only part of the second.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 40);
    const std::vector<uint8_t> noList = archiveOf({{"CAR01.MIP", mipEncode(tinyTexture(1, 0))}});
    const struct {
        const char* what;
        std::vector<uint8_t> archive;
        int32_t index;
        std::vector<CarColour> colours;
        MipTexture texture;
    } cases[] = {
        {"no such car", good, 2, {}, tinyTexture(0, 0)},
        {"negative index", good, -1, {}, tinyTexture(0, 0)},
        {"texture of another size", good, 1, {}, wider},
        {"colours without the car's object", good, 0, {{5, 7}}, tinyTexture(0, 0)},
        {"more colours than the object holds", good, 1, {{1, 1}, {2, 2}}, tinyTexture(0, 0)},
        {"no car list", noList, 0, {}, tinyTexture(0, 0)},
        {"index cut short", cut, 1, {}, tinyTexture(0, 0)},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> archive = c.archive;
        std::string why;
        EXPECT_FALSE(carSetPatchArchive(archive, c.index, c.colours, c.texture, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(archive, c.archive) << c.what;
    }
}

TEST(CarSetStore, TheArchiveFileIsReplacedWholeOrLeftAlone) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / ("carpaintset-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / "CARS95.DAT";
    const std::vector<uint8_t> before = fixture();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(before.data()), std::streamsize(before.size()));
    const auto contents = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    std::string why;
    EXPECT_FALSE(StoreCarInCarSet(path.string(), 7, {}, tinyTexture(0xA0, 0), &why));
    EXPECT_EQ(contents(), before);
    ASSERT_TRUE(StoreCarInCarSet(path.string(), 1, {}, tinyTexture(0xA0, 0), &why)) << why;
    std::vector<uint8_t> expected = before;
    // The in-memory patch, checked byte by byte above, supplies the contents the stored file must
    // have.
    ASSERT_TRUE(carSetPatchArchive(expected, 1, {}, tinyTexture(0xA0, 0), &why));
    EXPECT_EQ(contents(), expected);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1); // no temporary left
    EXPECT_FALSE(StoreCarInCarSet((dir / "missing.DAT").string(), 1, {}, tinyTexture(0xA0, 0), &why));
    fs::remove_all(dir);
}

} // namespace
