// The modem exchange (see modem.h).
//
// State: the link-cancel flag (atomic: the user's cancel comes from another
// thread) and the session's cancelled flag, which tells a quiet end from a
// failure. The status box (multiplayer/status.h) says "Waiting for
// answer..." or "Waiting for ring" and is closed where the exchange ends.
#include "multiplayer/modem.h"

#include "input_sound/input.h"
#include "multiplayer/link.h"
#include "multiplayer/serial.h"
#include "multiplayer/status.h"
#include "platform/pacer/pacer.h"
#include "sim/racelink.h"
#include "support/err.h"
#include "support/netsvc.h"
#include "support/timer.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

std::atomic<bool> cancelFlag{false};
// Set when a raised cancel flag is noticed, and cleared at the start of each dial, answer or
// hang-up. Unlike cancelFlag it is not atomic, so it belongs to the thread that runs the exchange.
bool cancelled = false;

constexpr int32_t kPauseTicks = 15;

bool isLine(const char* line, const char* text) { return std::strcmp(line, text) == 0; }

// The end of a failed dial or answer: quiet after a cancel, else shown.
int fail(const char* text) {
    if (cancelled) mpStatusClose();
    else errorBox(text);
    return 0;
}

} // namespace

void linkSetCancel(bool cancel) { cancelFlag.store(cancel); }

int linkAbortRequested() {
    // The flag is read but not lowered, so after a cancel every later call also returns 1 until
    // linkSetCancel(false).
    if (!cancelFlag.load()) return 0;
    keyFlush();
    cancelled = true;
    return 1;
}

void linkWait(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (netSvc().onSessionThread() && timerIsRunning()) timerYield(1);
        else std::this_thread::sleep_for(std::chrono::microseconds(1000000 / kPacerTicksPerSecond));
    }
}

int modemSendCommand(const char* text) {
    for (const char* p = text; *p; ++p) {
        if (linkAbortRequested()) return 0;
        // "^M" sends 77 - 64 = 13, and a small letter works as well. A "^" at the very end of the
        // text has no letter and is sent as it is.
        if (*p == '^' && p[1] != '\0') {
            const char letter = char(std::toupper(static_cast<unsigned char>(*++p)));
            serialWriteByte(uint8_t(letter - 64));
            // p now stands on the letter, so p[1] is the text after it. A closing "^M" leaves the
            // answer for the caller to read. A missing OK does not stop the rest of the text.
            if (letter == 'M' && p[1] != '\0') modemWaitOk();
        } else if (*p == '~') {
            linkWait(kPauseTicks);
        } else {
            serialWriteByte(uint8_t(*p));
        }
    }
    return 1;
}

int32_t modemReadLine(char* buffer, int32_t capacity, int32_t wait) {
    int32_t length = 0;
    // Counts polls without a byte since the last one kept: wait 5 gives up after 15 silent ticks,
    // and each kept byte starts the count again.
    for (int32_t silent = 0; silent < 3 * wait;) {
        uint8_t byte;
        if (serialInQueue() == 0 || serialRead(&byte, 1) != 1) {
            linkWait(1);
            ++silent;
            continue;
        }
        if (byte == '\n') continue;
        silent = 0;
        if (byte == '\r') {
            buffer[length] = '\0';
            raceLink().chatLogLine(buffer);
            return length + 1;
        }
        buffer[length++] = char(byte);
        // Leaves room for the NUL: with 79 bytes it stops at 78 characters, and the rest of the
        // line stays queued for the next call.
        if (length >= capacity - 1) break;
    }
    buffer[length] = '\0';
    return length;
}

int modemWaitOk() {
    char line[79];
    // Any line uses up one of the five reads, an echoed command as well as another result, and so
    // does a silence.
    for (int i = 0; i < 5; ++i) {
        if (modemReadLine(line, sizeof line, 5) > 0 && isLine(line, "OK")) {
            linkWait(10);
            return 1;
        }
    }
    return 0;
}

