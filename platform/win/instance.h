// One running copy of the game per home tree. The first copy holds a lock
// file named after the home tree (its device and inode) in a per-user
// folder of mode 0700, and listens on a Unix-domain socket beside it; a later
// copy on the same tree hands its command line to the first over the socket
// and ends. Copies on other home trees run side by side.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct WinInstance {
    int lockFd = -1;
    int listenFd = -1;
    std::string socketPath;
};

enum class WinClaim {
    First,  // this copy runs: out holds the lock and the listening socket
    Handed, // another copy runs on the tree and has been given the words
    Failed, // neither (why says what went wrong)
};

// The per-user folder: TORVA_RUNTIME_DIR, else XDG_RUNTIME_DIR, else
// /tmp/torva-<uid>; it must be a folder of this user with no access for
// others (made so when missing).
bool winRuntimeFolder(std::string& folder, std::string* why);

// Claims the home tree in the per-user folder.
WinClaim winClaimInstance(const std::string& homeDir, const std::vector<std::string>& words,
                          WinInstance& out, std::string* why);

// Takes one waiting connection on the listening socket and returns the words
// it handed over; empty when the peer is another user, sent too much or
// nothing. Words are NUL-terminated on the wire; at most 100 of at most 259
// characters are kept.
std::vector<std::string> winReceiveHandedWords(const WinInstance& instance);

void winReleaseInstance(WinInstance& instance);

// The wire form of handed words and its reader (an unterminated tail is
// dropped; the caps above apply).
std::string winPackHandedWords(const std::vector<std::string>& words);
std::vector<std::string> winParseHandedWords(std::string_view message);

// The socket helpers the links share: a Unix-domain address for path (false
// when the path is too long for one), and a send of every byte (false on a
// failed or closed connection).
struct sockaddr_un;
bool winSocketAddress(const std::string& path, sockaddr_un& addr);
bool winSendAll(int fd, std::string_view data);
