// A home tree for the tests of the connection settings and their dialogs:
// the archives open, the connection settings at their defaults and no
// message box recorded, before and after each test.
#pragma once

#include "multiplayer/serial.h"
#include "platform/win/msgbox.h"
#include "support/hometree_testing.h"
#include "support/lib.h"

class ConnectionHome : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        ASSERT_EQ(libInit(), 0);
        connectionSettings() = ConnectionSettings{};
        winResetMessageBoxes();
    }
    void TearDown() override {
        connectionSettings() = ConnectionSettings{};
        winResetMessageBoxes();
        HomeTree::TearDown();
    }
};
