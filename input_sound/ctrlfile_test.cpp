/*
 * Checks the controls file from byte level up to disk. The first tests turn records into bytes and
 * back without touching a file, patching single words to find the edges of what is accepted. The
 * ControlsFile tests then place files under "c/", call the load and save functions and compare the
 * current record with a known one. The current record and errFlag outlive a call, so the fixture
 * resets the controls around each test, and tests clear errFlag before a call whose flag or file
 * access matters.
 */
#include "input_sound/ctrlfile.h"

#include "input_sound/ctrlfile_testing.h"

#include "support/hometree_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A record with a different value in every field the file may hold.
ControlsRecord sampleRecord() {
    ControlsRecord r;
    r.bindings[kSteering] = {kBindKey, 0, 0, 44, 45};
    r.bindings[kAcceleration] = {kBindJoyAxis, 3, 2, 1, 0};
    r.bindings[kBraking] = {kBindJoyAxis, 3, 2, 0, 1};
    // Joystick 15 and button 6 are the highest numbers validBinding takes, so accepting the sample
    // also shows that both limits are inclusive.
    r.bindings[kShiftUp] = {kBindJoyButton, 15, 6, 0, 0};
    r.bindings[kShiftDown] = {kBindMouseButton2, 0, 0, 0, 0};
    // For this kind validBinding looks at none of the other four words, which lets tests put
    // arbitrary values in words 26 to 29.
    r.bindings[kReverse] = {kBindEsc, 0, 0, 0, 0};
    r.linearSteering = 1;
    return r;
}

std::string bytesOf(const ControlsRecord& r) { return ctrlBytesOf(r); }

// Comparing the packed bytes covers all 31 words, including those the binding's kind leaves
// unused.
bool sameRecord(const ControlsRecord& a, const ControlsRecord& b) {
    return bytesOf(a) == bytesOf(b);
}

