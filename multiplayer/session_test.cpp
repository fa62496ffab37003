// The connection session thread: the hold and release of its tick, its
// start against a line whose peer stays silent, its refusal of a second
// connection, and its close (the thread joined, no link tick after it).
#include "multiplayer/session.h"
#include "multiplayer/status.h"

#include "multiplayer/link.h"
#include "multiplayer/modem.h"
#include "multiplayer/serial.h"
#include "multiplayer/sessiongate.h"
#include "platform/win/msgbox.h"
#include "platform/wire/wire.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Waits up to 10 s for a condition; its last value.
template <typename F> bool eventually(F condition) {
    // The condition is asked once more after the loop, so it can run again after it has already
    // been true; one that consumes something must remember its success.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return condition();
}

// The session thread's loop over a gate, stopped and joined however the test ends.
struct GatedLoop {
    // The tick is an hour long, so within the test passTick returns only for a hold, a release or
    // a stop; a lost wake-up shows as a ten-second timeout instead of being hidden by the next
    // tick.
    explicit GatedLoop(SessionGate& g) : gate(g), thread([this] {
        while (gate.passTick(1h)) ++ticks;
    }) {}
    ~GatedLoop() {
        // The stop comes before the join, which would otherwise wait on a thread asleep in the
        // gate. In the destructor it also runs when an ASSERT leaves the test early.
        gate.requestStop();
        thread.join();
    }
    SessionGate& gate;
    std::atomic<int64_t> ticks{0};
    // Declared last: members are initialised in declaration order, so the gate reference and the
    // counter are ready before the thread uses them.
    std::thread thread;
};

TEST(SessionGate, TenThousandHoldsAndReleasesLoseNoWakeUp) {
    SessionGate gate;
    GatedLoop loop(gate);
    std::atomic<int64_t>& ticks = loop.ticks;
    for (int i = 0; i < 10000; ++i) {
        gate.hold();
        ASSERT_TRUE(eventually([&] { return gate.held(); })) << "cycle " << i;
        const int64_t before = ticks.load();
        EXPECT_EQ(gate.release(false), -1) << "a release that drops nothing resumes nothing";
        ASSERT_EQ(gate.release(true), 1) << "cycle " << i;
        // The gate's waiting mark is cleared only when the thread wakes. Without this wait the
        // next cycle's held() could still be answering for this one.
        ASSERT_TRUE(eventually([&] { return ticks.load() > before; })) << "cycle " << i;
    }
}

TEST(SessionGate, TwoHoldsNeedTwoReleasesAndAStopEndsAHeldWait) {
    SessionGate gate;
    std::atomic<bool> ended{false};
    gate.hold();
    gate.hold();
    std::thread session([&] {
        while (gate.passTick(1h)) {
        }
        ended = true;
    });
    ASSERT_TRUE(eventually([&] { return gate.held(); }));
    EXPECT_EQ(gate.release(true), -1);
    EXPECT_TRUE(gate.held());
    // One hold is still counted here, so the stop alone has to end the sleep and make passTick
    // answer false.
    gate.requestStop();
    session.join();
    EXPECT_TRUE(ended);
}

class RecordingView : public SessionView {
public:
    void sessionAgreed(bool, int32_t) override { ++agreed; }
    void sessionPhase(int32_t) override {}
    void sessionEnded() override { ++ended; }
    std::atomic<int> agreed{0}, ended{0};
};

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        wireReset();
        serialReset();
        winResetMessageBoxes();
        connectionSettings() = ConnectionSettings{};
        connectionSettings().kind = kLinkDirect;
        connectionSettings().baud = 28800;
    }
    void TearDown() override {
        // First, because it joins the session thread, which uses the port, the line and the view
        // until it ends; it returns at once when no connection exists.
        CloseConnection();
        serialReset();
        wireReset();
        winResetMessageBoxes();
    }
    static uint8_t linkTick() {
        std::scoped_lock lock(linkMutex());
        return linkState().tick;
    }
    static bool boxShown(const std::string& text) {
        for (const WinMessageBox& b : winMessageBoxLog())
            if (b.text.find(text) != std::string::npos) return true;
        return false;
    }
    RecordingView view;
    WireMemoryLine line;
};

TEST_F(Session, ASilentPeerIsWaitedForUntilTheCloseAndNoTickRunsAfterIt) {
    StatusChange status;
    mpStatusTake(status); // what an earlier connection left
    wireAttachMemoryLine(0, &line);
    ASSERT_TRUE(mpStartConnection(true, view));
    EXPECT_TRUE(eventually([] { return mpConnectionState() == 2; }));
    const uint8_t first = linkTick();
    EXPECT_TRUE(eventually([&] { return linkTick() != first; })) << "the link's steps run";
    EXPECT_TRUE(eventually([&] {
        std::lock_guard lock(line.mutex);
        return !line.fromPort.empty();
    })) << "the login goes out";

    EXPECT_FALSE(mpStartConnection(false, view));
    EXPECT_TRUE(boxShown("Already connected!"));
    // A second without the peer's login: the status box says so.
    bool shown = false;
    // Taking a change consumes it, so shown latches the first open one: later calls neither take
    // again nor overwrite status.
    EXPECT_TRUE(eventually([&] { return shown = shown || (mpStatusTake(status) && status.open); }));
    EXPECT_EQ(status.text, "Waiting for remote");

    CloseConnection();
    // The session thread asks for the box to close as it ends, after the last take above, so one
    // change must be waiting here.
    ASSERT_TRUE(mpStatusTake(status));
    EXPECT_FALSE(status.open) << "the box stayed after the connection ended";
    EXPECT_FALSE(mpSessionThreadExists());
    EXPECT_EQ(mpConnectionState(), 0);
    EXPECT_EQ(view.ended.load(), 1);
    EXPECT_EQ(view.agreed.load(), 0);
    const uint8_t closed = linkTick();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(linkTick(), closed) << "a tick ran after the close";
    EXPECT_EQ(mpReleaseSessionThread(true), -1);
}

TEST_F(Session, APortThatCannotOpenEndsTheConnectionShownAndAllowsTheNext) {
    wireMapPort(0, "/nonexistent/ttyQ");
    ASSERT_TRUE(mpStartConnection(false, view));
    ASSERT_TRUE(eventually([&] { return view.ended.load() == 1; }));
    // The thread has run to its end but is still joinable, and mpStartConnection refuses a new
    // connection until it has been joined.
    CloseConnection();
    EXPECT_EQ(mpConnectionState(), 0);
    EXPECT_TRUE(boxShown("/nonexistent/ttyQ"));
    wireMapPort(0, "");
    wireAttachMemoryLine(0, &line);
    EXPECT_TRUE(mpStartConnection(false, view));
}

} // namespace
