// CHAT - the chat transcript, the pending buffer and the in-race overlay
// (see chat.h).
//
// The transcript is a queue rather than a window: logging from the session
// thread or the physics task only takes the lock for the push, and the main
// thread drains it into its window, so no thread waits on another's window
// and a held session thread never blocks an append.
#include "multiplayer/chat.h"

#include "multiplayer/link.h"
#include "multiplayer/netrace.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>

namespace {

// Stamps, cuts and queues chat lines, and keeps a few of them with a show state for drawing over
// the race. The shared state sits behind one mutex: the public functions that touch it lock for
// themselves, while addLine and show expect the lock to be held. chatShowReceived and
// chatTypedInRace log first and lock again for the overlay. Ticks end a line's hold through
// chatOverlayCountDown, and frames then hide it through chatOverlayFrame.
constexpr int32_t kTicksPerSecond = 30;
constexpr size_t kOverlayTextMax = 80;
constexpr size_t kOverlayRoomPerLine = 45;

struct Overlay {
    std::deque<ChatOverlayLine> lines; // newest first
    size_t slots = 13;
    int32_t state = 0;
    int32_t frames = 0;
    int32_t hold = 0;
};

struct Chat {
    std::mutex mutex;
    std::vector<std::string> queue;
    int32_t clock = -1;
    std::string pending;
    Overlay overlay;
};

Chat& chat() {
    static Chat c;
    return c;
}

void addLine(Overlay& o, std::string_view text, uint8_t colour) {
    o.lines.push_front({std::string(text.substr(0, kOverlayTextMax)), colour, 0});
    if (o.lines.size() > o.slots) o.lines.pop_back();
    // The older lines go once the text no longer fits the overlay's room.
    size_t sum = 0;
    // Each line costs its length plus one. With 13 slots the room is 585: seven lines of 80
    // characters take 567, an eighth would make 648, so the scan stops at i = 7 and seven stay.
    // The max keeps the newest line, the one chatOverlayFrame draws.
    for (size_t i = 0; i < o.lines.size(); ++i) {
        sum += o.lines[i].text.size() + 1;
        if (sum > o.slots * kOverlayRoomPerLine) {
            o.lines.resize(std::max<size_t>(i, 1));
            break;
        }
    }
}

// Needs the lock held. A line that arrives during a running hold starts the full hold again.
void show(Overlay& o) {
    o.state = 2;
    o.frames = 0;
    o.hold = kChatHoldTicks;
}

} // namespace

std::string chatStamp(int32_t clock) {
    const int32_t seconds = std::max(clock, 0) / kTicksPerSecond;
    char text[32];
    if (seconds < 3600)
        std::snprintf(text, sizeof text, "[%02d:%02d] ", int(seconds / 60 % 60), int(seconds % 60));
    else
        std::snprintf(text, sizeof text, "[%01d:%02d:%02d] ", int(seconds / 3600), int(seconds / 60 % 60),
                      int(seconds % 60));
    return text;
}

void chatSetClock(int32_t clock) {
    std::scoped_lock lock(chat().mutex);
    chat().clock = clock;
}

void chatLogLine(const char* text) {
    // A null text is logged as an empty line.
    std::string_view body(text ? text : "");
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
    Chat& c = chat();
    std::scoped_lock lock(c.mutex);
    std::string line = c.clock >= 0 ? chatStamp(c.clock) : std::string();
    line.append(body);
    // The limit includes the stamp: after "[01:07] ", eight characters, 229 are left for the text.
    if (line.size() > kChatLineMax) line.resize(kChatLineMax);
    c.queue.push_back(std::move(line));
}

std::vector<std::string> chatTakeLines() {
    std::scoped_lock lock(chat().mutex);
    return std::exchange(chat().queue, {});
}

