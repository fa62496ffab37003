// GAMETRACE - the game's trace for tests (`torva --trace FILE`): one line per
// weekend event, and the player's car once a second while a session runs.
#pragma once

#include <string>

// Opens (truncates) the trace file; false, with the reason, when it cannot
// be written or is not a regular file (a FIFO would block the game). The
// trace is written in place, line by line, for a watcher to read meanwhile.
bool gameTraceOpen(const std::string& path, std::string* why);
// Closes it: false, with the reason, when some line could not be written.
bool gameTraceClose(std::string* why);
bool gameTraceOn();
// One line, flushed at once so that a watcher sees it while the game runs.
void gameTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
