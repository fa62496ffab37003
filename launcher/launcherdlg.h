// CLauncherDlg: the launcher's one window - the background picture 133
// stretched over it, the six picture buttons with their tool tips, each
// button's action (launcher/actions.h) carried out with this window as the
// host. It lives for the program's life and is hidden while the updater
// or the outside uninstaller runs (the wait blocks the main thread; the window is shown, not run
// modally, so hiding it ends nothing). It ends with finished(). Main thread only.
#pragma once
#include "launcher/actions.h"
#include "platform/win/spawn.h"

#include <QDialog>
#include <QImage>

#include <string>
#include <vector>

class DBitmapButton;

struct LauncherSetup {
    std::string artFolder; // a DOS path: the pictures and the help file
    LauncherPlaces places;
};

class CLauncherDlg : public QDialog, public LauncherHost {
    Q_OBJECT
  public:
    explicit CLauncherDlg(LauncherSetup setup);
    DBitmapButton* button(int id) const;

    std::optional<std::string> chooseProduct(int action) override;
    int shellOpen(const std::string& target, bool address) override;
    bool openHelp(const std::string& dosPath, int context) override;
    bool startProgram(const std::vector<std::string>& argv) override;
    void waitForProgram() override;
    void setWindowVisible(bool visible) override;
    bool askRemoveSharedFile(const std::string& path) override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    LauncherSetup setup_;
    QImage background_;
    std::vector<DBitmapButton*> buttons_;
    WinProcess program_;
};
