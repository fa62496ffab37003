// SESSION - the connection session thread (see session.h).
//
// The connection's tick source is a ticker thread of our own rather than
// the race's timer: between races nothing else runs the link's steps, and
// the race takes the ticks over from it when one starts. It starts once the
// link is open (a modem's exchange reads the port itself before that) and
// is joined before the link closes.
//
// A race over the connection (mpRunDrivingSession) holds the session thread
// asleep in its gate and quiets the ticker; the race's timer then runs the
// link's steps in its tick dispatch and the race keys run the message
// service, until the driving session ends and both are handed back.
#include "multiplayer/session.h"

#include "graphics/display.h"
#include "multiplayer/chat.h"
#include "multiplayer/arq.h"
#include "multiplayer/handshake.h"
#include "multiplayer/link.h"
#include "multiplayer/modem.h"
#include "multiplayer/netrace.h"
#include "multiplayer/serial.h"
#include "sim/racelink.h"
#include "multiplayer/sessiongate.h"
#include "multiplayer/status.h"
#include "platform/pacer/pacer.h"
#include "sim/raceloop.h"
#include "sim/racetick.h"
#include "support/err.h"
#include "support/netsvc.h"
#include "support/shellsvc.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace {

constexpr int32_t kJoinerSlot = 2;
constexpr auto kTick = std::chrono::nanoseconds(1000000000LL / kPacerTicksPerSecond);

// The race's link of a connection: its lines go to the chat transcript,
// received chat lines to the race's overlay too.
class SessionNet : public NetRace {
public:
    SessionNet(NetRole role, int32_t peerSlot, SessionView& view) : NetRace(role, peerSlot), view_(view) {}
    void chatLogLine(const char* text) override { ::chatLogLine(text); }
    void chatReceived(const std::string& text) override { chatShowReceived(text, shellSvc().isRacing() != 0); }
    void phaseReceived(int32_t phase) override { view_.sessionPhase(phase); }
    void conditionsReceived() override { view_.sessionConditions(); }

private:
    SessionView& view_;
};

// The link's steps at the tick rate on a thread of their own, quiet while
// a race runs them.
class Ticker {
public:
    void start() {
        done_ = false;
        quiet_ = false;
        thread_ = std::thread([this] {
            for (auto due = std::chrono::steady_clock::now(); !done_.load(); due += kTick) {
                if (!quiet_.load()) {
                    std::scoped_lock lock(linkMutex());
                    linkReceiveTick();
                    linkSendTick();
                }
                std::this_thread::sleep_until(due);
            }
        });
    }
    void stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void setQuiet(bool quiet) { quiet_ = quiet; }

private:
    std::atomic<bool> done_{false};
    std::atomic<bool> quiet_{false};
    std::thread thread_;
};

struct Session {
    std::thread thread;
    std::atomic<std::thread::id> threadId{};
    std::atomic<int32_t> state{0};
    std::atomic<bool> serving{false}; // in the wait between races, its race installed
    SessionGate gate;
    Ticker ticker;
};

Session& session() {
    static Session s;
    return s;
}

class SessionServices : public NetServices {
public:
    bool onSessionThread() override { return std::this_thread::get_id() == session().threadId.load(); }
    void mpStatusClose() override { mpStatusHide(); }
};
SessionServices services;

// The port, the modem's exchange and the link; false when one fails (the
// reason has been shown).
bool openConnection(NetRole role) {
    const ConnectionSettings& c = connectionSettings();
    session().state = 1;
    if (serialOpen(c.portBase, c.baud, c.dataBits, c.parity, c.stopBits) != 1) return false;
    if (c.kind == kLinkModem) {
        chatLogLine(role == NetRole::Host ? "Answering..." : "Dialing...");
        if ((role == NetRole::Host ? modemAnswer() : modemDial()) != 1) return false;
    }
    std::scoped_lock lock(linkMutex());
    linkState().kind = c.kind;
    return linkOpen(role == NetRole::Joiner) == 1;
}

// The acknowledged data still on its way gets this long to arrive.
constexpr int32_t kDrainTicks = 30;

