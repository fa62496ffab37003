// RELAY - a null-modem cable between two pseudo-terminals, for running two
// copies of the game (or two link checks) on one machine.
//
// The relay makes two pseudo-terminal pairs, prints the device path of each
// side ("A /dev/pts/3", "B /dev/pts/4"), and carries every byte written on
// one side to the other, optionally late, dropped or with a bit flipped.
// It holds both sides open itself, so a copy may open, close and open its
// side again. It runs until it is told to stop (SIGINT or SIGTERM).
//
// As two modems on a line, each side has a modem of its own in front of it
// (tools/linkrelay/hayes.h): a copy talks AT commands to it, dials the
// other, and the faults apply to the data between connected modems.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct RelayOptions {
    int32_t delayMs = 0;  // every byte arrives this late
    int32_t dropOne = 0;  // one byte in this many is lost (0: none)
    int32_t flipOne = 0;  // one byte in this many has a bit flipped (0: none)
    uint32_t seed = 1;
    bool modems = false;
    std::string connectLine = "CONNECT 28800";
    std::string dialResult; // a fixed answer to every dial (e.g. "BUSY"); empty: ring the other modem
};

// 0 after a stop, 1 when the pseudo-terminals cannot be made (said on err).
int relayRun(const RelayOptions& options, std::FILE* out, std::FILE* err);
