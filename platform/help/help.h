// HELP - the help engine the programs call: opens a help file (a host path)
// at its contents, a context number, its index or the page on using help, in
// the program's one help window (made on first use, reused after). The file
// is read again at each call, so the window shows the file as it is now. A
// file that is missing or not a valid help file gets the engine's own error
// box and nothing else happens. Main thread, with a Qt application.
#pragma once

#include <cstdint>
#include <string>

class HelpWindow;
class QMenu;

enum class HelpCommand { contents, context, index, helpOnHelp };

// Shows the window at what command asks (context: its topic); false when
// the file could not be used.
bool helpOpen(const std::string& file, HelpCommand command, int32_t context = 0);
// Closes the help window, if open.
void helpQuit();
// The help window while it is open, else null.
HelpWindow* helpWindow();
// F1 on a menu, with the program in its help mode: the menus close and the
// highlighted item is chosen, so that its command asks for its topic. On a
// sub-menu's title, or with nothing highlighted, nothing happens: help mode
// waits for the next command.
void helpChooseHighlightedItem(QMenu* menu);
