// The serial library over a pseudo-terminal pair and an in-memory line.
#include "platform/wire/wire.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {

// Drives the serial library through its function table, with a pseudo-terminal standing in for the
// cable. The fixture loads the table and maps the slave end to COM1, so the tests play the far
// side by reading and writing the master end. openCom1 opens the port and sets its line, and
// outQueue polls the count of bytes still to go. Each fixture test begins and ends with wireReset,
// since the port map, open ports and call count belong to the library and would carry over.
class Wire : public ::testing::Test {
  protected:
    void SetUp() override {
        wireReset();
        lib = wireLoad("wire95.dll");
        ASSERT_NE(lib, nullptr);
        char name[64];
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        wireMapPort(0, name);
    }
    void TearDown() override {
        // The library lets go of its port first, while both ends of the pair are still open.
        wireReset();
        ::close(master);
        ::close(slave);
    }

    // A failed open returns its code unchanged, so the caller's check for an id above 0 catches
    // it.
    int16_t openCom1(uint32_t baud = 28800) {
        const int16_t id = lib->mOpenComm("COM1", 3072, 256);
        if (id <= 0) return id;
        WireDcb dcb;
        dcb.length = kWireDcbLength;
        char text[64];
        std::snprintf(text, sizeof text, "COM1: baud=9600 parity=N data=8 stop=1");
        EXPECT_NE(lib->mBuildCommDCB(text, &dcb), 0);
        // Replaces the 9600 from the text; mSetCommState sees just the block.
        dcb.baudRate = baud;
        EXPECT_NE(lib->mSetCommState(id, &dcb), 0);
        return id;
    }

    // The status call also drains the queue, so polling here is what moves the bytes out.
    uint16_t outQueue(int16_t id) {
        WireCommStat st;
        lib->mGetCommError(id, &st);
        return st.outQueue;
    }

    const WireLibrary* lib = nullptr;
    // TearDown runs even when SetUp stops early; close on -1 then merely fails.
    int master = -1, slave = -1;
};

TEST(WireLoad, OnlyTheTwoLibraryNamesLoadAndAFailureCanBeForced) {
    wireReset();
    EXPECT_NE(wireLoad("wire32.dll"), nullptr);
    EXPECT_EQ(wireLoad("wire16.dll"), nullptr);
    wireSetLoadFails(true);
    EXPECT_EQ(wireLoad("wire95.dll"), nullptr);
    // Lifts the forced failure. WireDcbText loads the library without a reset of its own and would
    // get a null table.
    wireReset();
}

TEST(WireDcbText, DefinitionTextsAreReadOrRefused) {
    const WireLibrary* lib = wireLoad("wire95.dll");
    struct Row {
        const char* text;
        bool ok;
        uint8_t parity, data, stop;
    } rows[] = {
        {"COM1: baud=9600 parity=N data=8 stop=1", true, kWireNoParity, 8, kWireOneStopBit},
        {"COM4: baud=9600 parity=M data=7 stop=2", true, kWireMarkParity, 7, kWireTwoStopBits},
        {"COM2: baud=9600 parity=E data=5 stop=1", true, kWireEvenParity, 5, kWireOneStopBit},
        {"COM1: baud=9600 parity=X data=8 stop=1", false, 0, 0, 0}, // unknown parity
        {"COM1: baud=9600 parity=N data=9 stop=1", false, 0, 0, 0}, // nine data bits
        {"COM1: baud=9600 parity=N data=8 stop=3", false, 0, 0, 0},
        {"COM1 baud=9600 parity=N data=8 stop=1", false, 0, 0, 0},  // no colon
        {"COM1: baud=9600 parity=N data=8 stop=1 x", false, 0, 0, 0},
    };
    for (const Row& r : rows) {
        WireDcb dcb;
        dcb.length = kWireDcbLength;
        EXPECT_EQ(lib->mBuildCommDCB(r.text, &dcb) != 0, r.ok) << r.text;
        if (!r.ok) continue;
        EXPECT_EQ(dcb.baudRate, 9600u) << r.text;
        EXPECT_EQ(dcb.parity, r.parity) << r.text;
        EXPECT_EQ(dcb.byteSize, r.data) << r.text;
        EXPECT_EQ(dcb.stopBits, r.stop) << r.text;
    }
    // The length is still 0 here, so even a good text is refused.
    WireDcb unsized;
    EXPECT_EQ(lib->mBuildCommDCB("COM1: baud=9600 parity=N data=8 stop=1", &unsized), 0);
}

