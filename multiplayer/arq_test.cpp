// Acknowledged delivery: block arithmetic, the limits of the ring and the
// pool, the receiver's rules, and two channels over a line that drops,
// duplicates, delays, reorders and corrupts.
#include "multiplayer/arq.h"

#include "multiplayer/packets.h"
#include "support/packing.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Every block a channel sends now (until it waits), CRCs set.
std::vector<Bytes> drainBlocks(ArqChannel& c, uint8_t tick, int32_t latency = 15) {
    std::vector<Bytes> out;
    uint8_t p[kPktMaxSize];
    // Ends because a block sent at this tick has to wait out its latency, so sendBlock returns 0
    // when the turn comes back to it. With latency 0 nothing would wait and the loop would not
    // end.
    for (int32_t size; (size = c.sendBlock(tick, latency, p)) != 0;) out.emplace_back(p, p + size);
    return out;
}

std::vector<Bytes> drainAcks(ArqChannel& c) {
    std::vector<Bytes> out;
    uint8_t p[kPktMaxSize];
    // Each call removes the entry it returns, so this empties the list, lowest wire number first.
    for (int32_t size; (size = c.sendAck(p)) != 0;) out.emplace_back(p, p + size);
    return out;
}

Bytes message(size_t n, int seed) {
    Bytes m(n);
    // The pattern repeats only every 256 bytes, so a block stored at another block's offset shows
    // up in the comparison.
    for (size_t i = 0; i < n; ++i) m[i] = uint8_t(i * 31 + seed);
    return m;
}

class Arq : public ::testing::Test {
  protected:
    void SetUp() override {
        a.reset();
        b.reset();
    }
    // In most tests a sends and b receives; each channel has both sides, and both start with their
    // block numbers at 0.
    ArqChannel a, b;
};

TEST_F(Arq, LengthTable) {
    struct Row {
        int32_t length, last;
    } rows[] = {{1, 0}, {41, 0}, {42, 1}, {89, 1}, {90, 2}, {91, 2}, {2000, 40}};
    for (const Row& r : rows) {
        EXPECT_EQ(arqLastBlock(r.length), r.last) << r.length;
        ArqChannel s, t;
        s.reset();
        t.reset();
        const Bytes m = message(size_t(r.length), r.length);
        ASSERT_EQ(s.sendMessage(m.data(), 1002, r.length, false), 1);
        const std::vector<Bytes> blocks = drainBlocks(s, 0);
        // Nothing is acknowledged here, so the sender stops at the window: the 2000-byte message
        // yields 15 of its 41 blocks.
        ASSERT_EQ(int32_t(blocks.size()), std::min(r.last + 1, kArqWindow)) << r.length;
        EXPECT_EQ(blocks[0][0], PKT_ARQ_DATA_NEW);
        EXPECT_EQ(packGetI32(blocks[0].data() + kPktArqLen), r.length);
        if (r.length == 90) {
            Bytes empty(kPktMaxSize, 0);
            empty[0] = PKT_ARQ_DATA;
            empty[kPktArqBlock] = 2;
            EXPECT_EQ(blocks[2], empty) << "a 90-byte message ends with an empty block";
        }
        // One window carries at most 41 + 14 * 49 = 727 bytes, so the 2000-byte message could not
        // complete from this single drain.
        if (r.length > 600) continue;
        for (const Bytes& blk : blocks) EXPECT_EQ(t.onData(blk.data()), ArqTaken::Acked);
        Bytes got(2100);
        EXPECT_EQ(t.readMessage(1002, got.data(), int32_t(got.size())), r.length);
        got.resize(size_t(r.length));
        EXPECT_EQ(got, m) << r.length;
    }
}

