/*
 * Runs the engine's services on an emulated PC and checks return codes, context and machine state.
 * The timer tests move the emulated clock by hand and compare the seconds reported; the memory
 * tests follow the running total, the block header and the DPMI figures. The start-up tests power
 * the machine on afresh for each case, start the engine and stop it again, since a start can leave
 * hooks behind even when it fails.
 */
#include "vdemo/engine.h"

#include "platform/dos/dpmi.h"
#include "vdemo/vdemo_testing.h"

#include <cmath>
#include <cstring>

namespace {

using Engine = VdemoTest;

// Reads the word in front of the block directly, so the layout is checked without the engine's own
// reader.
uint32_t header(void* block) {
    uint32_t word;
    std::memcpy(&word, static_cast<uint8_t*>(block) - 4, 4);
    return word;
}

TEST_F(Engine, TimerSecondsOnTheEmulatedTimer) {
    ASSERT_EQ(StartEngine(131, 1, 0, 0), kEngineOk);
    // The first readings only set the starting points of the two slots, so their results are
    // dropped.
    GetTimerSeconds(0);
    GetTimerSeconds(-1);
    pcAdvance(5);
    EXPECT_EQ(GetTimerSeconds(0), 0.0f); // under 12 counts: nothing yet
    pcAdvance(20);
    // The 5 counts returned as 0 were not lost: the slot kept its start, and 5 + 20 = 25 counts
    // come out now.
    EXPECT_NEAR(GetTimerSeconds(0), 25 / 1193180.0, 2e-6); // the short interval was kept
    // 0.1 s across ticks, within one tick period.
    pcAdvance(kPcTimerHz / 10);
    EXPECT_NEAR(GetTimerSeconds(0), 0.1, 1.0 / 18.2);
    // Slot -1 was last read before all of it.
    EXPECT_NEAR(GetTimerSeconds(-1), 0.1 + 25 / 1193180.0, 1.0 / 18.2);
    // -7 and 3 lie just outside the two ends of the slot range.
    for (int32_t slot : {-7, 3, 100, -1000}) EXPECT_EQ(GetTimerSeconds(slot), 0.0f) << slot;
    StopEngine(1);
}

TEST_F(Engine, TimerSecondsAddUpOverManyTicks) {
    ASSERT_EQ(StartEngine(131, 1, 0, 0), kEngineOk);
    GetTimerSeconds(0);
    double sum = 0;
    for (int i = 0; i < 300; ++i) {
        // A sixtieth of a second is shorter than a tick, so some readings see a tick and others
        // none. The tolerance of one tick covers the whole sum of 300, so errors must not pile up.
        pcAdvance(kPcTimerHz / 60);
        sum += GetTimerSeconds(0);
    }
    EXPECT_NEAR(sum, 5.0, 1.0 / 18.2);
    StopEngine(1);
}

TEST_F(Engine, AllocAndFree) {
    const int32_t base = EngineAllocatedTotal();
    EXPECT_EQ(EngineAlloc(0), nullptr);
    EXPECT_EQ(EngineAlloc(-5), nullptr);
    EXPECT_EQ(EngineAlloc(0x1000000), nullptr);
    auto* block = static_cast<uint8_t*>(EngineAlloc(100));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    // 116 is the 100 bytes asked for plus the 16-byte prefix.
    EXPECT_EQ(header(block), 0xC0000000u | 116);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 0) << i;
    EXPECT_EQ(EngineAllocatedTotal(), base + 116);
    int foreign = 0;
    EXPECT_EQ(EngineFree(&foreign), -1);
    // An address inside a live block is refused too, as only the start of a block is in the set.
    EXPECT_EQ(EngineFree(block + 1), -1);
    EXPECT_EQ(EngineAllocatedTotal(), base + 116);
    EXPECT_EQ(EngineFree(block), 0);
    EXPECT_EQ(EngineFree(block), -1); // twice
    EXPECT_EQ(EngineFree(nullptr), 0);
    EXPECT_EQ(EngineAllocatedTotal(), base);
}

