// The help file's reader and writer (see helpfile.h). The text is lines
// ending in LF (a CR before it is dropped); blank lines and lines starting
// with '#' are skipped; every other line starts with a word:
//
//   HELPFILE 1                 the first line, always
//   title <text>               the file's title, once, before the topics
//   topic <context> <title>    starts a topic
//   para <text>                a paragraph of the topic above; {<context>|<text>}
//                              in it is a link to that topic
//   index <context> <keyword>  an index entry, naming a topic of the file
//
// Contexts are decimal, 1 to 2147483647. Nothing is read past the bounds in
// helpfile.h; no state.
#include "platform/help/helpfile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <set>

namespace {

// The first line must equal this exactly; "HELPFILE 10" or a trailing space is refused.
constexpr std::string_view kMagic = "HELPFILE 1";

// A text of the format: not empty, no control character and no brace.
bool plainText(std::string_view s) {
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
    // negative and count as control characters. A tab is allowed.
    return !s.empty() && std::none_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7f || c == '{' || c == '}';
    });
}

// A context number: decimal digits, 1 to INT32_MAX.
bool parseContext(std::string_view s, int32_t* out) {
    // INT32_MAX has ten digits, and any ten-digit number fits in int64_t, so the sum below cannot
    // overflow. Refusing a leading '0' rules out zero, which marks plain text in a span, and
    // leaves one spelling per number.
    if (s.empty() || s.size() > 10 || s.front() == '0') return false;
    int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

// "<context> <text>" of a topic or index line.
bool splitNumbered(std::string_view rest, int32_t* context, std::string_view* text) {
    // Only the first space separates; later ones belong to the text. On false, context may already
    // have been written.
    const size_t space = rest.find(' ');
    if (space == std::string_view::npos || !parseContext(rest.substr(0, space), context)) return false;
    *text = rest.substr(space + 1);
    return plainText(*text);
}

// A paragraph's spans; false on a stray brace, an empty link or a bad context.
bool parseParagraph(std::string_view s, HelpParagraph* out) {
    // Each round takes one plain run, one link, or both. "See {5|Tires}." gives "See " with link
    // 0, "Tires" with link 5, then "." with link 0.
    while (!s.empty()) {
        const size_t open = s.find('{');
        // Also true when there is no brace left (npos); the rest is then one plain run and ends
        // the paragraph. Otherwise s starts with '{' from here on.
        if (open != 0) {
            const std::string_view plain = s.substr(0, open);
            if (!plainText(plain)) return false;
            out->push_back({std::string(plain), 0});
            if (open == std::string_view::npos) return true;
            s.remove_prefix(open);
        }
        const size_t close = s.find('}');
        const size_t bar = s.find('|');
        // The first '|' must come before the first '}', so "{5}" is refused. A further '|' belongs
        // to the link's text: "{5|a|b}" shows "a|b".
        if (close == std::string_view::npos || bar == std::string_view::npos || bar > close) return false;
        HelpSpan link;
        if (!parseContext(s.substr(1, bar - 1), &link.link)) return false;
        const std::string_view text = s.substr(bar + 1, close - bar - 1);
        if (!plainText(text)) return false;
        link.text = text;
        out->push_back(std::move(link));
        s.remove_prefix(close + 1);
    }
    // False for an empty paragraph, for which the loop never runs.
    return !out->empty();
}

bool fail(std::string* why, size_t line, const std::string& what) {
    if (why) *why = line ? "line " + std::to_string(line) + ": " + what : what;
    return false;
}

} // namespace

const HelpTopic* HelpFile::find(int32_t context) const {
    // The pointer leads into topics, so it holds only while the file lives and its topics are not
    // changed.
    for (const HelpTopic& t : topics)
        if (t.context == context) return &t;
    return nullptr;
}

