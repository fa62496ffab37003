/*
 * Splits a command line into words in one pass and sorts file names into kinds by name or
 * extension, ignoring case.
 */
#include "shell/cmdwords.h"

#include <cctype>

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    auto end = [&] {
        // Words past the limit are dropped, while scanning goes on.
        if (words.size() < kMaxCommandWords) words.push_back(word);
        word.clear();
        inWord = false;
    };
    for (const char c : line) {
        if (quoted) {
            if (c == '"') {
                quoted = false;
                // A closing quote ends the word at once, so a"b c"d gives "ab c" and "d", and an
                // empty pair of quotes gives an empty word.
                end();
            } else if (word.size() < kMaxCommandWordLength) {
                word += c;
            }
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) end();
        } else {
            inWord = true;
            if (word.size() < kMaxCommandWordLength) word += c;
        }
    }
    // Takes the last word, including one whose quote was not closed.
    if (inWord) end();
    return words;
}

FileKind ClassifyFile(std::string_view name) {
    std::string lower;
    lower.reserve(name.size());
    for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t slash = lower.find_last_of("\\/");
    const std::string base = slash == std::string::npos ? lower : lower.substr(slash + 1);
    // These whole names are tested first because their extensions, st1 and cfg, are not in the
    // list below.
    if (base == "default.st1") return FileKind::GarageSetup;
    if (base == "controls.cfg") return FileKind::Controls;
    const size_t dot = lower.rfind('.');
    if (dot == std::string::npos) return FileKind::Unknown;
    const std::string ext = lower.substr(dot + 1);
    if (ext == "rac") return FileKind::SingleRace;
    if (ext == "cmp") return FileKind::Season;
    if (ext == "stg") return FileKind::GarageSetup;
    if (ext == "cf1") return FileKind::Controls;
    return FileKind::Unknown;
}
