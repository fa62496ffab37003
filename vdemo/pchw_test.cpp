/*
 * Drives the hardware layer on the emulated PC, whose clock moves on request and whose ports can
 * be traced. The tests fix the exact port order of the timer and the DAC, then place the clock
 * just before or across a tick to see the counter re-armed. The keyboard tests inject scan codes
 * and check which side receives them, before and after KeyboardRestore. Vectors and the Num Lock
 * bit are noted before installation, so restoring can be checked against them.
 */
#include "vdemo/pchw.h"

#include "vdemo/vdemo_testing.h"

#include <vector>

namespace {

using PcHardware = VdemoTest;

TEST_F(PcHardware, PortSequencesOfTheTimerAndTheDac) {
    pcTracePorts(true);
    PitArm();
    EXPECT_EQ(pcPortTrace(), (std::vector<std::string>{"in 61 00", "out 61 00", "out 43 b4", "out 42 ff",
                                                        "out 42 ff", "in 61 00", "out 61 01"}));
    pcClearTrace();
    pcAdvance(100);
    EXPECT_EQ(PitRead(), 65535 - 100);
    // The count 65435 is 0xFF9B, so the low byte 9b comes first and ff second.
    EXPECT_EQ(pcPortTrace(), (std::vector<std::string>{"out 43 80", "in 42 9b", "in 42 ff"}));
    pcClearTrace();
    const uint8_t table[] = {1, 2, 3, 63, 62, 61};
    VgaSetDac(7, 2, table);
    // Every DAC entry gets its own index write on port 3c8, followed by its three components.
    EXPECT_EQ(pcPortTrace(), (std::vector<std::string>{"out 3c8 07", "out 3c9 01", "out 3c9 02", "out 3c9 03",
                                                        "out 3c8 08", "out 3c9 3f", "out 3c9 3e", "out 3c9 3d"}));
    EXPECT_EQ(pcDac()[7 * 3 + 2], 3);
    EXPECT_EQ(pcDac()[8 * 3], 63);
}

TEST_F(PcHardware, TheTickReArmsTheCounterAndAddsToEverySlot) {
    TimerHook();
    // Stops two counts short of the tick, where the counter has almost run down.
    pcAdvance(kPcTickCounts - pcNow() - 2);
    EXPECT_EQ(PitRead(), 1);
    pcAdvance(2); // the tick: re-armed at its time
    EXPECT_EQ(PitRead(), 65535);
    TimerUnhook();
    pcAdvance(kPcTickCounts);
    EXPECT_NE(PitRead(), 65535); // the BIOS's tick does not re-arm it
}

TEST_F(PcHardware, ATickBetweenLatchAndHighByteMovesTheReadingByAtMostOneTick) {
    TimerHook();
    GetTimerSeconds(0);
    // The remainder puts the clock 200 counts before the next tick wherever it stands now, so the
    // 400 counts below are sure to cross it.
    pcAdvance(kPcTickCounts - pcNow() % kPcTickCounts - 200);
    // Repeats PitRead by hand to get between its two bytes. The tick's handler re-arms the channel
    // there, so the low byte is from before the tick and the high byte from after it.
    pcPortOut(0x43, 0x80);
    const uint8_t low = pcPortIn(0x42);
    pcAdvance(400); // the tick comes before the second byte
    const uint8_t high = pcPortIn(0x42);
    const uint16_t torn = static_cast<uint16_t>(high << 8 | low);
    const uint16_t truth = PitRead();
    const int32_t diff = int32_t(torn) - int32_t(truth);
    EXPECT_LE(diff < 0 ? -diff : diff, int32_t(kPcTickCounts));
}

TEST_F(PcHardware, TheRetraceWaitEndsOnTheVirtualClock) {
    // Later rounds begin where the previous wait ended, at the start of a retrace, so they also
    // exercise the loop that waits for a retrace to end.
    for (int i = 0; i < 3; ++i) {
        const uint64_t before = pcNow();
        VgaWaitRetrace();
        EXPECT_GT(pcNow(), before);
    }
}

TEST_F(PcHardware, KeysNeverReachTheBiosDuringTheRunAndDoAfter) {
    ASSERT_TRUE(pcPeek(0x417) & 0x20); // Num Lock on before
    const PcHandler bios9 = pcGetVector(9);
    const PcHandler bios5 = pcGetVector(5);
    InstallKeyboard(2);
    EXPECT_FALSE(pcPeek(0x417) & 0x20);
    pcInjectKey(0x1E);
    // 0x9E is the release of key 0x1E, the same code with the top bit set; the ring keeps presses
    // and releases alike.
    pcInjectKey(0x9E);
    EXPECT_TRUE(pcBiosKeys().empty());
    ASSERT_EQ(KeyboardRingCount(), 2);
    EXPECT_EQ(KeyboardRingAt(0), 0x1E);
    EXPECT_EQ(KeyboardRingAt(1), 0x9E);
    KeyboardRestore();
    EXPECT_TRUE(pcPeek(0x417) & 0x20);
    EXPECT_EQ(pcGetVector(9), bios9);
    EXPECT_EQ(pcGetVector(5), bios5);
    pcInjectKey(0x1E);
    // With its own handler back, the BIOS stores the key again, scan code in the high byte.
    EXPECT_EQ(pcBiosKeys(), std::vector<uint16_t>{0x1E00});
    // The logged state 20h shows that the Num Lock bit was set before the service was called.
    EXPECT_EQ(pcLog().back(), "int 16h function 01h shift state 20h");
}

TEST_F(PcHardware, ModeOneInstallsNoHandlerButStillTurnsNumLockOff) {
    const PcHandler bios9 = pcGetVector(9);
    InstallKeyboard(1);
    // The vector must be untouched while the Num Lock bit still goes off, which separates the two
    // halves of InstallKeyboard.
    EXPECT_EQ(pcGetVector(9), bios9);
    EXPECT_FALSE(pcPeek(0x417) & 0x20);
    KeyboardRestore();
    EXPECT_TRUE(pcPeek(0x417) & 0x20);
}

} // namespace
