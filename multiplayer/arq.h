// ARQ - acknowledged delivery of the race messages over the link.
//
// A message (id, length, data) goes out as a numbered run of blocks: block 0
// in a PKT_ARQ_DATA_NEW with the length and id and the first 41 bytes, each
// later block k in a PKT_ARQ_DATA with the 49 bytes from offset 49k - 8. The
// sender keeps a window of 15 blocks, repeats a block when its
// acknowledgement has not come back within the link's latency, and slides
// the window over acknowledged blocks; one message is in flight at a time,
// up to 15 wait in a ring (up to 8 of them as copies in a pool of 256-byte
// buffers). The receiver acknowledges each block it takes (and repeats of
// blocks it already has), assembles the message in a 2000-byte buffer and
// holds the complete message until it is read. Block numbers on the wire are
// one byte: the block index plus a running base per side that grows by the
// block count of every completed message. A message is at most 2000 bytes,
// the receiver's buffer (41 blocks), so an index never passes 40 and the
// byte's distance from the base always names it.
//
// ArqChannel is the whole state of one side and does no I/O: the link's
// send step asks it for the next block and acknowledgement to send, and its
// receive step hands it the ARQ packets that arrived (multiplayer/link.h).
// The link owns one channel (arqChannel) and the functions below reach it
// under the link lock, from any thread.
#pragma once

#include <cstdint>
#include <memory>

inline constexpr int32_t kArqWindow = 15;
inline constexpr int32_t kArqRingSize = 16;
inline constexpr int32_t kArqPoolBuffers = 8;
inline constexpr int32_t kArqCopyMax = 256;
inline constexpr int32_t kArqMaxMessage = 2000;
inline constexpr int32_t kArqFirstData = 41;
inline constexpr int32_t kArqBlockData = 49;
inline constexpr int32_t kArqPendingAcks = 15;

// The last block index of a message of length bytes.
int32_t arqLastBlock(int32_t length);

// What the receiver made of an ARQ data packet.
enum class ArqTaken {
    Ignored,  // outside the window, or held back while a message waits unread
    Acked,    // an acknowledgement is pending for it (stored when new)
    Refused,  // a first block with a length outside 1..2000: the stream cannot recover
};

class ArqChannel {
public:
    // Link open: the pool allocated (when not yet), everything else emptied.
    void reset();
    // Link close: emptied, the pool freed.
    void shutdown();

    // 0 when the length is outside 1..2000 or the message cannot be queued; else
    // its queue number (1, 2, ... since reset). Without copy, data stays
    // valid and unchanged until the message is delivered.
    int32_t sendMessage(const void* data, int32_t id, int32_t length, bool copy);
    int32_t peekMessageId() const;
    int32_t readMessage(int32_t id, void* buffer, int32_t size);
    int32_t pendingBytes() const;
    bool inFlight() const { return send_.inFlight; }

    // The next block due, as a 54-byte packet in out: its size, or 0 when
    // the block waits for its latency (the turn then passes to the next one).
    int32_t sendBlock(uint8_t linkTick, int32_t latency, uint8_t* out);
    // The lowest pending acknowledgement as a 6-byte packet in out: its size,
    // or 0 with none pending.
    int32_t sendAck(uint8_t* out);
    // A checked packet of type 4 or 5 (54 bytes), or 6 (6 bytes).
    ArqTaken onData(const uint8_t* packet);
    void onAck(const uint8_t* packet);

    int32_t queuedCount() const { return queued_; }
    int32_t completedCount() const { return completed_; }

private:
    struct SendSlot {
        bool acked = false;
        int32_t sendCount = 0;
        uint8_t sentTick = 0;
    };
    struct RingEntry {
        const uint8_t* data = nullptr;
        int32_t id = 0;
        int32_t length = 0;
        int32_t pooled = -1; // pool buffer of a copy, -1 for none
    };
    struct SendSide {
        bool inFlight = false;
        int32_t last = 0;
        int32_t base = 0;
        int32_t next = 0;
        SendSlot slots[16];
    };
    struct ReceiveSide {
        int32_t state = 0; // 0 idle, 1 receiving, 2 complete
        int32_t id = 0;
        int32_t length = 0;
        int32_t last = 0;
        int32_t base = 0;
        bool received[16] = {};
    };
    struct PendingAck {
        uint16_t block = 0xFFFF; // wire block number; 0xFFFF free
        uint8_t tick = 0;
    };

    void startNext();
    void dequeue();
    void queueAck(uint8_t wire, uint8_t tick);
    void emptyAll();

    RingEntry ring_[kArqRingSize];
    int32_t head_ = 0;
    int32_t tail_ = 0;
    std::unique_ptr<uint8_t[]> pool_;
    bool poolFree_[kArqPoolBuffers] = {};
    SendSide send_;
    ReceiveSide receive_;
    PendingAck acks_[kArqPendingAcks];
    uint8_t sendBase_ = 0;
    uint8_t receiveBase_ = 0;
    int32_t queued_ = 0;
    int32_t completed_ = 0;
    uint8_t buffer_[kArqMaxMessage] = {};
};

// The link's channel; use it under the link lock (link.cpp's steps do).
ArqChannel& arqChannel();

// The channel of the link, each call under the link lock.
int32_t arqSendMessage(const void* data, int32_t id, int32_t length, bool copy);
int32_t arqPeekMessageId();
int32_t arqReadMessage(int32_t id, void* buffer, int32_t size);
