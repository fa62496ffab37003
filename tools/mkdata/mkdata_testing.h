// A home tree holding the generated sample data on drive C, with the file
// layers started afresh on it (the generator uses them itself), for tests of
// what reads the generator's output the way the game does.
#pragma once

#include "support/hometree_testing.h"
#include "tools/mkdata/circuits_testing.h"
#include "tools/mkdata/mkdata.h"

#include <cstdio>

class GeneratedHome : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        ASSERT_EQ(mkdataRun(mkdataSamplePaths(host("c").string()), stderr), 0);
        resetModules();
        fsMapDrive(kDriveC, host("c").string());
        ASSERT_TRUE(fsSetCurrentDrive(kDriveC));
        ASSERT_EQ(libInit(), 0);
    }
};
