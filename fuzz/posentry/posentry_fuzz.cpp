// The host's position entries and the remote-car predictor on arbitrary
// bytes from the other side. Every 7 bytes are read as an entry; what reads
// as a position or an order entry is written back and read again, and must
// give the same entry. The positions also feed a predictor as samples at
// ticks from the input, which must never snap a car that has a velocity
// into a place other than its target.
#include "multiplayer/posentry.h"
#include "multiplayer/predict.h"

#include <cstdlib>

namespace {

void same(bool equal) {
    if (!equal) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PredictionRecord sample, shown;
    for (size_t at = 0; at + kPosEntrySize + 1 <= size; at += kPosEntrySize + 1) {
        const uint8_t tick = data[at];
        const uint8_t* e = data + at + 1;
        const DecodedEntry d = posReadEntry(e);
        uint8_t again[kPosEntrySize];
        if (d.kind == EntryKind::Position) {
            const PositionSample& p = d.position;
            same(p.slot < 40);
            posWritePosition(again, p, true);
            const DecodedEntry back = posReadEntry(again);
            // A lateral beyond what a sender sends is sent as none.
            const bool sendable = p.lateral >= -kSentLateralLimit && p.lateral <= kSentLateralLimit;
            same(back.kind == EntryKind::Position && back.position.slot == p.slot &&
                 back.position.distance == p.distance && back.position.lateral == (sendable ? p.lateral : kNoLateral) &&
                 back.position.heading == p.heading);
            predTakeSample(sample, tick, p.distance, p.lateral, p.heading);
            PredictedState target;
            if (predExtrapolate(sample, tick, target) && predApply(shown, tick, target, tick & 1))
                same(shown.x == target.x && shown.y == target.y && shown.h == target.h);
        } else if (d.kind == EntryKind::Order) {
            posWriteOrder(again, d.order);
            const DecodedEntry back = posReadEntry(again);
            same(back.kind == EntryKind::Order && back.order.slot == d.order.slot &&
                 back.order.position == d.order.position && back.order.value == d.order.value &&
                 back.order.lapsToGo == d.order.lapsToGo && back.order.out == d.order.out);
        }
    }
    return 0;
}
