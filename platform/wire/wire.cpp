// The serial-port library over termios (see wire.h).
//
// State: the port map, the fault switch, the call count and up to four open
// ports, each with its descriptor (or memory line), its output queue and the
// drain clock, all under one mutex. Draining is done on every call that
// touches a port, so no thread of the library's own is needed: the bytes the
// line could have carried since the last call leave then, at most what the
// device takes. A line idle for a while gains no credit beyond one byte, so
// the next burst still leaves at the line rate.
#include "platform/wire/wire.h"

#include "platform/wire/wirespeed.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

// A device port has fd set and line null; a memory port has line set and fd -1. The 960 bytes a
// second of a new port match 9600 baud at the ten bits a byte setCommState reckons with.
struct Port {
    bool open = false;
    int fd = -1;
    // Not owned: closing only drops the pointer, so the line must outlive the open port.
    WireMemoryLine* line = nullptr;
    std::deque<uint8_t> out;
    size_t outCapacity = 0;
    int32_t bytesPerSecond = 960;
    // Bytes the line could have carried but has not been given yet, fractions included.
    double credit = 0;
    Clock::time_point drainedAt{};
};

// A memory line goes before the device path of the same index. Opening looks both up, so changing
// either leaves a port that is already open as it was.
struct WireState {
    std::mutex mutex;
    std::array<std::string, kWirePorts> paths;
    std::array<WireMemoryLine*, kWirePorts> lines{};
    std::array<Port, kWirePorts> ports;
    std::string lastError;
    bool loadFails = false;
    int32_t openCalls = 0;
};

// Built on first use, so initMap, or a call during another file's static initialisation, finds it
// constructed.
WireState& state() {
    static WireState s;
    return s;
}

// Index 0 is COM1 and gets /dev/ttyS0. The caller holds the mutex, except at start-up.
void defaultMap(WireState& s) {
    for (int32_t i = 0; i < kWirePorts; ++i) s.paths[size_t(i)] = "/dev/ttyS" + std::to_string(i);
}

struct InitMap {
    InitMap() { defaultMap(state()); }
} initMap;

// The open port of an id (1..4), or nullptr.
Port* portOf(WireState& s, int16_t id) {
    if (id < 1 || id > kWirePorts) return nullptr;
    Port& p = s.ports[size_t(id - 1)];
    return p.open ? &p : nullptr;
}

// Moves what the line can have carried since the last call onto the device.
void drain(Port& p) {
    // A memory line has no rate: the whole queue moves at once, to the port's own input in
    // loopback, otherwise to the far end. The state mutex is already held here and the line's is
    // taken second, as elsewhere in this file; the reverse order could deadlock.
    if (p.line) {
        std::lock_guard lock(p.line->mutex);
        if (p.line->loopback) p.line->toPort.insert(p.line->toPort.end(), p.out.begin(), p.out.end());
        else p.line->fromPort.insert(p.line->fromPort.end(), p.out.begin(), p.out.end());
        p.out.clear();
        return;
    }
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - p.drainedAt).count();
    p.drainedAt = now;
    // At 960 bytes a second, 10 ms add 9.6: nine bytes may leave and 0.6 stays for the next call.
    p.credit += seconds * p.bytesPerSecond;
    if (p.out.empty()) {
        // Without the cap, ten idle seconds at 960 bytes a second would leave credit for 9600
        // bytes, and the next burst would ignore the line rate.
        p.credit = std::min(p.credit, 1.0);
        return;
    }
    size_t n = std::min(p.out.size(), size_t(p.credit));
    // The credit is kept, so calls in quick succession still add up to a whole byte.
    if (n == 0) return;
    uint8_t chunk[512];
    // At most 512 bytes leave in one call; the rest keeps its place and its credit.
    n = std::min(n, sizeof chunk);
    std::copy_n(p.out.begin(), n, chunk);
    // The descriptor does not block. A full device or an error counts as nothing sent, so the
    // bytes stay queued, and credit is charged only for what went out.
    const ssize_t w = ::write(p.fd, chunk, n);
    const size_t sent = w > 0 ? size_t(w) : 0;
    p.out.erase(p.out.begin(), p.out.begin() + ptrdiff_t(sent));
    p.credit -= double(sent);
}

