// HANDSHAKE - the opening exchange of a connection over the open link: the
// login (who the peer is, which car each side drives), the track exchange
// (which circuits both sides have) and the track choice of a session (the
// host picks a circuit both have and tells the joiner, with the options the
// joiner must race by).
//
// Both run on the thread that owns the connection, one tick at a time
// (linkWait), while the link's steps run in the tick dispatch. Every
// failure shows its text in the error box and answers false; a cancel (the
// link-cancel flag) or a peer that has spoken and then falls silent for 150
// ticks ends a wait.
// The login moves names between the roster's slots and may give the
// joiner's slot another car number; the track exchange marks the local
// tracks the peer has (sim/tracklist.h).
#pragma once

#include "sim/racelink.h"

#include <cstdint>

struct LoginOutcome {
    int32_t versionIndex = 0; // the peer's (login.h)
    int32_t peerSlot = 0;     // the joiner's car slot on both sides
};

// The host passes the slot it gives the joiner in out.peerSlot; the joiner
// learns it from the host's login.
bool mpLogin(NetRole self, LoginOutcome& out);
bool mpExchangeTracks();
// The session's circuit: the host's from the current one on, the first the
// peer has too; the joiner's as the host names it. The index, or -1.
int32_t mpChooseTrack(NetRole self, int32_t peerSlot);
