// The link layer over an in-memory line: the receiver's byte stream, the
// framing, the send step and the pacing.
#include "multiplayer/link_testing.h"

#include "multiplayer/arq.h"
#include "support/packing.h"

#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

// Joins byte runs in order. In the row tables the first element is often a braced list of raw
// bytes, which becomes a Bytes of its own.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Adds nothing to the fixture. TEST_F takes its suite name from the class, so the receive tests
// get a suite of their own.
class LinkReceive : public MemoryLink {};

TEST(PacketCrc, CheckValueAndByteOrder) {
    const char text[] = "123456789";
    EXPECT_EQ(pktCrc16(reinterpret_cast<const uint8_t*>(text), 9), 0x4B37);
    uint8_t p[11];
    std::memcpy(p, text, 9);
    // The length passed counts the two trailer bytes: the CRC covers the first 9 and is stored low
    // byte first, so 0x4B37 lands as 0x37, 0x4B.
    pktSetCrc(p, 11);
    EXPECT_EQ(p[9], 0x37);
    EXPECT_EQ(p[10], 0x4B);
    EXPECT_EQ(pktCheckCrc(p, 11), 1);
    p[3] ^= 1;
    EXPECT_EQ(pktCheckCrc(p, 11), 0);
}

TEST(PacketSizes, FixedByType) {
    // Indexed by packet type. A size of 0 means there is no such packet, which is why the stream
    // rows expect types 0, 7 and 200 to be passed over.
    const int32_t sizes[] = {0, 54, 54, 31, 54, 54, 6, 0};
    for (int32_t type = 0; type <= 7; ++type) EXPECT_EQ(pktSize(type), sizes[type]) << type;
    // 0x10 is the sync byte. Having no packet size keeps it from being taken for a type when more
    // than two sync bytes come before a packet.
    EXPECT_EQ(pktSize(0x10), 0);
    EXPECT_EQ(pktSize(200), 0);
}

// Each row feeds its chunks one tick apart and counts the packets dispatched.
TEST_F(LinkReceive, ByteStreamTable) {
    const Bytes ack = packet(PKT_ARQ_ACK, 0x21);
    const Bytes ackFrame = frame(ack);
    const Bytes keepAlive = packet(PKTNULL, 0x10); // 0x10 0x10 all through the payload
    Bytes corrupt = packet(PKT_ARQ_ACK, 0x33);
    // The flip comes after packet() has set the CRC, so size and framing stay right and only the
    // CRC check can refuse the packet.
    corrupt[2] ^= 0xFF;
    // A frame that lost its last body byte and its trailer: the body read
    // takes the next frame's first sync byte.
    const Bytes truncated(corrupt.begin(), corrupt.end() - 1);
    // Two sync bytes and 3 of the packet's 6 bytes. The other 3 follow later without a trailer
    // byte, so the packet has to count as soon as its sixth byte is in.
    const Bytes stalledHead = {0x10, 0x10, ack[0], ack[1], ack[2]};
    const Bytes stalledRest(ack.begin() + 3, ack.end());
    struct Row {
        const char* what;
        std::vector<Bytes> chunks;
        int32_t dispatched;
    };
    // The number in each row is the packets with a good CRC. A row with a bad or broken start
    // still expects 1, because the receiver has to find the good frame behind it.
    std::vector<Row> rows = {
        {"one frame", {frame(ack)}, 1},
        {"five sync bytes before the type", {cat({{0x10, 0x10, 0x10}, frame(ack)})}, 1},
        {"0x10 0x10 inside a payload", {frame(keepAlive)}, 1},
        {"two frames back to back", {cat({frame(ack), frame(keepAlive)})}, 2},
        {"noise before a frame", {cat({{1, 2, 0x10, 3}, frame(ack)})}, 1},
        {"a corrupt frame, then a good one", {cat({frame(corrupt), frame(ack)})}, 1},
        {"a short frame eats the next frame's first sync byte", {cat({{0x10, 0x10}, truncated, frame(ack)})}, 1},
        {"type 7 goes back to hunting", {cat({{0x10, 0x10, 7}, frame(ack)})}, 1},
        {"type 200 goes back to hunting", {cat({{0x10, 0x10, 200}, frame(ack)})}, 1},
        {"type 0 goes back to hunting", {cat({{0x10, 0x10, 0}, frame(ack)})}, 1},
        {"a body split across ticks", {Bytes(ackFrame.begin(), ackFrame.begin() + 5),
                                       Bytes(ackFrame.begin() + 5, ackFrame.end())}, 1},
    };
    // After 76 empty ticks the body has been given up. The late 3 bytes are then noise, and only
    // the whole frame behind them counts.
    Row stalled{"a body stalled past 75 polls is dropped", {stalledHead}, 1};
    for (int i = 0; i < 76; ++i) stalled.chunks.push_back({});
    stalled.chunks.push_back(cat({stalledRest, frame(ack)}));
    rows.push_back(stalled);
    Row waited{"a body waited on for 74 polls still arrives", {stalledHead}, 2};
    // The tick that takes the head is already one poll with the body short, so 1 + 73 empty ticks
    // make 74. Both the late packet and the frame after it count.
    for (int i = 0; i < 73; ++i) waited.chunks.push_back({});
    waited.chunks.push_back(cat({stalledRest, frame(ack)}));
    rows.push_back(waited);

    for (const Row& row : rows) {
        // Opened anew for each row: received is compared with the row's own count, so it has to
        // start from zero and no half-read packet may carry over.
        ASSERT_EQ(linkOpen(false), 1);
        for (const Bytes& chunk : row.chunks) {
            feed(chunk);
            linkReceiveTick();
        }
        linkReceiveTick();
        EXPECT_EQ(linkState().received, row.dispatched) << row.what;
        // Bytes left unread would be fed into the next row. The lock is taken only after the last
        // feed(), which locks the same mutex.
        std::lock_guard lock(line.mutex);
        line.toPort.clear();
    }
}

