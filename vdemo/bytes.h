// Little-endian 16- and 32-bit words in the engine's files and members.
#pragma once

#include <cstdint>
#include <vector>

// Each byte widens to int before the shift, so the result runs from 0 to 65535: bytes 0x34, 0x12
// give 0x1234.
inline int32_t leGet16(const uint8_t* at) {
    return at[0] | at[1] << 8;
}

inline int32_t leGet32(const uint8_t* at) {
    // The bytes are shifted unsigned because a top byte of 0x80 or more would not fit a signed
    // int.
    return static_cast<int32_t>(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 |
                                uint32_t(at[3]) << 24);
}

inline void leSet32(uint8_t* at, int32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(uint32_t(value) >> (8 * i));
}

inline void lePut32(std::vector<uint8_t>& out, int32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(uint32_t(value) >> (8 * i)));
}
