// HELP - the paint program's context help: F1 asks for the help file's
// index, or, on a highlighted menu item, for that item's topic; Shift+F1
// enters help mode, in which the next command asks for its own topic (the
// command id) instead of being carried out, and Escape leaves it. The Help
// menu's items ask for their topics. Each request opens the help engine's
// window, is recorded and is told in the main frame's status line. The
// frame owns one; main thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class PaintHelp {
  public:
    struct Call {
        std::string file; // the help file, empty when no path could be made
        int32_t topic;    // the command's context number, kIndex or kContents
        bool operator==(const Call&) const = default;
    };
    static constexpr int32_t kIndex = 0, kContents = -1;
    // The pit crew window's buttons have topics of their own: their ids
    // (slots 1800 and up, helmet parts 1830 and up, suits 1900 and up) are
    // other commands' topics too.
    static constexpr int32_t kCrewColoursTopic = 11800, kHelmetTopic = 11830, kCrewSuitsTopic = 11900;
    // "PINTORA.HLP" in the home folder.
    static constexpr char kFileName[] = "PINTORA.HLP";

    void setFile(std::string file) { file_ = std::move(file); }
    bool helpMode() const { return helpMode_; }
    void EnterHelpMode() { helpMode_ = true; }
    void LeaveHelpMode() { helpMode_ = false; }
    void Index();
    // Asks for a topic (kIndex: the index, kContents: the contents).
    void Topic(int32_t topic);
    // In help mode: leaves it, asks for the command's topic and answers true
    // (the command is not to run); otherwise false.
    bool TakeCommand(int32_t command);
    const std::vector<Call>& calls() const { return calls_; }
    // The status line's text of the last request.
    std::string LastRequest() const;

  private:
    std::string file_;
    bool helpMode_ = false;
    std::vector<Call> calls_;
};

// The Help menu's items that ask for help, in menu order (a separator after
// the first): the command, the item's text, its hint and its topic.
struct PaintHelpItem {
    int32_t command;
    const char* text;
    const char* hint;
    int32_t topic;
};
const std::array<PaintHelpItem, 4>& paintHelpItems();
