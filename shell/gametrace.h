// GAMETRACE - the game's trace for tests (`torva --trace FILE`): one line per
// weekend event, and the player's car once a second while a session runs.
#pragma once

#include <string>

// Opens (truncates) the trace file; false when it cannot be written.
bool gameTraceOpen(const std::string& path);
void gameTraceClose();
bool gameTraceOn();
// One line, flushed at once so that a watcher sees it while the game runs.
void gameTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
