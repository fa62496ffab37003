// The ARQ block handlers on arbitrary packets from the other side. The
// channel has a message of its own in flight (so acknowledgements find a
// window); the input is a run of packets, each a control byte (type 4, 5 or
// 6, and whether to read, send or acknowledge after it) and up to 53 bytes.
// What is read back never exceeds the announced length or the buffer.
#include "multiplayer/arq.h"
#include "multiplayer/packets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ArqChannel channel;
    static uint8_t own[kArqMaxMessage];
    channel.reset();
    channel.sendMessage(own, 1001, 1 + (size * 37) % kArqMaxMessage, false);
    size_t at = 0;
    uint8_t tick = 0;
    while (at < size) {
        const uint8_t control = data[at++];
        uint8_t packet[kPktMaxSize] = {};
        const size_t n = std::min<size_t>(size - at, kPktMaxSize - 1);
        std::memcpy(packet + 1, data + at, n);
        at += n;
        packet[0] = uint8_t(PKT_ARQ_DATA_NEW + control % 3);
        if (packet[0] == PKT_ARQ_ACK) channel.onAck(packet);
        else channel.onData(packet);
        uint8_t out[kPktMaxSize];
        if (control & 0x08) channel.sendBlock(tick++, control >> 4, out);
        if (control & 0x04) channel.sendAck(out);
        if (control & 0x80) {
            uint8_t got[kArqMaxMessage];
            const int32_t limit = (control & 0x40) ? 7 : int32_t(sizeof got);
            if (channel.readMessage(0, got, limit) > limit) std::abort();
        }
        if (channel.pendingBytes() < 0) std::abort();
    }
    return 0;
}
