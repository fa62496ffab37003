// NETPLAY - racesim over the link (see netplay.h).
//
// Until the race starts nothing runs the timer, so a thread of its own runs
// the link's steps at the tick rate while this thread logs in and agrees on
// the track; the race's own ticks take over from there.
#include "tools/racesim/netplay.h"

#include "multiplayer/handshake.h"
#include "multiplayer/link.h"
#include "multiplayer/modem.h"
#include "multiplayer/serial.h"
#include "platform/pacer/pacer.h"
#include "platform/wire/wire.h"
#include "sim/car.h"
#include "sim/options.h"
#include "sim/session.h"
#include "sim/tracklist.h"
#include "sim/weekend.h"
#include "support/cmdline.h"
#include "support/err.h"
#include "support/tickhooks.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Used on both sides: it fills the outcome before the login and is the peer slot RaceSimNet is
// built with.
constexpr int32_t kJoinerSlot = 2;
constexpr int32_t kBaud = 28800;
// The customary PC port bases of COM1 to COM4, indexed by comIndex: "COM3" gives 2 and so 0x3E8.
constexpr int32_t kComBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr auto kTick = std::chrono::nanoseconds(1000000000LL / kPacerTicksPerSecond);
// How long the joiner waits for the host's phase: 30 seconds of ticks.
constexpr int32_t kPhaseWaitTicks = 30 * kPacerTicksPerSecond;

// COM1-COM4, or -1 for a device path.
int comIndex(const std::string& device) {
    // The prefix must be wholly upper or wholly lower case. "Com1" and "COM5" give -1 and are
    // treated as device paths.
    if (device.size() == 4 && (device.compare(0, 3, "COM") == 0 || device.compare(0, 3, "com") == 0) &&
        device[3] >= '1' && device[3] <= '4')
        return device[3] - '1';
    return -1;
}

// Settles circuit and field with the peer. It needs the link's steps running on the other thread,
// and reports the first failure on err; closing the link is left to the caller.
bool agree(const NetPlaySetup& setup, LoginOutcome& outcome, std::FILE* err) {
    const NetRole role = setup.host ? NetRole::Host : NetRole::Joiner;
    // The host's choices go in before the login, since the checks below compare the agreed circuit
    // and this same car count option with the setup.
    if (setup.host) {
        trackSetCurrent(trackFindDir(setup.track.c_str()));
        setOption(0, OPT_CAR_COUNT, setup.cars);
    }
    outcome.peerSlot = kJoinerSlot;
    if (!mpLogin(role, outcome) || !mpExchangeTracks()) {
        std::fprintf(err, "racesim: --link: the login failed\n");
        return false;
    }
    const int32_t track = mpChooseTrack(role, outcome.peerSlot);
    if (track < 0) {
        std::fprintf(err, "racesim: --link: no circuit was agreed\n");
        return false;
    }
    // The circuit is already loaded on this side, so a different choice cannot be followed and the
    // run ends by naming the option to use.
    if (trackDirName(track) != setup.track) {
        std::fprintf(err, "racesim: --link: the host chose %s; race with --track %s\n", trackDirName(track),
                     trackDirName(track));
        return false;
    }
    if (getOption(0, OPT_CAR_COUNT) != setup.cars) {
        std::fprintf(err, "racesim: --link: the host's field is %d cars; race with --cars %d\n",
                     static_cast<int>(getOption(0, OPT_CAR_COUNT)), static_cast<int>(getOption(0, OPT_CAR_COUNT)));
        return false;
    }
    return true;
}

// The joiner asks for the host's phase and serves the link's messages
// until it has come, the link is lost, or the wait is over.
bool followHost(RaceSimNet& net, std::FILE* err) {
    net.mpAskPhase();
    // Counts polls, each followed by a sleep of at least one tick, so the real wait can run
    // somewhat past 30 seconds.
    for (int32_t tick = 0; tick < kPhaseWaitTicks && !net.phaseCame(); ++tick) {
        if (net.mpPollMessages(kPollBetweenRaces) == 0 && net.endRequest() == kEndConnection) break;
        std::this_thread::sleep_for(kTick);
    }
    // Asked again after the loop, since the phase may have come during the last poll.
    if (net.phaseCame()) return true;
    std::fprintf(err, "racesim: --link: %s\n",
                 net.endRequest() == kEndConnection ? "the connection was lost" : "the host told no phase");
    return false;
}

} // namespace

void RaceSimNet::chatLogLine(const char* text) {
    const size_t n = std::strlen(text);
    // Adds a newline only when the text lacks one; the length test keeps an empty line from
    // reading before its start.
    std::fprintf(out_, "transcript: %s%s", text, n > 0 && text[n - 1] == '\n' ? "" : "\n");
    std::fflush(out_);
}