int modemReset() {
    char line[79];
    if (!modemSendCommand("AT^M")) return 0;
    // One of these results shows that the modem is listening for commands. After silence or any
    // other line it is taken to be still on a call, and "+++" with 45 ticks of pause on each side
    // brings it back.
    const bool commandMode = modemReadLine(line, sizeof line, 5) > 0 &&
                             (isLine(line, "OK") || isLine(line, "NO CARRIER") || isLine(line, "NO DIALTONE") ||
                              isLine(line, "BUSY"));
    if (commandMode) linkWait(5);
    else if (!modemSendCommand("~~~+++~~~")) return 0;
    uint8_t discard[79];
    // Drops what the modem has said so far, so an old OK is not taken as the answer to the init
    // text.
    serialRead(discard, sizeof discard);
    if (!modemSendCommand(connectionSettings().init)) return 0;
    if (!modemWaitOk()) return 0;
    // Reads on until the modem falls silent, so no late line is left for the next step. A line
    // other than OK or a blank one has to be followed by another OK.
    for (;;) {
        const int32_t n = modemReadLine(line, sizeof line, 5);
        if (n == 0) return 1;
        if (isLine(line, "OK") || line[0] == '\0') continue;
        if (!modemWaitOk()) return 0;
    }
}

int modemWaitConnect() {
    char line[99];
    // Each read gives up after 30 silent ticks, so with no line at all the wait lasts about 3000
    // ticks. A cancel is noticed between reads.
    for (int i = 0; i < 100; ++i) {
        if (linkAbortRequested()) return 0;
        if (modemReadLine(line, sizeof line, 10) == 0) continue;
        // An OK also ends the wait as failed, so the answers to earlier commands must have been
        // read before this is called.
        if (isLine(line, "OK") || isLine(line, "ERROR") || isLine(line, "BUSY") || isLine(line, "NO CARRIER"))
            return 0;
        if (std::strncmp(line, "CONNECT", 7) != 0) continue;
        const char* p = line + 7;
        while (*p == ' ' || *p == '\t') ++p;
        // "CONNECT 14400" gives 14400 and passes, "CONNECT 2400" is refused, and a CONNECT without
        // a number gives 0, which is accepted.
        const long rate = std::isdigit(static_cast<unsigned char>(*p)) ? std::strtol(p, nullptr, 10) : 0;
        mpStatusClose();
        if (rate != 0 && rate < 9600) {
            raceLink().chatLogLine("Modem connect rate too slow!");
            raceLink().chatLogLine(line);
            return 0;
        }
        // What arrives during these 60 ticks is thrown away, so the link does not start on
        // leftover modem text.
        linkWait(60);
        serialFlushInput();
        return 1;
    }
    return 0;
}

int modemDial() {
    // Without this an earlier cancel would make a new failure end silently. The cancel flag itself
    // is not lowered here.
    cancelled = false;
    const ConnectionSettings& s = connectionSettings();
    char command[3 * kConnTextSize];
    std::snprintf(command, sizeof command, "%s%s%s", s.prefix, s.number, s.suffix);
    if (!modemReset() || !modemSendCommand(command)) return fail("Can't initialize modem");
    mpStatusShow("Waiting for answer...");
    if (!modemWaitConnect()) return fail("No connection");
    return 1;
}

int modemAnswer() {
    cancelled = false;
    // S0=0 turns off the modem's automatic answer, so it only reports RING and the pickup is left
    // to the answer text sent below.
    if (!modemReset() || !modemSendCommand("~ATS0=0^M") || !modemWaitOk()) return fail("Can't initialize modem");
    char line[79];
    mpStatusShow("Waiting for ring");
    // There is no limit on the number of reads: only a RING or a cancel ends this loop.
    for (;;) {
        if (linkAbortRequested()) {
            mpStatusClose();
            return 0;
        }
        if (modemReadLine(line, sizeof line, 5) > 0 && isLine(line, "RING")) break;
        linkWait(1);
    }
    mpStatusClose();
    if (!modemSendCommand(connectionSettings().answer)) return fail("No connection");
    if (!modemWaitConnect()) return fail("No connection");
    return 1;
}

void modemHangUp() {
    // The receiver has to stop first, or it would take the modem's replies off the port before
    // modemWaitOk sees them.
    linkStopReceiver();
    serialFlushInput();
    cancelled = false;
    // No OK means the modem is still passing data, so it is brought to command mode before the
    // hang-up text is sent.
    if (modemSendCommand("AT^M") && !modemWaitOk()) modemSendCommand("~~~+++~~~");
    modemSendCommand(connectionSettings().hangUp);
    // Gives the hang-up text up to 30 ticks to leave the port before its answer is awaited or the
    // port is closed.
    for (int i = 0; i < 30 && serialOutQueue() > 0; ++i) linkWait(1);
    // After an OK the port stays open. If the cancel flag is still up, the sends above stop early
    // and set cancelled again, so the port is closed without waiting for an answer.
    if (cancelled || !modemWaitOk()) serialFlushClose();
}
