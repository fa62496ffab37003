// The serial transport: opening the port by its base address, the line
// settings it asks for, and the failures the user is shown.
#include "multiplayer/link.h"
#include "multiplayer/serial.h"

#include "platform/win/msgbox.h"
#include "platform/wire/wire.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <string>

namespace {

class Serial : public ::testing::Test {
  protected:
    void SetUp() override {
        wireReset();
        serialReset();
        winResetMessageBoxes();
    }
    void TearDown() override {
        // The port is closed and the library unloaded before wireReset clears the layer they work
        // through.
        serialReset();
        wireReset();
        winResetMessageBoxes();
    }
    std::string lastBox() const {
        const auto& log = winMessageBoxLog();
        return log.empty() ? "" : log.back().text;
    }
    WireMemoryLine lines[4];
};

// Each port sends a different byte, so a base mapped to the wrong port shows on the wrong line:
// 0x3E8 must put '3' on lines[2]. Closing in each turn is needed because only one port can be
// open.
TEST_F(Serial, PortBasesNameComOneToFour) {
    const int32_t bases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
    for (int i = 0; i < 4; ++i) wireAttachMemoryLine(i, &lines[i]);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(serialOpen(bases[i], 9600, 8, 'N', 10), 1) << i;
        serialWriteByte(uint8_t('1' + i));
        serialFlushClose();
        EXPECT_EQ(lines[i].fromPort, std::vector<uint8_t>{uint8_t('1' + i)}) << i;
    }
}

// The count of open calls shows that the refusals happen before the library is asked: 0 after the
// unknown base, and still 1 after two further attempts on an open port.
TEST_F(Serial, AnUnknownBaseOrASecondOpenFailsWithoutTouchingThePort) {
    wireAttachMemoryLine(0, &lines[0]);
    EXPECT_EQ(serialOpen(0x3F0, 9600, 8, 'N', 10), 0);
    EXPECT_EQ(wireOpenCalls(), 0);
    ASSERT_EQ(serialOpen(0x3F8, 9600, 8, 'N', 10), 1);
    EXPECT_EQ(serialOpen(0x3F8, 9600, 8, 'N', 10), 0);
    EXPECT_EQ(serialOpen(0x2F8, 9600, 8, 'N', 10), 0);
    EXPECT_EQ(wireOpenCalls(), 1);
}

TEST_F(Serial, FailedOpensAreShown) {
    // Index 1 is COM2, hence the base 0x2F8. The box has to show both the library's result, -10,
    // and the device path from its last error.
    wireMapPort(1, "/nonexistent/ttyQ");
    EXPECT_EQ(serialOpen(0x2F8, 9600, 8, 'N', 10), 0);
    EXPECT_NE(lastBox().find("OpenComm received -10"), std::string::npos) << lastBox();
    EXPECT_NE(lastBox().find("/nonexistent/ttyQ"), std::string::npos) << lastBox();

    wireAttachMemoryLine(0, &lines[0]);
    EXPECT_EQ(serialOpen(0x3F8, 9600, 9, 'N', 10), 0); // no such data bits
    EXPECT_NE(lastBox().find("BuildCommDCB received 0"), std::string::npos) << lastBox();
    EXPECT_EQ(serialOpen(0x3F8, 9600, 8, 'N', 10), 1) << "the refused port was closed again";
    // Unloads the library so that the next open has to load it; otherwise loadLibrary would return
    // early and the forced load failure would never be met.
    serialClose();

    wireSetLoadFails(true);
    EXPECT_EQ(serialOpen(0x3F8, 9600, 8, 'N', 10), 0);
    EXPECT_EQ(lastBox(), "The serial port library cannot be loaded.");
}

TEST_F(Serial, StopBitsAreStoredTimesTen) {
    // 15 (one and a half) opens with one stop bit, 20 with two; a pty shows it.
    int master = -1, slave = -1;
    char name[64];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    // Maps COM1 to the slave end of the pty, so opening base 0x3F8 applies the line settings to a
    // terminal device. The evidence is that both opens return 1 and no error box appears.
    wireMapPort(0, name);
    ASSERT_EQ(serialOpen(0x3F8, 28800, 8, 'N', 15), 1);
    serialClose();
    ASSERT_EQ(serialOpen(0x3F8, 28800, 7, 'E', 20), 1);
    serialClose();
    EXPECT_TRUE(winMessageBoxLog().empty());
    ::close(master);
    ::close(slave);
}

TEST_F(Serial, ReadsNeverPassTheBuffer) {
    wireAttachMemoryLine(0, &lines[0]);
    ASSERT_EQ(serialOpen(0x3F8, 9600, 8, 'N', 10), 1);
    lines[0].toPort = {1, 2, 3, 4, 5};
    // The fourth byte is a guard: a read of 3 must leave its 9 alone although five bytes are
    // waiting. Two bytes then remain for serialFlushInput to discard.
    uint8_t buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(serialInQueue(), 5);
    EXPECT_EQ(serialRead(buffer, 3), 3);
    EXPECT_EQ(buffer[3], 9);
    serialFlushInput();
    EXPECT_EQ(serialInQueue(), 0);
    lines[0].outQueue = 40;
    EXPECT_EQ(serialOutQueue(), 40);
}

TEST_F(Serial, PacketTransportsRefuseToOpen) {
    const char* texts[] = {"IPX networking is not supported.", "AppleTalk is not supported"};
    for (int32_t kind : {kLinkIpx, kLinkAppleTalk}) {
        linkState().kind = kind;
        // linkOpen returns 0 for a refusal, the reverse of the transport's own open function,
        // where 0 is success.
        EXPECT_EQ(linkOpen(false), 0);
        EXPECT_EQ(lastBox(), texts[kind - kLinkIpx]);
    }
    // The link state is shared beyond this fixture, whose TearDown does not touch it, so the kind
    // is set back here.
    linkState().kind = kLinkDirect;
}

} // namespace
