// Version information of the game's program file.
#pragma once

#include "platform/win/restypes.h"

const ui::VersionInfo& resVersionInfo();
// A string value of the version information by name ("ProductVersion"), or
// null when there is none.
const char* resVersionString(const ui::VersionInfo& info, const char* name);
