// The launcher's window as its actions meet it, for tests: every call
// recorded as a line of text, every answer as the test sets it.
#pragma once

#include "launcher/actions.h"

#include <optional>
#include <string>
#include <vector>

// Stands in for the window when a test calls launcherAction: the calls list shows what was asked
// of the host and in which order, while the answer fields steer the path taken. Calls add up
// across actions, so a test that runs several clears the list in between.
struct RecordingHost : LauncherHost {
    // Empty until a test sets it, which is the answer the real window gives for a cancelled
    // chooser.
    std::optional<std::string> chosen;
    int shellAnswer = 42;
    bool helpOpens = true, programStarts = true, sharedAnswer = false;
    std::vector<std::string> calls;

    std::optional<std::string> chooseProduct(int action) override {
        calls.push_back("choose " + std::to_string(action));
        return chosen;
    }
    int shellOpen(const std::string& target, bool address) override {
        calls.push_back((address ? "address " : "document ") + target);
        return shellAnswer;
    }
    bool openHelp(const std::string& dosPath, int context) override {
        calls.push_back("help " + dosPath + " " + std::to_string(context));
        return helpOpens;
    }
    bool startProgram(const std::vector<std::string>& argv) override {
        // Words are joined with single blanks, so the line does not show where a word containing a
        // blank begins or ends.
        std::string call = "start";
        for (const std::string& word : argv) call += " " + word;
        calls.push_back(call);
        return programStarts;
    }
    void waitForProgram() override { calls.push_back("wait"); }
    void setWindowVisible(bool visible) override { calls.push_back(visible ? "show" : "hide"); }
    bool askRemoveSharedFile(const std::string& path) override {
        calls.push_back("ask " + path);
        return sharedAnswer;
    }
};
