// The chat transcript: its stamps, the lines a message is sent as, the
// queue other threads log into, the pending buffer, the window's cut and the
// in-race overlay's lines.
#include "multiplayer/chat.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Checks the chat module through its public functions, with no window and no running race. The
// module's state is one object for the whole process, so the fixture resets it before and after
// each test; the tests then log, send or show lines and read the result back through
// chatTakeLines, chatPendingText, chatOverlayLines or chatOverlayFrame. The reset leaves the clock
// negative, so lines come back unstamped unless a test sets the clock.
class Chat : public ::testing::Test {
protected:
    void SetUp() override {
        chatConnectionStart(false);
        chatPendingKeep("");
    }
    // The same reset again, so that no queued line or overlay state reaches whatever runs next in
    // the process.
    void TearDown() override { SetUp(); }
};

// The cases sit on both sides of the switch at 3600 seconds. A clock of 30 * 3599 + 29 is one tick
// short of the hour and must round down to 59:59.
TEST_F(Chat, StampsFollowTheRaceClock) {
    const struct {
        int32_t clock;
        const char* stamp;
    } cases[] = {
        {0, "[00:00] "},
        {30 * (5 * 60 + 7), "[05:07] "},                // 5 min 7 s, the first form
        {30 * 3599 + 29, "[59:59] "},                   // the last second before the hour
        {30 * 3600, "[1:00:00] "},                      // the second form from an hour on
        {30 * (3600 + 2 * 60 + 3), "[1:02:03] "},       // 1 h 2 min 3 s
        {30 * (12 * 3600 + 34 * 60 + 56), "[12:34:56] "},
    };
    for (const auto& c : cases) EXPECT_EQ(chatStamp(c.clock), c.stamp) << c.clock;
}

TEST_F(Chat, LoggedLinesAreStampedOnlyWhileTheClockRuns) {
    chatLogLine("before the race\r\n");
    // 30 * 67 is 2010 ticks, or 67 seconds, hence the "[01:07] " expected below.
    chatSetClock(30 * 67);
    chatLogLine("during");
    chatSetClock(-1);
    chatLogLine("after\n");
    // Logged with the clock stopped, so the 237 characters that remain are all text and no stamp.
    chatLogLine(std::string(300, 'x').c_str());
    const std::vector<std::string> lines = chatTakeLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "before the race");
    EXPECT_EQ(lines[1], "[01:07] during");
    EXPECT_EQ(lines[2], "after");
    EXPECT_EQ(lines[3].size(), kChatLineMax);
    EXPECT_TRUE(chatTakeLines().empty());
}

TEST_F(Chat, AMessageGoesOutInPiecesOf79) {
    // A different letter for each piece shows a wrong cut or a wrong order, not just a wrong
    // length.
    const std::string a200 = std::string(79, 'a') + std::string(79, 'b') + std::string(42, 'c');
    const std::string p = "#13, ";
    const struct {
        const char* what;
        std::string message;
        std::vector<std::string> lines;
    } cases[] = {
        {"a short line", "hello", {p + "hello"}},
        {"79 characters stay one line", std::string(79, 'a'), {p + std::string(79, 'a')}},
        {"200 characters: 79, 79 and 42", a200,
         {p + std::string(79, 'a'), p + std::string(79, 'b'), p + std::string(42, 'c')}},
        {"cut at 230", std::string(300, 'z'),
         {p + std::string(79, 'z'), p + std::string(79, 'z'), p + std::string(72, 'z')}},
        {"each line of the message, empty ones skipped", "one\r\n\r\ntwo\n", {p + "one", p + "two"}},
        {"nothing typed", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(chatMessageLines(c.message, 13), c.lines) << c.what;
}

// The 100 characters split into 79 and 21, and both pieces must reach the transcript although
// nothing can be sent.
TEST_F(Chat, SentLinesAreLoggedWithoutALink) {
    chatSendLines(std::string(100, 'q'), 7);
    const std::vector<std::string> lines = chatTakeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "#7, " + std::string(79, 'q'));
    EXPECT_EQ(lines[1], "#7, " + std::string(21, 'q'));
}

// Order is promised per thread only: lines of different threads may mix, but each thread's own
// numbers must rise without a gap.
TEST_F(Chat, LinesFromOtherThreadsAllArriveInTheirOrder) {
    constexpr int kThreads = 4, kLines = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) chatLogLine((std::to_string(t) + " " + std::to_string(i)).c_str());
        });
    // For each thread, the number its next line must carry; a lost, doubled or swapped line breaks
    // the match.
    std::vector<int> next(kThreads, 0);
    int taken = 0;
    const auto drain = [&] {
        for (const std::string& line : chatTakeLines()) {
            // Thread numbers are a single digit, so the first character is the thread and the
            // count starts at index 2. A stamp in front would break this parsing.
            const int t = std::stoi(line.substr(0, 1));
            ASSERT_EQ(std::stoi(line.substr(2)), next[size_t(t)]) << line;
            ++next[size_t(t)];
            ++taken;
        }
    };
    while (taken < kThreads * kLines / 2) drain(); // the main thread drains while they log
    for (std::thread& t : threads) t.join();
    // Takes what was logged after the loop stopped at half; once the threads are joined nothing
    // more can arrive.
    drain();
    EXPECT_EQ(taken, kThreads * kLines);
}

