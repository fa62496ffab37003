// torvaApp: the game's application object. It makes the main window and,
// for tests and tools, can take the main window's picture once it is shown
// and end the program.
#pragma once

#include "platform/ui/app.h"
#include "shell/mainwin.h"

#include <string>

class torvaApp : public TApplication {
  public:
    explicit torvaApp(EnvironmentSteps& steps);
    ~torvaApp() override;

    void InitMainWindow() override;

    // Once the main window is shown: write its picture as PNG to path and
    // quit (status 0, or 1 when the file cannot be written).
    void ScreenshotOnShow(const std::string& path) { screenshot_ = path; }

    torvaWindow* MainWindow() const { return window_; }
    // Dialog layout: 999 for dialog base units of 8 x 16, else 666.
    int ScreenLayout() const { return screenLayout_; }

  private:
    EnvironmentSteps& steps_;
    torvaWindow* window_ = nullptr;
    std::string screenshot_;
    int screenLayout_ = 999;
};
