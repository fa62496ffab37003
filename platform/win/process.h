// Quitting and ending the process (see process.cpp).
#pragma once

#include <functional>

// Asks the message loop to end with `code`. Headless, the request is only
// recorded; the window layer installs the handler that ends its loop.
void winPostQuitMessage(int code);
using WinQuitHandler = std::function<void(int code)>;
void winSetQuitHandler(WinQuitHandler handler);
// True once a quit was posted (headless form), with its code.
bool winQuitPosted(int* code);

// Ends the process with `code`. A hook (tests) runs first and may throw to
// take control back; when it returns, the process exits.
[[noreturn]] void winExitProcess(int code);
using WinExitHook = std::function<void(int code)>;
void winSetExitHook(WinExitHook hook);

void winResetProcess();
