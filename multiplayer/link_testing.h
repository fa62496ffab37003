// A link over an in-memory line for tests: COM1 joined to a memory line and
// opened, the link open on it; frames built the way the sender builds them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "multiplayer/link.h"
#include "multiplayer/packets.h"
#include "multiplayer/serial.h"
#include "platform/wire/wire.h"

// COM1 joined to the line and the link opened on it as a direct cable.
inline void memoryLinkOpen(WireMemoryLine& line) {
    wireReset();
    serialReset();
    wireAttachMemoryLine(0, &line);
    ASSERT_EQ(serialOpen(0x3F8, 28800, 8, 'N', 10), 1);
    linkState().kind = kLinkDirect;
    ASSERT_EQ(linkOpen(false), 1);
}
inline void memoryLinkClose() {
    linkClose();
    serialReset();
    wireReset();
}

class MemoryLink : public ::testing::Test {
  protected:
    void SetUp() override { memoryLinkOpen(line); }
    void TearDown() override { memoryLinkClose(); }

    void feed(const std::vector<uint8_t>& bytes) {
        std::lock_guard lock(line.mutex);
        line.toPort.insert(line.toPort.end(), bytes.begin(), bytes.end());
    }
    std::vector<uint8_t> takeSent() {
        std::lock_guard lock(line.mutex);
        std::vector<uint8_t> out;
        out.swap(line.fromPort);
        return out;
    }

    // A packet of a type with its CRC; body bytes from fill.
    static std::vector<uint8_t> packet(uint8_t type, uint8_t fill = 0) {
        std::vector<uint8_t> p(size_t(pktSize(type)), fill);
        p[0] = type;
        pktSetCrc(p.data(), int32_t(p.size()));
        return p;
    }
    static std::vector<uint8_t> frame(const std::vector<uint8_t>& p) {
        std::vector<uint8_t> f = {0x10, 0x10};
        f.insert(f.end(), p.begin(), p.end());
        f.push_back(0x10);
        return f;
    }

    WireMemoryLine line;
};
