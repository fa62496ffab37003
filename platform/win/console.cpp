// WIN - the debug console.
//
// Diagnostic text never goes to standard output. Headless, each message is
// written to stderr and kept in a ring of the last winConsoleRingSize
// messages (tests read it back); the window layer replaces this with its
// scrolling console window. Main thread only.
#include "platform/win/console.h"

#include <cstdio>
#include <deque>

namespace {

struct State {
    WinConsoleSink sink;
    std::deque<std::string> ring;
};

State console;

} // namespace

void winConsoleWrite(const std::string& message) {
    if (console.sink) {
        console.sink(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
    console.ring.push_back(message);
    if (console.ring.size() > winConsoleRingSize) console.ring.pop_front();
}

void winSetConsoleSink(WinConsoleSink sink) {
    console.sink = std::move(sink);
}

std::vector<std::string> winConsoleRecent() {
    return {console.ring.begin(), console.ring.end()};
}

void winResetConsole() {
    console = State{};
}
