// Setup files: the three accepted sizes and every other refused with the
// current record untouched, the texts kept within their fields, and a saved
// setup loading back to the same car.
#include "sim/setupfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim/racelink_testing.h"
#include "sim/setupfile_testing.h"
#include "sim/trackload.h"

namespace {

// SetupHome's SetUp makes Oval the current circuit, so a file put under c/TRACKS/OVAL is what
// setupLoadFile finds by its bare name. The car's setup, the record, the track list and the
// message boxes are reset around each test, so no test depends on what another left behind.
class SetupFile : public SetupHome {
  protected:
    // Lays known numbers over the defaults, which the tests look for after a load. Steering lock
    // and front anti-roll bar share one word: (12 << 16) | 4 is 786436, and a load must split it
    // back into 12 and 4.
    static SetupRecord fileRecord() {
        SetupRecord r = setupRecordOf(setupDefaults());
        r.fuel = 2000;
        r.wing[1] = 1500;
        r.steerLockAntiRoll = (12 << 16) | 4;
        std::strcpy(r.comment, "Fast and loose");
        std::strcpy(r.trackName, "Oval");
        return r;
    }

    // An empty result means no box since the last winResetMessageBoxes, which is how a silent,
    // successful load is checked.
    std::string lastBox() const {
        return winMessageBoxLog().empty() ? "" : winMessageBoxLog().back().text;
    }
};

TEST_F(SetupFile, OnlyTheThreeFormsLoadAndARefusalLeavesTheRecordAsItWas) {
    struct Row {
        size_t size;
        int result;
        const char* comment; // after the load
        const char* trackName;
    };
    // 127 and 308 miss an accepted size by one byte and 300 lies between two of them, so a loader
    // that took "at least" or "at most" a size would fail here. The 128-byte form has no comment
    // of its own and gets the fixed one; 128 and 256 both leave the circuit name empty.
    const Row rows[] = {
        {0, 1, "kept", "Kept"},
        {127, 1, "kept", "Kept"},
        {128, 0, "Default Settings", ""},
        {256, 0, "Fast and loose", ""},
        {300, 1, "kept", "Kept"},
        {307, 0, "Fast and loose", "Oval"},
        {308, 1, "kept", "Kept"},
    };
    std::string bytes = bytesOf(fileRecord());
    // One byte past the record makes the string 308 long, so the last row's substr can really
    // deliver 308 bytes.
    bytes += 'x';
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        // Car and record go back to the defaults before each row; otherwise a refused row would
        // still show the 2000 of fuel from the accepted row before it.
        physReset();
        setupRecordReset();
        setupSetComment("kept");
        setupSetTrackName("Kept");
        winResetMessageBoxes();
        put("c/TRACKS/OVAL/test.stg", bytes.substr(0, row.size));
        EXPECT_EQ(setupLoadFile("test.stg"), row.result);
        EXPECT_STREQ(setupGetComment(), row.comment);
        EXPECT_STREQ(setupGetTrackName(), row.trackName);
        const bool applied = row.result == 0;
        EXPECT_EQ(setupGetFuel(), applied ? 2000 : setupDefaults().fuel);
        EXPECT_EQ(setupRecordCurrent().fuel, applied ? 2000 : setupDefaults().fuel);
        // The lock comes from the high half of the packed word and the bar from the low half, so
        // these two checks also cover the split.
        EXPECT_EQ(setupGetSteerLock(), applied ? 12 : setupDefaults().steerLock);
        EXPECT_EQ(setupCurrent().antiRoll[0], applied ? 4 : setupDefaults().antiRoll[0]);
        EXPECT_EQ(lastBox(), applied ? "" : "Unable to read settings file.");
    }
}

