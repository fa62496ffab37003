// The launcher's buttons and what each does. The table names every button
// (its id, its caption - also its pictures' name stem - and its tool tip);
// launcherAction carries out one button's action through a LauncherHost,
// the window and desktop behind it (the real window, or a recording fake).
// Plain functions, main thread only.
#pragma once
#include <optional>
#include <string>
#include <vector>

enum LauncherButtonId : int {
    kButtonUpdate = 1001,
    kButtonUninstall = 1002,
    kButtonSupport = 1003,
    kButtonWeb = 1004,
    kButtonQuit = 2,
    kButtonReadme = 1005,
};

struct LauncherButton {
    int id;
    const char* caption;
    const char* tip;
};
inline constexpr LauncherButton kLauncherButtons[] = {
    {kButtonUpdate, "UPDATE", "Check the Internet for Patches, Updates and Enhancements to your products."},
    {kButtonUninstall, "UNINSTALL", "Remove a product from your system."},
    {kButtonSupport, "SUPPORT", "View Phone Numbers for Technical Support and Customer Service"},
    {kButtonWeb, "WEB", "Visit us on the World Wide Web."},
    {kButtonQuit, "QUIT", "Exit Corvan Utilities"},
    {kButtonReadme, "README", "View the readme for a selected product."},
};

inline constexpr char kLauncherCaption[] = "Corvan Utilities";

class LauncherHost {
  public:
    virtual ~LauncherHost() = default;
    // The product chooser for action (launcher/chooser.h): the chosen
    // entry's folder or address, nothing after Cancel.
    virtual std::optional<std::string> chooseProduct(int action) = 0;
    // Opens a document (a host path) or a web address with the desktop's
    // handler: above 32 on success, as the shell answers.
    virtual int shellOpen(const std::string& target, bool address) = 0;
    virtual bool openHelp(const std::string& dosPath, int context) = 0;
    // A program started from its argument vector (the updater, the outside
    // uninstaller): false when it cannot be (nothing else happens); then
    // waited for, however long it runs.
    virtual bool startProgram(const std::vector<std::string>& argv) = 0;
    virtual void waitForProgram() = 0;
    virtual void setWindowVisible(bool visible) = 0;
    // Dialog 131 on a shared library no product counts on any more: Yes
    // removes it.
    virtual bool askRemoveSharedFile(const std::string& path) = 0;
};

struct LauncherPlaces {
    std::string webAddress; // the publisher's site
    std::string helpFile;   // a DOS path
    std::vector<std::string> updater; // argument vector; empty when none was found
};

enum class LauncherOutcome { stay, close };

LauncherOutcome launcherAction(int id, LauncherHost& host, const LauncherPlaces& places);

// A read-me name that stays inside its product folder: one plain file name.
bool launcherPlainFileName(const std::string& name);
// A web address the desktop may open: http or https only.
bool launcherWebAddress(const std::string& address);
