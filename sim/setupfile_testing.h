// A home tree with one circuit, "Oval" in TRACKS\OVAL, current, for tests of
// the setup files and their users; the physics, the setup record, the track
// list and the message boxes start and end reset.
#pragma once

#include "platform/win/msgbox.h"
#include "sim/physics.h"
#include "sim/setupfile.h"
#include "sim/tracklist.h"
#include "support/hometree_testing.h"

#include <string>

class SetupHome : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        resetSetup();
        put("c/TRACKS/OVAL/OVAL.txt", "TNAME Oval\r\n");
        ASSERT_EQ(libInit(), 0);
        ASSERT_EQ(trackScanDirs(), 0);
        trackSetCurrent(0);
    }
    void TearDown() override {
        resetSetup();
        HomeTree::TearDown();
    }

    static std::string bytesOf(const SetupRecord& r) {
        std::string s(kSetupRecordBytes, '\0');
        setupRecordToBytes(r, reinterpret_cast<uint8_t*>(s.data()));
        return s;
    }

  private:
    static void resetSetup() {
        physReset();
        setupRecordReset();
        trackListReset();
        winResetMessageBoxes();
    }
};
