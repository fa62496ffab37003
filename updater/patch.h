// The patch-script engine, `PatchRunner`: unpacks an update archive with the
// command interpreter named by COMSPEC, reads the script "MERKPat.inf" it
// holds, copies each listed file to its destination when the new file's
// version is higher, schedules files in use for replacement at the next
// start, runs the script's program, deletes what it unpacked and records the
// new patch level in the product's CORVAN.INF.
//
// Script: [Files] File1..n = "source destination" (a blank, else a tab,
// between), destinations may start with *DESTDIR, *WINDOWSDIR, *SYSTEMDIR or
// *CORVANDIR; [Run] RunEXE and Wait (default 1); [Info] PatchVersion.
//
// Safety: an unpacker that fails, a missing script, a source or program
// path that is absolute or climbs with "..", a *CORVANDIR the base does not
// hold, a copy or program that fails - each makes the update a failure, and
// after a failure no patch level is written. A file is replaced through a
// temporary copy renamed over it, so a failed copy keeps the old file.
#pragma once

#include "updater/products.h"

#include <string>

// Set when a file could not be replaced in place; never cleared.
bool updaterRebootPending();
void resetRebootFlag();

// The destination folder of a script entry (always with a trailing
// backslash), or empty when *CORVANDIR's base holds no "CORVAN". Creates
// every level when the destination names a folder (holds a backslash).
std::string ExpandDestination(const std::string& destination, const std::string& base);

// A [Files] value split into its source and destination (the destination
// starts at the first blank, else the first tab). False when either is empty
// or the source is not a path inside the patch folder.
bool splitPatchEntry(const std::string& entry, std::string& source, std::string& destination);
// A path a script may name: relative, and never above its folder.
bool patchPathConfined(const std::string& path);

class PatchRunner {
  public:
    // 1: the files are unpacked already in the folder the record's local
    // file names; 2: the local file is an archive to unpack first.
    explicit PatchRunner(int mode = 2) : mode_(mode) {}

    // Applies the update of the record to base (the folder *DESTDIR and
    // CORVAN.INF belong to: the product's install path). 1 on success.
    int Apply(const InstalledProduct& record, const std::string& base);
    int Explode(const std::string& archive);
    // 1 when the new file is in place, scheduled, or not needed (not newer);
    // 0 when the copy failed (the old file is left as it was).
    int CopyIfNewer(const std::string& oldFile, const std::string& newFile);
    int RunProgram(const std::string& commandLine, int wait);

  private:
    int mode_;
};

// A file to delete at the next start: a line "NUL=path" of its own in
// WININIT.INI [rename], beside every line already there.
bool scheduleDeleteAtStart(const std::string& path);

// Carries out what WININIT.INI [rename] schedules, line by line in order (old
// file = its pending new copy; NUL = a file to delete) and removes the lines
// done; a line that fails stays for the next start. Run at the start of the
// updater and the launcher, where Windows would carry them out at its own.
void carryOutPendingRenames();
