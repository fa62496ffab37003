// CMDLINE - one small parser for the command lines of the tools and the game.
//
// Each program describes its options as a table of CmdOption rows (name,
// kind, where the value goes, the range of a number); cmdParse walks argv
// once against it. What a user gets wrong is named in one line on err: an
// option that is not in the table is unknown, a word where none is taken is
// stray, an option without its value or with an empty one ("--out ''")
// needs one, a number must be the whole word, finite and in range ("--car
// 1.5", "nan", "1e12" are refused with the option named), and an option
// that does nothing without another ("--sound" without "--sound-out") is
// refused naming both. Values are taken as given, so "--lateral -20" works.
// Nothing here keeps state.
#include "support/cmdline.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool wholeNumber(const char* text, double low, double high, int32_t* out) {
    if (!*text || std::isspace(static_cast<unsigned char>(*text))) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno || *end || double(v) < low || double(v) > high) return false;
    *out = int32_t(v);
    return true;
}

bool realNumber(const char* text, double low, double high, double* out) {
    if (!*text || std::isspace(static_cast<unsigned char>(*text))) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (errno || *end || !std::isfinite(v) || v < low || v > high) return false;
    *out = v;
    return true;
}

// Sets the option from its value; false after the message.
bool take(const char* program, const CmdOption& o, const char* value, std::FILE* err) {
    if ((o.kind == CmdOption::Text || o.kind == CmdOption::List) && !*value) {
        std::fprintf(err, "%s: %s needs a value, not an empty word (see --help)\n", program, o.name);
        return false;
    }
    switch (o.kind) {
    case CmdOption::Flag:
        *static_cast<bool*>(o.target) = true;
        return true;
    case CmdOption::Text:
        *static_cast<std::string*>(o.target) = value;
        return true;
    case CmdOption::List:
        static_cast<std::vector<std::string>*>(o.target)->push_back(value);
        return true;
    case CmdOption::Whole:
        if (wholeNumber(value, o.low, o.high, static_cast<int32_t*>(o.target))) return true;
        std::fprintf(err, "%s: %s takes a whole number from %.0f to %.0f, not \"%s\"\n", program,
                     o.name, o.low, o.high, cmdPrintable(value).c_str());
        return false;
    case CmdOption::Real:
        if (realNumber(value, o.low, o.high, static_cast<double*>(o.target))) return true;
        std::fprintf(err, "%s: %s takes a number from %g to %g, not \"%s\"\n", program, o.name,
                     o.low, o.high, cmdPrintable(value).c_str());
        return false;
    }
    return false;
}

} // namespace

CmdOption cmdFlag(const char* name, bool* target) {
    return {name, CmdOption::Flag, target};
}
CmdOption cmdText(const char* name, std::string* target) {
    return {name, CmdOption::Text, target};
}
CmdOption cmdList(const char* name, std::vector<std::string>* target) {
    return {name, CmdOption::List, target};
}
CmdOption cmdWhole(const char* name, int32_t* target, int32_t low, int32_t high) {
    return {name, CmdOption::Whole, target, double(low), double(high)};
}
CmdOption cmdReal(const char* name, double* target, double low, double high) {
    return {name, CmdOption::Real, target, low, high};
}

CmdOption cmdNeeds(CmdOption option, const char* other) {
    option.needs = other;
    return option;
}

CmdResult cmdParse(const char* program, int argc, const char* const* argv,
                   std::span<const CmdOption> options, std::vector<std::string>* words,
                   std::FILE* err) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) return CmdResult::Help;
    }
    std::vector<const char*> given;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        const CmdOption* option = nullptr;
        for (const CmdOption& o : options) {
            if (std::strcmp(o.name, word) == 0) option = &o;
        }
        if (!option && word[0] == '-' && word[1]) {
            std::fprintf(err, "%s: unknown option %s (see --help)\n", program,
                         cmdPrintable(word).c_str());
            return CmdResult::Bad;
        }
        if (!option) {
            if (words) {
                words->push_back(word);
                continue;
            }
            std::fprintf(err, "%s: stray word \"%s\" (see --help)\n", program,
                         cmdPrintable(word).c_str());
            return CmdResult::Bad;
        }
        const char* value = nullptr;
        if (option->kind != CmdOption::Flag) {
            if (i + 1 >= argc) {
                std::fprintf(err, "%s: %s needs a value (see --help)\n", program, option->name);
                return CmdResult::Bad;
            }
            value = argv[++i];
        }
        if (!take(program, *option, value, err)) return CmdResult::Bad;
        given.push_back(option->name);
    }
    const auto wasGiven = [&given](const char* name) {
        return std::any_of(given.begin(), given.end(), [name](const char* g) { return std::strcmp(g, name) == 0; });
    };
    for (const CmdOption& o : options) {
        if (o.needs && wasGiven(o.name) && !wasGiven(o.needs)) {
            std::fprintf(err, "%s: %s has no effect without %s (see --help)\n", program, o.name, o.needs);
            return CmdResult::Bad;
        }
    }
    return CmdResult::Go;
}

int cmdFinish(const char* program, int status) {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "%s: standard output: %s\n", program,
                 errno ? std::strerror(errno) : "could not be written");
    return 1;
}

std::string cmdPrintable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}
