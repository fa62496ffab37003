/*
 * Feeds help text to helpParse, helpFormat and helpLoad and checks either the parsed result or the
 * reason given for refusing it. One well-formed text serves the tests of parsing, of the round
 * trip through helpFormat and of loading from disk. The refusals are driven by a table of broken
 * texts and by two generated texts that pass the limits on topics and index entries. Loading also
 * has to tell an absent file from one that is there but malformed.
 */
#include "platform/help/helpfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Mixes a CRLF line with LF lines, and holds a comment, a blank line and bars outside braces,
// which stay plain text. The link to 9 names no topic here and still parses, unlike an index entry
// for an absent topic, which is refused further down.
const char kGood[] =
    "HELPFILE 1\r\n"
    "# a comment\n"
    "title Torva\n"
    "\n"
    "topic 1 Contents\n"
    "para Read {22900|the race's standings} or {9|a topic not here}.\n"
    "para Tabs\tand | bars stay.\n"
    "topic 22900 Race standings\n"
    "para {1|Back to the contents}\n"
    "index 22900 standings\n"
    "index 1 contents\n";

TEST(HelpFile, AFileIsReadIntoItsTopicsLinksAndIndex) {
    std::string why;
    const auto file = helpParse(kGood, &why);
    ASSERT_TRUE(file) << why;
    EXPECT_EQ(file->title, "Torva");
    ASSERT_EQ(file->topics.size(), 2u);
    // A paragraph is cut into spans at its links; a link of 0 marks plain text. The sentence with
    // two links gives five spans, the final full stop being one of its own.
    const HelpParagraph first = {{"Read ", 0}, {"the race's standings", 22900}, {" or ", 0},
                                 {"a topic not here", 9}, {".", 0}};
    EXPECT_EQ(file->topics[0].paragraphs[0], first);
    EXPECT_EQ(file->topics[0].paragraphs[1], (HelpParagraph{{"Tabs\tand | bars stay.", 0}}));
    EXPECT_EQ(file->find(22900)->title, "Race standings");
    EXPECT_EQ(file->find(22900)->paragraphs[0], (HelpParagraph{{"Back to the contents", 1}}));
    EXPECT_EQ(file->find(2), nullptr);
    // The entries keep the file's order; sorting them is left to the window.
    EXPECT_EQ(file->index, (std::vector<HelpKeyword>{{"standings", 22900}, {"contents", 1}}));
}

TEST(HelpFile, WhatIsWrittenReadsBackTheSame) {
    const auto file = helpParse(kGood, nullptr);
    ASSERT_TRUE(file);
    const std::string text = helpFormat(*file);
    std::string why;
    const auto again = helpParse(text, &why);
    ASSERT_TRUE(again) << why << "\n" << text;
    EXPECT_EQ(*again, *file);
    // Compared with the first formatted text, not with kGood, whose comment and CRLF need not come
    // back. Formatting twice must give the same bytes.
    EXPECT_EQ(helpFormat(*again), text);
}

TEST(HelpFile, AMalformedFileIsRefusedWithItsLineAndFault) {
    const std::string head = "HELPFILE 1\ntitle T\ntopic 1 C\n";
    // Each why is the start of the expected message. 2147483648 is one past the largest int32_t.
    // The long paragraph is 4096 x's plus "para ", so it passes the line limit by five. The last
    // case also has an overlong line, yet must be refused for its total size, without a line
    // number.
    const struct {
        std::string text;
        std::string why;
    } cases[] = {
        {"", "not a help file: it is empty"},
        {"HELPFILE 2\n", "line 1: not a help file"},
        {"HELPFILE 1\n", "the file has no title"},
        {"HELPFILE 1\ntitle T\n", "the file has no topic"},
        {"HELPFILE 1\ntitle \ntopic 1 C\n", "line 2: the title is empty"},
        {"HELPFILE 1\ntitle a{b\ntopic 1 C\n", "line 2: the title is empty or holds a brace"},
        {head + "title U\n", "line 4: the title comes once"},
        {"HELPFILE 1\npara x\n", "line 2: a paragraph before the first topic"},
        {head + "topic 1 D\n", "line 4: topic 1 comes twice"},
        {head + "topic 0 D\n", "line 4: a topic is"},
        {head + "topic 01 D\n", "line 4: a topic is"},
        {head + "topic -5 D\n", "line 4: a topic is"},
        {head + "topic 2147483648 D\n", "line 4: a topic is"},
        {head + "topic 99999999999 D\n", "line 4: a topic is"},
        {head + "topic 2\n", "line 4: a topic is"},
        {head + "topic 2 \n", "line 4: a topic is"},
        {head + "para \n", "line 4: a paragraph is"},
        {head + "para a}b\n", "line 4: a paragraph is"},
        {head + "para {1|}\n", "line 4: a paragraph is"},
        {head + "para {|x}\n", "line 4: a paragraph is"},
        {head + "para {1x}\n", "line 4: a paragraph is"},
        {head + "para {1|x\n", "line 4: a paragraph is"},
        {head + "para {1|a{b}\n", "line 4: a paragraph is"},
        {head + "para a\x01" "b\n", "line 4: a paragraph is"},
        {head + "index 1\n", "line 4: an index entry is"},
        {head + "index 7 seven\n", "the index names topic 7"},
        {head + "Para x\n", "line 4: unknown line \"Para\""},
        {head + "para " + std::string(kHelpMaxLine, 'x') + "\n", "line 4: the line is longer than 4096"},
        {head + std::string(kHelpMaxBytes, '#'), "the file is larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(helpParse(c.text, &why)) << c.why;
        EXPECT_EQ(why.substr(0, c.why.size()), c.why) << why;
    }
}

TEST(HelpFile, TopicsAndKeywordsAreBounded) {
    std::string text = "HELPFILE 1\ntitle T\n";
    for (size_t i = 1; i <= kHelpMaxTopics + 1; ++i) text += "topic " + std::to_string(i) + " t\n";
    std::string why;
    EXPECT_FALSE(helpParse(text, &why));
    EXPECT_EQ(why, "line " + std::to_string(kHelpMaxTopics + 3) + ": more than 4096 topics");
    std::string index = "HELPFILE 1\ntitle T\ntopic 1 t\n";
    for (size_t i = 0; i <= kHelpMaxKeywords; ++i) index += "index 1 k\n";
    EXPECT_FALSE(helpParse(index, &why));
    EXPECT_EQ(why, "line " + std::to_string(kHelpMaxKeywords + 4) + ": more than 16384 index entries");
}

TEST(HelpFile, LoadTellsAMissingFileFromABadOne) {
    bool missing = false;
    std::string why;
    EXPECT_FALSE(helpLoad(::testing::TempDir() + "no-such-folder/HELP.HLP", &missing, &why));
    EXPECT_TRUE(missing);
    const std::string bad = ::testing::TempDir() + "helpfile_test_" + std::to_string(::getpid()) + ".hlp";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before helpLoad opens it.
    std::ofstream(bad) << "HELPFILE 1\ntitle T\n";
    EXPECT_FALSE(helpLoad(bad, &missing, &why));
    // missing is still true from the call before, so this shows that helpLoad sets it back.
    EXPECT_FALSE(missing);
    EXPECT_EQ(why, "the file has no topic");
    std::ofstream(bad, std::ios::trunc) << kGood;
    EXPECT_TRUE(helpLoad(bad, &missing, &why));
    std::remove(bad.c_str());
}

} // namespace
