/*
 * Checks message boxes, the console, string loading and process exit without a display. Each keeps
 * state for the whole process, so the tests reset it or take out what they installed; otherwise
 * one test's script, log or hook would reach the next.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/win/console.h"
#include "platform/win/msgbox.h"
#include "platform/win/process.h"
#include "platform/win/strings.h"

TEST(WinMessageBox, HeadlessBoxesAreRecordedAndAnsweredByScriptThenFirstButton) {
    winResetMessageBoxes();
    winScriptMessageBoxAnswer(winIdNo);
    WinMessageBox box;
    box.text = "Overwrite?";
    box.caption = "Save";
    box.buttons = WinButtons::yesNo;
    EXPECT_EQ(winMessageBox(box), winIdNo) << "scripted answer first";
    EXPECT_EQ(winMessageBox(box), winIdYes) << "then the first button";
    box.buttons = WinButtons::retryCancel;
    EXPECT_EQ(winMessageBox(box), winIdRetry);
    ASSERT_EQ(winMessageBoxLog().size(), 3u);
    EXPECT_EQ(winMessageBoxLog()[0].text, "Overwrite?");

    int seen = 0;
    // The comma expression counts the call, then returns the button.
    winSetMessageBoxBackEnd([&](const WinMessageBox&) { return ++seen, winIdCancel; });
    EXPECT_EQ(winMessageBox(box), winIdCancel);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(winMessageBoxLog().size(), 3u) << "an installed back end takes over";
    winSetMessageBoxBackEnd(nullptr);
    winResetMessageBoxes();
}

TEST(WinConsole, HeadlessRingKeepsTheMostRecentMessages) {
    winResetConsole();
    for (size_t i = 0; i < winConsoleRingSize + 5; ++i)
        winConsoleWrite("line " + std::to_string(i));
    auto recent = winConsoleRecent();
    ASSERT_EQ(recent.size(), winConsoleRingSize);
    EXPECT_EQ(recent.front(), "line 5");
    EXPECT_EQ(recent.back(), "line " + std::to_string(winConsoleRingSize + 4));
    winResetConsole();
}

TEST(WinStrings, LoadCopiesFromTheRegisteredTableAndCutsToTheBuffer) {
    winRegisterStringTable([](int id) -> const char* { return id == 7 ? "seven days" : nullptr; });
    char text[6] = "xxxxx";
    // Six bytes hold five characters and the terminator; the result counts only the characters.
    EXPECT_EQ(winLoadString(7, text, sizeof text), 5);
    EXPECT_STREQ(text, "seven");
    // An unknown id must also clear the buffer, which still holds "seven".
    EXPECT_EQ(winLoadString(8, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    winRegisterStringTable(nullptr);
}

TEST(WinProcess, QuitIsRecordedAndExitReachesTheHook) {
    winResetProcess();
    int code = -1;
    EXPECT_FALSE(winQuitPosted(&code));
    winPostQuitMessage(3);
    EXPECT_TRUE(winQuitPosted(&code));
    EXPECT_EQ(code, 3);

    // Throwing is how the hook gets control back from a call that would end the process.
    winSetExitHook([](int c) { throw std::runtime_error("exit " + std::to_string(c)); });
    try {
        winExitProcess(1);
        FAIL() << "the hook should have taken control back";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "exit 1");
    }
    winResetProcess();
    // The reset took the hook out, so this is a real exit; EXPECT_EXIT runs it in a child process.
    EXPECT_EXIT(winExitProcess(4), testing::ExitedWithCode(4), "");
}
