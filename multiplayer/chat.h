// CHAT - the two players' text lines: the chat transcript that every line
// of a connection goes to (exchanged lines, status, modem and link-quality
// lines), stamped with the race clock; the pending buffer that keeps the
// transcript while no chat window shows it; the lines a typed message is
// sent as; and the in-race overlay's received and typed lines (see chat.cpp).
//
// State: the queue of logged lines, the race clock of the stamps, the
// pending buffer and the overlay, all under one lock. Lifecycle: the
// transcript, the overlay and the clock start anew with each connection
// (chatConnectionStart); the pending buffer lives as long as the program.
// Threads: lines are logged from any thread (the main, session and ticker
// threads and the physics task); only the main thread takes them
// (chatTakeLines) into the chat window or the pending buffer, so no other
// thread touches a window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Limits of the transcript's texts.
inline constexpr size_t kChatLineMax = 237;          // a stamped line, before its line end
inline constexpr size_t kChatPendingMax = 3600;      // the pending buffer's text
inline constexpr size_t kChatTranscriptMax = 10239;  // past this the window's transcript is cut...
inline constexpr size_t kChatTranscriptKeep = 5120;  // ...to at most this many characters
// A message line: pieces of 79 characters, a typed line cut at 230.
inline constexpr size_t kChatPieceMax = 79;
inline constexpr size_t kChatTypedMax = 230;
// A received line as the overlay and the transcript show it; a typed
// in-race line.
inline constexpr size_t kChatReceivedMax = 47;
inline constexpr size_t kChatEntryMax = 44;
// The overlay's colours (race palette) and hold time in ticks.
inline constexpr uint8_t kChatColourReceived = 35, kChatColourTyped = 158;
inline constexpr int32_t kChatHoldTicks = 90;

// "[mm:ss] " of a clock counting 30 a second, "[h:mm:ss] " from an hour on.
std::string chatStamp(int32_t clock);
// The race clock the stamps read (30 a second); a negative clock stops
// stamping.
void chatSetClock(int32_t clock);

// Appends one line to the transcript, stamped while the race clock runs;
// trailing line ends are dropped. Any thread.
void chatLogLine(const char* text);
// The lines logged since the last call, oldest first. Main thread.
std::vector<std::string> chatTakeLines();

// The lines a typed message goes out as: each of its lines (empty ones
// skipped) as "#<car>, <line>", a line longer than 79 characters cut at 230
// and sent in pieces of 79.
std::vector<std::string> chatMessageLines(std::string_view message, int32_t carNumber);
// Sends a text as the chat message of the open link; nothing without one.
void chatSendText(const std::string& text);
// Logs and sends each line of a typed message (chatMessageLines).
void chatSendLines(std::string_view message, int32_t carNumber);

// The transcript while no chat window shows it: a line (with its "\r\n") is
// appended only while the text stays below 3600 characters, else dropped.
void chatPendingAppend(const std::string& line);
std::string chatPendingText();
// A closing window's transcript: its last 3600 characters become the
// pending text.
void chatPendingKeep(std::string_view transcript);
// A transcript past 10239 characters loses its oldest whole lines until at
// most 5120 remain; answers the characters removed.
size_t chatTrimTranscript(std::string& transcript);

// --- The in-race overlay -------------------------------------------------
// The newest line and how it shows: state 2 showing, 1 ending, 0 hidden.
struct ChatOverlayLine {
    std::string text;
    uint8_t colour = 0;
    int32_t state = 0;
};

// A connection starts: an empty transcript queue, pending buffer and
// overlay, the clock stopped; the overlay keeps 15 lines in the 640x480
// race mode, else 13.
void chatConnectionStart(bool highMode);
// A line into the overlay (at most 80 characters), the oldest dropped once
// the lines pass the overlay's text room (45 characters a line).
void AddRaceMessage(const char* text, uint8_t colour);
// A chat line from the peer as it is shown: cut at 47 characters, control
// characters as spaces (a peer cannot break it into lines of its own).
std::string chatReceivedText(std::string_view text);
// A received chat line (chatReceivedText) logged; while a race runs it
// shows in the overlay for 90 ticks.
void chatShowReceived(const std::string& text, bool racing);
// A line typed in the race: logged, shown in the overlay (without the hold)
// and sent.
void chatTypedInRace(const std::string& text);
// Per tick: the hold counts down; at its end the line ends (or hides at once
// when keep is set: nothing is erased behind it).
void chatOverlayCountDown(bool keep);
// Per frame: the line to draw, if any. A line shows for at least buffers
// frames; an ending one then hides.
bool chatOverlayFrame(int32_t buffers, ChatOverlayLine& line);
// The overlay's lines, newest first (tests).
std::vector<std::string> chatOverlayLines();