TEST_F(Engine, StartCodes) {
    struct Case {
        const char* why;
        bool fpu;
        bool board;
        int32_t mode;
        int32_t minimum;
        int32_t code;
    };
    const Case cases[] = {
        {"ready", true, true, 131, 0, kEngineOk},
        {"no coprocessor", false, true, 131, 0, kEngineNoFpu},
        {"mode 0 before any mode", true, true, 0, 0, kEngineNoMode},
        {"more memory asked than free", true, true, 131, 0x7FFFFFFF, kEngineLowMemory},
        {"no board", true, false, 131, 0, kEngineFailed},
        {"a mode the engine lacks", true, true, 77, 0, kEngineFailed},
    };
    for (const Case& c : cases) {
        PcMachine machine;
        machine.fpu = c.fpu;
        powerOn(machine, VlibBoard{c.board});
        // Timer and keyboard hooks are asked for in every case, so the StopEngine below has
        // something to undo after the failures that come later than the coprocessor check.
        EXPECT_EQ(StartEngine(c.mode, 1, 2, c.minimum), c.code) << c.why;
        if (c.code == kEngineNoFpu) {
            EXPECT_EQ(EngineAllocatedTotal(), 0) << c.why;
        }
        StopEngine(1);
        EXPECT_EQ(pcVideoMode(), 3) << c.why;
        EXPECT_FALSE(vlibChipRunning()) << c.why;
    }
}

TEST_F(Engine, TheModeTable) {
    const struct {
        int32_t mode, width, height, bits;
        bool board; // the board's surface takes the size
    } modes[] = {
        {19, 320, 200, 8, false},    {128, 512, 384, 16, true},  {130, 640, 480, 16, true},
        {131, 1024, 768, 16, true},  {136, 565, 384, 16, false}, {139, 800, 600, 16, false},
        {165, 640, 480, 16, false},
    };
    for (const auto& m : modes) {
        powerOn({});
        ASSERT_EQ(StartEngine(m.mode, 0, 0, 0), kEngineOk) << m.mode;
        const EngineContext& c = engineContext();
        EXPECT_EQ(c.screenWidth, m.width) << m.mode;
        EXPECT_EQ(c.screenHeight, m.height) << m.mode;
        EXPECT_EQ(c.screenBits, m.bits) << m.mode;
        // Modes without the board must show width 0, even right after a case that used it.
        EXPECT_EQ(vlibWidth(), m.board ? m.width : 0) << m.mode;
        StopEngine(1);
    }
}

TEST_F(Engine, StopRestoresTheVectorsAndSetsTextMode) {
    // Vectors 0x1C and 9 must change and come back; 5 is compared only after the stop.
    const PcHandler tick = pcGetVector(0x1C), key = pcGetVector(9), print = pcGetVector(5);
    ASSERT_EQ(StartEngine(131, 1, 2, 0), kEngineOk);
    EXPECT_NE(pcGetVector(0x1C), tick);
    EXPECT_NE(pcGetVector(9), key);
    EXPECT_EQ(engineContext().screenWidth, 1024);
    EXPECT_EQ(engineContext().screenBits, 16);
    StopEngine(1);
    EXPECT_EQ(pcGetVector(0x1C), tick);
    EXPECT_EQ(pcGetVector(9), key);
    EXPECT_EQ(pcGetVector(5), print);
    // rfind with position 0 tests for a prefix. The last entry must be the keyboard's, because
    // StopEngine restores the keyboard after it has set text mode.
    EXPECT_EQ(pcLog().back().rfind("int 16h", 0), 0u);
    EXPECT_EQ(pcVideoMode(), 3);
}

TEST_F(Engine, ModeZeroKeepsTheModeSet) {
    ASSERT_EQ(StartEngine(131, 0, 0, 0), kEngineOk);
    StopEngine(0);
    EXPECT_EQ(StartEngine(0, 0, 0, 0), kEngineOk);
    EXPECT_EQ(engineContext().screenWidth, 1024);
    StopEngine(1);
}

TEST_F(Engine, TheConventionalProbeEnds) {
    // The selector's 4 bytes keep a request for the whole pool from fitting, hence one step of
    // 4096 less.
    EXPECT_EQ(MemoryInit(), int32_t((kDpmiPoolEnd - kDpmiPoolStart - 4096) / 4096 * 4096));
    const uint32_t a = DosAlloc(1000);
    ASSERT_NE(a, 0u);
    EXPECT_LT(a, 0xA0000u);
    EXPECT_EQ(DosFree(a), 0);
    // DosFree keeps no list of its own, so this -1 rests on the DPMI host refusing a selector
    // already released.
    EXPECT_EQ(DosFree(a), -1);
    dpmiReset({1000, 8000, true});
    MemoryInit();
    int32_t dos, physical, virt;
    MemoryInfo(&dos, &physical, &virt);
    EXPECT_EQ(physical, 1000 * 4096);
    EXPECT_EQ(virt, 7000 * 4096);
}

} // namespace
