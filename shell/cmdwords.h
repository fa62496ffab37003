// The game's command line as words, and what kind of file each word names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kMaxCommandWords = 100;
inline constexpr size_t kMaxCommandWordLength = 259;

// Cuts a command line into words: blanks outside quotes end a word (runs of
// blanks make none); a double quote starts a quoted stretch that continues
// the word begun before it and keeps its blanks; the next double quote ends
// the word (so "" is an empty word). The quotes are dropped. At most
// kMaxCommandWords words are kept, each cut to kMaxCommandWordLength
// characters.
std::vector<std::string> SplitCommandLine(std::string_view line);

enum class FileKind : int8_t {
    SingleRace = 0,   // .rac
    Season = 1,       // .cmp
    GarageSetup = 2,  // .stg, or exactly default.st1
    Controls = 3,     // .cf1, or exactly controls.cfg
    Unknown = -1,
};

// By the name after the last backslash or slash (case folded): the exact
// names first, then the text after the last '.' of the whole name.
FileKind ClassifyFile(std::string_view name);
