// POSENTRY - the 7-byte entries of the host's position packet: a car's
// compact position, or a control entry (a car's running order, its damage,
// or nothing). No state; any thread.
//
// A position: bytes 0-1 the lateral / 32 (0x8001: no position), byte 2
// heading bits 29..22, bytes 3-6 a u32 of heading bits 31..30, the car slot
// (bits 29..24) and the track distance / 32 (bits 23..0). A control entry
// has a "slot" of 40 or more; its kind is byte 6 (0x3C order, 0xBC order of
// a car that is out, 0x3D damage, 0x3F empty).
#pragma once

#include <cstdint>

inline constexpr int32_t kPosEntrySize = 7;
inline constexpr int32_t kPosEntriesPerPacket = 7;
// The lateral a car without a position is given.
inline constexpr int32_t kNoLateral = static_cast<int32_t>(0xFFD23940u);
// Laterals beyond this are not sent (they do not fit the 16 bits).
inline constexpr int32_t kSentLateralLimit = 1020000;

enum class EntryKind { Position, Order, Damage, Empty, Unknown };

struct PositionSample {
    int32_t slot = 0;
    int32_t distance = 0;
    int32_t lateral = 0; // kNoLateral when none was sent
    int32_t heading = 0;
};

// A car's place in the running order and its timing. When out, value is
// its out reason (96: it asks for a pit stop), else its last crossing time.
struct OrderEntry {
    int32_t slot = 0;
    int32_t position = 0; // 0..63
    int32_t value = 0;    // signed 26 bits
    int32_t lapsToGo = 0; // 0..1023
    bool out = false;
};

struct DecodedEntry {
    EntryKind kind = EntryKind::Unknown;
    PositionSample position;
    OrderEntry order;
    int32_t damageSlot = 0; // 0..63
    uint32_t damage = 0;
};

// A position; sendLateral false (the host's copy came from the peer, or it
// lies outside the limit) sends none.
void posWritePosition(uint8_t* out, const PositionSample& s, bool sendLateral);
void posWriteOrder(uint8_t* out, const OrderEntry& e);
void posWriteDamage(uint8_t* out, int32_t slot, uint32_t damage);
void posWriteEmpty(uint8_t* out);
// Any 7 bytes decode; the caller checks the slots against its field.
DecodedEntry posReadEntry(const uint8_t* in);