TEST_F(Wire, BytesCrossThePseudoTerminalBothWays) {
    const int16_t id = openCom1();
    ASSERT_GT(id, 0);
    ASSERT_EQ(::write(master, "hello", 5), 5);
    WireCommStat st;
    // Bytes may take a moment to cross the pair, so this polls for up to about 0.4 s.
    for (int i = 0; i < 200 && st.inQueue < 5; ++i) {
        lib->mGetCommError(id, &st);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(st.inQueue, 5);
    char got[8] = {};
    EXPECT_EQ(lib->mReadComm(id, got, 3), 3);
    EXPECT_EQ(std::string(got, 3), "hel");
    // Asking for more than is waiting gives the two bytes left, and an empty line gives 0, not an
    // error.
    EXPECT_EQ(lib->mReadComm(id, got, 8), 2);
    EXPECT_EQ(lib->mReadComm(id, got, 8), 0);

    EXPECT_EQ(lib->mWriteComm(id, "abc", 3), 3);
    EXPECT_EQ(lib->mCloseComm(id), 0); // sends what is queued first
    char back[4] = {};
    // The fixture's own slave descriptor keeps the pair open after the close, so the bytes can
    // still be read here.
    EXPECT_EQ(::read(master, back, 4), 3);
    EXPECT_EQ(std::string(back, 3), "abc");
}

TEST_F(Wire, TheOutputQueueDrainsAtTheLineRate) {
    const int16_t id = openCom1(9600); // 960 bytes a second
    ASSERT_GT(id, 0);
    char block[200] = {};
    EXPECT_EQ(lib->mWriteComm(id, block, 200), 200);
    // At 960 bytes a second, 50 of the 200 bytes take about 52 ms, the time this check allows.
    EXPECT_GT(outQueue(id), 150); // a pseudo-terminal would report 0
    // The queue holds 256: a write beyond it takes what fits and says so.
    const int16_t taken = lib->mWriteComm(id, block, 100);
    // About 56 of the 256 places are free, so the result is near -56; -100 would mean that
    // everything fitted.
    EXPECT_LT(taken, 0);
    EXPECT_GT(taken, -100);
    uint16_t left = outQueue(id);
    const auto start = std::chrono::steady_clock::now();
    while (left > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        left = outQueue(id);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(left, 0);
    EXPECT_GT(seconds, 0.15); // 256 bytes take 0.27 s at 960 a second
}

TEST_F(Wire, PortsThatCannotOpenSayWhy) {
    EXPECT_EQ(lib->mOpenComm("COM5", 3072, 256), kWireBadId);
    wireMapPort(1, "/nonexistent/tty");
    EXPECT_EQ(lib->mOpenComm("COM2", 3072, 256), kWireHardware);
    EXPECT_NE(wireLastError().find("/nonexistent/tty"), std::string::npos) << wireLastError();
    wireMapPort(2, "/dev/null"); // not a terminal
    EXPECT_EQ(lib->mOpenComm("COM3", 3072, 256), kWireHardware);
    const int16_t id = openCom1();
    ASSERT_GT(id, 0);
    EXPECT_EQ(lib->mOpenComm("COM1", 3072, 256), kWireOpen);
    // Failed opens count too: COM5, COM2, COM3 and COM1 twice.
    EXPECT_EQ(wireOpenCalls(), 5);
}

TEST_F(Wire, APortMapFileSetsDevicesAndABadLineChangesNothing) {
    char dir[] = "/tmp/torva-wire-XXXXXX";
    // mkdtemp writes the finished name over the X characters, so dir has to be a writable array.
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/ports.cfg";
    std::ofstream(file) << "# the cable\r\nCOM2 /dev/ttyUSB0\r\n\r\n;COM3 x\r\nCOM4 /dev/pts/9\r\n";
    std::string why;
    EXPECT_TRUE(wireReadPortMap(file, &why)) << why;
    EXPECT_EQ(wirePortPath(1), "/dev/ttyUSB0");
    EXPECT_EQ(wirePortPath(3), "/dev/pts/9");
    EXPECT_EQ(wirePortPath(2), "/dev/ttyS2");
    // The good first line must not take effect either, because the second names a port out of
    // range.
    std::ofstream(file) << "COM1 /dev/ttyS7\nCOM9 /dev/ttyS1\n";
    EXPECT_FALSE(wireReadPortMap(file, &why));
    EXPECT_EQ(why, file + ":2: expected \"COMn device-path\" with n from 1 to 4");
    EXPECT_NE(wirePortPath(0), "/dev/ttyS7");
    EXPECT_TRUE(wireReadPortMap(std::string(dir) + "/missing.cfg", &why));
    std::remove(file.c_str());
    ::rmdir(dir);
}

TEST_F(Wire, AMemoryLineTakesThePlaceOfTheDevice) {
    WireMemoryLine line;
    wireAttachMemoryLine(0, &line);
    const int16_t id = openCom1(288000); // fast enough to leave at once
    ASSERT_GT(id, 0);
    line.toPort = {1, 2, 3};
    line.outQueue = 9;
    uint8_t got[2];
    EXPECT_EQ(lib->mReadComm(id, got, 2), 2);
    EXPECT_EQ(got[1], 2);
    EXPECT_EQ(lib->mUngetCommChar(id, 7), 0);
    EXPECT_EQ(lib->mWriteComm(id, "xy", 2), 2);
    WireCommStat st;
    lib->mGetCommError(id, &st);
    // Three bytes less the two read, plus the one put back.
    EXPECT_EQ(st.inQueue, 2);
    EXPECT_GE(st.outQueue, 9);
    // The line is a local and is gone before TearDown, so the port is closed while the line still
    // exists.
    lib->mCloseComm(id);
    EXPECT_EQ(line.fromPort, (std::vector<uint8_t>{'x', 'y'}));
}

} // namespace
