// The link lock: the tick steps on one thread while others queue and read
// messages, over a line that hands every byte back to its sender (so the
// channel acknowledges its own blocks). Run under ThreadSanitizer in CI.
#include "multiplayer/arq.h"
#include "multiplayer/link.h"
#include "multiplayer/serial.h"

#include "platform/wire/wire.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(LinkThreads, StepsQueueingAndReadingOnThreeThreads) {
    wireReset();
    serialReset();
    WireMemoryLine line;
    line.loopback = true;
    wireAttachMemoryLine(0, &line);
    ASSERT_EQ(serialOpen(0x3F8, 38400, 8, 'N', 10), 1);
    linkState().kind = kLinkDirect;
    ASSERT_EQ(linkOpen(false), 1);

    constexpr int kMessages = 300;
    std::atomic<bool> done{false};
    std::thread ticks([&] {
        while (!done.load()) {
            linkReceiveTick();
            linkSendTick();
            std::this_thread::yield();
        }
    });
    std::thread writer([&] {
        for (int i = 0; i < kMessages;) {
            uint8_t m[120];
            for (int k = 0; k < 120; ++k) m[k] = uint8_t(i + k);
            if (arqSendMessage(m, 1001 + i % 20, 1 + i % 120, true) != 0) ++i;
            else std::this_thread::yield();
        }
    });
    std::vector<int> lengths;
    bool intact = true;
    while (int(lengths.size()) < kMessages) {
        const int i = int(lengths.size());
        if (arqPeekMessageId() == 0) {
            std::this_thread::yield();
            continue;
        }
        uint8_t got[200];
        const int32_t n = arqReadMessage(1001 + i % 20, got, sizeof got);
        for (int k = 0; k < n; ++k) intact = intact && got[k] == uint8_t(i + k);
        lengths.push_back(n);
    }
    done.store(true);
    writer.join();
    ticks.join();
    EXPECT_TRUE(intact);
    for (int i = 0; i < kMessages; ++i) ASSERT_EQ(lengths[size_t(i)], 1 + i % 120) << i;
    linkClose();
    serialReset();
    wireReset();
}

} // namespace
