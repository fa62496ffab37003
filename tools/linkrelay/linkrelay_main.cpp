// linkrelay - a null-modem cable between two pseudo-terminals, and the link
// check that runs on each end of a line (see relay.h, check.h).
#include "tools/linkrelay/check.h"
#include "tools/linkrelay/relay.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns the command line into either RelayOptions or CheckOptions and hands them to relayRun or
// linkCheck, whose result becomes the exit status. The first argument settles the mode, and one
// loop then reads the options, checking numbers against their ranges as they come. Rules that tie
// options together are checked after the loop, because options may come in any order. Neither the
// relay nor the check starts until the command line has been accepted; a rejected one ends with
// status 2 and a message on stderr.
constexpr char kUsage[] =
    "usage: linkrelay cable [--delay MS] [--drop N] [--flip N] [--seed S]\n"
    "       linkrelay modem [--connect LINE] [--dial-result LINE] [cable options]\n"
    "       linkrelay check DEVICE [--baud B] [--messages N] [--max-length L] [--rate T]\n"
    "                              [--timeout S] [--seed S] [--dial NUMBER | --answer]\n"
    "                              [--transcript] [--login host|join --home DIR [--chat TEXT]]\n"
    "\n"
    "cable: makes two pseudo-terminals, prints \"A PATH\" and \"B PATH\", and carries\n"
    "  bytes between them until stopped: --delay MS late, one byte in --drop N lost,\n"
    "  one in --flip N with a bit flipped (seeded by --seed).\n"
    "modem: the same with a Hayes modem in front of each side: AT commands are\n"
    "  answered, a dial rings the other side, ATA connects both with the --connect\n"
    "  line (\"CONNECT 28800\"); --dial-result LINE answers every dial with LINE\n"
    "  (\"BUSY\", \"NO CARRIER\", \"CONNECT 2400\") instead.\n"
    "check: one end of a line test through the game's link layer; run it on both\n"
    "  ends with the same options. Each sends N messages of 1..L bytes (default 500\n"
    "  of up to 300) at B bit/s (default 28800), polling the link T times a second\n"
    "  (300), and checks the other's arrive whole, in order and once. With --dial\n"
    "  or --answer a modem is set up first (the game's modem exchange);\n"
    "  --transcript prints the chat transcript's lines (modem answers, checksum faults).\n"
    "  --login host|join runs the game's login and track exchange with the other end\n"
    "  instead, as the home tree DIR's player, and prints the transcript (\"Howdy to\")\n"
    "  and the circuits both sides have. --chat TEXT then sends TEXT as a chat line\n"
    "  and waits for a chat line from the other end (both in the transcript).\n";

// Returns 2 so that a caller can write "return usage(...)"; help that was asked for goes to stdout
// with status 0 instead.
int usage(const char* why) {
    std::fprintf(stderr, "linkrelay: %s\n%s", why, kUsage);
    return 2;
}

// A whole decimal number within [low, high].
bool number(const char* text, long low, long high, long* value) {
    // strtol sets errno on overflow but does not clear it on success, so a value left from an
    // earlier call would reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // An empty text leaves end at text, and trailing characters leave it short of the terminator:
    // "12x" stops at the x and fails. The base is fixed at 10, so "0x10" fails too. On failure
    // *value keeps what it had.
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
    *value = v;
    return true;
}

} // namespace

