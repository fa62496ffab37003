/*
 * Checks the pool by comparing the addresses it hands out, then the order of name lists built on
 * it, and last a list filled from files on disk. Lists are compared through names(), which walks
 * the links from first to last.
 */
#include "presentation/namelist.h"

#include "support/hometree_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> names(const NameList& list) {
    std::vector<std::string> out;
    for (const NameNode* n = list.first; n; n = n->next) out.emplace_back(n->name);
    return out;
}

TEST(StringPool, RequestsFillTheNewestBlockAndALargeOneGetsItsOwn) {
    StringPool pool;
    strPoolInit(pool);
    // With blocks of 250 bytes, a leaves 50 free, so b opens a second block, and c takes exactly
    // the 50 left there.
    char* a = strPoolAlloc(pool, 200);
    char* b = strPoolAlloc(pool, 200);
    char* c = strPoolAlloc(pool, 50);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(b, a + 200) << "200 more do not fit the first block";
    EXPECT_EQ(c, b + 200) << "50 more fit the second";
    char* big = strPoolAlloc(pool, 400);
    ASSERT_NE(big, nullptr);
    for (int i = 0; i < 400; ++i) big[i] = 'x'; // the whole request is the caller's
    // The 400-byte block is already full, so even one byte needs a new block.
    char* d = strPoolAlloc(pool, 1);
    EXPECT_NE(d, big + 400);
    EXPECT_STREQ(strPoolAdd("LAKEVIEW", pool), "LAKEVIEW");
    strPoolFree(pool);
    EXPECT_EQ(pool.first, nullptr);
}

TEST(NameList, NamesAreKeptInByteOrderWithEqualNamesInTheOrderAdded) {
    NameList list;
    nameListInit(list);
    // Byte order puts capitals before small letters, so "a" comes after "B".
    for (const char* n : {"B", "A", "B", "a", "AB"}) ASSERT_TRUE(nameListAdd(list, n));
    EXPECT_EQ(names(list), (std::vector<std::string>{"A", "AB", "B", "B", "a"}));
    EXPECT_EQ(list.count, 5);
    const NameNode* firstB = list.first->next->next;
    ASSERT_EQ(std::string(firstB->name), "B");
    // Comparing addresses works because these five short entries fit in one block, where later
    // requests lie higher.
    EXPECT_LT(firstB->name, firstB->next->name) << "the first B added stays first";
    // Many names spill over many blocks and keep their order.
    for (int i = 99; i >= 0; --i) nameListAdd(list, ("N" + std::to_string(1000 + i)).c_str());
    EXPECT_EQ(list.count, 105);
    // A, AB and the two Bs take places 0 to 3.
    EXPECT_EQ(names(list)[4], "N1000");
    EXPECT_EQ(names(list).back(), "a");
    nameListFree(list);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.count, 0);
}

class NameListFiles : public HomeTree {};

TEST_F(NameListFiles, MatchingFilesAreListedByNameCutAtTheFirstDot) {
    // SUB.CF1 is a folder, so it is not listed although its name matches.
    for (const char* f : {"c/MINE.CF1", "c/race.cf1", "c/Two.Dots.CF1", "c/notes.txt", "c/CF1", "c/SUB.CF1/x"})
        put(f, "x");
    NameList list;
    nameListInit(list);
    nameListAdd(list, "stale");
    // The wildcard has no path, so the search depends on the current folder.
    ASSERT_EQ(fileChdir("C:\\"), 0);
    EXPECT_EQ(nameListFromFiles(list, "*.CF1"), 3);
    EXPECT_EQ(names(list), (std::vector<std::string>{"MINE", "Two", "race"}));
    // A search without matches still empties the list.
    EXPECT_EQ(nameListFromFiles(list, "*.ZZZ"), 0);
    EXPECT_EQ(list.first, nullptr);
    nameListFree(list);
}

} // namespace
