// HANDSHAKE - login and track exchange over the link (see handshake.h).
#include "multiplayer/handshake.h"

#include "multiplayer/arq.h"
#include "multiplayer/link.h"
#include "multiplayer/login.h"
#include "multiplayer/modem.h"
#include "multiplayer/netrace.h"
#include "multiplayer/racemsg.h"
#include "multiplayer/status.h"
#include "sim/options.h"
#include "sim/roster.h"
#include "sim/tracklist.h"
#include "support/err.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

// Runs the two-player setup as blocking exchanges: names and version, track lists, then the host's
// track and race options. Each step sends through the message channel and polls for the answer
// with linkWait, giving up when the user cancels or a peer that has spoken falls silent. Host and
// joiner share mpLogin and mpExchangeTracks but take different paths in mpChooseTrack. Results go
// into the roster, the options and the track list as well as the return values, so a failed step
// can leave earlier changes in place.
constexpr int32_t kSilentTicks = 150;   // no packet for so long: the link is lost
constexpr int32_t kExchangeTicks = 300; // the track exchange's two waits together
constexpr int32_t kSettleTicks = 15;    // for the choice to be acknowledged
constexpr int32_t kQuietPolls = 30;     // polls without a message before the status box says so

// The peer has spoken and then fallen silent. Before its first packet the
// wait goes on until the user cancels: the other copy may not be started yet.
bool linkSilent() {
    std::scoped_lock lock(linkMutex());
    return linkState().received > 0 && linkState().ticksSinceGood >= kSilentTicks;
}

// The lock covers the read alone and is free again before the caller's next linkWait.
int32_t pendingBytes() {
    std::scoped_lock lock(linkMutex());
    return arqChannel().pendingBytes();
}

// Returns false so that a bool caller can report and leave in one statement; the track functions
// return -1 themselves.
bool fail(const char* text) {
    errorBox(text);
    return false;
}

bool commonTrack(int n) {
    const uint8_t both = kTrackInstalled | kTrackPeerHasIt;
    // Compared with the whole mask, because a track that only one side has would also give a
    // nonzero result.
    return (trackEntry(n).availability & both) == both;
}

int32_t hostChoosesTrack(int32_t peerSlot) {
    const int count = trackCount();
    int32_t chosen = -1;
    for (int i = 0; i < count && chosen < 0; ++i) {
        // Starts at the current track and wraps: with 5 tracks and track 3 current the order is 3,
        // 4, 0, 1, 2. A negative current track counts as 0, and with no tracks the loop never
        // reaches the division.
        const int n = (std::max(trackCurrent(), 0) + i) % count;
        if (commonTrack(n)) chosen = n;
    }
    if (chosen < 0) {
        fail("No Common tracks available!");
        return -1;
    }
    TrackChoiceMessage m;
    m.track = int16_t(chosen);
    m.carCount = uint8_t(std::clamp(getOption(0, OPT_CAR_COUNT), 2, kMsgMaxCars));
    m.peerSlot = uint8_t(peerSlot);
    m.failures = uint8_t(getOption(0, OPT_CAR_DAMAGE));
    m.paceStart = uint8_t(getOption(0, OPT_PACE_LAP));
    m.yellows = uint8_t(getOption(0, OPT_YELLOW_FLAGS));
    // The joiner goes on waiting after any choice that is not marked final.
    m.final = 1;
    m.folder = trackDirName(chosen);
    m.raceLength = uint8_t(getOption(0, OPT_RACE_LENGTH));
    uint8_t wire[kMsgTrackChoiceSize];
    msgWriteTrackChoice(m, wire);
    arqSendMessage(wire, MSG_TRACK_CHOICE, int32_t(sizeof wire), true);
    // Stops early once nothing is pending. The choice is returned even if bytes are still pending
    // after the 15 waits.
    for (int32_t i = 0; i < kSettleTicks && pendingBytes() != 0; ++i) linkWait(1);
    return chosen;
}

int32_t joinerTakesTrack() {
    for (int32_t quiet = 0;;) {
        if (linkAbortRequested() || linkSilent()) {
            fail("Connection aborted");
            return -1;
        }
        const int32_t id = arqPeekMessageId();
        if (id == 0) {
            // The count is not reset by a message, so the status text comes up once, on the 30th
            // empty poll.
            if (++quiet == kQuietPolls) mpStatusShow("Choosing Tracks");
            linkWait(1);
            continue;
        }
        uint8_t got[kArqMaxMessage];
        const int32_t n = arqReadMessage(id, got, int32_t(sizeof got));
        TrackChoiceMessage m;
        if (id != MSG_TRACK_CHOICE || !msgReadTrackChoice(got, size_t(n), m)) {
            char line[80];
            std::snprintf(line, sizeof line, "Dropped message %d of %d bytes while choosing tracks", id, n);
            raceLink().chatLogLine(line);
            // An unexpected or unreadable message is noted in the transcript and does not end the
            // wait.
            continue;
        }
        // The options are taken from every readable choice, even one that is not final.
        setOption(0, OPT_CAR_COUNT, m.carCount);
        setOption(0, OPT_CAR_DAMAGE, m.failures);
        setOption(0, OPT_PACE_LAP, m.paceStart);
        setOption(0, OPT_YELLOW_FLAGS, m.yellows);
        setOption(0, OPT_RACE_LENGTH, m.raceLength);
        // The joiner looks the track up by folder name and returns its own index, not the host's
        // number. An empty name gives trackCount(), which no track has, so a final choice without
        // a folder ends as not installed.
        const int track = m.folder.empty() ? trackCount() : trackFindUsable(m.folder.c_str());
        if (!m.final) continue;
        if (track >= trackCount()) {
            char text[64];
            std::snprintf(text, sizeof text, "Selected Track %s Not Installed!", m.folder.c_str());
            fail(text);
            return -1;
        }
        return track;
    }
}

} // namespace

