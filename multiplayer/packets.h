// PACKETS - the link's packets: their types, fixed sizes and field offsets,
// and the CRC-16 that ends every one of them.
//
// A packet is a byte array whose first byte is its type and whose last two
// bytes are the CRC-16/MODBUS of the bytes before them, low byte first. All
// multi-byte fields are little-endian and unaligned (support/packing.h's
// packGet* and packPut* read and write them). No state; any thread.
#pragma once

#include <cstdint>

enum : uint8_t {
    PKTNULL = 1,          // keep-alive and identification
    PKT_MASTERPOS = 2,    // host positions
    PKT_SLAVEPOS = 3,     // joiner position
    PKT_ARQ_DATA_NEW = 4, // first block of a message
    PKT_ARQ_DATA = 5,     // later blocks
    PKT_ARQ_ACK = 6,
};

// The largest packet, and the receive buffer that holds one.
inline constexpr int32_t kPktMaxSize = 54;
inline constexpr int32_t kPktReceiveBuffer = 192;

// Field offsets. Every type carries the link's tick byte at 1.
inline constexpr int32_t kPktTick = 1;
inline constexpr int32_t kPktLat = 2;          // types 1-3
inline constexpr int32_t kPktNullHost = 3;     // PKTNULL: 1 when the sender is the host
inline constexpr int32_t kPktNullText = 4;     // PKTNULL: company text, up to the CRC
inline constexpr int32_t kPktArqBlock = 2;     // types 4-6
inline constexpr int32_t kPktArqLen = 3;       // PKT_ARQ_DATA_NEW: i32 message length
inline constexpr int32_t kPktArqId = 7;        // PKT_ARQ_DATA_NEW: i32 message id
inline constexpr int32_t kPktArqNewData = 11;  // PKT_ARQ_DATA_NEW: 41 data bytes
inline constexpr int32_t kPktArqData = 3;      // PKT_ARQ_DATA: 49 data bytes
inline constexpr int32_t kPktAckWindow = 3;    // PKT_ARQ_ACK: receiver's next expected block

// The fixed size of a packet type (CRC included); 0 for a byte that is no type.
int32_t pktSize(int32_t type);

uint16_t pktCrc16(const uint8_t* data, int32_t length);
// Stores the CRC of the first size - 2 bytes in the last two.
void pktSetCrc(uint8_t* packet, int32_t size);
// 1 when the stored CRC matches; otherwise the difference goes to the chat
// transcript and the result is 0.
int pktCheckCrc(const uint8_t* packet, int32_t size);

// PKT_MASTERPOS: seven 7-byte entries (multiplayer/posentry.h) from 3.
inline constexpr int32_t kPktMasterEntries = 3;
// PKT_SLAVEPOS: the joiner's car.
inline constexpr int32_t kPktSlaveFlags = 3;      // u8 trouble level (bits 3..0), fresh (bit 4)
inline constexpr int32_t kPktSlaveDistance = 4;   // i32
inline constexpr int32_t kPktSlaveLateral = 8;    // i32
inline constexpr int32_t kPktSlaveHeading = 12;   // i32
inline constexpr int32_t kPktSlaveSpeed = 16;     // i32
inline constexpr int32_t kPktSlaveLatSpeed = 20;  // i32
inline constexpr int32_t kPktSlaveDamage = 24;    // u32, the car's damage word
inline constexpr int32_t kPktSlaveStanding = 28;  // u8 last order entry applied, 255 none
