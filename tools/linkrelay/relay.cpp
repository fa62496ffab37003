// The cable relay (see relay.h).
//
// One thread: poll on both masters, read what came, decide each byte's fate
// with the seeded generator, and queue it for the other side with its due
// time; due bytes are written as the other side takes them. The sides are
// raw from the start, so nothing the relay writes is echoed before a copy
// has set its own mode.
#include "tools/linkrelay/relay.h"

#include "tools/linkrelay/hayes.h"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t stopRequested = 0;

void onStop(int) { stopRequested = 1; }

struct Side {
    int master = -1;
    int slave = -1;
    char path[128] = {};
    // Bytes on their way to this side, with the time they are due.
    std::deque<std::pair<Clock::time_point, uint8_t>> incoming;
};

bool makeSide(Side& s) {
    if (::openpty(&s.master, &s.slave, s.path, nullptr, nullptr) != 0) return false;
    termios t{};
    if (::tcgetattr(s.slave, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(s.slave, TCSANOW, &t);
    }
    return true;
}

void writeDue(Side& to, Clock::time_point now) {
    uint8_t chunk[512];
    size_t n = 0;
    while (n < sizeof chunk && n < to.incoming.size() && to.incoming[n].first <= now) {
        chunk[n] = to.incoming[n].second;
        ++n;
    }
    if (n == 0) return;
    const ssize_t w = ::write(to.master, chunk, n);
    if (w > 0) to.incoming.erase(to.incoming.begin(), to.incoming.begin() + w);
}

} // namespace

int relayRun(const RelayOptions& options, std::FILE* out, std::FILE* err) {
    Side sides[2];
    for (Side& s : sides) {
        if (!makeSide(s)) {
            std::fprintf(err, "linkrelay: no pseudo-terminal: %s\n", std::strerror(errno));
            return 1;
        }
    }
    std::signal(SIGINT, onStop);
    std::signal(SIGTERM, onStop);
    std::fprintf(out, "A %s\nB %s\n", sides[0].path, sides[1].path);
    std::fflush(out);

    std::mt19937 rng(options.seed);
    const auto delay = std::chrono::milliseconds(options.delayMs);
    HayesModem modems[2] = {{options.connectLine, options.dialResult}, {options.connectLine, options.dialResult}};
    modems[0].setPeer(&modems[1]);
    modems[1].setPeer(&modems[0]);
    // Bytes on their way across the line to side `to`, through the faults.
    const auto cross = [&](const uint8_t* bytes, size_t n, int to, Clock::time_point now) {
        for (size_t k = 0; k < n; ++k) {
            uint8_t byte = bytes[k];
            if (options.dropOne > 0 && rng() % uint32_t(options.dropOne) == 0) continue;
            if (options.flipOne > 0 && rng() % uint32_t(options.flipOne) == 0) byte ^= uint8_t(1u << (rng() % 8));
            sides[to].incoming.emplace_back(now + delay, byte);
        }
    };
    // What each modem has for its computer, and for the line.
    const auto serveModems = [&](Clock::time_point now) {
        for (int i = 0; i < 2; ++i) {
            modems[i].tick(now);
            for (char c : modems[i].toComputer) sides[i].incoming.emplace_back(now, uint8_t(c));
            modems[i].toComputer.clear();
            cross(reinterpret_cast<const uint8_t*>(modems[i].toLine.data()), modems[i].toLine.size(), 1 - i, now);
            modems[i].toLine.clear();
        }
    };
    while (!stopRequested) {
        pollfd fds[2] = {{sides[0].master, POLLIN, 0}, {sides[1].master, POLLIN, 0}};
        for (int i = 0; i < 2; ++i)
            if (!sides[i].incoming.empty()) fds[i].events |= POLLOUT;
        ::poll(fds, 2, 2);
        const Clock::time_point now = Clock::now();
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            uint8_t buf[512];
            const ssize_t r = ::read(sides[i].master, buf, sizeof buf);
            if (r <= 0) continue;
            if (!options.modems) cross(buf, size_t(r), 1 - i, now);
            else
                for (ssize_t k = 0; k < r; ++k) modems[i].fromComputer(buf[k], now);
        }
        if (options.modems) serveModems(now);
        for (Side& s : sides) writeDue(s, now);
    }
    for (Side& s : sides) {
        ::close(s.master);
        ::close(s.slave);
    }
    return 0;
}
