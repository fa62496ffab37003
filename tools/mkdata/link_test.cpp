// The generated link files, read back the way the game reads them.
#include "multiplayer/profiles.h"
#include "multiplayer/serial.h"
#include "tools/mkdata/mkdata_testing.h"

namespace {

class GeneratedLinkFiles : public GeneratedHome {
  protected:
    void TearDown() override {
        // The loaders fill one settings object that outlives a test, so it goes back to its
        // defaults before the next test loads anything.
        connectionSettings() = ConnectionSettings{};
        GeneratedHome::TearDown();
    }
};

TEST_F(GeneratedLinkFiles, TheDefaultConnectionIsADirectCable) {
    EXPECT_EQ(get("c/lastdial.md1"),
              "DESCRIPT Direct cable on COM1\r\nCONNECTION 0\r\nDATABITS 8\r\nSTOPBITS 10\r\nPARITY N\r\nPORT 1\r\n"
              "IRQ 4\r\nBAUD 28800\r\nNUMBER \r\nINIT ATZ^M\r\nPREFIX ATDT\r\nSUFFIX ^M\r\nHANG ATH0^M\r\n"
              "ANSWER ATA^M\r\n");
    // The last connection used starts as a byte-for-byte copy of the CABLE entry, so one literal
    // text checks both files.
    EXPECT_EQ(get("c/CABLE.mdl"), get("c/lastdial.md1"));
    ASSERT_EQ(mdlLoad("lastdial.md1"), 1);
    EXPECT_EQ(connectionSettings().kind, kLinkDirect);
    EXPECT_EQ(connectionSettings().baud, 28800);
}

TEST_F(GeneratedLinkFiles, TheModemEntryDialsOnCom2) {
    // The entry is named without its extension here, whereas the test above passes a full file
    // name.
    ASSERT_EQ(mdlLoad("FRIEND"), 1);
    const ConnectionSettings& s = connectionSettings();
    EXPECT_EQ(s.kind, kLinkModem);
    // 0x2F8 is the standard I/O base address of COM2 on a PC.
    EXPECT_EQ(s.portBase, 0x2F8);
    EXPECT_STREQ(s.number, "555-0123");
}

TEST_F(GeneratedLinkFiles, EveryModemModelLoads) {
    const struct {
        const char* name;
        int32_t speedIndex;
    } models[] = {{"Standard 28800 modem", 3}, {"Pulse-dial 14400 modem", 1}, {"Fast 38400 modem", 4}};
    // Nothing is reset between models, but neighbouring rows expect different indices (3, 1, 4),
    // so a load that left the old index in place would fail.
    for (const auto& m : models) {
        ASSERT_EQ(modemLoadDefinition(m.name), 1) << m.name;
        EXPECT_EQ(connectionSettings().speedIndex, m.speedIndex) << m.name;
    }
}

} // namespace
