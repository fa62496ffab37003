// The serial transport (see serial.h).
//
// State: the connection settings, the loaded library (nullptr when none),
// the open port's id (0 when none) and the open flag.
#include "multiplayer/serial.h"

#include "platform/fs/dosfs.h"
#include "platform/wire/wire.h"
#include "sim/racelink.h"
#include "sim/racetick.h"
#include "support/err.h"
#include "support/lib.h"
#include "support/timer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// port and open are set together once serialOpen has succeeded and cleared together by both
// closing functions. library can be set while port is 0, after serialFlushClose; a nonzero port
// implies a loaded library, which the read, write and queue functions rely on.
struct SerialState {
    ConnectionSettings settings;
    const WireLibrary* library = nullptr;
    int16_t port = 0;
    bool open = false;
};

SerialState ss;

constexpr int32_t kInQueueSize = 3072;
constexpr int32_t kOutQueueSize = 256;

// Opens nothing itself: 0 only reports success, and the port is opened separately through
// serialOpen.
int32_t directOpen(bool) { return 0; }
int32_t refuseOpen(bool) { return 1; }
void noClose() {}
const char* directText(int32_t) { return "Direct connection is not supported"; }
const char* modemText(int32_t) { return "Modem connection is not supported"; }
const char* ipxText(int32_t) { return "IPX networking is not supported."; }
const char* appleTalkText(int32_t) { return "AppleTalk is not supported"; }

// Indexed by connection kind, so the rows must stay in the order of kLinkDirect to kLinkAppleTalk.
constexpr LinkTransport kTransports[] = {
    {directOpen, noClose, directText},
    {refuseOpen, noClose, modemText},
    {refuseOpen, noClose, ipxText},
    {refuseOpen, noClose, appleTalkText},
};

// A failed open is shown, in the error box and the transcript.
void report(const std::string& text) {
    raceLink().chatLogLine(text.c_str());
    errorBox(text.c_str());
}

// The library, and before it the port map of the home folder.
bool loadLibrary() {
    // Once the library is loaded the port map is not read again; serialClose clears the pointer,
    // so the next open reads both afresh.
    if (ss.library) return true;
    std::string home = libHomeDir();
    if (!home.empty() && home.back() != '\\') home += '\\';
    std::string host, why;
    // Only a map that resolves but cannot be read stops the load. With no home folder or an
    // unresolved name, the load goes on without a map.
    if (!home.empty() && fsResolve(home + "PORTS.CFG", true, host) && !wireReadPortMap(host, &why)) {
        report("The serial port map cannot be read: " + why);
        return false;
    }
    ss.library = wireLoad(timerIsWin32s() ? "wire32.dll" : "wire95.dll");
    if (!ss.library) report("The serial port library cannot be loaded.");
    return ss.library != nullptr;
}

} // namespace

ConnectionSettings& connectionSettings() { return ss.settings; }

const LinkTransport& linkTransport(int32_t kind) {
    // A kind outside 0..3, such as -1 or 7, gets the AppleTalk entry, which keeps the index inside
    // the table and makes an unknown kind refuse to open.
    return kTransports[kind >= kLinkDirect && kind <= kLinkAppleTalk ? kind : kLinkAppleTalk];
}

