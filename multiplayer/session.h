// SESSION - the connection session thread: one two-player connection from
// the port's open to its close, on a thread of its own.
//
// mpStartConnection starts the thread for the host or the joiner. The
// thread opens the port of the current ConnectionSettings (dialling or
// answering on a modem), starts the connection's tick source (a ticker
// thread running the link's receive and send steps at the tick rate), opens
// the link, logs in, exchanges tracks and agrees on the circuit, tells the
// main window (SessionView), and then waits, tick by tick, until the
// connection is closed, the link asks to end or the peer falls silent.
// Every end runs the same tail: the link, the port and the ticker are
// closed and the view is told.
//
// Lifecycle: connection state 0 none -> 1 connecting (tick source started)
// -> 2 connected (link open) -> 0. CloseConnection, from the main thread,
// asks the thread to stop, raises the link-cancel flag so that a wait in the
// handshake or the modem exchange ends at its next poll, and joins it: no
// link tick runs after it returns, and no port or lock stays held.
//
// Threads: the main thread starts, holds, releases, races (holding the
// session thread for the race) and closes; the session thread runs the
// handshake and calls the view; the ticker thread runs the link's steps
// under the link lock. Holds are a count under a mutex with a
// condition variable, so a release that comes before the thread has gone to
// sleep is never lost. Transcript lines go to the chat transcript (chat.h).
#pragma once

#include <cstdint>

// What the session asks of the main window. Called on the session thread:
// an implementation hands the work to its own thread.
class SessionView {
public:
    virtual ~SessionView() = default;
    // Both sides agree on this circuit (an index of sim/tracklist.h); host
    // tells the role this side plays in the weekend.
    virtual void sessionAgreed(bool host, int32_t track) = 0;
    // The joiner: the host's weekend is in this phase (sim/weekend.h).
    virtual void sessionPhase(int32_t phase) = 0;
    // The joiner: the host's weather has come (sim/weather.h).
    virtual void sessionConditions() {}
    // The connection has ended (after a failure, a close or a lost link).
    virtual void sessionEnded() = 0;
};

// Starts the connection's session thread as the host (the sponsor of the
// race) or the joiner; false, with "Already connected!" in the error box,
// while one exists.
bool mpStartConnection(bool host, SessionView& view);
// Stops the session thread in order and closes the link, the port and the
// tick source; nothing when no connection exists.
void CloseConnection();
// 0 none, 1 connecting, 2 connected.
int32_t mpConnectionState();
// True while a session thread exists (until CloseConnection joins it).
bool mpSessionThreadExists();

// The host's weekend moved to phase: the joiner is told, with the field's
// names and car numbers. Nothing without a connection between races.
void mpTellPhase(int32_t phase);

// The main thread holds the session thread quiet while it runs screens of
// its own on the link; a release resumes it once no hold is left. Both do
// nothing without a connection; release answers 1 when the thread was
// waiting and is resumed, else -1.
void mpHoldSessionThread();
int mpReleaseSessionThread(bool drop);

// Runs a driving session of the race over the connection (RunDrivingSession
// with the session thread held, the race's timer running the link's
// steps); a player who leaves the race sends the peer's race its end. 1
// when it could not start, or no connection waits between races.
int mpRunDrivingSession();