TEST_F(LinkReceive, CountersAndTheClosedLink) {
    feed(frame(packet(PKT_ARQ_ACK)));
    linkReceiveTick();
    linkReceiveTick();
    EXPECT_EQ(linkState().tick, 2);
    // The first tick took the packet and the second found nothing, so one tick has passed since
    // the last good packet.
    EXPECT_EQ(linkState().ticksSinceGood, 1);
    EXPECT_EQ(linkState().received, 1);
    linkClose();
    feed(frame(packet(PKT_ARQ_ACK)));
    linkReceiveTick();
    EXPECT_EQ(linkState().tick, 2);
    EXPECT_EQ(linkState().received, 1);
}

TEST_F(LinkReceive, AMessageWithSyncBytesInsideArrivesIntact) {
    ArqChannel sender;
    sender.reset();
    // Nearly every payload byte is a sync byte, so a receiver that looked for sync inside a body
    // would lose its place. The one 0x42 shows up any shift of the data.
    Bytes message(300, 0x10);
    message[100] = 0x42;
    ASSERT_EQ(sender.sendMessage(message.data(), 1001, int32_t(message.size()), false), 1);
    uint8_t p[kPktMaxSize];
    // sendBlock returns the size of the next packet, or 0 when it has no more to send. No
    // acknowledgement is handed back to this sender, so the whole message has to go out without
    // one. The CRC is set before framing because it fills the packet's last two bytes.
    for (int32_t size; (size = sender.sendBlock(0, 15, p)) != 0;) {
        pktSetCrc(p, size);
        feed(frame(Bytes(p, p + size)));
    }
    linkReceiveTick();
    Bytes got(400);
    // The buffer is larger than the message, so 300 is the message's own length and not the
    // capacity.
    EXPECT_EQ(arqReadMessage(1001, got.data(), int32_t(got.size())), 300);
    got.resize(300);
    EXPECT_EQ(got, message);
}

TEST_F(LinkReceive, AFirstBlockWithAnImpossibleLengthEndsTheConnection) {
    Bytes bad = Bytes(54, 0);
    bad[0] = PKT_ARQ_DATA_NEW;
    packPutI32(bad.data() + kPktArqLen, 2001);
    // Set after the length is written, so the packet passes the CRC check and the length is the
    // one thing left to refuse.
    pktSetCrc(bad.data(), 54);
    feed(frame(bad));
    linkReceiveTick();
    linkSendTick();
    EXPECT_EQ(linkState().endRequest, 1);
    const Bytes sent = takeSent();
    // Byte 2 is the type, behind two sync bytes. Another packet may go out in this tick, so only
    // an acknowledgement is ruled out.
    EXPECT_TRUE(sent.empty() || sent[2] != PKT_ARQ_ACK); // not acknowledged
}