TEST_F(SetupFile, TextsEndWithinTheirFields) {
    // Both fields are filled to their last byte with no terminator, 128 and 51 characters. The
    // load has to give up the last one of each, leaving 127 and 50.
    SetupRecord r = fileRecord();
    std::memset(r.comment, 'c', sizeof r.comment);
    std::memset(r.trackName, 'n', sizeof r.trackName);
    put("c/TRACKS/OVAL/full.stg", bytesOf(r));
    ASSERT_EQ(setupLoadFile("full.stg"), 0);
    EXPECT_EQ(std::strlen(setupGetComment()), kSetupCommentMax);
    EXPECT_EQ(std::strlen(setupGetTrackName()), kSetupTrackNameMax);

    // The setters cut overlong text in the same way as the loader, and null empties the comment.
    setupSetComment(std::string(200, 'a').c_str());
    EXPECT_EQ(std::strlen(setupGetComment()), 127u);
    setupSetTrackName(std::string(60, 'b').c_str());
    EXPECT_EQ(std::strlen(setupGetTrackName()), 50u);
    setupSetComment(nullptr);
    EXPECT_STREQ(setupGetComment(), "");
}

TEST_F(SetupFile, AWholeFileOfExtremeValuesPutsEachValueAtTheEdgeOfItsRange) {
    // As little-endian words the fills are 0x7F7F7F7F, a huge positive number, and 0xFFFFFFFF,
    // which is -1. The 0x80 fill is reworked below into the lowest possible value.
    for (const uint8_t fill : {uint8_t(0x80), uint8_t(0x7F), uint8_t(0xFF)}) {
        std::string bytes(kSetupRecordBytes, char(fill));
        // Zeroing the three low bytes of each value word leaves 00 00 00 80, which reads as
        // INT32_MIN. Only the 128 value bytes are changed; the texts keep their 0x80 bytes.
        if (fill == 0x80)
            for (size_t i = 0; i < kSetupValuesBytes; i += 4)
                bytes.replace(i, 3, 3, '\0'); // INT32_MIN
        put("c/TRACKS/OVAL/noise.stg", bytes);
        // Size alone decides whether a file is accepted, so noise of 307 bytes loads with 0 and
        // the range keeping falls to the setters that apply it.
        ASSERT_EQ(setupLoadFile("noise.stg"), 0) << int(fill);
        const CarSetup& s = setupCurrent();
        for (int c = 0; c < 4; ++c) {
            EXPECT_TRUE(s.compound[c] >= 0 && s.compound[c] <= 3) << int(fill);
            EXPECT_TRUE(s.pressure[c] >= 23 && s.pressure[c] <= 45) << int(fill);
            EXPECT_TRUE(s.camber[c] >= setupCamberMin() && s.camber[c] <= setupCamberMax());
            EXPECT_TRUE(s.shock[c] >= 0 && s.shock[c] <= 100) << int(fill);
        }
        EXPECT_TRUE(s.fuel >= 100 && s.fuel <= 4000) << int(fill);
        for (int k = 0; k < 2; ++k) {
            EXPECT_TRUE(s.wing[k] >= 300 && s.wing[k] <= 1800) << int(fill);
            EXPECT_TRUE(s.antiRoll[k] >= 1 && s.antiRoll[k] <= 8) << int(fill);
        }
        for (int g = 0; g < 6; ++g)
            EXPECT_TRUE(s.gearRatio[g] >= setupGearRatioMin() &&
                        s.gearRatio[g] <= setupGearRatioMax());
        EXPECT_TRUE(s.stagger >= -1000 && s.stagger <= 1000) << int(fill);
        EXPECT_TRUE(s.brakeBias >= 1 && s.brakeBias <= 8) << int(fill);
        EXPECT_TRUE(s.steerLock >= setupSteerLockMin() && s.steerLock <= setupSteerLockMax());
        EXPECT_TRUE(s.crossWeight >= -150 && s.crossWeight <= 150) << int(fill);
        // None of the fills leaves a zero byte in the name field, so the length is 50 only if the
        // loader ended the text itself.
        EXPECT_EQ(std::strlen(setupGetTrackName()), kSetupTrackNameMax) << int(fill);
    }
}

