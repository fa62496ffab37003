// The relay's modem (see hayes.h).
#include "tools/linkrelay/hayes.h"

#include <cctype>

namespace {

// Plays a modem as a state machine fed from two sides: fromComputer takes bytes, and tick lets
// time pass. Bytes gather into a line for command while the modem is off-line, and go straight to
// toLine while it is online. Dialling, answering and hanging up also change the peer's state
// directly, so both modems must be driven from one thread. Results are appended to toComputer,
// which the owner has to empty.
constexpr auto kGuard = std::chrono::seconds(1);
constexpr auto kRingEvery = std::chrono::seconds(2);
constexpr auto kNoAnswer = std::chrono::seconds(30);

} // namespace

void HayesModem::fromComputer(uint8_t byte, Clock::time_point now) {
    if (state_ == State::Online) {
        toLine += char(byte);
        // Only the first plus needs the silence before it; the second and third may follow at any
        // pace. A fourth plus or any other byte starts the count again. The pluses themselves
        // still go to the other end.
        const bool quietBefore = now - lastByte_ >= kGuard;
        if (byte == '+' && (pluses_ > 0 || quietBefore) && pluses_ < 3) ++pluses_;
        else pluses_ = 0;
        lastByte_ = now;
        return;
    }
    if (echo_) toComputer += char(byte);
    if (byte == '\r') {
        const std::string line = line_;
        line_.clear();
        command(line, now);
    } else if (byte != '\n' && line_.size() < 80) {
        // Characters past 80 are dropped, but the CR still ends the line and runs what was kept.
        line_ += char(byte);
    }
}

void HayesModem::tick(Clock::time_point now) {
    // The closing silence counts from the third plus, as any later byte would have cleared the
    // count.
    if (state_ == State::Online && pluses_ == 3 && now - lastByte_ >= kGuard) {
        pluses_ = 0;
        state_ = State::Escaped;
        say("OK");
    } else if (state_ == State::Ringing && now - since_ >= kRingEvery) {
        since_ = now;
        say("RING");
    } else if (state_ == State::Dialling && now - since_ >= kNoAnswer) {
        // The called modem stops ringing without a message, and an ATA sent after this gets NO
        // CARRIER.
        if (peer_ && peer_->state_ == State::Ringing) peer_->state_ = State::Command;
        state_ = State::Command;
        say("NO CARRIER");
    }
}

void HayesModem::ring(Clock::time_point now) {
    state_ = State::Ringing;
    since_ = now;
    say("RING");
}

void HayesModem::connect() {
    state_ = State::Online;
    pluses_ = 0;
    say(connectLine_);
}

void HayesModem::dropCarrier() {
    // A modem that was only ringing goes back to command mode silently.
    if (state_ == State::Online || state_ == State::Escaped || state_ == State::Dialling) say("NO CARRIER");
    state_ = State::Command;
}

void HayesModem::command(const std::string& text, Clock::time_point now) {
    std::string line;
    for (char c : text)
        if (c != ' ') line += char(std::toupper(static_cast<unsigned char>(c)));
    // Whatever came before the attention letters (an escape sent in command
    // mode, line noise) is not part of the command.
    const size_t at = line.find("AT");
    // A line without AT gets no answer at all, not even ERROR.
    if (at == std::string::npos) return;
    line.erase(0, at);
    // One line may hold several commands, which share the OK at the end; a bare AT gets just the
    // OK.
    for (size_t i = 2; i < line.size();) {
        const char c = line[i++];
        // Reads the digits at i and moves past them. No digits give 0, so ATE means ATE0.
        const auto number = [&] {
            int v = 0;
            while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) v = v * 10 + (line[i++] - '0');
            return v;
        };
        switch (c) {
        case 'D': {
            // A fixed result ignores both the peer and the number. Anything that begins with
            // CONNECT goes online, "CONNECT 2400" included.
            if (!dialResult_.empty()) {
                if (dialResult_.compare(0, 7, "CONNECT") == 0) {
                    state_ = State::Online;
                    say(dialResult_);
                } else {
                    say(dialResult_);
                }
                return;
            }
            if (!peer_ || peer_->state_ != State::Command) {
                say("BUSY");
                return;
            }
            // No answer yet: the result comes later, from the peer's ATA or from the time-out in
            // tick.
            state_ = State::Dialling;
            since_ = now;
            peer_->ring(now);
            return;
        }
        case 'A':
            if (state_ == State::Ringing && peer_ && peer_->state_ == State::Dialling) {
                connect();
                peer_->connect();
            } else {
                state_ = State::Command;
                say("NO CARRIER");
            }
            return;
        case 'O':
            if (state_ == State::Escaped) connect();
            else say("NO CARRIER");
            return;
        case 'H':
            number();
            // Hanging up while dialling also stops the peer's ringing. This side gets OK, not NO
            // CARRIER.
            if (state_ == State::Online || state_ == State::Escaped || state_ == State::Dialling) {
                if (peer_) peer_->dropCarrier();
                state_ = State::Command;
            }
            break;
        case 'E': echo_ = number() != 0; break;
        // Accepted without effect, but the digits must be consumed or they would be taken for
        // commands.
        case 'Z': case 'V': case 'Q': case 'X': case 'M': case 'L': number(); break;
        case 'S':
            number();
            if (i < line.size() && line[i] == '=') {
                ++i;
                number();
            } else if (i < line.size() && line[i] == '?') {
                ++i;
            }
            break;
        case '&':
            if (i < line.size()) ++i;
            number();
            break;
        default:
            // The rest of the line is skipped, but what came before it holds: ATE0K turns the echo
            // off and answers ERROR.
            say("ERROR");
            return;
        }
    }
    say("OK");
}