std::vector<std::string> chatMessageLines(std::string_view message, int32_t carNumber) {
    std::vector<std::string> out;
    const auto add = [&](std::string_view piece) {
        out.push_back("#" + std::to_string(carNumber) + ", " + std::string(piece));
    };
    while (!message.empty()) {
        // Without a further '\n' the rest of the message is the line, and the min calls keep both
        // cuts inside the view.
        const size_t end = std::min(message.find('\n'), message.size());
        std::string_view line = message.substr(0, end);
        message.remove_prefix(std::min(end + 1, message.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = line.substr(0, kChatTypedMax);
        // The car prefix comes on top of the 79 characters. An empty line never enters this loop,
        // which is how it gets skipped.
        for (size_t at = 0; at < line.size(); at += kChatPieceMax) add(line.substr(at, kChatPieceMax));
    }
    return out;
}

void chatSendText(const std::string& text) {
    std::scoped_lock lock(linkMutex());
    if (NetRace* net = netRace()) net->mpSendChat(text);
}

void chatSendLines(std::string_view message, int32_t carNumber) {
    for (const std::string& line : chatMessageLines(message, carNumber)) {
        chatLogLine(line.c_str());
        chatSendText(line);
    }
}

void chatPendingAppend(const std::string& line) {
    std::scoped_lock lock(chat().mutex);
    std::string& pending = chat().pending;
    if (pending.size() + line.size() + 2 < kChatPendingMax) pending.append(line).append("\r\n");
}

std::string chatPendingText() {
    std::scoped_lock lock(chat().mutex);
    return chat().pending;
}

void chatPendingKeep(std::string_view transcript) {
    std::scoped_lock lock(chat().mutex);
    chat().pending = transcript.substr(transcript.size() - std::min(transcript.size(), kChatPendingMax));
}

size_t chatTrimTranscript(std::string& transcript) {
    if (transcript.size() <= kChatTranscriptMax) return 0;
    size_t cut = 0;
    // The cut moves on one whole line at a time. If no '\n' is left it goes to the end, which
    // empties the transcript and ends the loop.
    while (transcript.size() - cut > kChatTranscriptKeep) {
        const size_t next = transcript.find('\n', cut);
        cut = next == std::string::npos ? transcript.size() : next + 1;
    }
    transcript.erase(0, cut);
    return cut;
}

void chatConnectionStart(bool highMode) {
    Chat& c = chat();
    std::scoped_lock lock(c.mutex);
    c.queue.clear();
    c.clock = -1;
    c.pending.clear();
    c.overlay = Overlay{};
    // Set after the fresh Overlay, which brings back the default of 13.
    c.overlay.slots = highMode ? 15 : 13;
}

// Does not call show: a hidden overlay stays hidden, and a showing one draws this line for what is
// left of the hold.
void AddRaceMessage(const char* text, uint8_t colour) {
    std::scoped_lock lock(chat().mutex);
    addLine(chat().overlay, text ? text : "", colour);
}

std::string chatReceivedText(std::string_view text) {
    std::string shown(text.substr(0, kChatReceivedMax));
    // The cast matters where char is signed: bytes from 128 up would be negative and turn into
    // spaces.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return shown;
}

void chatShowReceived(const std::string& text, bool racing) {
    const std::string cut = chatReceivedText(text);
    // Logged before the lock below, because chatLogLine takes the same mutex and a std::mutex must
    // not be locked twice by one thread.
    chatLogLine(cut.c_str());
    if (!racing) return;
    std::scoped_lock lock(chat().mutex);
    addLine(chat().overlay, cut, kChatColourReceived);
    show(chat().overlay);
}

void chatTypedInRace(const std::string& text) {
    chatLogLine(text.c_str());
    {
        // The block releases the chat lock before chatSendText takes the link lock, so the two are
        // not held together here.
        std::scoped_lock lock(chat().mutex);
        addLine(chat().overlay, text, kChatColourTyped);
        show(chat().overlay);
    }
    chatSendText(text);
}

void chatOverlayCountDown(bool keep) {
    std::scoped_lock lock(chat().mutex);
    Overlay& o = chat().overlay;
    // A hold already at zero returns early, so the state changes once, on the tick that brings it
    // from 1 to 0.
    if (o.hold <= 0 || --o.hold > 0) return;
    o.state = keep ? 0 : 1;
    o.frames = 0;
}

bool chatOverlayFrame(int32_t buffers, ChatOverlayLine& line) {
    std::scoped_lock lock(chat().mutex);
    Overlay& o = chat().overlay;
    if (o.state == 0 || o.lines.empty()) return false;
    // With two buffers an ending line is drawn on two calls, and the third hides it. A line in
    // state 2 stays past that count until its hold runs out.
    if (o.frames < buffers) {
        ++o.frames;
    } else if (o.state == 1) {
        o.state = 0;
        return false;
    }
    line = o.lines.front();
    line.state = o.state;
    return true;
}

std::vector<std::string> chatOverlayLines() {
    std::scoped_lock lock(chat().mutex);
    std::vector<std::string> out;
    for (const ChatOverlayLine& l : chat().overlay.lines) out.push_back(l.text);
    return out;
}
