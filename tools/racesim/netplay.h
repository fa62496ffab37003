// NETPLAY - racesim's two-player race over a serial device: the port opened
// (a device path, or COM1-COM4 as the home tree's ports.cfg maps them), the
// game's login, track exchange and track choice, and the race installed as
// the race's link; the link's steps then run in the tick dispatch.
#pragma once

#include "multiplayer/netrace.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

// The race over the link, its chat transcript on the run's output.
class RaceSimNet : public NetRace {
public:
    RaceSimNet(NetRole role, int32_t peerSlot, std::FILE* out) : NetRace(role, peerSlot), out_(out) {}
    void chatLogLine(const char* text) override;
    void phaseReceived(int32_t) override { phaseCame_ = true; }
    // The joiner: the host's phase (and the field before it) has come.
    bool phaseCame() const { return phaseCame_; }

private:
    std::FILE* out_;
    std::atomic<bool> phaseCame_{false};
};

struct NetPlaySetup {
    std::string device;
    bool host = false;
    std::string track; // the circuit this side has loaded
    int32_t cars = 0;  // the field this side prepares; the joiner's must be the host's
};

// Connects and agrees on the race: the host chooses its circuit and field,
// the joiner must have the same and waits for the host's phase with its
// field's car numbers and names, as the game's joiner does. nullptr after
// reporting on err (the link is closed again).
std::unique_ptr<RaceSimNet> netplayConnect(const NetPlaySetup& setup, std::FILE* out, std::FILE* err);
// The round trip the link measured, in ticks and ms: "link: round trip ...".
void netplayReportLatency(std::FILE* out);
// Each player's car's damage word as this side holds it:
// "link: own car N damage XXXXXXXX" and "link: peer car N damage XXXXXXXX".
void netplayReportDamage(NetRace& net, std::FILE* out);
// This side's player's flag and race end as its race left them:
// "link: own car N flag F end E finished 0|1" (FlagState, RaceEndStage).
void netplayReportFlag(std::FILE* out);
// Leaves the race installed no more and closes the link and the port.
void netplayClose(std::unique_ptr<RaceSimNet>& net);
