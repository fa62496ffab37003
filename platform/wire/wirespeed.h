// Bit rates on a terminal device, apart from wire.cpp because termios2
// (which takes any rate, such as 14400 or 28800) cannot share a file with
// <termios.h>.
#pragma once

#include <cstdint>

// Sets the input and output rate; false when the device refuses.
bool wireSetSpeed(int fd, uint32_t baud);
// True for a device with a bit rate of its own (not a pseudo-terminal).
bool wireIsRealPort(int fd);
