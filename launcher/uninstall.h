// The launcher's uninstaller. A product installed by the outside installer
// is handed to the outside uninstaller with its log; any other product is
// removed by reading its CORVAN.INF as the install script it was installed
// with: the start-menu shortcuts the script made go (those marked /R stay,
// and those of programs inside the product folder unless marked /D), then
// the product folder with everything in it. Shared system libraries are
// counted off the registry's SharedDLLs list and removed only when no
// product counts on them and the user agrees; files that cannot go now go
// at the next start (WININIT.INI, updater/patch.h).
//
// What may be removed: only a folder that holds the product's CORVAN.INF,
// never a drive's root, the home folder, or a folder holding the Windows
// folder; links are removed, never what they point to; shortcut and group
// names are plain names. Paths are DOS paths (platform/fs). Main thread only.
#pragma once

#include <functional>
#include <string>

// The user's answer to dialog 131 about a shared library: true removes it.
using SharedFileQuestion = std::function<bool(const std::string& path)>;

struct RemovalResult {
    int left = 0; // files and folders neither removed nor scheduled
};

// Each is 1 when the item is gone or scheduled to go, else 0.
int RemoveFile(const std::string& path, const SharedFileQuestion& ask);
int RemoveFolderTree(const std::string& folder, const SharedFileQuestion& ask, RemovalResult& result);
int RemoveShortcut(const std::string& name, const std::string& group, const SharedFileQuestion& ask);
void RemoveProductScripted(const std::string& corvanInf, const std::string& languageInf,
                           const SharedFileQuestion& ask, RemovalResult& result);

// Why folder (without a trailing backslash) may not be removed, empty when
// it may.
std::string uninstallRefusal(const std::string& folder);

inline constexpr char kSharedLibraries[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
