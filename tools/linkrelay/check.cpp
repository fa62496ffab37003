// The link check (see check.h).
//
// The check stands in for the game's tick dispatch: it calls the link's
// receive and send steps itself, on its one thread, at its own rate.
// Message i has the length and bytes of a generator seeded with (seed, i),
// so both sides know what the other sends.
#include "tools/linkrelay/check.h"

#include "tools/linkrelay/login.h"

#include "multiplayer/arq.h"
#include "multiplayer/link.h"
#include "multiplayer/modem.h"
#include "multiplayer/serial.h"
#include "platform/wire/wire.h"
#include "sim/racelink.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs one side of a two-way link test: linkCheck opens the serial port, connects through a modem
// if asked, opens the link, and then either hands over to the login exchange or polls the link in
// a timed loop that queues, receives and compares messages. makeMessage lets each side work out
// the other's messages, as both use the same options; the length is drawn before the bytes, giving
// 1 to maxLength, which must be at least 1. The modem is hung up before the link and port close,
// because the hang-up still needs the line.
std::vector<uint8_t> makeMessage(const CheckOptions& o, int32_t i) {
    // The factor keeps runs apart: seed 1 starts at 100003 and seed 2 at 200006, so neighbouring
    // seeds share no generator until i reaches 100003.
    std::mt19937 rng(o.seed * 100003u + uint32_t(i));
    std::vector<uint8_t> m(1 + rng() % uint32_t(o.maxLength));
    for (uint8_t& b : m) b = uint8_t(rng());
    return m;
}

// Ids run from 1001 to 1022 and start again: message 21 has 1022, message 22 has 1001. None is 0,
// which the loop reads as no message waiting, and neighbours differ, so a repeat or a gap shows.
int32_t messageId(int32_t i) { return 1001 + i % 22; }

void onInterrupt(int) { linkSetCancel(true); }

// The chat transcript's lines (the modem's answers, checksum faults) on
// standard error.
class TranscriptOnStderr : public RaceLink {
public:
    void chatLogLine(const char* text) override { std::fprintf(stderr, "transcript: %s\n", text); }
};

// The game's modem exchange before the link: dial or answer.
bool connectModem(const CheckOptions& o, std::FILE* out) {
    ConnectionSettings& s = connectionSettings();
    // The dial text is joined from these parts, and ^M stands for a carriage return: number 555
    // goes out as ATDT555 and CR.
    connSetText(s.prefix, "ATDT");
    connSetText(s.number, o.dial.c_str());
    connSetText(s.suffix, "^M");
    connSetText(s.answer, "ATA^M");
    connSetText(s.hangUp, "ATH0^M");
    // A cancel left from before would end the dial at once.
    linkSetCancel(false);
    const auto previous = std::signal(SIGINT, onInterrupt);
    std::fprintf(out, "linkrelay check: %s\n", o.answer ? "waiting for a ring" : "dialling");
    // The dial blocks, and a redirected out would otherwise hold the line back until it is over.
    std::fflush(out);
    const bool connected = (o.answer ? modemAnswer() : modemDial()) == 1;
    std::signal(SIGINT, previous);
    return connected;
}

} // namespace

