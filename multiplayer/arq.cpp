// Acknowledged delivery (see arq.h).
//
// Window arithmetic works on block indices of the message (0..last); a
// one-byte wire number is an index by its distance from the side's running
// base. A window of 15 over 16 slots leaves one slot free: each slot is
// cleared as its new block enters the window, when the window slides.
// Sender and receiver refuse messages longer than the receiver's buffer.
// State: ArqChannel's members; the link's channel is file-static here.
#include "multiplayer/arq.h"

#include "multiplayer/link.h"
#include "multiplayer/packets.h"
#include "support/err.h"
#include "support/packing.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// The data offset of a block index in its message.
int32_t blockOffset(int32_t index) { return index == 0 ? 0 : kArqBlockData * index - 8; }

// Block 0 gives 8 bytes of its packet to the length and id, hence 41 rather than 49. That is the 8
// that blockOffset takes off: block 1 starts at 49 - 8 = 41, block 2 at 90.
int32_t blockCapacity(int32_t index) { return index == 0 ? kArqFirstData : kArqBlockData; }

// The block index a wire number names, against a side's running base.
int32_t toIndex(uint8_t wire, uint8_t base) { return uint8_t(wire - base); }

ArqChannel theChannel;

} // namespace

// Only the length travels on the wire, so both sides derive the last block here and must agree. A
// message that exactly fills its blocks gets one more, empty one: 90 gives 49 / 49 + 1 = 2, and
// block 2 starts at offset 90 with nothing left to carry.
int32_t arqLastBlock(int32_t length) {
    return length <= kArqFirstData ? 0 : (length - kArqFirstData) / kArqBlockData + 1;
}

// buffer_ keeps its old bytes: with the receive state back at 0, readMessage refuses to hand them
// out.
void ArqChannel::emptyAll() {
    for (RingEntry& e : ring_) e = {};
    head_ = tail_ = 0;
    for (bool& f : poolFree_) f = true;
    send_ = {};
    receive_ = {};
    for (PendingAck& a : acks_) a = {};
    sendBase_ = receiveBase_ = 0;
    queued_ = completed_ = 0;
}

void ArqChannel::reset() {
    if (!pool_) {
        // A failed allocation raises errFlag, but the channel stays usable for uncopied messages,
        // since sendMessage refuses a copy while there is no pool.
        pool_.reset(new (std::nothrow) uint8_t[size_t(kArqPoolBuffers) * kArqCopyMax]);
        if (!pool_) errFlag = 1;
    }
    emptyAll();
}

void ArqChannel::shutdown() {
    // Ring entries may point into the pool, so they are dropped before it is freed.
    emptyAll();
    pool_.reset();
}

int32_t ArqChannel::sendMessage(const void* data, int32_t id, int32_t length, bool copy) {
    // One ring slot stays unused, because head_ == tail_ has to mean empty; that is why 16 slots
    // hold 15 messages.
    if (length <= 0 || length > kArqMaxMessage || !data || (head_ + 1) % kArqRingSize == tail_) return 0;
    RingEntry entry{static_cast<const uint8_t*>(data), id, length, -1};
    if (copy) {
        if (length > kArqCopyMax || !pool_) return 0;
        const bool* free = std::find(poolFree_, poolFree_ + kArqPoolBuffers, true);
        if (free == poolFree_ + kArqPoolBuffers) return 0;
        entry.pooled = int32_t(free - poolFree_);
        // The buffer is claimed only after the last check that can fail, so a refused message
        // leaves neither a buffer taken nor a number used.
        poolFree_[entry.pooled] = false;
        uint8_t* copyTo = pool_.get() + size_t(entry.pooled) * kArqCopyMax;
        std::memcpy(copyTo, data, size_t(length));
        entry.data = copyTo;
    }
    ring_[head_] = entry;
    head_ = (head_ + 1) % kArqRingSize;
    ++queued_;
    startNext();
    // Messages complete in queue order, so the one numbered n has been delivered once
    // completedCount() reaches n.
    return queued_;
}

void ArqChannel::startNext() {
    if (send_.inFlight || head_ == tail_) return;
    send_ = {};
    send_.last = arqLastBlock(ring_[tail_].length);
    send_.inFlight = true;
}