// Both option sets are filled from their defaults, though only the one for the chosen mode is
// used.
int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2) return usage("say cable, modem or check");
    const std::string mode = argv[1];
    RelayOptions relay;
    CheckOptions check;
    int i = 2;
    if (mode == "check") {
        // A leading '-' means an option stands where the device should be, as in "check --baud
        // 9600"; without this test "--baud" would be taken as the device path.
        if (argc < 3 || argv[2][0] == '-') return usage("check needs the DEVICE");
        check.device = argv[2];
        i = 3;
    } else if (mode == "modem") {
        relay.modems = true;
    } else if (mode != "cable") {
        return usage("say cable, modem or check");
    }
    for (; i < argc; ++i) {
        const std::string opt = argv[i];
        // The two options without a value are handled before the next argument is taken; otherwise
        // "--answer --seed 5" would swallow "--seed" as the value of --answer.
        if (mode == "check" && (opt == "--answer" || opt == "--transcript")) {
            (opt == "--answer" ? check.answer : check.transcript) = true;
            continue;
        }
        if (i + 1 >= argc) return usage((opt + " needs a value").c_str());
        long v = 0;
        // The value is taken as it stands, even with a leading '-', so it is the range or the text
        // checks below that judge it. The increment here and the one in the loop together step
        // over the pair.
        const char* value = argv[++i];
        // Parses the current value into v, or names the option and its range on stderr. The
        // callers then return 2 themselves, without the full usage text, and read v only after a
        // true result.
        const auto take = [&](long low, long high) {
            if (number(value, low, high, &v)) return true;
            std::fprintf(stderr, "linkrelay: %s %s: expected a number from %ld to %ld\n", opt.c_str(), value, low,
                         high);
            return false;
        };
        // Options are tied to their mode, so "check --delay 5" falls through to the unknown-option
        // message. --seed is the exception: it is accepted in each mode.
        const bool relayOption = mode == "cable" || mode == "modem";
        if (mode == "modem" && opt == "--connect") {
            relay.connectLine = value;
        } else if (mode == "modem" && opt == "--dial-result") {
            relay.dialResult = value;
        } else if (mode == "check" && opt == "--dial") {
            // Only dialling characters: '^' or '~' would act as control codes and pauses.
            const size_t n = std::strlen(value);
            // strspn gives the length of the leading run of permitted characters, which equals n
            // only when the whole text is permitted: "12^3" gives 2 against a length of 4 and is
            // refused.
            if (n == 0 || n > 40 || std::strspn(value, "0123456789 -,#*()WwPpTt") != n)
                return usage("--dial needs a telephone number (digits, spaces, - , # * ( ) W P T; up to 40)");
            check.dial = value;
        } else if (opt == "--seed") {
            if (!take(0, 0x7FFFFFFF)) return 2;
            // The upper limit 0x7FFFFFFF fits a 32-bit long as well as uint32_t, so the cast loses
            // nothing.
            relay.seed = check.seed = uint32_t(v);
        } else if (relayOption && opt == "--delay") {
            if (!take(0, 10000)) return 2;
            relay.delayMs = int32_t(v);
        } else if (relayOption && opt == "--drop") {
            // The lower limit is 1 because the relay tests a random number modulo this value: 1
            // loses every byte, 100 about one in a hundred. Leaving the option out keeps the
            // default 0, which turns the fault off. --flip works the same way.
            if (!take(1, 1000000000)) return 2;
            relay.dropOne = int32_t(v);
        } else if (relayOption && opt == "--flip") {
            if (!take(1, 1000000000)) return 2;
            relay.flipOne = int32_t(v);
        } else if (mode == "check" && opt == "--login") {
            const std::string side = value;
            if (side != "host" && side != "join") return usage("--login needs host or join");
            check.login = side == "host" ? NetRole::Host : NetRole::Joiner;
        } else if (mode == "check" && opt == "--home") {
            check.home = value;
        } else if (mode == "check" && opt == "--chat") {
            check.chat = value;
        } else if (mode == "check" && opt == "--baud") {
            if (!take(300, 4000000)) return 2;
            check.baud = int32_t(v);
        } else if (mode == "check" && opt == "--messages") {
            if (!take(1, 100000)) return 2;
            check.messages = int32_t(v);
        } else if (mode == "check" && opt == "--max-length") {
            if (!take(1, 2000)) return 2;
            check.maxLength = int32_t(v);
        } else if (mode == "check" && opt == "--rate") {
            if (!take(10, 2000)) return 2;
            check.ticksPerSecond = int32_t(v);
        } else if (mode == "check" && opt == "--timeout") {
            if (!take(1, 86400)) return 2;
            check.timeoutSeconds = int32_t(v);
        } else {
            return usage(("unknown option " + opt).c_str());
        }
    }
    if (!check.dial.empty() && check.answer) return usage("--dial and --answer exclude each other");
    // Both sides are true when their option was given, so the test fires when exactly one of them
    // was. With --login host and no --home it compares true with false and refuses; with both or
    // neither it passes. An empty --home counts as not given.
    if ((check.login != NetRole::Single) != !check.home.empty()) return usage("--login and --home go together");
    if (!check.chat.empty() && check.login == NetRole::Single) return usage("--chat needs --login");
    return mode != "check" ? relayRun(relay, stdout, stderr) : linkCheck(check, stdout, stderr);
}
