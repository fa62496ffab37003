// POSENTRY - position and control entries (see posentry.h).
#include "multiplayer/posentry.h"

#include "support/packing.h"

namespace {

// Packs a car's position, running order or damage into seven bytes and unpacks them by the last
// byte. That byte's low six bits hold a car slot below 40 in a position and a control code of 40
// or more otherwise, so one reader can take a mixed run of entries. Low-order bits are dropped in
// positions, while damage travels whole.
constexpr uint16_t kWireNoLateral = 0x8001;
constexpr int32_t kFirstControl = 40;
constexpr uint8_t kKindOrder = 0x3C, kKindOrderOut = 0xBC, kKindDamage = 0x3D, kKindEmpty = 0x3F;
constexpr uint32_t kValueMask = 0x03FFFFFF;

void putU32(uint8_t* p, uint32_t v) { packPutI32(p, static_cast<int32_t>(v)); }
uint32_t getU32(const uint8_t* p) { return static_cast<uint32_t>(packGetI32(p)); }

} // namespace

// The slot must be 0 to 39, since a larger one would be read back as a control entry. Distance
// keeps bits 28..5, so a negative one returns wrapped modulo 2^29.
void posWritePosition(uint8_t* out, const PositionSample& s, bool sendLateral) {
    const bool lateral = sendLateral && s.lateral != kNoLateral && s.lateral >= -kSentLateralLimit &&
                         s.lateral <= kSentLateralLimit;
    // Within the limit the shifted lateral stays between -31875 and 31875, so it can never equal
    // the marker, which is -32767 as a signed value.
    packPutU16(out, lateral ? static_cast<uint16_t>(static_cast<int16_t>(s.lateral >> 5)) : kWireNoLateral);
    const uint32_t heading = static_cast<uint32_t>(s.heading);
    out[2] = static_cast<uint8_t>(heading >> 22);
    const uint32_t distance = static_cast<uint32_t>(s.distance) >> 5;
    putU32(out + 3, (heading & 0xC0000000u) | (static_cast<uint32_t>(s.slot & 0x3F) << 24) | (distance & 0xFFFFFFu));
}

void posWriteOrder(uint8_t* out, const OrderEntry& e) {
    putU32(out, (static_cast<uint32_t>(e.position & 0x3F) << 26) | (static_cast<uint32_t>(e.value) & kValueMask));
    // Laps to go need ten bits: the upper two share this byte with the slot. For slot 12 and 256
    // laps the byte is 0x4C and the next one is 0.
    out[4] = static_cast<uint8_t>((e.slot & 0x3F) | ((e.lapsToGo >> 8 & 3) << 6));
    out[5] = static_cast<uint8_t>(e.lapsToGo);
    out[6] = e.out ? kKindOrderOut : kKindOrder;
}

void posWriteDamage(uint8_t* out, int32_t slot, uint32_t damage) {
    putU32(out, damage);
    out[4] = static_cast<uint8_t>(slot & 0x3F);
    out[5] = 0;
    out[6] = kKindDamage;
}

void posWriteEmpty(uint8_t* out) {
    out[0] = out[1] = out[2] = 0;
    // Little-endian order puts the kind in byte 6 and clears bytes 3 to 5.
    putU32(out + 3, uint32_t{kKindEmpty} << 24);
}

DecodedEntry posReadEntry(const uint8_t* in) {
    DecodedEntry d;
    const uint32_t word = getU32(in + 3);
    // Decides the format before anything else is read, as bytes 0 to 5 mean different things in a
    // position and a control entry.
    const int32_t slot = static_cast<int32_t>(word >> 24 & 0x3F);
    if (slot < kFirstControl) {
        d.kind = EntryKind::Position;
        const uint16_t lateral = packGetU16(in);
        d.position.slot = slot;
        d.position.distance = static_cast<int32_t>((word & 0xFFFFFFu) << 5);
        d.position.lateral = lateral == kWireNoLateral ? kNoLateral : static_cast<int16_t>(lateral) * 32;
        d.position.heading = static_cast<int32_t>((word & 0xC0000000u) | (uint32_t{in[2]} << 22));
        return d;
    }
    // Matches the whole byte, because its top bit tells 0xBC from 0x3C although both give "slot"
    // 60.
    switch (in[6]) {
    case kKindOrder:
    case kKindOrderOut: {
        d.kind = EntryKind::Order;
        const uint32_t head = getU32(in);
        OrderEntry& e = d.order;
        e.position = static_cast<int32_t>(head >> 26);
        // The value's 26 bits, sign-extended.
        e.value = static_cast<int32_t>((head & kValueMask) << 6) >> 6;
        e.slot = in[4] & 0x3F;
        e.lapsToGo = (in[4] >> 6) << 8 | in[5];
        e.out = in[6] == kKindOrderOut;
        return d;
    }
    case kKindDamage:
        d.kind = EntryKind::Damage;
        d.damage = getU32(in);
        d.damageSlot = in[4] & 0x3F;
        return d;
    case kKindEmpty:
        d.kind = EntryKind::Empty;
        return d;
    default:
        // The kind is still Unknown here, from the initializer.
        return d;
    }
}
