// The link's receiver on an arbitrary byte stream from the other side: the
// bytes arrive over an in-memory line in chunks (the first byte of each
// chunk gives its length), with a receive and a send tick after each. Any
// message that comes through is read; it can never be longer than the
// receiver's buffer.
#include "multiplayer/arq.h"
#include "multiplayer/link.h"
#include "multiplayer/serial.h"
#include "platform/wire/wire.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static WireMemoryLine line;
    static bool ready = [] {
        wireAttachMemoryLine(0, &line);
        return serialOpen(0x3F8, 38400, 8, 'N', 10) == 1;
    }();
    if (!ready) std::abort();
    linkState().kind = kLinkDirect;
    linkOpen(false);
    size_t at = 0;
    while (at < size) {
        const size_t n = std::min<size_t>(size - at - 1, data[at] % 96);
        {
            std::lock_guard lock(line.mutex);
            line.toPort.insert(line.toPort.end(), data + at + 1, data + at + 1 + n);
            line.fromPort.clear();
        }
        at += n + 1;
        linkReceiveTick();
        linkSendTick();
        uint8_t message[kArqMaxMessage + 1];
        if (arqPeekMessageId() != 0 && arqReadMessage(0, message, sizeof message) > kArqMaxMessage) std::abort();
    }
    for (int i = 0; i < 80; ++i) linkReceiveTick(); // a stalled body times out
    linkClose();
    std::lock_guard lock(line.mutex);
    line.toPort.clear();
    return 0;
}
