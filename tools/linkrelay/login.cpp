// The login check (see login.h).
#include "tools/linkrelay/login.h"

#include "multiplayer/handshake.h"
#include "multiplayer/link.h"
#include "multiplayer/modem.h"
#include "multiplayer/netrace.h"
#include "platform/pacer/pacer.h"
#include "platform/fs/dosfs.h"
#include "sim/options.h"
#include "sim/roster.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/lib.h"
#include "tools/linkrelay/check.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Checks a two-player login over an open link, using a home tree that loginPrepareHome must have
// loaded first. loginRun then splits the work: a second thread steps the link while the caller's
// thread goes through login, track exchange, track choice and an optional chat line. The two
// threads share the link, guarded by its mutex, and an atomic flag that ends the stepping. One
// deadline covers the whole exchange, and passing it raises the link's cancel flag.
constexpr int kDriveC = 2;
constexpr int32_t kJoinerSlot = 2;

// Adds a newline only where the text lacks one. The test of *text comes first because an empty
// text has no last character to look at.
void printLine(std::FILE* out, const char* text) {
    std::fprintf(out, "transcript: %s%s", text, *text && text[std::strlen(text) - 1] == '\n' ? "" : "\n");
    std::fflush(out);
}

// The transcript on the check's output, and the side's role.
class LoginTranscript : public RaceLink {
public:
    LoginTranscript(NetRole role, std::FILE* out) : role_(role), out_(out) {}
    NetRole netRole() override { return role_; }
    void chatLogLine(const char* text) override { printLine(out_, text); }

private:
    NetRole role_;
    std::FILE* out_;
};

// After the login: the check's chat line sent, the link served until the
// peer's comes.
class ChatExchange : public NetRace {
public:
    ChatExchange(NetRole role, std::FILE* out) : NetRace(role, kJoinerSlot), out_(out) {}
    void chatLogLine(const char* text) override { printLine(out_, text); }
    // The base class handles the line before the flag is set, since the flag ends the wait in
    // exchangeChat.
    void chatReceived(const std::string& text) override {
        NetRace::chatReceived(text);
        received_ = true;
    }
    bool received() const { return received_; }

private:
    std::FILE* out_;
    bool received_ = false;
};

// Waits on the deadline that loginRun set before the login, so a slow login leaves less time for
// the chat. The wait also ends when polling returns 0; the result depends only on whether a line
// was received.
bool exchangeChat(const CheckOptions& o, std::FILE* out, Clock::time_point deadline) {
    ChatExchange net(o.login, out);
    netRaceInstall(&net);
    net.mpSendChat(o.chat);
    while (!net.received() && Clock::now() < deadline && net.mpPollMessages(kPollBetweenRaces) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 / kPacerTicksPerSecond));
    // net lives on this stack frame, so it must be uninstalled before the function returns.
    netRaceInstall(nullptr);
    return net.received();
}

} // namespace

// The steps build on each other: the drive is mapped and made current before anything is read from
// it. Loading the options cannot fail the check, while a failed track scan or driver load does.
int loginPrepareHome(const std::string& home, std::FILE* err) {
    std::string why;
    if (!fsMapUserFolder(kDriveC, home, &why)) {
        std::fprintf(err, "linkrelay check: home tree %s: %s\n", home.c_str(), why.c_str());
        return 1;
    }
    fsSetCurrentDrive(kDriveC);
    if (libInit() != 0 || libSyncDir() != 0) {
        std::fprintf(err, "linkrelay check: %s: the home tree cannot be used\n", home.c_str());
        return 1;
    }
    optLoadFile();
    errClear();
    if (trackScanDirs() != 0) {
        std::fprintf(err, "linkrelay check: %s: no circuits (%s)\n", home.c_str(), trackScanProblem().c_str());
        return 1;
    }
    if (rosterLoadDrivers() != 0) {
        std::fprintf(err, "linkrelay check: %s: no drivers in the car set\n", home.c_str());
        return 1;
    }
    errClear();
    return 0;
}

int loginRun(const CheckOptions& o, std::FILE* out, std::FILE* err) {
    LoginTranscript transcript(o.login, out);
    raceSetLink(&transcript);
    std::atomic<bool> done{false};
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(o.timeoutSeconds);
    std::thread ticks([&] {
        const auto period = std::chrono::nanoseconds(1000000000LL / o.ticksPerSecond);
        // due advances by a fixed period, not from the time a tick finished, so delays do not add
        // up; after a late tick the next sleeps are shorter or return at once. At 300 ticks a
        // second the period is 3333333 ns.
        for (Clock::time_point due = Clock::now(); !done.load(); due += period) {
            {
                // The inner block frees the mutex before the sleep; held longer, it would shut out
                // other users of the link for most of each period.
                std::scoped_lock lock(linkMutex());
                linkReceiveTick();
                linkSendTick();
            }
            if (Clock::now() > deadline) linkSetCancel(true);
            std::this_thread::sleep_until(due);
        }
    });
    LoginOutcome outcome;
    outcome.peerSlot = kJoinerSlot;
    bool chatFailed = false;
    // Tracks are exchanged only after a successful login. On failure track becomes -1, the same
    // sign as no agreed track.
    const bool ok = mpLogin(o.login, outcome) && mpExchangeTracks();
    const int32_t track = ok ? mpChooseTrack(o.login, outcome.peerSlot) : -1;
    if (ok) {
        std::fprintf(out, "linkrelay check: logged in as %s, the peer's version index %d\n",
                     o.login == NetRole::Host ? "host" : "joiner", outcome.versionIndex);
        std::fprintf(out, "shared tracks:");
        // Equality demands both flags, so a circuit that only one side has is not listed.
        for (int n = 0; n < trackCount(); ++n)
            if (trackEntry(n).availability == (kTrackInstalled | kTrackPeerHasIt))
                std::fprintf(out, " %s", trackDirName(n));
        std::fprintf(out, "\n");
        if (track >= 0) std::fprintf(out, "track chosen: %s\n", trackDirName(track));
        std::fflush(out);
        if (track >= 0 && !o.chat.empty() && !exchangeChat(o, out, deadline)) {
            std::fprintf(err, "linkrelay check: no chat line came from the other end\n");
            chatFailed = true;
        }
        // The peer's last acknowledgements still need the line.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    if (!ok || track < 0) {
        std::fprintf(err, "linkrelay check: the login failed\n");
    }
    // The stepping thread uses done, deadline and o by reference, so it is joined before they go
    // out of scope. The transcript is detached only after that, while it still exists.
    done = true;
    ticks.join();
    raceSetLink(nullptr);
    return ok && track >= 0 && !chatFailed ? 0 : 1;
}
