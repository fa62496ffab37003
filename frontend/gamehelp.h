// GAMEHELP - the game's help file, TORVA.HLP in the home folder, opened
// through the help engine by the Help menu, F1 and the dialogs' Help
// buttons. No state of its own; main thread.
#pragma once

#include "platform/help/help.h"

#include <cstdint>
#include <string>

inline constexpr char kGameHelpFileName[] = "TORVA.HLP";
// The Help button of the game's dialogs.
inline constexpr int kIdHelpButton = 9;

// The home folder's TORVA.HLP as a DOS path.
std::string gameHelpFile();
// Opens it at what command asks; false (after the engine's box) when it cannot.
bool gameHelp(HelpCommand command, int32_t context = 0);