TEST_F(SetupFile, SavedSetupLoadsBackAndIgnoresTheFixedWeights) {
    // These setters change the car, not the record. They reach the file because setupSaveFile
    // takes the values from the car.
    setupSetFuel(3000);
    setupSetWing(0, 1200);
    setupSetGearRatio(3, 700);
    setupSetCompound(kCornerLR, kCompoundHard);
    setupSetPressure(kCornerLF, 30);
    setupSetSteerLock(20);
    setupSetAntiRollBar(0, 5);
    setupSetComment("mine");
    const CarSetup saved = setupCurrent();
    ASSERT_EQ(setupSaveFile("mine.stg"), 0);
    std::string bytes = get("c/TRACKS/OVAL/mine.stg");
    ASSERT_EQ(bytes.size(), size_t{kSetupRecordBytes});

    // Other weights in the file change nothing.
    SetupRecord r;
    // The saved file is unpacked, given other left and rear weights and written back, so the load
    // below meets weights that differ from the fixed ones.
    ASSERT_EQ(setupRecordFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                   &r),
              0);
    EXPECT_EQ(r.leftWeight, kLeftWeight);
    r.leftWeight = 1;
    r.rearWeight = 1500;
    put("c/TRACKS/OVAL/mine.stg", bytesOf(r));
    // Without this reset the car would still hold the saved values, and the comparison would pass
    // even if the load did nothing.
    physReset();
    setupRecordReset();
    ASSERT_EQ(setupLoadFile("mine.stg"), 0);
    const CarSetup back = setupCurrent();
    EXPECT_EQ(std::memcmp(&back, &saved, sizeof back), 0);
    EXPECT_STREQ(setupGetComment(), "mine");
    // The four wheel shares add up to exactly 1 << 30, the whole car, so the altered weights did
    // not leak into the load distribution.
    EXPECT_EQ(setupWeightShare(0) + setupWeightShare(1) + setupWeightShare(2) +
                  setupWeightShare(3),
              1 << 30);
}

TEST_F(SetupFile, APeerRecordIsAppliedAtOnceAndPendingUntilACircuitLoads) {
    // Stands in for the network link and records the calls made on it, so the two chat lines can
    // be compared in order.
    RecordingLink link(NetRole::Joiner);
    EXPECT_EQ(setupApplyPending(), 0) << "nothing received";
    SetupRecord r = fileRecord();
    std::memset(r.comment, 'c', sizeof r.comment);
    std::memset(r.trackName, 'n', sizeof r.trackName);
    const std::string bytes = bytesOf(r);
    setupReceiveFromPeer(reinterpret_cast<const uint8_t*>(bytes.data()));
    EXPECT_EQ(setupRecordOf(setupCurrent()).fuel, 2000) << "applied to the car";
    EXPECT_EQ(setupRecordCurrent().wing[1], 1500);
    EXPECT_EQ(std::strlen(setupGetComment()), kSetupCommentMax);
    EXPECT_EQ(std::strlen(setupGetTrackName()), kSetupTrackNameMax);
    EXPECT_EQ(link.calls(),
              (std::vector<std::string>{"chatLogLine VELD settings", "chatLogLine loaded!"}));

    // Still pending: applied again over a garage change, until a circuit loads.
    setupSetFuel(500);
    EXPECT_EQ(setupApplyPending(), 1);
    EXPECT_EQ(setupRecordOf(setupCurrent()).fuel, 2000);
    // Loading a circuit forgets the peer's record, so the next setupApplyPending finds nothing and
    // returns 0.
    trackSessionSetup();
    EXPECT_EQ(setupApplyPending(), 0);
}

