// CONTEXTHELP - the game's context help, as the application filters it: F1
// opens the help file's contents, or, on a highlighted menu item, that
// item's topic; Shift+F1 enters context-help mode (the question-mark
// cursor), in which the next command opens the topic of its id instead of
// being carried out; Esc leaves the mode. While a race runs F1 is the race's
// own key and is left to it. The application owns one; main thread.
#pragma once

#include <QObject>

#include <functional>

class ContextHelp : public QObject {
  public:
    // racing: whether a race has the keys now. Installs itself on the Qt application.
    explicit ContextHelp(std::function<bool()> racing);
    ~ContextHelp() override;

    bool helpMode() const { return helpMode_; }
    // In context-help mode: leaves it, opens the command's topic and answers
    // true (the command is not to run); otherwise false.
    bool TakeCommand(int command);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void enterHelpMode(bool enter);

    std::function<bool()> racing_;
    bool helpMode_ = false;
};
