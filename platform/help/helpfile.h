// HELPFILE - the help files of the programs, in a line-based text format of
// our own (docs/files.md): the file's title, its topics (a context number, a
// title and paragraphs whose spans may link to other topics by context
// number) and an index of keywords. One reader and one writer; the reader
// takes outside input, is bounded and refuses what the writer would not
// write, so reading what it wrote gives back the same help file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A run of a paragraph's text; link is the context number it leads to, or
// 0 for plain text. The text holds no line break and no brace.
struct HelpSpan {
    std::string text;
    int32_t link = 0;
    bool operator==(const HelpSpan&) const = default;
};
using HelpParagraph = std::vector<HelpSpan>;

struct HelpTopic {
    int32_t context = 0; // 1 and up, unique in the file
    std::string title;
    std::vector<HelpParagraph> paragraphs;
    bool operator==(const HelpTopic&) const = default;
};

// An index entry: a keyword and the topic it opens.
struct HelpKeyword {
    std::string word;
    int32_t context = 0;
    bool operator==(const HelpKeyword&) const = default;
};

// The first topic is the contents.
struct HelpFile {
    std::string title;
    std::vector<HelpTopic> topics;
    std::vector<HelpKeyword> index;
    bool operator==(const HelpFile&) const = default;

    const HelpTopic* find(int32_t context) const;
};

// Bounds of what the reader takes.
inline constexpr size_t kHelpMaxBytes = 1 << 20;
inline constexpr size_t kHelpMaxLine = 4096;
inline constexpr size_t kHelpMaxTopics = 4096;
inline constexpr size_t kHelpMaxKeywords = 16384;

// Reads a help file's text; on a fault returns nothing and says in why
// which line and what is wrong.
std::optional<HelpFile> helpParse(std::string_view text, std::string* why);
// The text of a help file whose texts hold no line break, brace or control
// character and whose contexts are unique and positive (what helpParse
// gives): helpParse reads it back equal.
std::string helpFormat(const HelpFile& file);
// Reads the file at a host path. missing is set when there is no such file.
std::optional<HelpFile> helpLoad(const std::string& path, bool* missing, std::string* why);
