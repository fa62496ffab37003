// Flags of a logical palette entry: PC_RESERVED entries may be animated,
// PC_NOCOLLAPSE entries take a system entry of their own.
#pragma once

#include <cstdint>

enum : uint8_t { PC_RESERVED = 0x01, PC_NOCOLLAPSE = 0x04 };