// Brings up port, link and race object in that order, then negotiates while a helper thread drives
// the link. The caller owns the result and ends it with netplayClose.
std::unique_ptr<RaceSimNet> netplayConnect(const NetPlaySetup& setup, std::FILE* out, std::FILE* err) {
    if (trackScanDirs() != 0) {
        std::fprintf(err, "racesim: --link: no circuits (%s)\n", trackScanProblem().c_str());
        return nullptr;
    }
    const int com = comIndex(setup.device);
    // A device path is mapped onto port 0 and opened through the first base, 0x3F8. A COM name
    // keeps the mapping it already has.
    if (com < 0) wireMapPort(0, setup.device);
    if (serialOpen(kComBases[com < 0 ? 0 : com], kBaud, 8, 'N', 10) != 1) {
        std::fprintf(err, "racesim: --link %s cannot be used as a serial port\n", cmdPrintable(setup.device).c_str());
        errClear();
        return nullptr;
    }
    linkState().kind = kLinkDirect;
    linkOpen(!setup.host);
    auto net = std::make_unique<RaceSimNet>(setup.host ? NetRole::Host : NetRole::Joiner, kJoinerSlot, out);
    // Installed as a plain pointer while net keeps ownership, so it must be uninstalled before the
    // object is freed.
    netRaceInstall(net.get());

    std::atomic<bool> done{false};
    std::thread ticks([&done] {
        // due advances by whole ticks from the start, so one late step does not push back those
        // after it.
        for (auto due = std::chrono::steady_clock::now(); !done.load(); due += kTick) {
            {
                // Held for the two steps only and released before the sleep, so other users of the
                // link are not shut out for a whole tick.
                std::scoped_lock lock(linkMutex());
                linkReceiveTick();
                linkSendTick();
            }
            std::this_thread::sleep_until(due);
        }
    });
    LoginOutcome outcome;
    bool ok = agree(setup, outcome, err);
    // Still under the helper thread, because sending the phase or waiting for it needs the link's
    // steps.
    if (ok) {
        net->mpKeepPlayerNames();
        if (setup.host) net->mpSendPhase(kPhaseRace);
        else ok = followHost(*net, err);
    }
    // The thread is joined before the hooks go in or the link is closed, so the steps never run
    // from two places at once or on a closed link.
    done = true;
    ticks.join();
    if (!ok) {
        netplayClose(net);
        errClear();
        return nullptr;
    }
    // Starts from the current hooks and changes two, which keeps the others.
    TickHooks hooks = tickHooks();
    hooks.linkReceiveTick = linkReceiveTick;
    hooks.linkSendTick = linkSendTick;
    tickSetHooks(hooks);
    return net;
}

void netplayReportLatency(std::FILE* out) {
    std::scoped_lock lock(linkMutex());
    const int32_t ticks = linkState().latency;
    // Multiplied before dividing, so only the final fraction of a millisecond is lost.
    std::fprintf(out, "link: round trip %d ticks (%d ms)\n", static_cast<int>(ticks),
                 static_cast<int>(ticks * 1000 / kPacerTicksPerSecond));
}

void netplayReportDamage(NetRace& net, std::FILE* out) {
    const CarRecord* own = raceRoots().player;
    // The host asks the race object for the peer's slot, while the joiner takes car 1. Without an
    // own car, or with a peer slot outside 1 to the car count less one, nothing is printed.
    const int32_t peer = net.netRole() == NetRole::Host ? net.mpPeerCarSlot() : 1;
    if (!own || peer <= 0 || peer >= raceCarCount()) return;
    std::fprintf(out, "link: own car %d damage %08X\n", static_cast<int>(own->index), static_cast<unsigned>(own->damage));
    std::fprintf(out, "link: peer car %d damage %08X\n", static_cast<int>(peer),
                 static_cast<unsigned>(raceCar(peer)->damage));
}

void netplayReportFlag(std::FILE* out) {
    const CarRecord* own = raceRoots().player;
    if (!own) return;
    std::fprintf(out, "link: own car %d flag %d end %d finished %d\n", static_cast<int>(own->index),
                 static_cast<int>(session().shownFlag), static_cast<int>(session().raceEndStage),
                 static_cast<int>(own->finished));
}

// Takes things down from the user side: hooks first, so no tick reaches the link, then the
// installed pointer, the link and the port. The object is freed last and the caller's pointer is
// left null. Also used when negotiation fails, before the hooks were ever set.
void netplayClose(std::unique_ptr<RaceSimNet>& net) {
    TickHooks hooks = tickHooks();
    hooks.linkReceiveTick = nullptr;
    hooks.linkSendTick = nullptr;
    tickSetHooks(hooks);
    netRaceInstall(nullptr);
    linkClose();
    serialClose();
    net.reset();
}
