// torvaApp: the game's application object. It makes the main window and,
// for tests and tools, can take the main window's picture once it is shown
// and end the program.
#pragma once

#include "platform/ui/app.h"
#include "shell/mainwin.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The class name other programs see the game's main window by (the updater
// looks for "VorWin" in it).
inline constexpr char kGameWindowClass[] = "VorWinMain";

// Help > About.
inline constexpr int kCmHelpAbout = 2009;
// Help > Contents and Help > Using help.
inline constexpr int kCmHelpContents = 2001;
inline constexpr int kCmHelpUsing = 2002;

class torvaApp : public TApplication {
  public:
    explicit torvaApp(EnvironmentSteps& steps);
    ~torvaApp() override;

    void InitMainWindow() override;
    // The close sequence (see closing.h) over the game's own steps.
    bool CanClose() override;
    // Context help takes the command while its mode is on.
    bool ProcessAppCommand(int id) override;
    const class ContextHelp& Help() const { return *help_; }

    // Once the main window is shown: write its picture as PNG to path and
    // quit (status 0, or 1 when the file cannot be written).
    void ScreenshotOnShow(const std::string& path) { screenshot_ = path; }
    // The intro plays while the main window is made: on the first start of
    // the game on its home tree (no option file read yet), when someone can
    // end it.
    void PlayIntroAtStart(bool on) { introAtStart_ = on; }

    // The files of a command line (word 0 is the program): each is classified
    // and its full path kept as the saved game, garage setup or controls file
    // (a later one of a kind replaces an earlier one); an unknown or missing
    // one gets a warning box captioned "Command Line".
    void TakeCommandLine(const std::vector<std::string>& words);
    const std::string& CommandLineSavedGame() const { return savedGamePath_; }
    const std::string& CommandLineSetup() const { return setupPath_; }
    const std::string& CommandLineControls() const { return controlsPath_; }

    // Serves command lines handed over by later copies on this home tree,
    // arriving on the socket fd.
    void ListenForHandedCommandLines(int fd, std::function<std::vector<std::string>()> receive);

    // Serves what other programs ask of the registered main window (see
    // platform/win/topwin.h): to come to the front, or to close as File >
    // Exit would.
    void ServeWindowRequests(int fd);

    torvaWindow* MainWindow() const { return window_; }
    // Dialog layout: 999 for dialog base units of 8 x 16, else 666.
    int ScreenLayout() const { return screenLayout_; }

  private:
    EnvironmentSteps& steps_;
    std::unique_ptr<class CloseSteps> closeSteps_;
    std::unique_ptr<class ContextHelp> help_;
    torvaWindow* window_ = nullptr;
    std::string screenshot_;
    std::string savedGamePath_, setupPath_, controlsPath_;
    class QSocketNotifier* handed_ = nullptr;
    class QSocketNotifier* requests_ = nullptr;
    int screenLayout_ = 999;
    bool introAtStart_ = false;
};
