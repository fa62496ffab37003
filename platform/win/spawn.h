// Starting programs: CreateProcess's shape over posix_spawn, always from an
// argument vector (never a command string handed to a shell), with a wait
// that can time out and a terminate. Command lines that arrive as one text
// (a patch script's RunEXE, a restart command) are split by the Windows
// rules first (winSplitCommandLine).
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

struct WinProcess {
    pid_t pid = -1;
};

// Starts argv[0] (a host path) with the rest as its arguments, in the host
// folder `folder` when one is given (else in the caller's). False, with the
// system's reason in why, when it cannot be started.
bool winCreateProcess(const std::vector<std::string>& argv, WinProcess& process, std::string* why,
                      const std::string& folder = {});

enum class WinWait { finished, timeout, failed };
// Waits up to ms milliseconds; on finished, exitCode is the program's status
// (128 + the signal when a signal ended it). The process is reaped then.
WinWait winWaitProcess(WinProcess& process, uint32_t ms, int* exitCode);
// Ends a process that has not finished and reaps it.
void winTerminateProcess(WinProcess& process);

// The arguments of a command line as a Windows program's start-up code splits
// them: blanks and tabs separate, double quotes group, backslashes before a
// quote escape it (2n -> n and the quote groups, 2n+1 -> n and a literal quote).
std::vector<std::string> winSplitCommandLine(const std::string& line);