int serialOpen(int32_t portBase, int32_t baud, int32_t dataBits, char parity, int32_t stopBits) {
    // A port already open makes this return 0 without a message and leaves that port as it is.
    if (!loadLibrary() || ss.port != 0 || ss.open) return 0;
    int32_t index = 0;
    // Asks for the base of each index until one equals portBase: 0x3E8 stops at index 2 and opens
    // COM3. Only the base is used from p.
    for (LinkPortParams p{-1, 0, 0}; index < 4; ++index, p.base = -1) {
        linkSetPortParams(p, index, -1, -1);
        if (p.base == portBase) break;
    }
    if (index == 4) return 0;
    char name[8];
    std::snprintf(name, sizeof name, "COM%d", index + 1);
    const int16_t port = ss.library->mOpenComm(name, kInQueueSize, kOutQueueSize);
    // Valid port ids are positive; 0 is kept to mean that no port is open.
    if (port <= 0) {
        char text[32];
        std::snprintf(text, sizeof text, "OpenComm received %d", port);
        report("The serial port cannot be opened (" + std::string(text) + "): " + wireLastError());
        return 0;
    }
    WireDcb dcb;
    dcb.length = kWireDcbLength;
    char definition[96];
    // The definition carries 9600 whatever rate was asked for; the requested rate goes into
    // dcb.baudRate once the string is accepted. Integer division turns the stored stop bits 15
    // into 1 and 20 into 2.
    std::snprintf(definition, sizeof definition, "%s: baud=%d parity=%c data=%d stop=%d", name, 9600, parity,
                  dataBits, stopBits / 10);
    int16_t result = ss.library->mBuildCommDCB(definition, &dcb);
    const char* step = "BuildCommDCB";
    // Both library calls return 0 on failure, so one check below serves them, and step names the
    // call that refused.
    if (result != 0) {
        dcb.baudRate = uint32_t(baud);
        dcb.binary = true;
        dcb.parityCheck = false;
        dcb.outxCtsFlow = dcb.outxDsrFlow = false;
        dcb.dtrControl = 1;
        dcb.dsrSensitivity = false;
        dcb.outX = dcb.inX = false;
        dcb.errorChar = false;
        dcb.nullStrip = false;
        dcb.rtsControl = 1;
        dcb.abortOnError = false;
        result = ss.library->mSetCommState(port, &dcb);
        step = "SetCommState";
    }
    if (result == 0) {
        // ss.port is not set yet, so serialFlushClose and serialClose would not close this port.
        // It must be closed here, or a later open of it could fail.
        ss.library->mCloseComm(port);
        char text[256];
        std::snprintf(text, sizeof text, "%s: the line settings \"%s\" were refused (%s received %d)", name,
                      definition, step, result);
        report(text);
        return 0;
    }
    ss.port = port;
    ss.open = true;
    return 1;
}

int32_t serialRead(void* buffer, int32_t count) {
    if (!ss.port || count <= 0) return 0;
    // The library takes a 16-bit count, so 40000 is cut to 32767 and does not turn negative in the
    // cast; a larger request needs further calls. A negative result still gives a byte count
    // through its absolute value.
    return std::abs(ss.library->mReadComm(ss.port, buffer, int16_t(std::min(count, 0x7FFF))));
}

int32_t serialWrite(const void* buffer, int32_t count) {
    if (!ss.port || count <= 0) return 0;
    return std::abs(ss.library->mWriteComm(ss.port, buffer, int16_t(std::min(count, 0x7FFF))));
}

void serialWriteByte(uint8_t byte) { serialWrite(&byte, 1); }

int32_t serialInQueue() {
    WireCommStat st;
    // An error result gives 0, so a caller cannot tell it from an empty queue.
    if (!ss.port || ss.library->mGetCommError(ss.port, &st) != 0) return 0;
    return st.inQueue;
}

int32_t serialOutQueue() {
    WireCommStat st;
    if (!ss.port || ss.library->mGetCommError(ss.port, &st) != 0) return 0;
    return st.outQueue;
}

void serialFlushInput() {
    if (ss.port) ss.library->mFlushComm(ss.port, kWireInputQueue);
}

void serialFlushClose() {
    if (ss.port) {
        // The flushes need the port id, so they come before the close. The library stays loaded
        // for the next serialOpen.
        ss.library->mFlushComm(ss.port, kWireOutputQueue);
        ss.library->mFlushComm(ss.port, kWireInputQueue);
        ss.library->mCloseComm(ss.port);
    }
    ss.port = 0;
    ss.open = false;
}

void serialClose() {
    if (ss.library) {
        // The port is closed through the library, so this has to precede wireUnload. The
        // connection settings are kept.
        if (ss.port) ss.library->mCloseComm(ss.port);
        wireUnload();
    }
    ss.library = nullptr;
    ss.port = 0;
    ss.open = false;
}

void serialReset() {
    // Closing comes first because the assignment below discards the port id and the library
    // pointer. The assignment also restores the default settings in place, so references from
    // connectionSettings stay valid.
    serialClose();
    ss = SerialState{};
}