// Writes whatever the queue still holds, waiting for the device at most a
// second (closing a port should not lose the last bytes, nor hang).
void sendRest(Port& p) {
    // The state mutex is held throughout, so calls on other ports wait too. What is left at the
    // deadline is dropped by closePort.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(1);
    while (!p.out.empty() && Clock::now() < end) {
        // Credit for the whole queue lifts the rate limit, leaving only the device to hold the
        // bytes back.
        p.credit = double(p.out.size());
        drain(p);
        if (!p.out.empty()) ::usleep(1000);
    }
}

// Does nothing on a closed port, so wireUnload and wireReset can run it over the whole array. The
// caller holds the mutex. Assigning a fresh Port clears open, after which portOf refuses the id.
void closePort(Port& p) {
    if (!p.open) return;
    sendRest(p);
    if (p.fd >= 0) ::close(p.fd);
    p = Port{};
}

// Saturates instead of wrapping: 70000 waiting bytes read as 65535, not 4464.
uint16_t clamp16(long n) { return uint16_t(std::clamp(n, 0L, 65535L)); }

// Reads text such as "COM1: baud=9600 parity=N data=8 stop=1"; what stands before the colon is not
// checked. The caller must have set length. Only the four parsed settings are written, and only
// after all checks, so a result of 0 leaves the block untouched.
int16_t buildCommDcb(const char* definition, WireDcb* dcb) {
    if (!definition || !dcb || dcb->length != kWireDcbLength) return 0;
    const char* colon = std::strchr(definition, ':');
    if (!colon) return 0;
    unsigned baud = 0, data = 0, stop = 0;
    char parity = 0;
    int used = 0;
    // %n does not count towards the 4 and is stored only once everything before it matched, so the
    // count is tested first. The terminator must follow directly: "stop=1x" is refused.
    if (std::sscanf(colon + 1, " baud=%u parity=%c data=%u stop=%u%n", &baud, &parity, &data, &stop, &used) != 4 ||
        colon[1 + used] != '\0')
        return 0;
    uint8_t code;
    switch (parity) {
    case 'N': case 'n': code = kWireNoParity; break;
    case 'O': case 'o': code = kWireOddParity; break;
    case 'E': case 'e': code = kWireEvenParity; break;
    case 'M': case 'm': code = kWireMarkParity; break;
    case 'S': case 's': code = kWireSpaceParity; break;
    default: return 0;
    }
    if (baud == 0 || data < 5 || data > 8 || (stop != 1 && stop != 2)) return 0;
    dcb->baudRate = baud;
    dcb->parity = code;
    dcb->byteSize = uint8_t(data);
    dcb->stopBits = stop == 1 ? kWireOneStopBit : kWireTwoStopBits;
    return 1;
}

int16_t closeComm(int16_t id) {
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    Port* p = portOf(s, id);
    if (!p) return kWireBadId;
    closePort(*p);
    return 0;
}

// Throws bytes away without draining first, so output already due to leave is lost as well. For a
// device both this library's queue and the driver's are emptied.
int16_t flushComm(int16_t id, int16_t queue) {
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    Port* p = portOf(s, id);
    if (!p) return kWireBadId;
    if (queue == kWireOutputQueue) {
        p->out.clear();
        if (p->line) p->line->outQueue = 0;
        else ::tcflush(p->fd, TCOFLUSH);
    } else if (queue == kWireInputQueue) {
        if (p->line) {
            std::lock_guard lineLock(p->line->mutex);
            p->line->toPort.clear();
        } else {
            ::tcflush(p->fd, TCIFLUSH);
        }
    } else {
        return kWireBadId;
    }
    return 0;
}

