// The updater's debug log: a text file kept only when "\MERKPatch.log"
// exists at the root of the current drive when the program starts (it is
// emptied then). Every line goes through updaterLog; with no file open it
// costs a check.
#pragma once

// Opens the log when its file exists; writes "MERK Patch log:\n" first.
void updaterOpenLog();
void updaterCloseLog();
bool updaterLogOpen();
void updaterLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
