// SERIAL - the serial transport: the settings of the current connection,
// the binding to the serial-port library (platform/wire), the port's open
// with its line settings, and byte-level read, write and queue counts.
//
// The library is loaded at the first open and stays loaded until
// serialClose. Before the load, the port map file "ports.cfg" in the home
// folder (lines "COM1 /dev/ttyUSB0") says which device each of COM1-COM4
// is. One port is open at a time. The link's steps use the port while the
// link is open, the modem session while it is not; the two never overlap,
// so this module takes no lock of its own.
#pragma once

#include <cstdint>
#include <cstdio>

// Connection kinds.
enum : int32_t { kLinkDirect = 0, kLinkModem = 1, kLinkIpx = 2, kLinkAppleTalk = 3 };

inline constexpr int32_t kConnTextSize = 81;

// The one record of the current connection.
struct ConnectionSettings {
    int32_t portIndex = 0;  // 0..3 for COM1..COM4
    int32_t irqIndex = 2;   // into {2, 3, 4, 5, 7}
    int32_t speedIndex = 3; // 9600, 14400, 19200, 28800, 38400
    int32_t kind = kLinkModem;
    int32_t portBase = 0x3F8;
    int32_t irq = 4;
    int32_t baud = 9600;
    int32_t dataBits = 8;
    char parity = 'N';      // 'N', 'E', 'O' or 'M'
    int32_t stopBits = 10;  // stop bits times 10
    char init[kConnTextSize] = "ATZ^M";
    char prefix[kConnTextSize] = "";
    char number[kConnTextSize] = "";
    char ipxUser[kConnTextSize] = "";
    char description[kConnTextSize] = "";
    char answer[kConnTextSize] = "";
    char hangUp[kConnTextSize] = "";
    char suffix[kConnTextSize] = "";
};

ConnectionSettings& connectionSettings();

// Sets one of the record's text fields, cut at 80 characters.
inline void connSetText(char (&field)[kConnTextSize], const char* text) {
    std::snprintf(field, kConnTextSize, "%s", text);
}

// The transports by connection kind. Only the two serial kinds connect:
// they use the port directly, and the packet transports (IPX, AppleTalk)
// refuse to open, so none ever receives or sends.
struct LinkTransport {
    int32_t (*open)(bool joiner); // 0, or an error number
    void (*close)();
    const char* (*errorText)(int32_t error);
};
const LinkTransport& linkTransport(int32_t kind);

// Opens the port at a base address (0x3F8 COM1 ... 0x2E8 COM4) with its
// line settings; stopBits is the stored value (stop bits times 10). 1 on
// success; a failure is shown in the error box and the chat transcript.
int serialOpen(int32_t portBase, int32_t baud, int32_t dataBits, char parity, int32_t stopBits);
// Up to count bytes into buffer (nothing is written past them); the number read.
int32_t serialRead(void* buffer, int32_t count);
int32_t serialWrite(const void* buffer, int32_t count);
void serialWriteByte(uint8_t byte);
int32_t serialInQueue();
int32_t serialOutQueue();
void serialFlushInput();
// Empties both queues and closes the port (hang-up, lost link).
void serialFlushClose();
// Closes the port and unloads the library.
void serialClose();
// Back to the state at program start (tests).
void serialReset();