int16_t getCommError(int16_t id, WireCommStat* status) {
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    Port* p = portOf(s, id);
    if (!p) return kWireBadId;
    // Comes before the null check, so a call without a status block still moves output along.
    drain(*p);
    if (!status) return 0;
    status->flags = 0;
    if (p->line) {
        std::lock_guard lineLock(p->line->mutex);
        status->inQueue = clamp16(long(p->line->toPort.size()));
        // The figure the line itself carries, since the drain above has just emptied the port's
        // own queue.
        status->outQueue = p->line->outQueue;
    } else {
        int in = 0, out = 0;
        if (::ioctl(p->fd, FIONREAD, &in) != 0) in = 0;
        if (::ioctl(p->fd, TIOCOUTQ, &out) != 0) out = 0;
        status->inQueue = clamp16(in);
        // Bytes still queued here plus those the driver has taken but not sent. A query that fails
        // counts as zero.
        status->outQueue = clamp16(long(p->out.size()) + out);
    }
    return 0;
}

// Returns the id, 1 for COM1 to 4 for COM4, or an error code with the reason in lastError. The new
// port is built aside and moved into its slot last, so a failed open leaves the slot closed.
int16_t openComm(const char* name, uint16_t /*inQueueSize*/, uint16_t outQueueSize) {
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    // Counted before any check, so refused opens count too.
    ++s.openCalls;
    int32_t index = -1;
    // The length test keeps out "COM10" and "COM1:"; lower case is refused as well.
    if (name && std::strlen(name) == 4 && std::strncmp(name, "COM", 3) == 0 && name[3] >= '1' && name[3] <= '4')
        index = name[3] - '1';
    if (index < 0) {
        s.lastError = std::string(name ? name : "(none)") + ": not a serial port name (COM1 to COM4)";
        return kWireBadId;
    }
    Port& p = s.ports[size_t(index)];
    if (p.open) {
        s.lastError = std::string(name) + ": the port is already open";
        return kWireOpen;
    }
    Port fresh;
    // A size of 0 makes a port that accepts no output, since writeComm then finds no room.
    fresh.outCapacity = outQueueSize;
    if (WireMemoryLine* line = s.lines[size_t(index)]) {
        fresh.line = line;
    } else {
        const std::string& path = s.paths[size_t(index)];
        if (path.empty()) {
            s.lastError = std::string(name) + ": no device is set for this port";
            return kWireBadId;
        }
        // O_NOCTTY keeps the port from becoming the controlling terminal, O_NONBLOCK keeps open
        // from waiting for a carrier and later calls from stalling under the mutex, and O_CLOEXEC
        // keeps it out of programs started later.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios t{};
        if (fd < 0 || !::isatty(fd) || ::tcgetattr(fd, &t) != 0) {
            // A path that opens but is no terminal, such as a plain file, is reported as ENOTTY.
            const int e = fd < 0 ? errno : ENOTTY;
            if (fd >= 0) ::close(fd);
            s.lastError = std::string(name) + " (" + path + "): " + std::strerror(e);
            return kWireHardware;
        }
        ::cfmakeraw(&t);
        // Ignores the modem status lines and switches the receiver on.
        t.c_cflag |= CLOCAL | CREAD;
        // With both at zero a read returns at once with whatever has arrived, even nothing.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (::tcsetattr(fd, TCSANOW, &t) != 0) {
            // Saved before close, which may change errno.
            const int e = errno;
            ::close(fd);
            s.lastError = std::string(name) + " (" + path + "): " + std::strerror(e);
            return kWireHardware;
        }
        // DTR and RTS on; a pseudo-terminal has no modem lines and refuses.
        int bits = TIOCM_DTR | TIOCM_RTS;
        (void)::ioctl(fd, TIOCMBIS, &bits);
        fresh.fd = fd;
    }
    fresh.open = true;
    fresh.drainedAt = Clock::now();
    p = std::move(fresh);
    return int16_t(index + 1);
}

