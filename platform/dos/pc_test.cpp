/*
 * Checks the machine's clocks through its public calls: tick delivery and latch steps on the
 * virtual clock, and plain progress on the host clock. Each test starts with pcReset, since the
 * machine is shared.
 */
#include "platform/dos/pc.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint64_t> tickTimes;
void recordTick() {
    // Inside the handler pcNow returns the tick's due time, not the target of the advance.
    tickTimes.push_back(pcNow());
}

TEST(PcMachine, TicksComeAtTheirTimesAndWaitWhileInterruptsAreOff) {
    pcReset({PcClock::Virtual});
    tickTimes.clear();
    pcSetVector(0x1C, recordTick);
    pcAdvance(3 * kPcTickCounts + 5);
    EXPECT_EQ(tickTimes, (std::vector<uint64_t>{kPcTickCounts, 2 * kPcTickCounts, 3 * kPcTickCounts}));
    pcInterruptsOff();
    pcAdvance(kPcTickCounts);
    EXPECT_EQ(tickTimes.size(), 3u);
    pcInterruptsOn();
    EXPECT_EQ(tickTimes.size(), 4u);
}

TEST(PcMachine, TheVirtualClockMovesAtEachLatchByItsStep) {
    pcReset({PcClock::Virtual, kPcTimerHz / 60});
    pcPortOut(0x43, 0x80);
    EXPECT_EQ(pcNow(), kPcTimerHz / 60);
    pcPortIn(0x3DA);
    // From 19,886, phase 2,841 of the second frame, the read moves the clock to 33,025.
    EXPECT_GT(pcNow(), kPcTimerHz / 60); // the status read moved it to the next retrace edge
}

TEST(PcMachine, TheHostClockRuns) {
    pcReset();
    const uint64_t before = pcNow();
    while (pcNow() == before) {
    }
    EXPECT_GT(pcNow(), before);
}

} // namespace
