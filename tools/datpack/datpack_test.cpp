/*
 * Checks the datpack commands against archives that the test lays out itself, byte by byte, so
 * reader and writer are not merely compared with each other. The fixture gives each test a
 * temporary folder for host files and two temporary streams in place of standard output and
 * standard error. One sample set serves listing, extraction and creation, and also stands as the
 * old archive that refused input must leave unchanged.
 */
#include "tools/datpack/datpack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Lowest byte first: 83 becomes 83, 0, 0, 0. The cast to unsigned keeps the shift free of sign
// extension.
void le32(Bytes& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// An archive laid out byte by byte: u16 count; per member u8, u8, i32 size,
// i32, name[13] NUL-padded, i32 offset; then the data.
struct Member {
    std::string name;
    Bytes data;
};
// extraSize is added to the size fields alone, not to the offsets or the data, so a value of 1
// makes an archive claim a byte it does not hold.
Bytes archiveBytes(const std::vector<Member>& members, int32_t extraSize = 0) {
    Bytes out{uint8_t(members.size()), uint8_t(members.size() >> 8)};
    // An index entry is 1 + 1 + 4 + 4 + 13 + 4 = 27 bytes after the 2-byte count, so with three
    // members the data starts at 2 + 81 = 83.
    int32_t offset = 2 + 27 * int32_t(members.size());
    for (const Member& m : members) {
        out.push_back(0);
        out.push_back(0);
        le32(out, int32_t(m.data.size()) + extraSize);
        le32(out, 0);
        for (size_t i = 0; i < 13; ++i) out.push_back(i < m.name.size() ? uint8_t(m.name[i]) : 0);
        le32(out, offset);
        // An empty member does not move the offset, so it shares its offset with the member after
        // it.
        offset += int32_t(m.data.size());
    }
    for (const Member& m : members) out.insert(out.end(), m.data.begin(), m.data.end());
    return out;
}

class Datpack : public testing::Test {
  protected:
    fs::path dir;
    std::FILE* out = nullptr;
    std::FILE* err = nullptr;

    void SetUp() override {
        char tmpl[] = "/tmp/datpack-XXXXXX";
        // mkdtemp writes the final name into its argument, which is why tmpl is an array and not a
        // pointer to a literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        out = std::tmpfile();
        err = std::tmpfile();
    }
    void TearDown() override {
        std::fclose(out);
        std::fclose(err);
        fs::remove_all(dir);
    }

    std::string put(const std::string& name, const Bytes& bytes) {
        const fs::path p = dir / name;
        // The stream is a temporary, closed at the end of this statement, so the whole file is
        // written before its path is handed out.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p.string();
    }
    static Bytes fileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // What a stream received since the last take.
    static std::string take(std::FILE* f) {
        std::fflush(f);
        std::string s;
        std::rewind(f);
        for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(char(c));
        // Back to the start before the file is cut to nothing; otherwise the next output would
        // land at the old position, behind a gap of zero bytes. This matters for datpackExtract
        // too, which writes to the descriptor under the stream.
        std::rewind(f);
        EXPECT_EQ(ftruncate(fileno(f), 0), 0);
        return s;
    }
};

// EMPTY covers a member without data and a name without an extension; the bytes 0 and 255 would
// show up any handling of the data as text.
const std::vector<Member> sample = {
    {"SKY.3DO", {0, 1, 2, 255, 254}},
    {"EMPTY", {}},
    {"README.TXT", {'h', 'i', '\n'}},
};

TEST_F(Datpack, ListsAndExtractsAnArchiveLaidOutByHand) {
    const std::string path = put("MAIN.DAT", archiveBytes(sample));
    ASSERT_EQ(datpackList(path, out, err), 0);
    EXPECT_EQ(take(out), "SKY.3DO               5         83\n"
                         "EMPTY                 0         88\n"
                         "README.TXT            3         88\n");
    for (const Member& m : sample) {
        ASSERT_EQ(datpackExtract(path, m.name, out, err), 0) << m.name;
        const std::string got = take(out);
        EXPECT_EQ(Bytes(got.begin(), got.end()), m.data) << m.name;
    }
    ASSERT_EQ(datpackExtract(path, "sky.3do", out, err), 0) << "names ignore case";
    EXPECT_EQ(take(out).size(), 5u);
    EXPECT_EQ(take(err), "");

    EXPECT_EQ(datpackExtract(path, "NONE.TXT", out, err), 1);
    EXPECT_EQ(take(out), "");
    EXPECT_NE(take(err).find("no such member"), std::string::npos);
}

// COUNT.DAT claims 301 members, one over the limit, and is filled to the full index length so that
// shortness is not what fails it. In PAST.DAT the data starts at 29 and the file ends at 32, but
// the size field says 4. SHORT.DAT claims two members, an index of 56 bytes, and has 5.
TEST_F(Datpack, DamagedArchivesAreRefusedWithoutOutput) {
    Bytes tooMany = archiveBytes({});
    tooMany[0] = uint8_t(301 & 0xFF);
    tooMany[1] = uint8_t(301 >> 8);
    tooMany.resize(2 + 27 * 301);
    const struct {
        std::string name;
        Bytes bytes;
    } cases[] = {
        {"COUNT.DAT", tooMany},
        {"PAST.DAT", archiveBytes({{"A.TXT", {1, 2, 3}}}, 1)},
        {"SHORT.DAT", Bytes{2, 0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        const std::string path = put(c.name, c.bytes);
        EXPECT_EQ(datpackList(path, out, err), 1) << c.name;
        EXPECT_EQ(datpackExtract(path, "A.TXT", out, err), 1) << c.name;
        EXPECT_EQ(take(out), "") << c.name;
        EXPECT_NE(take(err).find("damaged archive"), std::string::npos) << c.name;
    }
}

// The input names are lower case and sit in a subfolder, so matching the hand-made bytes needs
// both the folder removed and the name upper-cased.
TEST_F(Datpack, CreatesTheGamesLayoutFromFiles) {
    std::vector<std::string> files;
    for (const Member& m : sample) {
        fs::create_directories(dir / "in");
        std::string lower = m.name;
        for (char& ch : lower) ch = char(std::tolower((unsigned char)ch));
        files.push_back(put("in/" + lower, m.data));
    }
    const std::string path = (dir / "OUT.DAT").string();
    ASSERT_EQ(datpackCreate(path, files, err), 0) << take(err);
    EXPECT_EQ(fileBytes(path), archiveBytes(sample));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(Datpack, RefusedInputLeavesTheOldArchive) {
    const std::string path = put("OUT.DAT", archiveBytes(sample));
    const std::string good = put("GOOD.TXT", {1});
    const std::string subdir = (dir / "SUB").string();
    fs::create_directories(subdir);
    // The refusals come at different stages: 301 files before any is opened, a bad name, a missing
    // file or a folder while the inputs are read, and a repeated name in datpackWrite once all are
    // in memory. Each comes before the output file is begun.
    const struct {
        std::vector<std::string> files;
        const char* message;
    } cases[] = {
        {{good, put("longer-name.txt", {1})}, "not an 8.3 file name"},
        {{good, put("good.txt.", {1})}, "not an 8.3 file name"},
        {{good, (dir / "MISSING.TXT").string()}, "No such file"},
        {{good, subdir}, "Is a directory"},
        {{good, good}, "a member of that name exists"},
        {std::vector<std::string>(301, good), "at most 300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(datpackCreate(path, c.files, err), 1) << c.message;
        EXPECT_NE(take(err).find(c.message), std::string::npos) << c.message;
        EXPECT_EQ(fileBytes(path), archiveBytes(sample)) << c.message;
    }
}

} // namespace
