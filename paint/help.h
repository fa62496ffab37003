// HELP - the paint program's context help: F1 asks for the help file's
// index; Shift+F1 enters help mode, in which the next command asks for its
// own topic (the command id) instead of being carried out, and Escape leaves
// it. There is no help viewer on this system, so each request is recorded
// and told in the main frame's status line. The frame owns one; main thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class PaintHelp {
  public:
    struct Call {
        std::string file; // the help file, empty when no path could be made
        int32_t topic;    // the command's context number, or kIndex
        bool operator==(const Call&) const = default;
    };
    static constexpr int32_t kIndex = 0;
    // "PINTORA.HLP" in the home folder.
    static constexpr char kFileName[] = "PINTORA.HLP";

    void setFile(std::string file) { file_ = std::move(file); }
    bool helpMode() const { return helpMode_; }
    void EnterHelpMode() { helpMode_ = true; }
    void LeaveHelpMode() { helpMode_ = false; }
    void Index();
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
