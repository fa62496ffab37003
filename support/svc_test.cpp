/*
 * Checks that the net and shell service accessors answer with defaults until a fake is installed
 * and again after nullptr is set, and that slot validation respects its bounds.
 */
#include <gtest/gtest.h>

#include "support/netsvc.h"
#include "support/netsvc_fake.h"
#include "support/shellsvc.h"
#include "support/shellsvc_fake.h"

TEST(NetServices, SinglePlayHasNoSessionThread) {
    netSetServices(nullptr);
    EXPECT_FALSE(netSvc().onSessionThread());
    mpStatusClose();  // nothing to close
}

TEST(NetServices, InstalledFakeReceivesCallsAndNullRestoresSinglePlay) {
    RecordingNet fake;
    fake.sessionThread = true;
    netSetServices(&fake);
    mpStatusClose();
    EXPECT_TRUE(netSvc().onSessionThread());
    EXPECT_EQ(fake.calls(), (std::vector<std::string>{"mpStatusClose"}));
    // The fake is a local, so it is uninstalled before it goes out of scope.
    netSetServices(nullptr);
    EXPECT_FALSE(netSvc().onSessionThread());
}

TEST(NetServices, SlotCheckAcceptsOnlyCarsOfTheField) {
    struct Row { int32_t slot, count; bool ok; };
    // Slot 40 of 41 is refused although it is below the count, so a fixed limit of 40 slots
    // applies too.
    for (Row r : {Row{0, 1, true}, Row{19, 20, true}, Row{20, 20, false}, Row{-1, 20, false},
                  Row{40, 41, false}, Row{39, 40, true}}) {
        EXPECT_EQ(netSlotValid(r.slot, r.count), r.ok) << r.slot << " of " << r.count;
    }
}

TEST(ShellServices, DefaultsUntilTheShellInstallsItsOwn) {
    shellSetServices(nullptr);
    EXPECT_EQ(shellSvc().isRacing(), 0);
    RecordingShell shell;
    shell.racing = 1;
    shellSetServices(&shell);
    EXPECT_EQ(shellSvc().isRacing(), 1);
    shellSetServices(nullptr);
}
