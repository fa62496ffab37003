// The main window on a small home tree of circuits that are named but not
// built: a test fixture with environment steps that always succeed.
#pragma once

#include "platform/ui/app.h"
#include "platform/win/msgbox.h"
#include "platform/win/process.h"
#include "platform/win/strings.h"
#include "resources/strings.h"
#include "shell/mainwin.h"
#include "sim/tracklist.h"
#include "support/hometree_testing.h"
#include "support/lib.h"

#include <filesystem>

class NoSteps : public EnvironmentSteps {
  public:
    bool initDisplay(int32_t) override { return true; }
    void shutdownDisplay() override {}
    bool openSceneBuffers() override { return true; }
    void closeSceneBuffers() override {}
    bool loadBackgroundRoll() override { return true; }
    void freeBackgroundRoll() override {}
    bool loadFonts() override { return true; }
    void freeFonts() override {}
    bool loadStamps() override { return true; }
    void freeStamps() override {}
};

class MainWindowTree : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        uiQtApp();
        winRegisterStringTable(resStringLookup);
        winResetMessageBoxes();
        winResetProcess();
        trackListReset();
    }
    void TearDown() override {
        trackListReset();
        winResetProcess();
        HomeTree::TearDown();
    }
    // The Millbrook and Lakeview circuits' information files, the library up.
    void twoCircuits() {
        put("c/TRACKS/OVAL/OVAL.txt", "TNAME Millbrook Oval\r\nCITYN Millbrook\r\n");
        put("c/TRACKS/LAKE/LAKE.txt", "TNAME Lakeview Park\r\nCITYN Lakeview\r\n");
        ASSERT_EQ(libInit(), 0);
    }
    // The sample data (TORVA_DATA_DIR, from the build) as the home tree; the
    // test is skipped without it.
    void copySampleData() {
        if (!std::filesystem::exists(TORVA_DATA_DIR "/TRACKS")) GTEST_SKIP() << "no sample data";
        std::filesystem::copy(TORVA_DATA_DIR, host("c"), std::filesystem::copy_options::recursive);
    }
    NoSteps steps;
};
