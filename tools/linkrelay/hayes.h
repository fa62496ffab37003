// HAYES - a modem on a telephone line, as the relay plays it: it answers
// AT commands from its computer the way a Hayes-compatible modem does and,
// once connected, carries data to the modem at the other end.
//
// In command mode bytes are echoed (until ATE0) and gathered into a line
// ended by CR; each line starting "AT" is answered "\r\nOK\r\n" (or
// "\r\nERROR\r\n" for a command it does not know). ATD dials: the other
// modem gets "RING" every 2 seconds until its computer answers with ATA,
// and both report the connect line ("CONNECT 28800"); a modem already busy
// gives "BUSY". With a fixed dial result ("BUSY", "NO CARRIER",
// "CONNECT 2400", ...) a dial gets that line instead and rings nobody.
// Online, "+++" between a second of silence on either side returns to
// command mode ("OK"); ATO goes back online; ATH hangs up, and the other
// modem reports "NO CARRIER". No state is shared: the relay's one thread
// drives both modems.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class HayesModem {
public:
    using Clock = std::chrono::steady_clock;

    HayesModem(std::string connectLine, std::string dialResult)
        : connectLine_(std::move(connectLine)), dialResult_(std::move(dialResult)) {}
    void setPeer(HayesModem* peer) { peer_ = peer; }

    // One byte from this modem's computer.
    void fromComputer(uint8_t byte, Clock::time_point now);
    // Rings, the escape's closing guard time and the dial time-out.
    void tick(Clock::time_point now);

    // Bytes for this modem's computer, and data for the other end of the line.
    std::string toComputer;
    std::string toLine;

private:
    enum class State { Command, Dialling, Ringing, Online, Escaped };

    void command(const std::string& line, Clock::time_point now);
    void say(const std::string& result) { toComputer += "\r\n" + result + "\r\n"; }
    void ring(Clock::time_point now);
    void connect();
    void dropCarrier();

    std::string connectLine_;
    std::string dialResult_;
    HayesModem* peer_ = nullptr;
    State state_ = State::Command;
    bool echo_ = true;
    std::string line_;
    Clock::time_point lastByte_{};
    Clock::time_point since_{};
    int32_t pluses_ = 0;
};