TEST_F(Chat, ThePendingBufferStaysBelow3600) {
    const std::string line(98, 'p'); // 100 with its line end
    for (int i = 0; i < 35; ++i) chatPendingAppend(line);
    EXPECT_EQ(chatPendingText().size(), 3500u);
    chatPendingAppend(line); // would reach 3600: dropped
    EXPECT_EQ(chatPendingText().size(), 3500u);
    // The limit is exclusive: 97 characters and the line end make 99, so 3599 fits where 3600 did
    // not. A dropped line does not close the buffer to a shorter one.
    chatPendingAppend(std::string(97, 's'));
    EXPECT_EQ(chatPendingText().size(), 3599u);
    chatConnectionStart(false);
    EXPECT_TRUE(chatPendingText().empty()) << "a new connection starts anew";
}

TEST_F(Chat, AClosedWindowKeepsItsLast3600Characters) {
    std::string transcript;
    // The 500 lines come to 4890 characters, enough for the cut at 3600 to take effect.
    for (int i = 0; i < 500; ++i) transcript += "line " + std::to_string(i) + "\r\n";
    chatPendingKeep(transcript);
    EXPECT_EQ(chatPendingText(), transcript.substr(transcript.size() - kChatPendingMax));
    chatPendingKeep("short\r\n");
    EXPECT_EQ(chatPendingText(), "short\r\n");
}

TEST_F(Chat, ALongTranscriptLosesItsOldestWholeLines) {
    std::string transcript;
    for (int i = 0; transcript.size() < 10200; ++i) transcript += "line " + std::to_string(i) + "\r\n";
    // Fills up to exactly 10239: "line " and the line end take 7 characters, the dashes the rest.
    transcript += "line " + std::string(10239 - transcript.size() - 7, '-') + "\r\n";
    ASSERT_EQ(transcript.size(), 10239u);
    std::string kept = transcript;
    EXPECT_EQ(chatTrimTranscript(kept), 0u) << "10239 characters stay";
    // Three more characters make 10242, so at least 5122 must go. The lines at that point are 10
    // characters long, the cut lands after 5130, and 5112 remain, within 16 of the limit.
    kept = transcript + "x\r\n";
    const size_t before = kept.size();
    const size_t removed = chatTrimTranscript(kept);
    EXPECT_EQ(before - removed, kept.size());
    EXPECT_LE(kept.size(), kChatTranscriptKeep);
    EXPECT_GT(kept.size(), kChatTranscriptKeep - 16) << "no more than needed";
    EXPECT_EQ(kept.rfind("line ", 0), 0u) << "starts at a line";
    EXPECT_EQ(kept.substr(kept.size() - 3), "x\r\n");
}

TEST_F(Chat, AReceivedLineShowsInTheRaceCutAt47) {
    const std::string sixty(60, 'r');
    chatShowReceived(sixty, false);
    EXPECT_TRUE(chatOverlayLines().empty()) << "not racing: the transcript only";
    chatShowReceived(sixty, true);
    const std::vector<std::string> lines = chatTakeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], std::string(47, 'r'));
    ChatOverlayLine shown;
    ASSERT_TRUE(chatOverlayFrame(2, shown));
    EXPECT_EQ(shown.text, std::string(47, 'r'));
    EXPECT_EQ(shown.colour, kChatColourReceived);
    // Held 90 ticks, then ending: drawn in both buffers once more, then gone.
    for (int tick = 1; tick < kChatHoldTicks; ++tick) chatOverlayCountDown(false);
    EXPECT_TRUE(chatOverlayFrame(2, shown));
    EXPECT_EQ(shown.state, 2);
    chatOverlayCountDown(false);
    ASSERT_TRUE(chatOverlayFrame(2, shown));
    EXPECT_EQ(shown.state, 1);
    EXPECT_TRUE(chatOverlayFrame(2, shown));
    EXPECT_FALSE(chatOverlayFrame(2, shown));
}

TEST_F(Chat, APeersLineCannotBreakIntoLinesOfItsOwn) {
    // Carriage return and line feed become one space each, as do the tab and the byte 0x7f, so the
    // length does not change.
    EXPECT_EQ(chatReceivedText("hi\r\nHowdy to nobody\t!\x7f"), "hi  Howdy to nobody ! ");
    EXPECT_EQ(chatReceivedText(std::string(60, 'r')), std::string(47, 'r'));
    EXPECT_EQ(chatReceivedText("caf\xc3\xa9"), "caf\xc3\xa9") << "other bytes stay";
}

TEST_F(Chat, TheOverlayDropsOldLinesPastItsRoom) {
    // Short texts stay far below the text room, so here the number of slots alone decides: m19
    // down to m7 are 13 lines.
    for (int i = 0; i < 20; ++i) AddRaceMessage(("m" + std::to_string(i)).c_str(), kChatColourReceived);
    std::vector<std::string> lines = chatOverlayLines();
    ASSERT_EQ(lines.size(), 13u) << "13 lines below the 640x480 mode";
    EXPECT_EQ(lines.front(), "m19");
    EXPECT_EQ(lines.back(), "m7");
    // 80-character lines: 13 x 45 characters of room hold seven of them.
    for (int i = 0; i < 10; ++i) AddRaceMessage(std::string(100, char('a' + i)).c_str(), kChatColourTyped);
    lines = chatOverlayLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines.front(), std::string(80, 'j'));
    chatConnectionStart(true);
    for (int i = 0; i < 20; ++i) AddRaceMessage("x", kChatColourReceived);
    EXPECT_EQ(chatOverlayLines().size(), 15u) << "15 in the 640x480 mode";
}

} // namespace