// The wait between races: the message service tick by tick until the
// connection ends (a race's end on either side only ends that race). A
// close from this side tells the peer first ("Logged Off").
void serveBetweenRaces(NetRace& net) {
    Session& s = session();
    s.serving = true;
    bool closed = true;
    while (s.gate.passTick(kTick)) {
        if (net.mpPollMessages(kPollBetweenRaces) == 0 && net.endRequest() == kEndConnection) {
            closed = false;
            break;
        }
    }
    s.serving = false;
    if (!closed) return;
    net.mpSendLeave(true);
    for (int32_t n = 0; n < kDrainTicks; ++n) {
        {
            std::scoped_lock lock(linkMutex());
            if (arqChannel().pendingBytes() == 0) break;
        }
        std::this_thread::sleep_for(kTick);
    }
}

// Login, track exchange and choice, then the wait until the connection ends.
void runSession(NetRole role, SessionView& view) {
    SessionNet net(role, kJoinerSlot, view);
    netRaceInstall(&net);
    session().state = 2;
    session().ticker.start();
    LoginOutcome outcome;
    outcome.peerSlot = kJoinerSlot;
    const bool loggedIn = mpLogin(role, outcome);
    mpStatusHide();
    if (loggedIn) {
        net.mpKeepPlayerNames();
        if (!mpExchangeTracks()) {
            errorBox("Can't exchange tracks");
        } else if (const int32_t track = mpChooseTrack(role, outcome.peerSlot); track >= 0) {
            mpStatusHide();
            view.sessionAgreed(role == NetRole::Host, track);
            net.mpAskPhase();
            serveBetweenRaces(net);
        }
    }
    session().ticker.stop();
    netRaceInstall(nullptr);
}

void hangUp() {
    const int32_t kind = connectionSettings().kind;
    {
        std::scoped_lock lock(linkMutex());
        if (kind == kLinkModem && session().state == 2) {
            chatLogLine("Hanging Up");
            linkStopReceiver();
            modemHangUp();
        }
        linkClose();
    }
    serialClose();
    session().state = 0;
}

void sessionBody(NetRole role, SessionView* view) {
    session().threadId = std::this_thread::get_id();
    if (openConnection(role)) runSession(role, *view);
    hangUp();
    mpStatusHide();
    errClear();
    view->sessionEnded();
}

} // namespace

bool mpStartConnection(bool host, SessionView& view) {
    Session& s = session();
    if (s.thread.joinable()) {
        errorBox("Already connected!");
        return false;
    }
    chatConnectionStart(gfxRaceScreenMode() == RACE_MODE_HIGH);
    s.gate.reset();
    linkSetCancel(false);
    netSetServices(&services);
    s.thread = std::thread(sessionBody, host ? NetRole::Host : NetRole::Joiner, &view);
    return true;
}

void CloseConnection() {
    Session& s = session();
    if (!s.thread.joinable()) return;
    s.gate.requestStop();
    linkSetCancel(true);
    s.thread.join();
    s.threadId = std::thread::id{};
    linkSetCancel(false);
    netSetServices(nullptr);
}

int32_t mpConnectionState() { return session().state.load(); }

bool mpSessionThreadExists() { return session().thread.joinable(); }

void mpHoldSessionThread() {
    if (mpSessionThreadExists()) session().gate.hold();
}

int mpRunDrivingSession() {
    Session& s = session();
    if (!s.thread.joinable()) return 1;
    mpHoldSessionThread();
    // The thread goes to sleep at its next tick; one that has left its wait
    // (the connection ending) has no race for us.
    while (s.serving.load() && !s.gate.held()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    NetRace* net = s.serving.load() ? netRace() : nullptr;
    int failed = 1;
    if (net) {
        s.ticker.setQuiet(true);
        // The tick phase from the link's tick as the race begins.
        raceLoopSyncTickPhase(0);
        net->mpTakeField();
        failed = netRaceDrive(*net, RunDrivingSession);
        // The player left the race on this side: the peer's race ends too.
        if (net->endRequest() == 0) net->mpSendLeave(false);
        s.ticker.setQuiet(false);
    }
    mpReleaseSessionThread(true);
    return failed;
}

void mpTellPhase(int32_t phase) {
    std::scoped_lock lock(linkMutex());
    if (NetRace* net = netRace()) net->mpSendPhase(phase);
}

int mpReleaseSessionThread(bool drop) { return mpSessionThreadExists() ? session().gate.release(drop) : -1; }
