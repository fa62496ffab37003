// The product chooser: the installed products that qualify for one of the
// launcher's actions, from the registry key per product and the folders
// under CORVAN.INI [CorvanDirs] (the traces updater/products reads), and
// the dialog that offers them. chooserEntries is plain data over the
// registry and the DOS drives; CProductChooserDlg shows its list, or its
// message and ends with Cancel when nothing is usable. Main thread only.
#pragma once
#include <QDialog>

#include <string>
#include <vector>

class QListWidget;

enum ChooserAction : int { kChooseUninstall = 1001, kChooseWebPage = 1002, kChooseReadme = 1003 };

struct ChooserEntry {
    std::string title;
    std::string data; // the product folder without a trailing backslash, or the web address
};

struct ChooserList {
    std::vector<ChooserEntry> entries;
    std::vector<std::string> messages; // shown in order before the list, "Corvan Utilities" boxes
    bool usable = false;               // false: the dialog ends with Cancel after the messages
};

std::string chooserPrompt(int action);
// webAddress: the publisher's site, offered first for the web action.
ChooserList chooserEntries(int action, const std::string& webAddress);

class CProductChooserDlg : public QDialog {
    Q_OBJECT
  public:
    CProductChooserDlg(int action, const std::string& webAddress, QWidget* parent = nullptr);
    // Shows the messages; Cancel without showing the dialog when nothing is usable.
    int exec() override;
    const std::string& result() const { return result_; } // empty after Cancel
    const std::string& chosenTitle() const { return title_; }
    void choose(int row); // OK on row (a double click, or OK with it selected)

  private:
    ChooserList list_;
    QListWidget* box_;
    std::string result_, title_;
};