TEST_F(MemoryLink, FramesAreSyncPacketTrailer) {
    // The last two bytes are left 0 for linkSendPacket to fill: the CRC expected below covers only
    // the first 4.
    uint8_t p[6] = {PKT_ARQ_ACK, 9, 8, 7, 0, 0};
    EXPECT_EQ(linkSendPacket(p, 6), 1);
    const uint16_t crc = pktCrc16(p, 4);
    EXPECT_EQ(takeSent(), (Bytes{0x10, 0x10, 6, 9, 8, 7, uint8_t(crc), uint8_t(crc >> 8), 0x10}));
    EXPECT_EQ(linkState().sent, 1);
}

TEST_F(MemoryLink, SendStepKeepAliveAndModemTicks) {
    linkSendTick();
    Bytes sent = takeSent();
    // 57 bytes on the line are 2 sync bytes, the 54-byte packet and 1 trailer byte.
    ASSERT_EQ(sent.size(), 57u);
    EXPECT_EQ(sent[2], PKTNULL);
    linkState().raceRunning = true;
    linkSendTick();
    EXPECT_TRUE(takeSent().empty()); // no keep-alive during a network race
    linkState().raceRunning = false;

    // A modem sends blocks and keep-alives on even link ticks only.
    linkState().kind = kLinkModem;
    linkState().tick = 1;
    linkSendTick();
    EXPECT_TRUE(takeSent().empty());
    linkState().tick = 2;
    linkSendTick();
    EXPECT_EQ(takeSent().size(), 57u);
}

TEST_F(MemoryLink, PacingTable) {
    struct Row {
        const char* what;
        int32_t kind;
        uint16_t queued;
        bool raceRunning;
        int32_t poorCountdown, holdOff;
        bool heldBack;
        int expect;
        bool heldBackAfter;
        int32_t holdOffAfter;
    } rows[] = {
        {"keep-alive on an empty line", 1, 0, false, 0, 0, false, 1, false, 0},
        {"no keep-alive during a race", 1, 0, true, 0, 0, false, 0, false, 0},
        {"keep-alive waits for the line", 1, 1, false, 0, 0, false, 0, false, 0},
        {"host position on an empty line", 2, 0, true, 0, 0, false, 1, false, 0},
        {"host position waits one tick after a held ARQ block", 2, 0, true, 0, 0, true, 0, false, 0},
        {"joiner position with 20 queued", 3, 20, true, 0, 0, false, 1, false, 0},
        {"joiner position with 21 queued", 3, 21, true, 0, 0, false, 0, false, 0},
        {"ARQ block with 8 queued", 5, 8, false, 0, 0, false, 1, false, 3},
        {"ARQ block with 9 queued is held back", 5, 9, false, 0, 0, false, 0, true, 0},
        {"ARQ block while the connection settles", 4, 0, false, 3, 0, false, 0, false, 0},
        {"ARQ hold-off counts during a race", 5, 0, true, 0, 2, false, 0, false, 2},
        {"ARQ hold-off does not count outside a race", 5, 0, false, 0, 2, false, 1, false, 5},
        {"acknowledgement with 30 queued", 6, 30, true, 0, 0, false, 1, false, 0},
        {"acknowledgement with 31 queued", 6, 31, true, 0, 0, false, 0, false, 0},
        {"another kind needs an empty line", 9, 1, false, 0, 0, false, 0, false, 0},
    };
    // linkMayQueue changes the hold-off and the held-back flag as well as answering, so each row
    // sets all its inputs and checks both afterwards. A granted ARQ block adds 3 to the hold-off:
    // 0 becomes 3, and 2 becomes 5.
    for (const Row& r : rows) {
        line.outQueue = r.queued;
        LinkState& s = linkState();
        s.raceRunning = r.raceRunning;
        s.poorCountdown = r.poorCountdown;
        s.holdOff = r.holdOff;
        s.arqHeldBack = r.heldBack;
        EXPECT_EQ(linkMayQueue(r.kind), r.expect) << r.what;
        EXPECT_EQ(s.arqHeldBack, r.heldBackAfter) << r.what;
        EXPECT_EQ(s.holdOff, r.holdOffAfter) << r.what;
    }
    // 9 queued holds the block back, so the next host position waits a tick.
    line.outQueue = 9;
    linkState().arqHeldBack = false;
    EXPECT_EQ(linkMayQueue(5), 0);
    line.outQueue = 0;
    // This refusal uses up the held-back flag, so the same question is granted on the next call.
    EXPECT_EQ(linkMayQueue(2), 0);
    EXPECT_EQ(linkMayQueue(2), 1);
}

} // namespace
