// STATUS - what the connection status box should show: a text, or nothing
// (closed). The session thread asks for it while it dials, answers, waits
// for the peer's login or for the host's track choice; the main window
// alone creates and destroys the box, taking each change here as it polls.
//
// A request from any thread replaces the one before it (the latest wins),
// so a text and a close asked for between two polls leave the box closed.
// Texts are cut to 79 characters. Closing is support/netsvc.h's
// mpStatusClose (an error box closes the status box first), which the
// connection's services route here. One lock; any thread.
#pragma once

#include <cstddef>
#include <string>

inline constexpr size_t kStatusTextMax = 79;

// The box shows text (with its Cancel button).
void mpStatusShow(const char* text);
// The box closes.
void mpStatusHide();

struct StatusChange {
    bool open = false; // false: the box closes
    std::string text;
};
// The change asked for since the last take, if any.
bool mpStatusTake(StatusChange& change);