TEST_F(Arq, RingAndPoolLimits) {
    const Bytes m = message(300, 1);
    // The first message is already in flight but keeps its ring slot until it is acknowledged, so
    // it counts among the 15.
    for (int i = 1; i <= 15; ++i) EXPECT_EQ(a.sendMessage(m.data(), 1001, 10, false), i);
    EXPECT_EQ(a.sendMessage(m.data(), 1001, 10, false), 0) << "a 16th message";
    EXPECT_EQ(a.sendMessage(m.data(), 1001, 0, false), 0);

    b.reset();
    EXPECT_EQ(b.sendMessage(m.data(), 1001, 257, true), 0);
    // Still number 1: the refused 257-byte copy used up neither a number nor a buffer.
    EXPECT_EQ(b.sendMessage(m.data(), 1001, 256, true), 1);
    for (int i = 2; i <= 8; ++i) EXPECT_EQ(b.sendMessage(m.data(), 1001, 5, true), i);
    EXPECT_EQ(b.sendMessage(m.data(), 1001, 5, true), 0) << "a 9th copy while 8 buffers are out";
    EXPECT_EQ(b.sendMessage(m.data(), 1001, 300, false), 9) << "an uncopied message still fits the ring";
    EXPECT_EQ(b.sendMessage(m.data(), 1001, 2001, false), 0) << "longer than the receiver can hold";
}

TEST_F(Arq, ACopyIsTakenAtQueueTime) {
    Bytes m = message(50, 3);
    const Bytes original = m;
    a.sendMessage(m.data(), 1005, 50, true);
    // Overwrites the caller's bytes before any block is built, so the blocks can only match the
    // original if they come from the pool.
    m.assign(50, 0);
    for (const Bytes& blk : drainBlocks(a, 0)) b.onData(blk.data());
    Bytes got(50);
    EXPECT_EQ(b.readMessage(0, got.data(), 50), 50);
    EXPECT_EQ(got, original);
}

TEST_F(Arq, RepeatsAreStoredOnceAndAcknowledgedEachTime) {
    const Bytes m = message(100, 5); // blocks 0, 1, 2
    a.sendMessage(m.data(), 1003, 100, false);
    const std::vector<Bytes> blocks = drainBlocks(a, 0);
    ASSERT_EQ(blocks.size(), 3u);
    // An idle receiver has last at 0, so index 1 lies beyond it and is not acknowledged; the
    // sender will have to repeat it.
    EXPECT_EQ(b.onData(blocks[1].data()), ArqTaken::Ignored) << "nothing started: block 1 has no message";
    EXPECT_EQ(b.onData(blocks[0].data()), ArqTaken::Acked);
    EXPECT_EQ(b.onData(blocks[0].data()), ArqTaken::Acked);
    EXPECT_EQ(drainAcks(b).size(), 1u) << "one pending entry per block";
    // The earlier acknowledgement has already been taken out, so this repeat, now behind the base,
    // queues a fresh one.
    EXPECT_EQ(b.onData(blocks[0].data()), ArqTaken::Acked);
    EXPECT_EQ(drainAcks(b).size(), 1u);
    EXPECT_EQ(b.onData(blocks[1].data()), ArqTaken::Acked);
    EXPECT_EQ(b.onData(blocks[2].data()), ArqTaken::Acked);
    EXPECT_EQ(b.peekMessageId(), 1003);
    EXPECT_EQ(drainAcks(b).size(), 2u);
    // A repeat of the completed message's block is acknowledged again.
    EXPECT_EQ(b.onData(blocks[2].data()), ArqTaken::Acked);
    // The receiver's running base is 3 by now, so wire number 2 is at distance 255, within the
    // range that is acknowledged again.
    const std::vector<Bytes> again = drainAcks(b);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0][kPktArqBlock], 2);
}

