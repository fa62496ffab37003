// Connection entries and modem definitions in a home tree: the written
// bytes against golden text, and what the readers make of odd files.
#include "multiplayer/profiles.h"
#include "multiplayer/profiles_testing.h"
#include "multiplayer/serial.h"

#include "platform/win/msgbox.h"
#include "support/hometree_testing.h"

#include <climits>
#include <string>

namespace {

using Profiles = ConnectionHome;

// PORT is 3 for a portIndex of 2. The INIT and IRQ values are defaults, as the test sets neither.
constexpr char kGoldenEntry[] =
    "DESCRIPT Across town\r\nCONNECTION 1\r\nDATABITS 7\r\nSTOPBITS 15\r\nPARITY E\r\nPORT 3\r\nIRQ 4\r\n"
    "BAUD 19200\r\nNUMBER 555-0123\r\nINIT ATZ^M\r\nPREFIX ATDT\r\nSUFFIX ^M\r\nHANG ATH0^M\r\nANSWER ATA^M\r\n";

// Writes an entry, compares its bytes, then wipes the settings and reads it back.
TEST_F(Profiles, AnEntryIsWrittenInKeyOrderAndReadBack) {
    // A reference to the live settings, so the later reset and the loads show through s as well.
    ConnectionSettings& s = connectionSettings();
    connSetText(s.description, "Across town");
    s.kind = kLinkModem;
    s.dataBits = 7;
    s.stopBits = 15;
    s.parity = 'E';
    s.portIndex = 2;
    s.baud = 19200;
    connSetText(s.number, "555-0123");
    connSetText(s.prefix, "ATDT");
    connSetText(s.suffix, "^M");
    connSetText(s.hangUp, "ATH0^M");
    connSetText(s.answer, "ATA^M");
    ASSERT_EQ(mdlSave("FRIEND"), 1);
    EXPECT_EQ(get("c/FRIEND.mdl"), kGoldenEntry);

    // An empty IPX user writes no line, which is why the first file matches without one.
    connSetText(s.ipxUser, "racer");
    ASSERT_EQ(mdlSave("lastdial.md1"), 1) << "a name with a '.' keeps it";
    EXPECT_EQ(get("c/lastdial.md1"), std::string(kGoldenEntry) + "IPXUser racer\r\n");

    // Without this reset the checks below would pass on the values set above, even if mdlLoad did
    // nothing.
    connectionSettings() = ConnectionSettings{};
    ASSERT_EQ(mdlLoad("FRIEND"), 1);
    EXPECT_STREQ(s.description, "Across town");
    EXPECT_EQ(s.kind, kLinkModem);
    EXPECT_EQ(s.dataBits, 7);
    EXPECT_EQ(s.stopBits, 15);
    EXPECT_EQ(s.parity, 'E');
    EXPECT_EQ(s.portIndex, 2);
    // Derived on loading from port index 2; the file holds no base.
    EXPECT_EQ(s.portBase, 0x3E8);
    // The test never sets this index: it comes from the line BAUD 19200.
    EXPECT_EQ(s.speedIndex, 2);
    EXPECT_EQ(s.baud, 19200);
    EXPECT_STREQ(s.number, "555-0123");
    EXPECT_EQ(mdlLoad("NOBODY"), 0);
}

TEST_F(Profiles, OddValuesInAnEntry) {
    const std::string longText(200, 'x');
    // Mostly bare LF ends with one CR LF among them, as both must split alike. Each line tries one
    // odd case: an unlisted rate, a text over the limit, a lower-case key, a kind out of range,
    // the word Null, extra blanks and a key with no value.
    put("c/ODD.mdl", "PORT 2\nBAUD 57600\nNUMBER " + longText + "\r\nport 4\nCONNECTION 9\nNull 5\n" +
                         "DESCRIPT   spaced  out\n;PORT 4\nDATABITS\n");
    ConnectionSettings& s = connectionSettings();
    ASSERT_EQ(mdlLoad("ODD"), 1);
    EXPECT_EQ(s.portIndex, 1) << "keys are case-sensitive; ';' lines match none";
    EXPECT_EQ(s.portBase, 0x2F8);
    // 57600 is not a listed rate, so the index falls to 0 and the derived rate is 9600.
    EXPECT_EQ(s.speedIndex, 0);
    EXPECT_EQ(s.baud, 9600);
    EXPECT_EQ(std::string(s.number), longText.substr(0, 80));
    EXPECT_EQ(s.kind, kLinkModem) << "a kind outside 0-3 is not taken";
    EXPECT_STREQ(s.description, "spaced  out");
    // A key without a value parses as the number 0, which DATABITS takes unchecked.
    EXPECT_EQ(s.dataBits, 0);

    // Loaded without a reset, so the port index 1 expected below is the one left by PORT 2 in the
    // file before: 7 and 0 are both refused.
    put("c/BADPORT.mdl", "PORT 7\nPORT 0\nPARITY\nDATABITS 99999999999\n");
    ASSERT_EQ(mdlLoad("BADPORT"), 1);
    EXPECT_EQ(s.portIndex, 1);
    EXPECT_EQ(s.parity, 'N') << "an empty PARITY keeps the parity";
    EXPECT_EQ(s.dataBits, INT32_MAX) << "a number too large for the field is held at its limit";
}

// Three blocks are appended, then the middle one is struck out in place to show that its
// neighbours still load.
TEST_F(Profiles, ModemDefinitionsAppendLoadAndSkipDeletedBlocks) {
    ConnectionSettings& s = connectionSettings();
    const struct {
        const char* name;
        const char* init;
        int32_t baud;
    } models[] = {{"First", "AT&F^M", 28800}, {"Second", "ATZ1^M", 19200}, {"Third", "ATE0^M", 14400}};
    // The rates differ, so the speed index tells which block was really applied: 3, 2 and 1.
    for (const auto& m : models) {
        connSetText(s.init, m.init);
        connSetText(s.prefix, "ATDP");
        connSetText(s.suffix, "^M");
        connSetText(s.answer, "ATA^M");
        connSetText(s.hangUp, "ATH^M");
        s.baud = m.baud;
        ASSERT_EQ(AppendModemDefinition(m.name), 1);
    }
    const std::string first =
              "\r\nMODEM First\r\nINIT AT&F^M\r\nPREFIX ATDP\r\nSUFFIX ^M\r\nANSWER ATA^M\r\nHANG ATH^M\r\n"
              "BAUD 28800\r\n \r\n";
    EXPECT_EQ(get("c/modems.cfg").substr(0, first.size()), first);
    connectionSettings() = ConnectionSettings{};
    ASSERT_EQ(modemLoadDefinition("Second"), 1);
    EXPECT_STREQ(s.init, "ATZ1^M");
    EXPECT_STREQ(s.prefix, "ATDP");
    EXPECT_EQ(s.speedIndex, 2);

    // The second block deleted the way the game deletes one: ';' over each line's first byte.
    std::string text = get("c/modems.cfg");
    const size_t from = text.find("MODEM Second"), to = text.find("MODEM Third");
    // Every line in the range ends in LF, so the loop lands exactly on `to`. On an empty line the
    // CR is the byte replaced.
    for (size_t i = from; i < to; i = text.find('\n', i) + 1) text[i] = ';';
    put("c/modems.cfg", text);
    // The First block now runs on through the struck lines up to MODEM Third. Index 3 shows that
    // ";AUD 19200" was not applied over its own 28800.
    EXPECT_EQ(modemLoadDefinition("First"), 1);
    EXPECT_EQ(s.speedIndex, 3);
    EXPECT_EQ(modemLoadDefinition("Third"), 1);
    EXPECT_EQ(s.speedIndex, 1);
    EXPECT_EQ(modemLoadDefinition("Second"), 0);
    EXPECT_EQ(winMessageBoxLog().back().text, "Can't locate modem information!");
    EXPECT_EQ(modemLoadDefinition("Firs"), 0) << "names match exactly";
}

TEST_F(Profiles, AMissingDefinitionsFileIsShown) {
    EXPECT_EQ(modemLoadDefinition("Any"), 0);
    // An ASSERT, because back() on an empty log would be undefined.
    ASSERT_FALSE(winMessageBoxLog().empty());
    EXPECT_EQ(winMessageBoxLog().back().text, "Can't find custom modem data file 'MODEMS.CFG'");
}

} // namespace

namespace {

// A file cut after a CR: the definition appended after it leaves the names
// before it as they were.
TEST_F(Profiles, ADefinitionAppendedAfterALoneCarriageReturnKeepsTheNamesBefore) {
    // After the append the first line reads "MODEM old" with two CRs before the LF. Dropping just
    // one would leave a CR in the name.
    put("c/modems.cfg", "MODEM old\r");
    const std::vector<std::string> before = modemListNames();
    ASSERT_EQ(before, std::vector<std::string>{"old"});
    ASSERT_EQ(AppendModemDefinition("added"), 1);
    EXPECT_EQ(modemListNames(), (std::vector<std::string>{"old", "added"}));
}

} // namespace
