// LOGIN - the login check: the opening exchange of a two-player connection
// between two home trees over a line, through the game's own login, track
// exchange and first track choice (multiplayer/handshake.h).
//
// The home tree becomes drive C; its options, circuits and drivers are
// read as the game reads them. The link's steps run on a thread of their
// own at the check's rate while the exchange waits a game tick at a time
// on the caller's thread; the timeout raises the link-cancel flag. The
// transcript's lines ("Howdy to ..."), the circuits both sides have and
// the one the host chose are printed.
#pragma once

#include "sim/racelink.h"

#include <cstdio>
#include <string>

struct CheckOptions;

// Reads the home tree before the port opens: 0 on success, else the reason on err.
int loginPrepareHome(const std::string& home, std::FILE* err);
// On the open link: 0 when both sides logged in, exchanged tracks and agreed
// on one, else 1.
int loginRun(const CheckOptions& o, std::FILE* out, std::FILE* err);