TEST_F(Arq, AnUnreadMessageHoldsBackTheNextOne) {
    const Bytes m1 = message(30, 1), m2 = message(30, 2);
    a.sendMessage(m1.data(), 1001, 30, false);
    a.sendMessage(m2.data(), 1002, 30, false);
    for (const Bytes& blk : drainBlocks(a, 0)) b.onData(blk.data());
    // This acknowledgement completes m1 on the sender, which moves its running base to 1 and
    // starts m2.
    for (const Bytes& ack : drainAcks(b)) a.onAck(ack.data());
    const std::vector<Bytes> second = drainBlocks(a, 1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0][kPktArqBlock], 1) << "block numbers go on across messages";
    EXPECT_EQ(b.onData(second[0].data()), ArqTaken::Ignored);
    // With no acknowledgement sent, the sender keeps the block and repeats it, so holding back
    // loses nothing.
    EXPECT_TRUE(drainAcks(b).empty());
    Bytes got(30);
    EXPECT_EQ(b.readMessage(1002, got.data(), 30), 0) << "another id waits";
    EXPECT_EQ(b.readMessage(1001, got.data(), 30), 30);
    EXPECT_EQ(b.peekMessageId(), 0);
    EXPECT_EQ(b.onData(second[0].data()), ArqTaken::Acked) << "taken on its next repeat";
    EXPECT_EQ(b.readMessage(0, got.data(), 10), 10) << "a short buffer gets what fits";
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 10), Bytes(m2.begin(), m2.begin() + 10));
}

TEST_F(Arq, FirstBlockLengthsOutside1To2000AreRefused) {
    // The length is read as a signed number, so 0x80000000 arrives as the most negative value and
    // fails the lower bound.
    for (int32_t length : {0, -5, 2001, 0x7FFFFFFF, int32_t(0x80000000)}) {
        ArqChannel r;
        r.reset();
        uint8_t p[kPktMaxSize] = {PKT_ARQ_DATA_NEW};
        packPutI32(p + kPktArqLen, length);
        EXPECT_EQ(r.onData(p), ArqTaken::Refused) << length;
        uint8_t ack[kPktMaxSize];
        // A refused block leaves no acknowledgement pending either, as the length is checked
        // before anything is queued.
        EXPECT_EQ(r.sendAck(ack), 0) << length;
    }
    uint8_t p[kPktMaxSize] = {PKT_ARQ_DATA_NEW};
    packPutI32(p + kPktArqLen, 2000);
    EXPECT_EQ(b.onData(p), ArqTaken::Acked);
}

TEST_F(Arq, ABlockOfTheWrongTypeForItsPlaceIsIgnored) {
    const Bytes m = message(100, 9);
    a.sendMessage(m.data(), 1004, 100, false);
    std::vector<Bytes> blocks = drainBlocks(a, 0);
    b.onData(blocks[0].data());
    // Block 1 may take up to 49 bytes, but a packet of the first type has room for only 41, so
    // type and index have to agree before anything is copied.
    Bytes forged = blocks[1];
    forged[0] = PKT_ARQ_DATA_NEW; // its data would be read from past the packet's end
    EXPECT_EQ(b.onData(forged.data()), ArqTaken::Ignored);
}

// The line between two channels: packets are dropped, duplicated, delayed
// by up to 20 ticks (so they overtake each other) and corrupted; the
// receiver drops what fails its CRC, as the link does.
class LossyLine {
  public:
    // A fixed seed makes the losses repeat exactly from run to run.
    explicit LossyLine(uint32_t seed) : rng_(seed) {}
    void send(Bytes p, int32_t now) {
        pktSetCrc(p.data(), int32_t(p.size()));
        const uint32_t roll = rng_() % 100;
        if (roll < 10) return; // dropped
        // XOR with a value from 1 to 255 always changes the byte, so a corrupted packet really
        // differs from what its CRC was computed over.
        if (roll < 15) p[rng_() % p.size()] ^= uint8_t(1 + rng_() % 255);
        const int copies = roll >= 95 ? 2 : 1;
        // Each copy draws its own delay, so a duplicate may arrive well after the first. Delays
        // above the test's latency of 15 also cause repeats of blocks that were not lost.
        for (int i = 0; i < copies; ++i) inFlight_.push_back({now + int32_t(rng_() % 21), p});
    }
    template <class Fn> void deliver(int32_t now, Fn&& to) {
        for (size_t i = 0; i < inFlight_.size();) {
            if (inFlight_[i].due <= now) {
                Bytes p = std::move(inFlight_[i].packet);
                // Erasing moves the next packet to position i, so i stays where it is in this
                // branch.
                inFlight_.erase(inFlight_.begin() + ptrdiff_t(i));
                if (pktCheckCrc(p.data(), int32_t(p.size()))) to(p);
            } else {
                ++i;
            }
        }
    }

