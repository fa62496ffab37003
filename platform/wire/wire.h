// WIRE - the serial-port library: the nine calls of the maker's 16-bit
// communications library (mOpenComm ... mWriteComm) over termios.
//
// A port is named "COM1" to "COM4"; each maps to a device path (a real port
// such as /dev/ttyS0 or /dev/ttyUSB0, or one side of a pseudo-terminal pair).
// The map starts as COM1-COM4 = /dev/ttyS0-/dev/ttyS3 and is changed by
// wireMapPort or a port map file (wireReadPortMap). A port opens non-blocking
// in raw mode with DTR and RTS raised; mSetCommState applies the bit rate
// (rates termios has no constant for, such as 14400 and 28800, through
// termios2 on a real port; a pseudo-terminal has no rate and ignores it),
// the data bits, the parity and the stop bits.
//
// Output goes through a queue of the library's own (the size mOpenComm is
// given) that is drained onto the device at the line rate, baud / 10 bytes a
// second, whenever the port is used: so the output count of mGetCommError is
// real even on a pseudo-terminal, whose own output count always reads 0. On
// a real port the kernel's waiting bytes are added to it. The input count is
// what the device holds.
//
// A port can instead be joined to an in-memory line (wireAttachMemoryLine):
// reads take the line's bytes, writes land in it at once, the output count
// is the line's own figure. Tests use it for exact byte streams.
//
// Threads: the calls may come from any thread; the library's state is under
// one mutex, and an in-memory line has its own.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

inline constexpr int32_t kWirePorts = 4;
// The caller sets the device-control block's length to this before building it.
inline constexpr uint32_t kWireDcbLength = 28;

// Parity codes of the device-control block.
enum : uint8_t { kWireNoParity = 0, kWireOddParity = 1, kWireEvenParity = 2, kWireMarkParity = 3, kWireSpaceParity = 4 };
// Stop-bit codes.
enum : uint8_t { kWireOneStopBit = 0, kWireOneAndHalfStopBits = 1, kWireTwoStopBits = 2 };

// The device-control block: the line settings mBuildCommDCB fills from a
// definition text and mSetCommState applies.
struct WireDcb {
    uint32_t length = 0;
    uint32_t baudRate = 0;
    bool binary = false;
    bool parityCheck = false;
    bool outxCtsFlow = false;
    bool outxDsrFlow = false;
    uint8_t dtrControl = 0; // 0 off, 1 on
    bool dsrSensitivity = false;
    bool outX = false;
    bool inX = false;
    bool errorChar = false;
    bool nullStrip = false;
    uint8_t rtsControl = 0; // 0 off, 1 on
    bool abortOnError = false;
    uint8_t byteSize = 8;   // 5..8
    uint8_t parity = kWireNoParity;
    uint8_t stopBits = kWireOneStopBit;
};

// The status of mGetCommError, in the 16-bit layout.
struct WireCommStat {
    uint8_t flags = 0;
    uint16_t inQueue = 0;  // bytes waiting to be read
    uint16_t outQueue = 0; // bytes waiting to go out
};

// Failures of mOpenComm.
inline constexpr int16_t kWireBadId = -1;    // not COM1-COM4, or no device mapped
inline constexpr int16_t kWireOpen = -2;     // the port is already open
inline constexpr int16_t kWireHardware = -10; // the device cannot be opened or set up

// Queue numbers of mFlushComm.
inline constexpr int16_t kWireOutputQueue = 0;
inline constexpr int16_t kWireInputQueue = 1;

struct WireLibrary {
    // Fills dcb from "COMn: baud=B parity=P data=D stop=S"; nonzero on success.
    int16_t (*mBuildCommDCB)(const char* definition, WireDcb* dcb);
    // Sends what the output queue holds, then closes; 0, or negative for a bad id.
    int16_t (*mCloseComm)(int16_t port);
    int16_t (*mFlushComm)(int16_t port, int16_t queue);
    // Fills the status (when given); the error flags, 0 here.
    int16_t (*mGetCommError)(int16_t port, WireCommStat* status);
    // A port id > 0, or kWireBadId, kWireOpen or kWireHardware.
    int16_t (*mOpenComm)(const char* name, uint16_t inQueueSize, uint16_t outQueueSize);
    // Bytes read; negative (minus the bytes read) on a device error.
    int16_t (*mReadComm)(int16_t port, void* buffer, int16_t count);
    int16_t (*mSetCommState)(int16_t port, const WireDcb* dcb);
    // Puts one byte back in front of the input; 0 on success.
    int16_t (*mUngetCommChar)(int16_t port, char byte);
    // Bytes taken into the output queue; negative (minus the bytes taken)
    // when the queue is full or the port fails.
    int16_t (*mWriteComm)(int16_t port, const void* buffer, int16_t count);
};

// Loads the library by file name ("wire32.dll" or "wire95.dll"); nullptr
// for any other name or while a load failure is forced.
const WireLibrary* wireLoad(const char* name);
// Frees the library: every open port is closed.
void wireUnload();

// Maps COMn (index n - 1) to a device path; an empty path unmaps it.
void wireMapPort(int32_t index, const std::string& device);
std::string wirePortPath(int32_t index);
// Reads a port map file: lines "COMn device-path"; empty lines and lines
// starting with '#' or ';' are skipped. A missing file is no fault (the map
// stays); a bad line changes nothing and says why ("ports.cfg:3: ...").
bool wireReadPortMap(const std::string& hostFile, std::string* why);
// Why the last mOpenComm failed, for the user ("COM1 (/dev/ttyS0): No such
// file or directory").
std::string wireLastError();

// An in-memory line in place of a port's device. Bytes the port is to read
// are put in toPort; what it writes appears in fromPort (or, with loopback,
// in toPort); outQueue is the output count the port reports. Guard the
// fields with mutex while the port may be in use.
struct WireMemoryLine {
    std::mutex mutex;
    std::deque<uint8_t> toPort;
    std::vector<uint8_t> fromPort;
    uint16_t outQueue = 0;
    bool loopback = false;
};
// Joins COMn (index n - 1) to the line, nullptr gives the device back.
void wireAttachMemoryLine(int32_t index, WireMemoryLine* line);

// Test controls.
void wireSetLoadFails(bool fails);
// How many times mOpenComm was called since the last reset.
int32_t wireOpenCalls();
// Closes every port, restores the default map and clears the fault switch,
// the memory lines and the call count.
void wireReset();
