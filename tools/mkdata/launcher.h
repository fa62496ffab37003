// The launcher's pictures (docs/launcher.md): the background 133, each
// button's up and down pictures (caption + "U", caption + "D") and the
// window icon 129, as 8-bit BMP files with their own colour tables in the
// launcher's folder UPDATER/c/CORVAN/UTILS (after the updater sample).
#pragma once

#include "tools/mkdata/mkdata.h"

int mkdataLauncherArt(const MkdataPaths& paths, std::FILE* err);
