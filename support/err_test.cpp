/*
 * Drives the error calls and reads back what the platform layer recorded: boxes shown, a posted
 * quit code, console lines. Fixture tests start and end with those records emptied, so counts and
 * indexes refer to one test's own calls. The flag test clears the flag itself, and the
 * process-ending assertion is run in a child process.
 */
#include "support/err.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/console.h"
#include "platform/win/msgbox.h"
#include "platform/win/process.h"
#include "platform/win/strings.h"
#include "resources/strings.h"
#include "support/netsvc.h"
#include "support/netsvc_fake.h"

namespace {

class Err : public ::testing::Test {
  protected:
    void SetUp() override {
        // Needed before any box test: errBox and errFatalBox load their text and caption by id.
        winRegisterStringTable(resStringLookup);
        winResetMessageBoxes();
        winResetProcess();
        winResetConsole();
        errClear();
    }
    void TearDown() override {
        // A test may have installed a RecordingNet local to its body, which is destroyed by now,
        // so the pointer must not stay set.
        netSetServices(nullptr);
        winResetMessageBoxes();
        winResetProcess();
        winResetConsole();
    }
};

} // namespace

TEST(ErrFlag, StaysRaisedUntilCleared) {
    errClear();
    errReport("note", "TEST", 1, 0);
    EXPECT_EQ(errFlag, 0) << "a note with isError 0 leaves no trace";
    errReport("failure", "TEST", 2, 1);
    errReport("note", "TEST", 3, 0);
    EXPECT_EQ(errFlag, 1) << "later notes do not clear the flag";
    errClear();
    EXPECT_EQ(errFlag, 0);
}

TEST(ErrAssert, EndsTheProgramWithTheTextAndAFailureStatus) {
    // The pattern is matched against the child's stderr, where the box appears as caption, colon,
    // text.
    EXPECT_EXIT(errAssertFail("mem != NULL", "FGMEM", 12), testing::ExitedWithCode(EXIT_FAILURE),
                "Assertion Failure: Assertion mem != NULL failed:  FGMEM @12");
}

TEST_F(Err, AssertionShowsAnUnownedErrorBoxBeforeTheExit) {
    // errAssertFail never returns; throwing from the exit hook brings control back here, with the
    // box log still readable.
    winSetExitHook([](int code) { throw code; });
    try {
        errAssertFail("x > 0", "TEST", 7);
    } catch (int code) {
        EXPECT_NE(code, 0);
    }
    ASSERT_EQ(winMessageBoxLog().size(), 1u);
    const WinMessageBox& box = winMessageBoxLog()[0];
    EXPECT_EQ(box.text, "Assertion x > 0 failed:  TEST @7");
    EXPECT_EQ(box.caption, "Assertion Failure");
    EXPECT_FALSE(box.ownedByActiveWindow);
    EXPECT_EQ(box.icon, WinIcon::error);
}

TEST_F(Err, BoxesTakeTheirTextsAndCaptions) {
    RecordingNet net;
    netSetServices(&net);
    int code = 0;

    errBox(idsLibraryInitFailed);
    EXPECT_FALSE(winQuitPosted(&code)) << "errBox does not quit";
    errFatalBox(idsLibraryInitFailed);
    ASSERT_TRUE(winQuitPosted(&code));
    EXPECT_NE(code, 0) << "a fatal box ends the program with a failure status";
    EXPECT_TRUE(net.calls().empty());
    errorBox("The saved game could not be read.");
    EXPECT_EQ(net.calls(), std::vector<std::string>{"mpStatusClose"})
        << "the status box goes first";

    const auto& log = winMessageBoxLog();
    ASSERT_EQ(log.size(), 3u);
    // Entries 0 and 1 come from errBox and errFatalBox, which share stringBox; entry 2 is
    // errorBox.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(log[i].text, "The library system could not be initialized.");
        EXPECT_EQ(log[i].caption, resStringLookup(idsGameTitle));
        EXPECT_TRUE(log[i].ownedByActiveWindow);
        EXPECT_FALSE(log[i].systemModal);
    }
    EXPECT_EQ(log[2].caption, "Error");
    EXPECT_TRUE(log[2].systemModal);
    EXPECT_FALSE(log[2].ownedByActiveWindow);
    EXPECT_EQ(log[2].icon, WinIcon::error);
}

TEST_F(Err, DebugTextGoesToTheConsoleCutAt255) {
    dbgPrintf("sound: %d buffers", 4);
    // The 256-byte buffer keeps 255 of the 300 characters plus the terminator.
    dbgPrintf("%s", std::string(300, 'x').c_str());
    dbgLog("discarded %d", 1);
    auto lines = winConsoleRecent();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "sound: 4 buffers");
    EXPECT_EQ(lines[1], std::string(255, 'x'));
}