// Runs only when every block is acknowledged, since a repeat would still read the message's data.
// sendBase_ has to move before send_ is cleared, as it needs send_.last: base 250 with last 40
// becomes 291, which wraps to 35.
void ArqChannel::dequeue() {
    RingEntry& e = ring_[tail_];
    if (e.pooled >= 0) poolFree_[e.pooled] = true;
    e = {};
    ++completed_;
    tail_ = (tail_ + 1) % kArqRingSize;
    sendBase_ = uint8_t(sendBase_ + send_.last + 1);
    send_ = {};
}

int32_t ArqChannel::peekMessageId() const { return receive_.state == 2 ? receive_.id : 0; }

int32_t ArqChannel::readMessage(int32_t id, void* buffer, int32_t size) {
    // An id of 0 takes whichever message is waiting.
    if (receive_.state != 2 || (id != 0 && id != receive_.id) || !buffer || size < 0) return 0;
    const int32_t n = std::min(size, receive_.length);
    std::memcpy(buffer, buffer_, size_t(n));
    // Going idle lets the next block 0 in, which may overwrite buffer_; whatever did not fit the
    // caller's buffer is lost.
    receive_.state = 0;
    return n;
}

int32_t ArqChannel::pendingBytes() const {
    // Counts from the first unacknowledged block of the message in flight; queued ones are left
    // out. With 100 bytes and block 0 acknowledged, 100 - 41 = 59 remain.
    return send_.inFlight ? ring_[tail_].length - blockOffset(send_.base) : 0;
}

int32_t ArqChannel::sendBlock(uint8_t linkTick, int32_t latency, uint8_t* out) {
    if (!send_.inFlight) return 0;
    SendSide& s = send_;
    const auto inWindow = [&s](int32_t n) { return n >= s.base && n <= s.base + kArqWindow - 1 && n <= s.last; };
    int32_t n = s.next;
    while (inWindow(n) && s.slots[n % 16].acked) ++n;
    // Past the window the turn returns to the base, which is unacknowledged by construction,
    // because onAck slides over every acknowledged block.
    if (!inWindow(n)) n = s.base;
    SendSlot& slot = s.slots[n % 16];
    // The signed byte keeps the comparison right when the tick wraps: sent at 250 with latency 15,
    // tick 5 gives 260, that is 4, so the block waits; tick 9 gives 0 and it is repeated.
    if (slot.sendCount > 0 && int8_t(uint8_t(slot.sentTick + latency - linkTick)) > 0) {
        s.next = n + 1;
        return 0;
    }
    const RingEntry& msg = ring_[tail_];
    std::memset(out, 0, kPktMaxSize);
    const int32_t offset = blockOffset(n);
    const int32_t count = std::min(blockCapacity(n), msg.length - offset);
    uint8_t* data = out + (n == 0 ? kPktArqNewData : kPktArqData);
    out[0] = n == 0 ? PKT_ARQ_DATA_NEW : PKT_ARQ_DATA;
    if (n == 0) {
        packPutI32(out + kPktArqLen, msg.length);
        packPutI32(out + kPktArqId, msg.id);
    }
    if (count > 0) std::memcpy(data, msg.data + offset, size_t(count));
    out[kPktTick] = linkTick;
    out[kPktArqBlock] = uint8_t(n + sendBase_);
    ++slot.sendCount;
    slot.sentTick = linkTick;
    s.next = n + 1;
    return kPktMaxSize;
}

void ArqChannel::onAck(const uint8_t* packet) {
    if (!send_.inFlight) return;
    SendSide& s = send_;
    const int32_t index = toIndex(packet[kPktArqBlock], sendBase_);
    // A late acknowledgement for an earlier message ends here: once the base has moved from 0 to
    // 3, wire number 2 reads as index 255.
    if (index < s.base || index > s.base + kArqWindow - 1 || index > s.last) return;
    s.slots[index % 16].acked = true;
    while (s.slots[s.base % 16].acked && s.base <= s.last) {
        ++s.base;
        s.slots[(s.base + kArqWindow - 1) % 16] = {};
    }
    if (s.base > s.last) {
        dequeue();
        startNext();
    }
}

