// Menus of the game by resource id.
#pragma once

#include "platform/win/restypes.h"

// The menu with that id, or null.
const ui::MenuTemplate* resMenu(int id);