int16_t readComm(int16_t id, void* buffer, int16_t count) {
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    Port* p = portOf(s, id);
    if (!p || !buffer || count < 0) return kWireBadId;
    // A program that only polls for input still gets its queued output sent this way.
    drain(*p);
    if (p->line) {
        std::lock_guard lineLock(p->line->mutex);
        const size_t n = std::min(size_t(count), p->line->toPort.size());
        std::copy_n(p->line->toPort.begin(), n, static_cast<uint8_t*>(buffer));
        p->line->toPort.erase(p->line->toPort.begin(), p->line->toPort.begin() + ptrdiff_t(n));
        return int16_t(n);
    }
    // Nothing waiting and a device error read the same: no bytes.
    const ssize_t r = ::read(p->fd, buffer, size_t(count));
    return r > 0 ? int16_t(r) : 0;
}

// Returns 1 for success and 0 for failure, unlike the calls that return kWireBadId.
int16_t setCommState(int16_t id, const WireDcb* dcb) {
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    Port* p = portOf(s, id);
    // The byteSize range also keeps the index into kSizes between 0 and 3.
    if (!p || !dcb || dcb->length != kWireDcbLength || dcb->baudRate == 0 || dcb->byteSize < 5 ||
        dcb->byteSize > 8 || dcb->parity > kWireSpaceParity || dcb->stopBits > kWireTwoStopBits)
        return 0;
    // Drained before the rate changes, so the time already passed is credited at the old rate.
    drain(*p);
    // Ten bits a byte: 9600 baud gives 960. A baud rate below 10 would give 0 and stop the queue,
    // hence at least 1.
    p->bytesPerSecond = int32_t(std::max<uint32_t>(dcb->baudRate / 10, 1));
    if (p->line) return 1;
    termios t{};
    if (::tcgetattr(p->fd, &t) != 0) return 0;
    // Cleared first because the lines below only set bits; a size or parity left from before would
    // mix with the new one.
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= kSizes[dcb->byteSize - 5];
    if (dcb->parity != kWireNoParity) t.c_cflag |= PARENB;
    if (dcb->parity == kWireOddParity || dcb->parity == kWireMarkParity) t.c_cflag |= PARODD;
    // CMSPAR fixes the parity bit: at one together with PARODD (mark), at zero without it (space).
    if (dcb->parity == kWireMarkParity || dcb->parity == kWireSpaceParity) t.c_cflag |= CMSPAR;
    if (dcb->stopBits != kWireOneStopBit) t.c_cflag |= CSTOPB;
    if (dcb->outxCtsFlow) t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | INPCK);
    if (dcb->outX) t.c_iflag |= IXON;
    if (dcb->inX) t.c_iflag |= IXOFF;
    if (dcb->parityCheck) t.c_iflag |= INPCK;
    if (::tcsetattr(p->fd, TCSANOW, &t) != 0) return 0;
    // A pseudo-terminal has no bit rate: only a real port must take it.
    if (!wireSetSpeed(p->fd, dcb->baudRate) && wireIsRealPort(p->fd)) return 0;
    int bits = 0;
    if (dcb->dtrControl) bits |= TIOCM_DTR;
    if (dcb->rtsControl) bits |= TIOCM_RTS;
    (void)::ioctl(p->fd, TIOCMBIS, &bits);
    return 1;
}

int16_t ungetCommChar(int16_t id, char byte) {
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    Port* p = portOf(s, id);
    if (!p || !p->line) return kWireBadId; // a device cannot take bytes back
    std::lock_guard lineLock(p->line->mutex);
    // Goes to the front, so the next readComm returns it before anything already waiting.
    p->line->toPort.push_front(uint8_t(byte));
    return 0;
}

