// The login check (see login.h).
#include "tools/linkrelay/login.h"

#include "multiplayer/handshake.h"
#include "multiplayer/link.h"
#include "multiplayer/modem.h"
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

constexpr int kDriveC = 2;
constexpr int32_t kJoinerSlot = 2;

// The transcript on the check's output, and the side's role.
class LoginTranscript : public RaceLink {
public:
    LoginTranscript(NetRole role, std::FILE* out) : role_(role), out_(out) {}
    NetRole netRole() override { return role_; }
    void chatLogLine(const char* text) override {
        std::fprintf(out_, "transcript: %s%s", text, *text && text[std::strlen(text) - 1] == '\n' ? "" : "\n");
        std::fflush(out_);
    }

private:
    NetRole role_;
    std::FILE* out_;
};

} // namespace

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
    std::thread ticks([&] {
        const auto period = std::chrono::nanoseconds(1000000000LL / o.ticksPerSecond);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(o.timeoutSeconds);
        for (Clock::time_point due = Clock::now(); !done.load(); due += period) {
            {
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
    const bool ok = mpLogin(o.login, outcome) && mpExchangeTracks();
    const int32_t track = ok ? mpChooseTrack(o.login, outcome.peerSlot) : -1;
    if (ok) {
        std::fprintf(out, "linkrelay check: logged in as %s, the peer's version index %d\n",
                     o.login == NetRole::Host ? "host" : "joiner", outcome.versionIndex);
        std::fprintf(out, "shared tracks:");
        for (int n = 0; n < trackCount(); ++n)
            if (trackEntry(n).availability == (kTrackInstalled | kTrackPeerHasIt))
                std::fprintf(out, " %s", trackDirName(n));
        std::fprintf(out, "\n");
        if (track >= 0) std::fprintf(out, "track chosen: %s\n", trackDirName(track));
        // The peer's last acknowledgements still need the line.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    if (!ok || track < 0) {
        std::fprintf(err, "linkrelay check: the login failed\n");
    }
    done = true;
    ticks.join();
    raceSetLink(nullptr);
    return ok && track >= 0 ? 0 : 1;
}
