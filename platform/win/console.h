// The debug console: where diagnostic text goes (see console.cpp).
#pragma once

#include <functional>
#include <string>
#include <vector>

// Writes one message (already formatted).
void winConsoleWrite(const std::string& message);

// The window layer installs its console window here; an empty function
// restores the headless form.
using WinConsoleSink = std::function<void(const std::string&)>;
void winSetConsoleSink(WinConsoleSink sink);

// Headless form: each message goes to stderr and into a ring of the most
// recent messages, oldest first.
constexpr size_t winConsoleRingSize = 64;
std::vector<std::string> winConsoleRecent();
void winResetConsole();