TEST(ControlsRecordBytes, ThirtyOneLittleEndianWordsInRecordOrder) {
    ControlsRecord r = sampleRecord();
    // Four different bytes make the order visible: the low byte 0x04 must come first, at offset 4
    // * 29 = 116. The record still reads back because Reverse is bound to Esc, whose second key is
    // not range-checked.
    r.bindings[kReverse].secondKey = 0x01020304; // word 29
    const std::string b = bytesOf(r);
    ASSERT_EQ(b.size(), 124u);
    // The explicit length is needed because the literal holds zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(b.substr(0, 4), std::string("\0\0\0\0", 4)) << "Steering's kind";
    EXPECT_EQ(b.substr(12, 4), std::string("\x2c\0\0\0", 4)) << "Steering's left key";
    EXPECT_EQ(b.substr(16, 4), std::string("\x2d\0\0\0", 4)) << "Steering's right key";
    EXPECT_EQ(b.substr(20, 4), std::string("\5\0\0\0", 4)) << "Acceleration's kind";
    EXPECT_EQ(b.substr(116, 4), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(b.substr(120, 4), std::string("\1\0\0\0", 4)) << "linear steering last";

    ControlsRecord back;
    ASSERT_TRUE(ctrlRecordFromBytes(reinterpret_cast<const uint8_t*>(b.data()), b.size(), back));
    EXPECT_TRUE(sameRecord(back, r));
}

// Binding c starts at word 5 * c and holds kind, joystick, axis or button, key or direction,
// second key. Word 17 is therefore 5 * 3 + 2, Shift Up's button, and word 26 is Reverse's
// joystick.
TEST(ControlsRecordBytes, OutOfRangeValuesAndWrongSizesAreRefused) {
    struct Case {
        int word;      // -1: none changed
        int32_t value;
        size_t size;
        bool accepted;
        const char* why;
    } cases[] = {
        {-1, 0, 124, true, "the sample"},
        {-1, 0, 123, false, "one byte short"},
        {-1, 0, 125, false, "one byte long"},
        {0, 10, 124, false, "kind 10"},
        {0, -1, 124, false, "kind -1"},
        {3, 128, 124, false, "scan code 128"},
        {4, -1, 124, false, "steering's second scan code -1"},
        {6, 16, 124, false, "joystick 16 on an axis"},
        {7, 0, 124, false, "axis 0"},
        {7, 7, 124, false, "axis 7"},
        {17, 7, 124, false, "button 7"},
        {26, 99, 124, true, "a joystick number that kind 9 never reads"},
        {30, 2, 124, true, "the linear-steering word is the physics' to read"},
    };
    for (const Case& c : cases) {
        std::string b = bytesOf(sampleRecord());
        if (c.word >= 0) {
            uint8_t* p = reinterpret_cast<uint8_t*>(b.data()) + 4 * c.word;
            packPutI32(p, c.value);
        }
        // Size 123 cuts the last byte of the linear-steering word and 125 appends a zero byte, so
        // the bindings stay valid and the size alone decides.
        b.resize(c.size);
        // Starts as the default, which differs from the sample, so a refused read that still wrote
        // to out would show.
        ControlsRecord out = ctrlDefaultRecord();
        // Taken after the resize, since growing the string may move its buffer.
        const auto* bytes = reinterpret_cast<const uint8_t*>(b.data());
        bool ok = ctrlRecordFromBytes(bytes, b.size(), out);
        EXPECT_EQ(ok, c.accepted) << c.why;
        std::string problem;
        if (c.size < 124)
            problem = "it is shorter than 124 bytes";
        else if (c.size > 124)
            problem = "it is longer than 124 bytes";
        else if (!ok)
            problem = "a control names a kind, key, joystick, axis or button out of range";
        EXPECT_EQ(ctrlRecordProblem(bytes, b.size()), problem) << c.why;
        if (!ok) {
            EXPECT_TRUE(sameRecord(out, ctrlDefaultRecord())) << "untouched: " << c.why;
        }
    }
}

class ControlsFile : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        // A failed ASSERT here skips the test body, but TearDown still runs.
        ASSERT_EQ(libInit(), 0);
        ctrlResetState();
    }
    void TearDown() override {
        // Resets the controls before the base class tears down, so no record carries over into a
        // later test.
        ctrlResetState();
        HomeTree::TearDown();
    }
    static ControlsRecord current() { return ctrlCurrentRecord(); }
};

TEST_F(ControlsFile, WrittenAndReadBackByteIdentical) {
    const std::string original = bytesOf(sampleRecord());
    // Stored in upper case while ctrlLoadConfig opens the lower-case name, so the load also
    // depends on lookup ignoring case.
    put("c/CTRLSWIN.CFG", original);
    ASSERT_EQ(ctrlLoadConfig(), 0);
    EXPECT_TRUE(sameRecord(current(), sampleRecord()));
    // With the loaded file gone, the bytes compared below must come from the save.
    std::filesystem::remove(host("c/CTRLSWIN.CFG"));
    ASSERT_EQ(ctrlSaveConfig(), 0);
    const std::string saved = get("c/ctrlswin.cfg");
    EXPECT_EQ(saved.size(), 124u);
    EXPECT_EQ(saved, original);
}

TEST_F(ControlsFile, AShortFileIsRefusedAndTheControlsStay) {
    // The file written below holds default bytes, so either taking it or falling back to the
    // default would change this record.
    ctrlCopyRecordIn(sampleRecord());
    // ctrlLoadFile has no fallback to the default, even when given the config's own name; that
    // belongs to ctrlLoadConfig.
    for (const char* name : {"ctrlswin.cfg", "SHORT.CF1"}) {
        put(std::string("c/") + name, bytesOf(ctrlDefaultRecord()).substr(0, 123));
        errClear();
        EXPECT_EQ(ctrlLoadFile(name), 1) << name;
        EXPECT_EQ(errFlag, 1) << name;
        EXPECT_TRUE(sameRecord(current(), sampleRecord())) << name;
    }
}

