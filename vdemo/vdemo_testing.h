// A fresh emulated PC, board and engine for each test: the virtual clock,
// which moves only when the test says so.
#pragma once

#include "platform/dos/pc.h"
#include "platform/vlib/vlib.h"
#include "vdemo/engine.h"

#include <gtest/gtest.h>

class VdemoTest : public ::testing::Test {
protected:
    void SetUp() override { powerOn({}); }
    void TearDown() override { engineReset(); }
    void powerOn(PcMachine machine, VlibBoard board = {}) {
        machine.clock = PcClock::Virtual;
        engineReset();
        pcReset(machine);
        vlibReset(board);
    }
};
