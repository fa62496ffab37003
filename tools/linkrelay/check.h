// CHECK - the link check: one side of a two-sided test of a serial line
// through the game's own link layer (the serial transport, the framed
// packets and acknowledged delivery).
//
// Both sides send the same seeded run of messages and each checks that the
// other's arrive whole, in order and once. The check polls the link many
// times per game tick (300 a second by default), so what it measures is the
// line rather than the game's tick rate; the repeat time of an unanswered
// block is set to 150 ms to match. It ends when its own messages are all
// acknowledged and the other side's are all in, then serves the line for
// two seconds more so the other side's last acknowledgements get through.
// With --login it runs the game's login and track exchange instead.
// With a modem it dials or answers first (the game's modem exchange, at the
// game's tick), and hangs up at the end. Ctrl+C cancels a dial or answer.
#pragma once

#include "sim/racelink.h"

#include <cstdint>
#include <cstdio>
#include <string>

struct CheckOptions {
    std::string device;       // the serial device (or pseudo-terminal)
    int32_t baud = 28800;
    int32_t messages = 500;
    int32_t maxLength = 300;  // message lengths are 1..maxLength
    int32_t ticksPerSecond = 300;
    int32_t timeoutSeconds = 300;
    uint32_t seed = 1;
    std::string dial;    // dial this number through a modem first
    bool answer = false; // or wait for a ring and answer
    bool transcript = false; // print the chat transcript's lines on standard error
    NetRole login = NetRole::Single; // log in as host or joiner instead (login.h)
    std::string home;                // the home tree the login reads
    std::string chat;                // after the login: this chat line sent, one from the peer awaited
};

// 0 when every message went both ways intact; else 1, with the reason on err.
int linkCheck(const CheckOptions& options, std::FILE* out, std::FILE* err);