TEST_F(ControlsFile, ADamagedNamedFileLeavesTheControlsAndAGoodOneReplacesThem) {
    std::string damaged = bytesOf(ctrlDefaultRecord());
    // Word 18 is 5 * 3 + 3, at byte 72; 200 is above the highest scan code, 127.
    packPutI32(reinterpret_cast<uint8_t*>(damaged.data()) + 4 * 18, 200); // Shift Up's key
    put("c/BAD.CF1", damaged);
    put("c/GOOD.CF1", bytesOf(sampleRecord()));
    EXPECT_EQ(ctrlLoadFile("BAD.CF1"), 1);
    // The built-in default has 0 here, so a 1 shows that it was not put in place.
    EXPECT_EQ(current().linearSteering, 1) << "still the record of program start";
    errClear(); // an uncleared failure fails the next open after the change to the home folder
    EXPECT_EQ(ctrlLoadFile("good.cf1"), 0);
    EXPECT_TRUE(sameRecord(current(), sampleRecord()));
    EXPECT_EQ(ctrlLoadFile("NONE.CF1"), 1);
}

TEST_F(ControlsFile, ANamedFileIsFoundFromTheHomeFolderWhereverTheCurrentFolderIs) {
    put("c/MINE.CF1", bytesOf(sampleRecord()));
    put("c/OTHER/MINE.CF1", bytesOf(ctrlDefaultRecord()));
    put("c/OTHER/ONLY.CF1", bytesOf(ctrlDefaultRecord()));
    ASSERT_EQ(fileChdir("OTHER"), 0);
    EXPECT_EQ(ctrlLoadFile("MINE.CF1"), 0);
    EXPECT_TRUE(sameRecord(current(), sampleRecord())) << "the home folder's copy";

    // Needed again because the load above moved the current folder to the home folder.
    ASSERT_EQ(fileChdir("OTHER"), 0);
    ctrlCopyRecordIn(sampleRecord());
    EXPECT_EQ(ctrlLoadFile("ONLY.CF1"), 1) << "not looked for in the current folder";
    EXPECT_TRUE(sameRecord(current(), sampleRecord()));
    errClear();
    EXPECT_EQ(ctrlLoadFile("OTHER\\ONLY.CF1"), 0);
    EXPECT_TRUE(sameRecord(current(), ctrlDefaultRecord()));
}

TEST_F(ControlsFile, AnUnreadableConfigGivesTheDefault) {
    struct Case {
        // Serves only as a flag for whether a file exists; the bytes written are the first size
        // bytes of the sample record, not this text.
        const char* contents; // nullptr: no file
        size_t size;
        const char* why;
    } cases[] = {{nullptr, 0, "missing"}, {"", 0, "empty"}, {"x", 100, "100 bytes"},
                 {"x", 123, "123 bytes"}};
    for (const Case& c : cases) {
        std::filesystem::remove(host("c/ctrlswin.cfg"));
        if (c.contents) put("c/ctrlswin.cfg", bytesOf(sampleRecord()).substr(0, c.size));
        // Makes the sample current before each case, so the default found afterwards must have
        // been installed by this load.
        ctrlCopyRecordIn(sampleRecord());
        errClear();
        EXPECT_EQ(ctrlLoadConfig(), 1) << c.why;
        EXPECT_EQ(errFlag, 1) << c.why;
        EXPECT_TRUE(sameRecord(current(), ctrlDefaultRecord())) << c.why;
        EXPECT_EQ(current().linearSteering, 0) << c.why;
    }
}

TEST_F(ControlsFile, ASaveThatCannotCreateTheFileFails) {
    // A folder already holding the config's name keeps a file from being saved there.
    std::filesystem::create_directories(host("c/ctrlswin.cfg"));
    errClear();
    EXPECT_EQ(ctrlSaveConfig(), 1);
    EXPECT_EQ(errFlag, 1);
}

} // namespace
