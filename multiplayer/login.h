// LOGIN - what the two copies tell each other when a connection opens: the
// login message of this side, the check of the other side's, and the
// transcript lines that greet the peer.
//
// The host (sponsor, "MASTER") answers the call and the joiner ("SLAVE")
// dials; each sends one MSG_LOGIN with its role, the game's version text,
// the race length option, the peer slot and the local player's names. The
// check refuses a peer that is not this game, an incompatible version, or a
// peer of the same role, with the text the error box shows. No state; any
// thread.
#pragma once

#include "multiplayer/racemsg.h"
#include "sim/racelink.h"

#include <string>

inline constexpr char kLoginVersion[] = "KEST    VII.0.1";

// The login of this side.
LoginMessage loginMessage(NetRole self, int16_t raceLength, uint8_t peerSlot,
                          const std::string& driverName, const std::string& shortName);

struct LoginCheck {
    const char* error = nullptr; // null when the peer is accepted
    int32_t versionIndex = 0;    // 0 an older peer, 1 this version, 1000 unknown
};
LoginCheck checkLogin(NetRole self, const LoginMessage& peer);

// The slot the host gives the joiner, from the host's login: 0 when it is
// not a joiner's slot of a field of carCount cars (2 .. carCount - 1).
int32_t loginJoinerSlot(const LoginMessage& host, int32_t carCount);

// "Howdy to %s ('%s') in car #%d\n" and "You are %s ('%s') in car #%d\n".
std::string loginGreeting(const std::string& name, const std::string& shortName, int32_t car);
std::string loginSelfLine(const std::string& name, const std::string& shortName, int32_t car);