  private:
    struct Item {
        int32_t due;
        Bytes packet;
    };
    std::mt19937 rng_;
    std::vector<Item> inFlight_;
};

void hand(ArqChannel& to, const Bytes& p) {
    if (p[0] == PKT_ARQ_ACK) to.onAck(p.data());
    else ASSERT_NE(to.onData(p.data()), ArqTaken::Refused);
}

TEST_F(Arq, TwoHundredMessagesOverABadLineArriveWholeInOrderOnce) {
    std::mt19937 rng(45);
    std::vector<Bytes> messages;
    for (int i = 0; i < 200; ++i) messages.push_back(message(1 + rng() % 2000, i));
    LossyLine toB(1), toA(2);
    size_t queued = 0, read = 0, blocksSent = 0;
    Bytes got(kArqMaxMessage);
    // Runs on after the last read until the sender has its final acknowledgements. The tick limit
    // turns a stalled transfer into a failed check rather than an endless loop.
    for (int32_t tick = 0; (read < messages.size() || a.inFlight()) && tick < 200000; ++tick) {
        // Keeps the ring full. The messages are queued without a copy, which holds because the
        // vector no longer changes. The ids cycle through 1001 to 1022 and so never equal 0, which
        // peekMessageId returns when nothing waits.
        while (queued < messages.size() &&
               a.sendMessage(messages[queued].data(), 1001 + int32_t(queued % 22),
                             int32_t(messages[queued].size()), false) != 0)
            ++queued;
        for (const Bytes& p : drainAcks(b)) toA.send(p, tick);
        uint8_t p[kPktMaxSize];
        // At most one block goes out per tick, and the tick is cut to a byte, so the latency check
        // is also exercised across its wrap.
        if (const int32_t size = a.sendBlock(uint8_t(tick), 15, p)) {
            toB.send(Bytes(p, p + size), tick);
            ++blocksSent;
        }
        toB.deliver(tick, [this](const Bytes& q) { hand(b, q); });
        toA.deliver(tick, [this](const Bytes& q) { hand(a, q); });
        // The reader comes by now and then, so complete messages also wait.
        if (b.peekMessageId() != 0 && rng() % 3 == 0) {
            // The id follows from the count of messages read, so a skipped, repeated or swapped
            // message would show here or in the comparison of the bytes.
            ASSERT_EQ(b.peekMessageId(), 1001 + int32_t(read % 22));
            const int32_t n = b.readMessage(0, got.data(), int32_t(got.size()));
            ASSERT_EQ(Bytes(got.begin(), got.begin() + n), messages[read]) << "message " << read;
            ++read;
        }
    }
    EXPECT_EQ(read, messages.size());
    EXPECT_EQ(a.completedCount(), 200);
    EXPECT_FALSE(a.inFlight());
    EXPECT_EQ(b.peekMessageId(), 0) << "nothing delivered twice";
    size_t blocks = 0;
    for (const Bytes& m : messages) blocks += size_t(arqLastBlock(int32_t(m.size())) + 1);
    // More than 768 blocks take the one-byte number past 255 at least three times.
    EXPECT_GT(blocks, 3 * 256u) << "the block number wraps several times";
    EXPECT_GT(blocksSent, blocks) << "lost blocks were sent again";
}

} // namespace
