// The game's modem exchange (multiplayer/modem.h) against the relay's
// modem, over an in-memory line pumped by a thread of the test.
#include "tools/linkrelay/hayes.h"

#include "multiplayer/modem.h"
#include "multiplayer/serial.h"
#include "platform/win/msgbox.h"
#include "platform/wire/wire.h"
#include "sim/racelink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the game's modem code on the test's thread while a second thread plays the modem at the
// other end of an in-memory line. The fixture resets the shared wire, serial, link and message box
// state around each test; start launches the pump, which moves bytes both ways about once a
// millisecond and records what the game sent, and stop drains and joins it. line.mutex guards the
// line's buffers and the record, while the transcript has a mutex of its own.
class Transcript : public RaceLink {
public:
    void chatLogLine(const char* text) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(text);
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

class ModemExchange : public ::testing::Test {
protected:
    void SetUp() override {
        wireReset();
        serialReset();
        winResetMessageBoxes();
        raceSetLink(&transcript);
        linkSetCancel(false);
        // The memory line must be attached before serialOpen, which opens the port over it.
        wireAttachMemoryLine(0, &line);
        ASSERT_EQ(serialOpen(0x3F8, 28800, 8, 'N', 10), 1);
    }
    void TearDown() override {
        // The pump ends first, so that it no longer works the line while the port is taken down.
        stop();
        serialReset();
        wireReset();
        raceSetLink(nullptr);
        linkSetCancel(false);
        winResetMessageBoxes();
        connectionSettings() = ConnectionSettings{};
    }

    // The modem at the far end of the memory line, answering every dial with dialResult.
    void start(const std::string& dialResult) {
        modem = std::make_unique<HayesModem>("CONNECT 28800", dialResult);
        // A previous pump must have been joined, because assigning to a running std::thread ends
        // the program.
        pump = std::thread([this] {
            while (!done.load()) {
                {
                    std::lock_guard lock(line.mutex);
                    const Clock::time_point now = Clock::now();
                    for (uint8_t b : line.fromPort) {
                        modem->fromComputer(b, now);
                        // Bytes taken in one pass share one time, so the record is only as fine as
                        // the pump's sleep.
                        sent.push_back({now, b});
                    }
                    line.fromPort.clear();
                    modem->tick(now);
                    line.toPort.insert(line.toPort.end(), modem->toComputer.begin(), modem->toComputer.end());
                    modem->toComputer.clear();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void stop() {
        // The pump takes what was written last before it ends.
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard lock(line.mutex);
                if (line.fromPort.empty()) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done.store(true);
        // joinable lets TearDown call stop again after a test has already done so.
        if (pump.joinable()) pump.join();
    }
    std::string sentText() {
        std::lock_guard lock(line.mutex);
        std::string s;
        for (const auto& b : sent) s += char(b.second);
        return s;
    }
    bool transcriptHas(const std::string& text) {
        std::lock_guard lock(transcript.mutex);
        // Matches a whole transcript line, not a part of one.
        return std::find(transcript.lines.begin(), transcript.lines.end(), text) != transcript.lines.end();
    }

    WireMemoryLine line;
    Transcript transcript;
    std::unique_ptr<HayesModem> modem;
    std::thread pump;
    std::atomic<bool> done{false};
    std::vector<std::pair<Clock::time_point, uint8_t>> sent;
};

TEST_F(ModemExchange, ACommandTextWaitsForOkAndPausesAtEachTilde) {
    start("");
    ASSERT_EQ(modemSendCommand("AT^M~~ATDT555^M"), 1);
    stop();
    EXPECT_EQ(sentText(), "AT\rATDT555\r");
    // The OK came, then two pauses of 15 ticks: at least a second between the commands.
    ASSERT_EQ(sent.size(), 11u);
    EXPECT_GE(sent[3].first - sent[2].first, std::chrono::milliseconds(1000));
    EXPECT_TRUE(transcriptHas("OK"));
}

TEST_F(ModemExchange, ConnectTable) {
    struct Row {
        const char* result;
        int connected;
        bool tooSlow;
    } rows[] = {
        {"CONNECT", 1, false},         {"CONNECT 2400", 0, true},  {"CONNECT 9600/ARQ", 1, false},
        {"CONNECT 28800", 1, false},   {"BUSY", 0, false},         {"NO CARRIER", 0, false},
        {"ERROR", 0, false},
    };
    for (const Row& r : rows) {
        // The last row's stop left this set, and a new pump would end at once.
        done.store(false);
        {
            std::lock_guard lock(transcript.mutex);
            // Otherwise the "too slow" line from the 2400 row would still be found in the rows
            // after it.
            transcript.lines.clear();
        }
        start(r.result);
        ASSERT_EQ(modemSendCommand("ATDT555^M"), 1);
        // The table places the lowest accepted speed above 2400 and no higher than 9600. A CONNECT
        // without a number is accepted too.
        EXPECT_EQ(modemWaitConnect(), r.connected) << r.result;
        EXPECT_EQ(transcriptHas("Modem connect rate too slow!"), r.tooSlow) << r.result;
        stop();
    }
}

TEST_F(ModemExchange, AFailedDialIsShownAndACancelledOneIsNot) {
    start("NO CARRIER");
    connSetText(connectionSettings().prefix, "ATDT");
    connSetText(connectionSettings().number, "555");
    connSetText(connectionSettings().suffix, "^M");
    EXPECT_EQ(modemDial(), 0);
    ASSERT_FALSE(winMessageBoxLog().empty());
    EXPECT_EQ(winMessageBoxLog().back().text, "No connection");
    EXPECT_NE(sentText().find("ATDT555\r"), std::string::npos);

    // The failed dial above left its box in the log, which has to be empty for the last check.
    winResetMessageBoxes();
    // Set before either call, so both find the cancel already waiting and return 0.
    linkSetCancel(true);
    EXPECT_EQ(modemDial(), 0);
    EXPECT_EQ(modemAnswer(), 0);
    EXPECT_TRUE(winMessageBoxLog().empty()) << "a cancel ends quietly";
}

} // namespace
