// The debug console window: a plain top-level window of class "KestErrors"
// titled "Kestcar Errors", made at 200,200 with 400 x 200 pixels on the
// first message, below the other windows and without taking the focus.
// Each message scrolls what is shown up by two lines of the
// fixed font and is drawn word-wrapped into the bottom two lines. The
// pixels are kept, so a repaint shows the same text. Main thread only.
#pragma once

#include <QImage>
#include <string>

class TWindow;

// Writes one message into the console window, making it when needed.
void uiConsoleWrite(const std::string& message);
// The console window, null before the first message.
TWindow* uiConsoleWindow();
// Closes and forgets the window.
void uiConsoleClose();
