// The link's packets (see packets.h).
//
// Each type's layout is a packing descriptor, the field sizes in wire order;
// a type's size is its descriptor's packed size, so the table below is the
// one place a layout is written. Types 1 and 2 share one descriptor.
#include "multiplayer/packets.h"

#include "sim/racelink.h"
#include "support/packing.h"

#include <array>
#include <cstdio>

namespace {

// {size, offset}: the packets are byte arrays, so memory and wire offsets agree.
constexpr PackField kNullOrMasterPos[] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {49, 3, 0}, {2, 52, 0}, {0, 54, 0}};
constexpr PackField kSlavePos[] = {{1, 0, 0},  {1, 1, 0},  {1, 2, 0},  {1, 3, 0},  {4, 4, 0},  {4, 8, 0},
                                   {4, 12, 0}, {4, 16, 0}, {4, 20, 0}, {4, 24, 0}, {1, 28, 0}, {2, 29, 0},
                                   {0, 31, 0}};
constexpr PackField kArqDataNew[] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {4, 3, 0},
                                     {4, 7, 0}, {41, 11, 0}, {2, 52, 0}, {0, 54, 0}};
constexpr PackField kArqData[] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {49, 3, 0}, {2, 52, 0}, {0, 54, 0}};
constexpr PackField kArqAck[] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {2, 4, 0}, {0, 6, 0}};

constexpr const PackField* kDescriptors[] = {nullptr,     kNullOrMasterPos, kNullOrMasterPos, kSlavePos,
                                             kArqDataNew, kArqData,         kArqAck};

// The reflected CRC-16 table of polynomial 0xA001.
constexpr std::array<uint16_t, 256> kCrcTable = [] {
    std::array<uint16_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
        t[i] = uint16_t(c);
    }
    return t;
}();

} // namespace

int32_t pktSize(int32_t type) {
    if (type < PKTNULL || type > PKT_ARQ_ACK) return 0;
    return packSize(kDescriptors[type]);
}

uint16_t pktCrc16(const uint8_t* data, int32_t length) {
    uint16_t crc = 0xFFFF;
    for (int32_t i = 0; i < length; ++i) crc = uint16_t((crc >> 8) ^ kCrcTable[(crc ^ data[i]) & 0xFF]);
    return crc;
}

void pktSetCrc(uint8_t* packet, int32_t size) { packPutU16(packet + size - 2, pktCrc16(packet, size - 2)); }

int pktCheckCrc(const uint8_t* packet, int32_t size) {
    const uint16_t computed = pktCrc16(packet, size - 2);
    const uint16_t stored = packGetU16(packet + size - 2);
    if (computed == stored) return 1;
    char line[64];
    std::snprintf(line, sizeof line, "\nCRC Difference: Calculated 0x%04X, Was 0x%04X\n", computed, stored);
    raceLink().chatLogLine(line);
    return 0;
}
