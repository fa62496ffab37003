// LINK - the link layer between the two copies: the per-tick receive step
// (the byte stream cut into framed packets, each checked and dispatched),
// the per-tick send step (acknowledgements, the next ARQ block, the
// keep-alive), the send pacing, and the link's open and close.
//
// On a serial connection a frame is 0x10 0x10, the packet (type byte, fixed
// body, CRC), 0x10, with nothing escaped: the receiver hunts two sync bytes,
// takes the type, waits until the whole body is there (at most 75 polls),
// checks the CRC and starts hunting again. A bad CRC, an unknown type, a
// short read or a stalled body drop the bytes; only the CRC fault is
// reported, as a line in the chat transcript.
//
// Threads: the tick dispatch calls linkReceiveTick and linkSendTick on
// whichever thread runs it, and the race messages are queued and read from
// others. Every step of the link, and every ARQ call, runs under the one
// link lock (linkMutex): a recursive mutex, since packet handlers running
// inside the receive step queue replies.
#pragma once

#include <cstdint>
#include <mutex>

// What the link shares with the layers above it. Read and written under the
// link lock; all reset when the link opens.
struct LinkState {
    int32_t kind = 0;            // connection kind (serial.h)
    uint8_t tick = 0;            // incremented by every receive tick
    int32_t ticksSinceGood = 0;  // since the last dispatched packet
    int32_t sent = 0;            // packets sent
    int32_t received = 0;        // packets dispatched
    int32_t latency = 15;        // ticks before an ARQ block is repeated
    int32_t poorCountdown = 0;   // ARQ data waits while it runs
    bool raceRunning = false;    // a network race is running: no keep-alive
    int32_t holdOff = 0;         // ARQ hold-off, +3 per ARQ block sent
    bool arqHeldBack = false;    // an ARQ block was refused: the host's position waits
    int32_t endRequest = 0;      // 1: the stream cannot recover, end the connection
};

LinkState& linkState();
std::recursive_mutex& linkMutex();

// Opens the link over the connection kind in linkState().kind (the port
// itself is opened before, by serialOpen); 1 on success.
int linkOpen(bool joiner);
void linkClose();
// Stops the receiver (hanging up a modem): the receive step then reads nothing.
void linkStopReceiver();

void linkReceiveTick();
void linkSendTick();
// Frames and writes one packet, its CRC stored first; 1.
int linkSendPacket(uint8_t* packet, int32_t size);
void linkDispatchPacket(const uint8_t* packet);
// Send pacing by packet kind (1 keep-alive ... 6 acknowledgement): 1 when
// a packet of the kind may be written now.
int linkMayQueue(int32_t kind);