// Every field at its offset of the 307 bytes, little-endian, written by hand.
TEST_F(SetupFile, TheRecordsBytesPinEveryField) {
    std::string bytes(kSetupRecordBytes, '\0');
    // Writes the low byte first. The cast to unsigned makes the shift well defined for negative
    // values: -250 is 0xFFFFFF06 and is stored as 06 FF FF FF.
    const auto putWord = [&](size_t at, int32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + size_t(k)] = char(uint32_t(v) >> (8 * k));
    };
    SetupRecord r{};
    // Neighbouring fields get different numbers, so swapped offsets would show. Tyres take 8 bytes
    // a corner from 0, camber starts at 48 and shocks at 64; corner 2 has its pressure, 32, at
    // offset 20.
    for (int c = 0; c < 4; ++c) {
        r.tyre[c] = {c % 3, 30 + c};
        putWord(size_t(8 * c), c % 3);
        putWord(size_t(8 * c + 4), 30 + c);
        r.camber[c] = -100 + c;
        putWord(size_t(48 + 4 * c), -100 + c);
        r.shock[c] = 40 + c;
        putWord(size_t(64 + 4 * c), 40 + c);
    }
    r.fuel = 1700, r.wing[0] = 1010, r.wing[1] = 1220, r.stagger = -250;
    putWord(32, 1700), putWord(36, 1010), putWord(40, 1220), putWord(44, -250);
    for (int g = 0; g < 6; ++g) {
        r.gearRatio[g] = 300 + 100 * g;
        putWord(size_t(80 + 4 * g), 300 + 100 * g);
    }
    r.steerLockAntiRoll = (14 << 16) | 3, r.rearAntiRoll = 6, r.brakeBias = 5;
    r.leftWeight = kLeftWeight, r.crossWeight = 9, r.rearWeight = kRearWeight;
    putWord(104, (14 << 16) | 3), putWord(108, 6), putWord(112, 5);
    putWord(116, kLeftWeight), putWord(120, 9), putWord(124, kRearWeight);
    std::strcpy(r.comment, "Low wing");
    bytes.replace(128, 8, "Low wing");
    std::strcpy(r.trackName, "Oval");
    bytes.replace(256, 4, "Oval");

    // Packing and unpacking are checked separately against the hand-made bytes, since a mistake
    // made alike in both directions would survive a plain round trip.
    EXPECT_EQ(bytesOf(r), bytes);
    SetupRecord back;
    ASSERT_EQ(setupRecordFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &back), 0);
    EXPECT_EQ(bytesOf(back), bytes);
    EXPECT_EQ(back.wing[0], 1010);
    EXPECT_STREQ(back.trackName, "Oval");
}

// A copy kept aside puts back every value and both texts, whatever changed
// in between; the car takes the values at once.
TEST_F(SetupFile, ACopyKeptAsideRestoresTheRecordAndTheCar) {
    setupSetWing(0, 1100);
    setupSetFuel(2500);
    setupSetComment("before");
    setupSetTrackName("Oval");
    uint8_t kept[kSetupRecordBytes];
    // The copy captures the car first, so the wing and fuel set above are in the kept bytes
    // although only the car was told of them.
    setupCopyOut(kept);
    const CarSetup before = setupCurrent();

    put("c/TRACKS/OVAL/other.stg", bytesOf(fileRecord()));
    ASSERT_EQ(setupLoadFile("other.stg"), 0);
    // Makes sure the other file really changed the car; otherwise the restore would prove nothing.
    ASSERT_NE(setupGetFuel(), 2500);
    setupCopyIn(kept);
    const CarSetup after = setupCurrent();
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
    EXPECT_EQ(setupGetWing(0), 1100);
    EXPECT_STREQ(setupGetComment(), "before");
    EXPECT_STREQ(setupGetTrackName(), "Oval");
}

TEST_F(SetupFile, MissingFolderOrFileShowsItsMessage) {
    EXPECT_EQ(setupLoadFile("none.stg"), 1);
    EXPECT_EQ(lastBox(), "Unable to open settings file.");
    // With the track list empty there is no circuit folder to enter, so load and save both fail
    // before any file is opened and give the folder's message instead.
    trackListReset();
    EXPECT_EQ(setupLoadFile("none.stg"), 1);
    EXPECT_EQ(lastBox(), "Unable to get to settings directory.");
    EXPECT_EQ(setupSaveFile("none.stg"), 1);
    EXPECT_EQ(lastBox(), "Unable to get to settings directory.");
}

} // namespace
