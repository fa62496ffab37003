// STARTUP - what the paint program's command line asks for: a car file to
// open, and whether the game started the program (the car file followed by
// the game's marker word), in which case the game is told at close which car
// to take back; and whether the desktop runs with the 256 colours the
// program draws in. No state.
#pragma once

#include <string>
#include <vector>

struct PaintStart {
    std::string gameCarPath;   // the car file to open, or empty
    bool startedByGame = false;
    std::string invalidFile;   // a named file that is not a ".car" file, or empty
};

// words: the program's words after its own options, the program first.
// Two or three words name a file; only ".car" (any case) is taken, and with
// exactly three the third must be the marker word in its exact case.
PaintStart paintParseCommandLine(const std::vector<std::string>& words);

// The display's "BitsPerPixel" setting (HKEY_CURRENT_CONFIG\Display\Settings,
// the registry stand-in under the system root): true to go on. The text "8"
// with its NUL goes on silently; another value is refused with "Pintora
// requires your system to be in 256 color mode."; a setting that cannot be
// read is told ("Unable to detect color depth.") and the program goes on.
bool paintCheckColorDepth();