// The host passes the peer's slot in through out.peerSlot; the joiner gets it back there from the
// host's message. On both sides the own login goes out before the wait, so neither waits for the
// other to begin.
bool mpLogin(NetRole self, LoginOutcome& out) {
    const bool host = self == NetRole::Host;
    uint8_t wire[kMsgLoginSize];
    msgWriteLogin(loginMessage(self, int16_t(getOption(0, OPT_RACE_LENGTH)),
                               host ? uint8_t(out.peerSlot) : uint8_t(0), rosterDriverName(1),
                               rosterNickname(1)),
                  wire);
    arqSendMessage(wire, MSG_LOGIN, int32_t(sizeof wire), true);

    for (int32_t quiet = 0; arqPeekMessageId() == 0;) {
        if (linkAbortRequested()) return fail("Login aborted");
        if (linkSilent()) return fail("Remote not available");
        if (++quiet == kQuietPolls) mpStatusShow("Waiting for remote");
        linkWait(1);
    }
    if (arqPeekMessageId() != MSG_LOGIN) return fail("Remote not available");
    // Read whole, so that a message of another length is refused, not cut.
    uint8_t got[kArqMaxMessage];
    const int32_t n = arqReadMessage(MSG_LOGIN, got, int32_t(sizeof got));
    LoginMessage peer;
    if (!msgReadLogin(got, size_t(n), peer)) return fail("Remote version incompatible");
    const LoginCheck check = checkLogin(self, peer);
    if (check.error) return fail(check.error);
    out.versionIndex = check.versionIndex;
    if (NetRace* race = netRace()) race->mpSetPeerVersion(check.versionIndex);

    RaceLink& transcript = raceLink();
    if (host) {
        rosterSetDriverName(out.peerSlot, peer.driverName.c_str());
        rosterSetNickname(out.peerSlot, peer.shortName.c_str());
        // The top bit marks a wanted car number in the low seven bits: 0x8D asks for car 13.
        if (peer.peerSlot & 0x80) rosterClaimCarNumber(out.peerSlot, peer.peerSlot & 0x7F);
        transcript.chatLogLine(
            loginGreeting(peer.driverName, peer.shortName, rosterCarNumber(out.peerSlot)).c_str());
        return true;
    }
    // The field's size comes with the track choice; here the slot must be one of the 40.
    out.peerSlot = loginJoinerSlot(peer, kMsgMaxCars);
    if (out.peerSlot == 0) return fail("Remote gave a car slot outside the field");
    transcript.chatLogLine(loginGreeting(peer.driverName, peer.shortName, rosterCarNumber(1)).c_str());
    // Copied before the swap below: entry 1 is overwritten with the host's names, and the joiner's
    // own are needed again for the last transcript line. With slot 5, the joiner moves to entry 5
    // and the host takes entry 1.
    const std::string name = rosterDriverName(1), shortName = rosterNickname(1);
    rosterSetDriverName(out.peerSlot, name.c_str());
    rosterSetNickname(out.peerSlot, shortName.c_str());
    rosterSetDriverName(1, peer.driverName.c_str());
    rosterSetNickname(1, peer.shortName.c_str());
    // The joiner takes over the host's race length.
    setOption(0, OPT_RACE_LENGTH, peer.raceLength);
    transcript.chatLogLine(loginSelfLine(name, shortName, rosterCarNumber(out.peerSlot)).c_str());
    return true;
}

int32_t mpChooseTrack(NetRole self, int32_t peerSlot) {
    return self == NetRole::Host ? hostChoosesTrack(peerSlot) : joinerTakesTrack();
}

bool mpExchangeTracks() {
    raceLink().chatLogLine("Sending track information");
    // Sent without a copy: the buffer stays until the peer has it.
    static uint8_t mine[kMsgTracksMax];
    const int size = trackListPack(mine, int(sizeof mine));
    if (arqSendMessage(mine, MSG_TRACKS, size, false) == 0) return false;

    int32_t ticks = 0;
    // Both loops below share the one count, so a slow send leaves less time for the answer.
    // Running out returns false with no error box, unlike a wrong or unusable answer.
    const auto wait = [&ticks] {
        if (++ticks > kExchangeTicks || linkAbortRequested() || linkSilent()) return false;
        linkWait(1);
        return true;
    };
    while (pendingBytes() != 0)
        if (!wait()) return false;
    while (arqPeekMessageId() == 0)
        if (!wait()) return false;
    if (arqPeekMessageId() != MSG_TRACKS) return fail("Remote Not Available");
    uint8_t theirs[kArqMaxMessage];
    const int32_t n = arqReadMessage(MSG_TRACKS, theirs, int32_t(sizeof theirs));
    // The length is tested first, as a negative one would turn into a huge size_t.
    if (n <= 0 || trackListMerge(theirs, size_t(n)) != 0) return fail("Remote Not Available");
    return true;
}
