// The paint link: the paint program tells the game which car file to take
// back. While a paint session is pending the game listens on a Unix-domain
// socket named after its process in the per-user 0700 folder
// (winRuntimeFolder); the paint program, the game's child, connects to the
// socket of its parent process, sends one notice {service name, topic} and
// closes. No socket, no session: a notice then finds nobody to take it.
// The game takes a notice only from a peer of its own user, for its own
// service and with a word in its topic. Main thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

inline constexpr char kPaintLinkService[] = "pintora_new_car_data";
// The game starts the paint program with {program, car file, this word}: a
// paint program started so tells the game at its close which car to take back.
inline constexpr char kPaintMarkerWord[] = "egnvjebzob";
// The notice's topic when the paint program has no car file for the game.
inline constexpr char kNoCarFileText[] = "::Pintora says \"I Have no car file for you!!!\"::";

struct PaintLinkListener {
    int fd = -1;
    std::string path;
};

// Opens the socket of this process's paint session (replacing one a crashed
// run left). false with why.
bool paintLinkListen(PaintLinkListener& out, std::string* why);
void paintLinkClose(PaintLinkListener& listener);

// Takes one waiting notice: its topic, or nothing when it was refused.
std::optional<std::string> paintLinkReceive(const PaintLinkListener& listener);
// The decision on a notice as it came: the topic of a same-user peer's
// notice to our service whose topic holds a word; else nothing.
std::optional<std::string> paintLinkTopic(std::string_view message, bool sameUserPeer);

// The wire form: the service name, NUL, the topic, NUL.
std::string paintLinkPack(std::string_view service, std::string_view topic);
// Sends a notice to the paint session of process game. false with why when
// no session listens there or the notice could not be sent.
bool paintLinkNotify(pid_t game, std::string_view topic, std::string* why);
