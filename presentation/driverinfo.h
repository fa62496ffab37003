// DRIVERINFO - the chase view's driver information along the bottom of the
// screen: the position in qualifying and the race, the rpm, the gear and the
// speed from the frame's gauge copy (see driverinfo.cpp). State: the enabled
// mark and the layout of the resolution; main thread only.
#pragma once

#include <cstdint>
#include <string>

// Enables it and picks the layout; 0.
int hudLoadDriverInfo();
void hudFreeDriverInfo();
void hudDrawDriverInfo();
// The enabled mark (saved games).
bool hudDriverInfoEnabled();

// "1st gear" .. "6th gear"; empty for other gears (neutral, reverse).
std::string driverInfoGearName(int32_t gear);
// The rpm's colour and second colour: red from 13100 rpm.
void driverInfoRpmColours(int32_t rpm, uint8_t& colour, uint8_t& second);