std::optional<HelpFile> helpParse(std::string_view text, std::string* why) {
    if (text.size() > kHelpMaxBytes) {
        fail(why, 0, "the file is larger than " + std::to_string(kHelpMaxBytes) + " bytes");
        return std::nullopt;
    }
    HelpFile file;
    // Catches repeated topics at once and serves the index check after the loop.
    std::set<int32_t> contexts;
    bool titled = false;
    size_t number = 0;
    // Takes number by reference, so each message names the line being read at that moment.
    auto bad = [&](const std::string& what) {
        fail(why, number, what);
        return std::nullopt;
    };
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        // Without a final LF end is npos: substr then takes all that is left and the next line
        // empties text, which ends the loop.
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Comes before the skipping of comments, so the bound holds for them too.
        if (line.size() > kHelpMaxLine) return bad("the line is longer than " + std::to_string(kHelpMaxLine));
        if (number == 1) {
            if (line != kMagic) return bad("not a help file: it does not start with \"HELPFILE 1\"");
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        const size_t space = line.find(' ');
        const std::string_view word = line.substr(0, space);
        // A word standing alone gets an empty rest, which the checks of all four line kinds
        // refuse.
        const std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (word == "title") {
            if (titled || !file.topics.empty()) return bad("the title comes once, before the topics");
            if (!plainText(rest)) return bad("the title is empty or holds a brace or control character");
            file.title = rest;
            titled = true;
        } else if (word == "topic") {
            HelpTopic topic;
            std::string_view title;
            if (!splitNumbered(rest, &topic.context, &title)) return bad("a topic is \"topic <context> <title>\"");
            if (!contexts.insert(topic.context).second)
                return bad("topic " + std::to_string(topic.context) + " comes twice");
            // Tested before adding, so exactly kHelpMaxTopics topics are accepted and the next one
            // is refused.
            if (file.topics.size() == kHelpMaxTopics) return bad("more than " + std::to_string(kHelpMaxTopics) + " topics");
            topic.title = title;
            file.topics.push_back(std::move(topic));
        } else if (word == "para") {
            if (file.topics.empty()) return bad("a paragraph before the first topic");
            HelpParagraph paragraph;
            if (!parseParagraph(rest, &paragraph))
                return bad("a paragraph is text with links as {<context>|<text>}");
            file.topics.back().paragraphs.push_back(std::move(paragraph));
        } else if (word == "index") {
            HelpKeyword keyword;
            std::string_view words;
            if (!splitNumbered(rest, &keyword.context, &words)) return bad("an index entry is \"index <context> <keyword>\"");
            if (file.index.size() == kHelpMaxKeywords)
                return bad("more than " + std::to_string(kHelpMaxKeywords) + " index entries");
            keyword.word = words;
            file.index.push_back(std::move(keyword));
        } else {
            // Quotes at most 20 bytes of the word, which could be as long as the line.
            return bad("unknown line \"" + std::string(word.substr(0, 20)) + "\"");
        }
    }
    if (number == 0) return bad("not a help file: it is empty");
    // The remaining faults belong to no single line, so the messages go out without a number.
    number = 0;
    if (!titled) return bad("the file has no title");
    if (file.topics.empty()) return bad("the file has no topic");
    // Checked only now because an index line may stand before the topic it names.
    for (const HelpKeyword& k : file.index)
        if (!contexts.count(k.context))
            return bad("the index names topic " + std::to_string(k.context) + ", which the file does not hold");
    return file;
}

std::string helpFormat(const HelpFile& file) {
    std::string out = std::string(kMagic) + "\ntitle " + file.title + "\n";
    for (const HelpTopic& topic : file.topics) {
        out += "\ntopic " + std::to_string(topic.context) + " " + topic.title + "\n";
        for (const HelpParagraph& paragraph : topic.paragraphs) {
            out += "para ";
            // A link of 0 is written as bare text, any other as "{5|Tires}", the form
            // parseParagraph splits again.
            for (const HelpSpan& span : paragraph)
                out += span.link ? "{" + std::to_string(span.link) + "|" + span.text + "}" : span.text;
            out += "\n";
        }
    }
    if (!file.index.empty()) out += "\n";
    for (const HelpKeyword& k : file.index) out += "index " + std::to_string(k.context) + " " + k.word + "\n";
    return out;
}

std::optional<HelpFile> helpLoad(const std::string& path, bool* missing, std::string* why) {
    *missing = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *missing = errno == ENOENT || errno == ENOTDIR;
        if (why) *why = "it cannot be opened";
        return std::nullopt;
    }
    // One byte more than allowed: a larger file fills the buffer to kHelpMaxBytes + 1 and
    // helpParse refuses it, without the whole file being read into memory.
    std::string text(kHelpMaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets eof and fail, which is the normal case; only bad means a
    // read error.
    if (in.bad()) {
        if (why) *why = "it cannot be read";
        return std::nullopt;
    }
    // Cuts off the zero bytes the read did not fill, which would otherwise be parsed as text.
    text.resize(static_cast<size_t>(in.gcount()));
    return helpParse(text, why);
}
