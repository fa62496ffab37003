// The programs' help files (docs/files.md, platform/help): TORVA.HLP and
// PINTORA.HLP in the home folder, TESSEL32.HLP beside the launcher in
// UPDATER/c/CORVAN/UTILS and MERKPat.hlp in the updater's current folder
// UPDATER/c (after the updater sample and the launcher art). Each holds a
// topic for every context number its program asks for.
#pragma once

#include "platform/help/helpfile.h"
#include "tools/mkdata/mkdata.h"

int mkdataHelpFiles(const MkdataPaths& paths, std::FILE* err);
// The four files' contents, in the order above.
HelpFile mkdataGameHelp();
HelpFile mkdataPaintHelp();
HelpFile mkdataLauncherHelp();
HelpFile mkdataUpdaterHelp();
