// The class id of the property-sheet extension: what the installer
// registers for the game's file types and a host asks the library for.
#pragma once

#include "platform/com/com.h"

inline constexpr CLSID CLSID_SheetexPropSheet = {
    0x5B0E2A61, 0x7C3D, 0x4E19, {0x9A, 0x52, 0x1F, 0x6B, 0x83, 0x0D, 0xC4, 0x27}};
