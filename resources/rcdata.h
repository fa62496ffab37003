// Raw data resources (RCDATA) by id: little-endian bytes, read by their
// users field by field.
#pragma once

#include <cstdint>
#include <span>

// The bytes of the resource, empty when there is none.
std::span<const uint8_t> resRcData(int id);