// Keeps acks_ sorted by wire number without duplicates; free entries hold 0xFFFF, above any byte,
// and so sort last. Adding 5 to 3, 7 gives 3, 5, 7. A repeat only refreshes the tick.
void ArqChannel::queueAck(uint8_t wire, uint8_t tick) {
    PendingAck* end = acks_ + kArqPendingAcks;
    PendingAck* at = std::find_if(acks_, end, [wire](const PendingAck& a) { return a.block >= wire; });
    if (at == end) return; // every slot holds a lower number
    if (at->block == wire) {
        at->tick = tick;
        return;
    }
    std::move_backward(at, end - 1, end); // the highest (or a free slot) falls off
    *at = {wire, tick};
}

int32_t ArqChannel::sendAck(uint8_t* out) {
    if (acks_[0].block == 0xFFFF) return 0;
    out[0] = PKT_ARQ_ACK;
    out[kPktTick] = acks_[0].tick;
    out[kPktArqBlock] = uint8_t(acks_[0].block);
    out[kPktAckWindow] = uint8_t(receiveBase_ + receive_.base);
    std::move(acks_ + 1, acks_ + kArqPendingAcks, acks_);
    acks_[kArqPendingAcks - 1] = {};
    return pktSize(PKT_ARQ_ACK);
}

ArqTaken ArqChannel::onData(const uint8_t* packet) {
    ReceiveSide& r = receive_;
    const uint8_t wire = packet[kPktArqBlock];
    const bool first = packet[0] == PKT_ARQ_DATA_NEW;
    const int32_t index = toIndex(wire, receiveBase_);
    if (first && index == 0 && r.state == 0) {
        const int32_t length = packGetI32(packet + kPktArqLen);
        if (length < 1 || length > kArqMaxMessage) return ArqTaken::Refused;
        r = {};
        r.id = packGetI32(packet + kPktArqId);
        r.length = length;
        r.last = arqLastBlock(length);
        r.state = 1;
    }
    if (index < r.base || index > r.base + kArqWindow - 1 || index > r.last) {
        const int32_t d = index - r.base;
        // These blocks are already stored, but their acknowledgement may have been lost, and the
        // sender would repeat them until one arrives. Distances -16 to -1 lie behind the base in
        // this message; 240 to 255 are the wrapped numbers just before it, from the message
        // completed last.
        if ((d >= 240 && d <= 255) || (d >= -16 && d <= -1)) {
            queueAck(wire, packet[kPktTick]);
            return ArqTaken::Acked;
        }
        return ArqTaken::Ignored;
    }
    // Held until read; and a block whose type does not fit its place has no
    // data where the place says (a peer's fault): neither is acknowledged.
    if (r.state == 2 || first != (index == 0)) return ArqTaken::Ignored;
    queueAck(wire, packet[kPktTick]);
    r.received[index % 16] = true;
    const int32_t offset = blockOffset(index);
    const int32_t count = std::min(blockCapacity(index), r.length - offset);
    if (count > 0) std::memcpy(buffer_ + offset, packet + (first ? kPktArqNewData : kPktArqData), size_t(count));
    while (r.received[r.base % 16] && r.base <= r.last) {
        ++r.base;
        r.received[(r.base + kArqWindow - 1) % 16] = false;
    }
    if (r.base > r.last) {
        // Advances by the same block count as the sender's dequeue, which keeps both numberings in
        // step. The id and length survive for the reader, while base and last return to 0.
        receiveBase_ = uint8_t(receiveBase_ + r.last + 1);
        const ReceiveSide done{2, r.id, r.length, 0, 0, {}};
        r = done;
    }
    return ArqTaken::Acked;
}

ArqChannel& arqChannel() { return theChannel; }

int32_t arqSendMessage(const void* data, int32_t id, int32_t length, bool copy) {
    std::scoped_lock lock(linkMutex());
    return theChannel.sendMessage(data, id, length, copy);
}

int32_t arqPeekMessageId() {
    std::scoped_lock lock(linkMutex());
    return theChannel.peekMessageId();
}

int32_t arqReadMessage(int32_t id, void* buffer, int32_t size) {
    // The lock also covers the copy out of buffer_, so the receive step cannot start the next
    // message in the middle of it.
    std::scoped_lock lock(linkMutex());
    return theChannel.readMessage(id, buffer, size);
}
