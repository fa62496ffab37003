// NETSVC - what the support library asks of multiplayer: whether the caller
// runs on the connection's session thread (the tick dispatch pumps no
// messages there) and the closing of the connection status box before an
// error box. What the race asks of the connection is sim's RaceLink
// (sim/racelink.h); the per-tick link services are in the tick hook table
// (support/tickhooks.h).
//
// Multiplayer installs its own NetServices when a two-player connection
// begins (netSetServices) and removes it when the connection ends. The base
// class is single play: no session thread, no status box. The installed
// object is swapped only while no timer runs.
#pragma once

#include <cstdint>

inline constexpr int32_t kNetMaxCars = 40;

// 1 when a slot number (from a peer or a file) names one of carCount cars;
// an implementation hands out only slots that pass it.
inline bool netSlotValid(int32_t slot, int32_t carCount) {
    return slot >= 0 && slot < carCount && slot < kNetMaxCars;
}

class NetServices {
public:
    virtual ~NetServices() = default;
    // True on the multiplayer session thread.
    virtual bool onSessionThread() { return false; }
    virtual void mpStatusClose() {}
};

// The installed services; single play when none is installed.
NetServices& netSvc();
// nullptr puts single play back.
void netSetServices(NetServices* services);

// Closes the connection status box; errorBox calls it before its own box.
inline void mpStatusClose() { netSvc().mpStatusClose(); }
