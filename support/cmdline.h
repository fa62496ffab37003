// CMDLINE - the command lines of the tools and the game (see cmdline.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One option of a program's table. A flag stands alone; every other kind
// takes the next word as its value, never an empty one. Numbers are the whole
// word, finite and within [low, high]; a list collects the values of every
// use. An option with needs has no effect without that option and is refused
// when it comes alone.
struct CmdOption {
    enum Kind : uint8_t { Flag, Text, List, Whole, Real };
    const char* name; // "--cars"
    Kind kind;
    void* target; // bool, std::string, std::vector<std::string>, int32_t or double
    double low = 0, high = 0;
    const char* needs = nullptr; // "--sound-out"
};
CmdOption cmdFlag(const char* name, bool* target);
CmdOption cmdText(const char* name, std::string* target);
CmdOption cmdList(const char* name, std::vector<std::string>* target);
CmdOption cmdWhole(const char* name, int32_t* target, int32_t low, int32_t high);
CmdOption cmdReal(const char* name, double* target, double low, double high);
// The option, refused unless other is given too.
CmdOption cmdNeeds(CmdOption option, const char* other);

enum class CmdResult { Go, Help, Bad };

// Reads argv against the table. "--help" anywhere gives Help; a word that
// is no option goes to words, or is refused as stray when words is null.
// Bad after one message on err that names the option or the word.
CmdResult cmdParse(const char* program, int argc, const char* const* argv,
                   std::span<const CmdOption> options, std::vector<std::string>* words,
                   std::FILE* err);

// The exit status of a program that has printed on standard output: status,
// or 1 after a message on stderr when some of the output could not be written.
int cmdFinish(const char* program, int status);

// Text from a file made safe to print: control bytes and bytes from 0x7F up
// as \xNN, a backslash as it is.
std::string cmdPrintable(std::string_view text);
