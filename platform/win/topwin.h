// The top-level windows of this user's running programs, as far as other
// programs may see and ask them things. Our programs register their main
// window in the per-user runtime folder (see instance.h): a record
// "window-<pid>" holds the process's start time, the window's class name and
// its title. The list reads the records of processes still running, the
// newest registration first (the top of the Z order); a record whose process
// is gone, or whose pid now belongs to another process, is dropped.
//
// Requests reach the registered program as signals it turns into bytes on a
// pipe (SIGUSR1: come to the front, SIGUSR2: close as the user would), read
// on its own thread of control through the descriptor winTopWindowRequests
// gives. Only the main thread of a program registers; one window a process.
#pragma once

#include <string>
#include <vector>

struct WinTopWindow {
    int id = 0; // the owning process
    std::string className;
    std::string title;
};

// Registers this process's main window (a second call replaces the record)
// and installs the request signals. False with why when the folder or the
// record cannot be written.
bool winRegisterTopWindow(const std::string& className, const std::string& title, std::string* why);
void winUnregisterTopWindow();
// The read end of the request pipe, -1 before registration.
int winTopWindowRequests();
enum class WinWindowRequest { none, front, close };
// Takes one waiting request from the pipe.
WinWindowRequest winReadTopWindowRequest();

std::vector<WinTopWindow> winTopWindows();
bool winTopWindowExists(int id);
// Shows the window normally and brings it to the front.
bool winBringTopWindowToFront(int id);
// Asks the window to close (its program may ask the user first).
bool winCloseTopWindow(int id);

// The record's text and its reader, bounded (class and title up to 259
// characters each; anything malformed reads as false).
std::string winPackTopWindowRecord(unsigned long long startTime, const std::string& className,
                                   const std::string& title);
bool winParseTopWindowRecord(const std::string& text, unsigned long long& startTime, std::string& className,
                             std::string& title);
