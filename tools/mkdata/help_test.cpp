/*
 * Has the generator write the four help files into a test home tree, then loads each one back from
 * the path where its program looks for it. A table pairs each path with the function that builds
 * the contents and with the context numbers the program asks for. The single test walks that
 * table, so a new context belongs in the table and needs no new test code. Links are checked both
 * ways: none may lead nowhere, and no topic after the first may be left without one.
 */
#include "tools/mkdata/help.h"

#include "paint/help.h"
#include "support/hometree_testing.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class HelpFiles : public HomeTree {};

// Each program's file: where the program looks for it, and the contexts the
// program asks for.
struct Case {
    // Relative to the tree's folder "c", which the test puts in front.
    const char* path;
    HelpFile (*made)();
    std::vector<int32_t> contexts;
};

std::vector<Case> cases() {
    std::vector<int32_t> paint = {PaintHelp::kCrewColoursTopic, PaintHelp::kHelmetTopic, PaintHelp::kCrewSuitsTopic};
    // Items with a topic of zero or below are skipped, so no lookup is made for them.
    for (const PaintHelpItem& item : paintHelpItems())
        if (item.topic > 0) paint.push_back(item.topic);
    for (int32_t tool = 1900; tool <= 1906; ++tool) paint.push_back(tool);
    return {
        {"TORVA.HLP", mkdataGameHelp,
         {20100, 20500, 21400, 21600, 21700, 21800, 21900, 22000, 22100, 22400, 22500, 22600, 22800, 22900, 23000,
          23100, 23200, 110, 111, 112, 113, 114}},
        {"PINTORA.HLP", mkdataPaintHelp, paint},
        {"UPDATER/c/CORVAN/UTILS/TESSEL32.HLP", mkdataLauncherHelp, {1}},
        {"UPDATER/c/MERKPat.hlp", mkdataUpdaterHelp, {}},
    };
}

TEST_F(HelpFiles, EachProgramsFileHoldsItsTopicsAndLinksOnlyToThem) {
    ASSERT_EQ(mkdataHelpFiles({host("c").string(), ""}, stderr), 0);
    for (const Case& c : cases()) {
        bool missing = false;
        std::string why;
        const auto file = helpLoad(host("c/" + std::string(c.path)).string(), &missing, &why);
        // Must stop the test here, since the lines below dereference the file.
        ASSERT_TRUE(file) << c.path << ": " << why;
        EXPECT_EQ(*file, c.made()) << c.path;
        for (int32_t context : c.contexts) EXPECT_NE(file->find(context), nullptr) << c.path << " " << context;
        // Gathers link targets over the whole file first, because a topic may be linked from a
        // later one.
        std::set<int32_t> linked;
        for (const HelpTopic& t : file->topics)
            for (const HelpParagraph& p : t.paragraphs)
                for (const HelpSpan& s : p)
                    if (s.link) {
                        EXPECT_NE(file->find(s.link), nullptr) << c.path << ": topic " << t.context << " links to " << s.link;
                        linked.insert(s.link);
                    }
        // Every topic but the contents can be reached by a link.
        for (size_t i = 1; i < file->topics.size(); ++i)
            EXPECT_TRUE(linked.count(file->topics[i].context)) << c.path << ": topic " << file->topics[i].context;
        EXPECT_FALSE(file->index.empty()) << c.path;
    }
}

} // namespace
