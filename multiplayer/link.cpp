// The link layer (see link.h).
//
// State: LinkState, and the receiver's state machine (its state, the sync
// count, the polls in the body state, the pending type and size), under the
// link lock. Receive states: 0 closed, 1 opened (no byte seen), 2 lost sync,
// 3 hunting sync, 4 reading the type, 5 reading the body. After every packet
// the receiver goes back to hunting: the frame's trailing 0x10 and any
// further 0x10 bytes before the next type byte are taken as sync.
#include "multiplayer/link.h"

#include "multiplayer/arq.h"
#include "multiplayer/netrace.h"
#include "multiplayer/packets.h"
#include "multiplayer/serial.h"
#include "sim/racelink.h"
#include "support/err.h"

#include <cstring>

namespace {

constexpr uint8_t kSync = 0x10;
// An incomplete body ends the receive tick, so this counts ticks, not bytes: a body still short
// after 75 of them is given up on the next.
constexpr int32_t kBodyPollLimit = 75;
constexpr char kCompanyText[] = "torva two-player link";

enum : uint8_t { kClosed = 0, kOpened = 1, kLostSync = 2, kHunting = 3, kTypeByte = 4, kBody = 5 };

struct Receiver {
    uint8_t state = kClosed;
    int32_t syncCount = 0;
    int32_t bodyPolls = 0;
    uint8_t type = 0;
    int32_t size = 0;
};

// This and the receiver below are shared by the threads that use the link; the functions here
// touch them under the link lock.
LinkState ls;
Receiver rx;

std::recursive_mutex& mutex() {
    static std::recursive_mutex m;
    return m;
}

void sendKeepAlive() {
    uint8_t p[kPktMaxSize] = {};
    p[0] = PKTNULL;
    p[kPktTick] = ls.tick;
    // Outside a network race the field keeps the zero from the initializer.
    if (NetRace* race = netRace()) p[kPktLat] = race->keepAliveLat();
    p[kPktNullHost] = raceLink().netRole() == NetRole::Host ? 1 : 0;
    std::memcpy(p + kPktNullText, kCompanyText, sizeof kCompanyText);
    linkSendPacket(p, pktSize(PKTNULL));
}

// One poll of the serial byte stream; false when it must wait for the next tick.
bool receiveSerial(uint8_t* buf) {
    switch (rx.state) {
    case kOpened:
    case kLostSync:
        rx.syncCount = 0;
        rx.bodyPolls = 0;
        rx.state = kHunting;
        [[fallthrough]];
    case kHunting:
        // The count lives in the receiver, so a sync pair split over two ticks is still found. The
        // bytes 10 41 10 10 count 1, 0, 1, 2.
        while (rx.syncCount < 2) {
            uint8_t byte;
            if (serialRead(&byte, 1) != 1) return true;
            rx.syncCount = byte == kSync ? rx.syncCount + 1 : 0;
        }
        rx.state = kTypeByte;
        return true;
    case kTypeByte: {
        uint8_t byte;
        if (serialRead(&byte, 1) != 1) return true;
        rx.state = kBody;
        rx.bodyPolls = 0;
        rx.type = byte;
        // A further sync byte is no type, so the state stays; a type that pktSize does not know,
        // size 0, sends the receiver back to hunting.
        if (byte == kSync) rx.state = kTypeByte;
        else if ((rx.size = pktSize(byte)) == 0) rx.state = kLostSync;
        return true;
    }
    case kBody: {
        if (++rx.bodyPolls > kBodyPollLimit) rx.state = kLostSync;
        // The size includes the type byte already taken, hence the minus one. Nothing is read
        // until the rest is there, so the partial body waits in the serial queue and buf need not
        // outlive the tick.
        if (serialInQueue() < rx.size - 1) return false;
        rx.bodyPolls = 0;
        buf[0] = rx.type;
        if (serialRead(buf + 1, rx.size - 1) != rx.size - 1) {
            rx.state = kLostSync;
        } else if (pktCheckCrc(buf, rx.size)) {
            linkDispatchPacket(buf);
            // Hunting restarts from a count of 0: this frame's closing 10 makes 1, the next
            // frame's first 10 makes 2, and its second is skipped in the type state.
            rx.state = kLostSync;
        } else if (buf[rx.size - 1] == kSync) {
            rx.state = kHunting; // that byte may open the next frame
            rx.syncCount = 1;
        } else {
            rx.state = kLostSync;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace

LinkState& linkState() { return ls; }
std::recursive_mutex& linkMutex() { return mutex(); }

int linkOpen(bool joiner) {
    std::scoped_lock lock(mutex());
    if (ls.kind == kLinkIpx || ls.kind == kLinkAppleTalk) {
        const LinkTransport& t = linkTransport(ls.kind);
        // A transport that fails to open leaves the link state and the receiver as they were.
        if (const int32_t error = t.open(joiner); error != 0) {
            errorBox(t.errorText(error));
            return 0;
        }
    }
    arqChannel().reset();
    // The caller has set the kind beforehand, so it is carried over the reset of the other fields.
    const int32_t kind = ls.kind;
    ls = LinkState{};
    ls.kind = kind;
    rx = Receiver{};
    rx.state = kOpened;
    return 1;
}

void linkClose() {
    std::scoped_lock lock(mutex());
    if (ls.kind == kLinkIpx || ls.kind == kLinkAppleTalk) linkTransport(ls.kind).close();
    rx.state = kClosed;
    arqChannel().shutdown();
}

// Unlike linkClose, this leaves the transport and the ARQ channel alone. The send tick also does
// nothing in the closed state, so sending by tick stops too.
void linkStopReceiver() {
    std::scoped_lock lock(mutex());
    rx.state = kClosed;
}

void linkReceiveTick() {
    std::scoped_lock lock(mutex());
    if (rx.state == kClosed) return;
    ++ls.tick;
    ++ls.ticksSinceGood;
    uint8_t buf[kPktReceiveBuffer];
    while (serialInQueue() >= 1 && rx.state != kClosed)
        if (!receiveSerial(buf)) return;
}

void linkSendTick() {
    std::scoped_lock lock(mutex());
    if (rx.state == kClosed) return;
    if (ls.holdOff > 0) --ls.holdOff;
    uint8_t p[kPktMaxSize];
    ArqChannel& arq = arqChannel();
    // Acknowledgements go first and on each tick, as long as no more than 30 bytes wait in the
    // output queue.
    while (linkMayQueue(PKT_ARQ_ACK)) {
        const int32_t size = arq.sendAck(p);
        if (size == 0) break;
        linkSendPacket(p, size);
    }
    // On the other connection kinds, blocks and keep-alives go out on even ticks only.
    if (ls.kind != kLinkDirect && (ls.tick & 1)) return;
    // The order of the two tests matters: linkMayQueue changes the pacing state for ARQ data, so
    // it is asked only when there is something in flight.
    if (arq.inFlight() && linkMayQueue(PKT_ARQ_DATA)) {
        if (const int32_t size = arq.sendBlock(ls.tick, ls.latency, p)) linkSendPacket(p, size);
    }
    if (linkMayQueue(PKTNULL)) sendKeepAlive();
}

int linkSendPacket(uint8_t* packet, int32_t size) {
    std::scoped_lock lock(mutex());
    // The CRC is written into the caller's packet and must be there before the copy into the
    // frame.
    pktSetCrc(packet, size);
    uint8_t frame[kPktMaxSize + 3];
    frame[0] = frame[1] = kSync;
    std::memcpy(frame + 2, packet, size_t(size));
    frame[size + 2] = kSync;
    serialWrite(frame, size + 3);
    ++ls.sent;
    return 1;
}

void linkDispatchPacket(const uint8_t* packet) {
    std::scoped_lock lock(mutex());
    ++ls.received;
    ls.ticksSinceGood = 0;
    switch (packet[0]) {
    case PKT_ARQ_DATA_NEW:
    case PKT_ARQ_DATA:
        if (arqChannel().onData(packet) == ArqTaken::Refused) {
            raceLink().chatLogLine("A message of the other side announced a length outside 1 to 2000 bytes; "
                                   "the connection ends.");
            // This only raises the flag; the link is not closed from within the receive step.
            ls.endRequest = 1;
        }
        break;
    case PKT_ARQ_ACK:
        arqChannel().onAck(packet);
        break;
    case PKTNULL:
        if (NetRace* race = netRace()) race->netSyncOnNull(packet);
        break;
    case PKT_MASTERPOS:
        if (NetRace* race = netRace()) race->netSyncOnMasterPos(packet);
        break;
    case PKT_SLAVEPOS:
        if (NetRace* race = netRace()) race->netSyncOnSlavePos(packet);
        break;
    default:
        break;
    }
}

// Not a pure query: asking for ARQ data can raise holdOff or set arqHeldBack, and a refused
// position or keep-alive clears the latter. Ask once per packet about to be written.
int linkMayQueue(int32_t kind) {
    std::scoped_lock lock(mutex());
    const int32_t q = serialOutQueue();
    switch (kind) {
    case PKTNULL:
        if (ls.raceRunning) return 0;
        [[fallthrough]];
    case PKT_MASTERPOS:
        if (q <= 0 && !ls.arqHeldBack) return 1;
        // A held-back block costs the position or keep-alive one turn; with the flag cleared, the
        // next request depends on the queue alone.
        ls.arqHeldBack = false;
        return 0;
    case PKT_SLAVEPOS:
        return q <= 20;
    case PKT_ARQ_DATA_NEW:
    case PKT_ARQ_DATA:
        if (ls.poorCountdown > 0) return 0;
        if (q > 8) {
            ls.arqHeldBack = true;
            return 0;
        }
        // In a race a grant sets holdOff to 3 and the send tick lowers it before asking, so the
        // next two ticks are refused and the third may send again.
        if (ls.holdOff != 0 && ls.raceRunning) return 0;
        ls.holdOff += 3;
        return 1;
    case PKT_ARQ_ACK:
        return q <= 30;
    default:
        return q <= 0;
    }
}