int linkCheck(const CheckOptions& o, std::FILE* out, std::FILE* err) {
    std::vector<std::vector<uint8_t>> messages;
    // Built before the clock starts, so generating them does not count in the measured rate.
    for (int32_t i = 0; i < o.messages; ++i) messages.push_back(makeMessage(o, i));

    if (o.login != NetRole::Single && loginPrepareHome(o.home, err) != 0) return 1;
    TranscriptOnStderr transcript;
    if (o.transcript) raceSetLink(&transcript);
    wireMapPort(0, o.device);
    if (serialOpen(0x3F8, o.baud, 8, 'N', 10) != 1) {
        std::fprintf(err, "linkrelay check: %s cannot be used as a serial port\n", o.device.c_str());
        raceSetLink(nullptr);
        return 1;
    }
    const bool modem = !o.dial.empty() || o.answer;
    if (modem && !connectModem(o, out)) {
        std::fprintf(err, "linkrelay check: no modem connection\n");
        serialClose();
        raceSetLink(nullptr);
        return 1;
    }
    linkState().kind = modem ? kLinkModem : kLinkDirect;
    linkOpen(o.answer);
    {
        std::scoped_lock lock(linkMutex());
        // Multiplied before dividing to keep whole ticks: 300 * 15 / 100 = 45 ticks, which is 150
        // ms at 300 a second.
        linkState().latency = o.ticksPerSecond * 15 / 100;
    }
    if (o.login != NetRole::Single) {
        const int result = loginRun(o, out, err);
        if (modem) modemHangUp();
        linkClose();
        serialClose();
        return result;
    }

    const auto period = std::chrono::nanoseconds(1000000000LL / o.ticksPerSecond);
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::seconds(o.timeoutSeconds);
    // A zero finished means not done yet. lastIn begins at start, so a run that receives nothing
    // has a duration of 0.
    Clock::time_point due = start, lastIn = start, finished{};
    int32_t queued = 0, received = 0;
    int64_t bytesIn = 0;
    std::vector<uint8_t> got(kArqMaxMessage);
    const char* fault = nullptr;
    for (;;) {
        const Clock::time_point now = Clock::now();
        // Both directions must be complete: everything received here, and everything sent from
        // here acknowledged.
        const bool done = received == o.messages && arqChannel().completedCount() == o.messages;
        if (done && finished == Clock::time_point{}) finished = now;
        if (done && now - finished > std::chrono::seconds(2)) break;
        // The deadline also covers the two seconds served after the end.
        if (now > deadline) {
            fault = "timed out";
            break;
        }
        // Queues until the channel takes no more. A refused message is not counted, so the next
        // pass offers the same one again.
        while (queued < o.messages &&
               arqSendMessage(messages[size_t(queued)].data(), messageId(queued),
                              int32_t(messages[size_t(queued)].size()), false) != 0)
            ++queued;
        linkReceiveTick();
        linkSendTick();
        if (linkState().endRequest != 0) {
            fault = "the other side sent a message that cannot be taken";
            break;
        }
        if (arqPeekMessageId() != 0) {
            // The count is tested first because it also guards the index into messages below.
            // After 1005 the only id accepted is 1006.
            if (received >= o.messages || arqPeekMessageId() != messageId(received)) {
                fault = "a message arrived out of order or once too often";
                break;
            }
            const int32_t n = arqReadMessage(0, got.data(), int32_t(got.size()));
            const std::vector<uint8_t>& want = messages[size_t(received)];
            // The lengths are compared first, so std::equal looks only at bytes that were read.
            if (n != int32_t(want.size()) || !std::equal(want.begin(), want.end(), got.begin())) {
                fault = "a message arrived damaged";
                break;
            }
            bytesIn += n;
            ++received;
            lastIn = Clock::now();
        }
        // Steps from the previous due time and not from now, so a late pass is followed by shorter
        // sleeps and the average rate holds.
        due += period;
        std::this_thread::sleep_until(due);
    }
    const int32_t acknowledged = arqChannel().completedCount();
    if (modem) modemHangUp();
    linkClose();
    serialClose();
    raceSetLink(nullptr);
    if (fault) {
        std::fprintf(err, "linkrelay check: %s: %d of %d messages acknowledged, %d of %d received\n", fault,
                     acknowledged, o.messages, received, o.messages);
        return 1;
    }
    // Measured to the last message received, which leaves out the wait for acknowledgements and
    // the two closing seconds.
    const double seconds = std::chrono::duration<double>(lastIn - start).count();
    const double rate = double(bytesIn) / (seconds > 0 ? seconds : 1);
    // A byte takes ten bits on the wire, with its start and stop bits: 28800 baud carries 2880
    // bytes a second.
    const double line = o.baud / 10.0;
    std::fprintf(out, "linkrelay check: %d messages sent and %d received intact in %.1f s\n", o.messages,
                 received, seconds);
    std::fprintf(out, "linkrelay check: %lld payload bytes in, %.0f bytes/s, %.0f%% of the line's %.0f bytes/s\n",
                 static_cast<long long>(bytesIn), rate, 100 * rate / line, line);
    return 0;
}