// Takes what fits and gives a short write as a negative count: 100 bytes with room for 60 queue 60
// and return -60. A full queue returns 0.
int16_t writeComm(int16_t id, const void* buffer, int16_t count) {
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    Port* p = portOf(s, id);
    if (!p || !buffer || count < 0) return kWireBadId;
    // Makes room first, and on an empty queue caps the idle credit before the new bytes can spend
    // it.
    drain(*p);
    const size_t room = p->outCapacity > p->out.size() ? p->outCapacity - p->out.size() : 0;
    const size_t n = std::min(size_t(count), room);
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    p->out.insert(p->out.end(), bytes, bytes + n);
    // Sends what the credit allows at once; on a memory line that is everything.
    drain(*p);
    return n == size_t(count) ? int16_t(n) : int16_t(-int16_t(n));
}

// Filled by position, so the order must follow the members of WireLibrary.
const WireLibrary kLibrary = {buildCommDcb, closeComm,    flushComm,     getCommError, openComm,
                              readComm,     setCommState, ungetCommChar, writeComm};

} // namespace

// Both names, matched exactly, give the same static table. Loads are not counted, so one
// wireUnload closes the ports of every user.
const WireLibrary* wireLoad(const char* name) {
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.loadFails || !name) return nullptr;
    if (std::strcmp(name, "wire32.dll") != 0 && std::strcmp(name, "wire95.dll") != 0) return nullptr;
    return &kLibrary;
}

// May wait up to a second for each port with output left. The port map and memory lines stay.
void wireUnload() {
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    for (Port& p : s.ports) closePort(p);
}

// The index counts from 0; one out of range is ignored. An empty device makes openComm refuse the
// port unless a memory line is attached.
void wireMapPort(int32_t index, const std::string& device) {
    if (index < 0 || index >= kWirePorts) return;
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    s.paths[size_t(index)] = device;
}

std::string wirePortPath(int32_t index) {
    if (index < 0 || index >= kWirePorts) return {};
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    return s.paths[size_t(index)];
}

// A file that cannot be opened counts as no changes. "COM2 /dev/ttyS5" sets index 1, and a later
// line for the same port wins. Lines are gathered first and applied only after the whole file has
// been read, so a bad line changes nothing.
bool wireReadPortMap(const std::string& hostFile, std::string* why) {
    std::ifstream in(hostFile);
    if (!in) return true;
    std::array<std::string, kWirePorts> found;
    // Marks the ports the file names; the others keep their present path.
    std::array<bool, kWirePorts> set{};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string port, device, extra;
        if (!(words >> port) || port[0] == '#' || port[0] == ';') continue;
        const bool named = port.size() == 4 && port.compare(0, 3, "COM") == 0 && port[3] >= '1' && port[3] <= '4';
        // A third word is an error, so a device path cannot contain spaces.
        if (!named || !(words >> device) || (words >> extra)) {
            if (why)
                *why = hostFile + ":" + std::to_string(number) +
                       ": expected \"COMn device-path\" with n from 1 to 4";
            return false;
        }
        found[size_t(port[3] - '1')] = device;
        set[size_t(port[3] - '1')] = true;
    }
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    for (int32_t i = 0; i < kWirePorts; ++i)
        if (set[size_t(i)]) s.paths[size_t(i)] = found[size_t(i)];
    return true;
}

std::string wireLastError() {
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    return s.lastError;
}

// The caller keeps ownership. Null detaches, and the next open goes to the device path again.
void wireAttachMemoryLine(int32_t index, WireMemoryLine* line) {
    if (index < 0 || index >= kWirePorts) return;
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    s.lines[size_t(index)] = line;
}

void wireSetLoadFails(bool fails) {
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    s.loadFails = fails;
}

int32_t wireOpenCalls() {
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    return s.openCalls;
}

void wireReset() {
    WireState& s = state();
    std::lock_guard lock(s.mutex);
    for (Port& p : s.ports) {
        // Emptied first, so closePort has nothing to send and a reset neither waits nor writes
        // leftover bytes.
        p.out.clear();
        closePort(p);
    }
    defaultMap(s);
    s.lines = {};
    s.lastError.clear();
    s.loadFails = false;
    s.openCalls = 0;
}
