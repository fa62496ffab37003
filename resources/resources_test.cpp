// Resource tables: every dialog pair complete in both layouts, controls inside
// their dialogs, menus with unique commands, data resources as stored.
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "resources/dialogs.h"
#include "resources/menus.h"
#include "resources/rcdata.h"
#include "resources/strings.h"
#include "resources/version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

// Compares the two layouts of a pair item by item in list order, so both templates must list their
// controls in the same sequence. Positions and sizes are not compared, since those are what differ
// between layouts.
TEST(Resources, EveryDialogPairHasBothLayoutsWithTheSameControls) {
    for (const DialogPair& pair : resDialogPairs()) {
        const ui::DialogTemplate* a = resDialog(pair.layout999);
        const ui::DialogTemplate* b = resDialog(pair.layout666);
        ASSERT_NE(a, nullptr) << pair.layout999;
        ASSERT_NE(b, nullptr) << pair.layout666;
        EXPECT_STREQ(a->caption, b->caption);
        // Must stop the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(a->items.size(), b->items.size()) << pair.layout999;
        for (size_t i = 0; i < a->items.size(); ++i) {
            EXPECT_EQ(a->items[i].id, b->items[i].id);
            EXPECT_STREQ(a->items[i].className, b->items[i].className);
            EXPECT_EQ(a->items[i].style, b->items[i].style);
        }
        EXPECT_EQ(resDialogForLayout(pair, 999), pair.layout999);
        EXPECT_EQ(resDialogForLayout(pair, 666), pair.layout666);
    }
}

TEST(Resources, ControlsLieInsideTheirDialogAndIdsAreUnique) {
    for (const ui::DialogTemplate& d : resDialogs()) {
        // A fresh set for each dialog: two dialogs may share an id, two controls of one dialog may
        // not. Items with id -1 are exempt and may repeat.
        std::set<int> ids;
        for (const ui::DialogItem& item : d.items) {
            SCOPED_TRACE(testing::Message() << d.id << " item " << item.id);
            EXPECT_GE(item.x, 0);
            EXPECT_GE(item.y, 0);
            EXPECT_LE(item.x + item.cx, d.cx);
            // A drop-down combo box's height is its open list's, which may hang below.
            bool dropDown = std::strcmp(item.className, ui::kClassComboBox) == 0;
            // A combo box at y 100 with height 60 counts as ending at 112, so it passes in a
            // dialog 120 high, where another control of that size would fail at 160.
            EXPECT_LE(item.y + (dropDown ? 12 : item.cy), d.cy);
            if (item.id != -1) {
                EXPECT_TRUE(ids.insert(item.id).second);
            }
        }
    }
}

TEST(Resources, LayoutsCoverAboutTheSamePixelsWithTheirOwnBaseUnits) {
    uiQtApp();
    const DialogPair pair = resDialogPairs().front();
    uiSetDialogBaseUnits({8, 16});
    ASSERT_EQ(uiScreenLayout(), 999);
    TDialog large(nullptr, *resDialog(resDialogForLayout(pair, uiScreenLayout())));
    uiSetDialogBaseUnits({10, 20});
    ASSERT_EQ(uiScreenLayout(), 666);
    TDialog small(nullptr, *resDialog(resDialogForLayout(pair, uiScreenLayout())));
    small.Create();
    // Switches back before large is created, so that each dialog is created under the base units
    // its layout was chosen for. small had its Create call while 10 x 20 was still set.
    uiSetDialogBaseUnits({8, 16});
    large.Create();
    for (const ui::DialogItem& item : large.Template().items) {
        if (item.id == -1) continue;
        QRect a = large.ChildWithId(item.id)->geometry(),
              b = small.ChildWithId(item.id)->geometry();
        EXPECT_NEAR(a.left(), b.left(), 3) << item.id;
        EXPECT_NEAR(a.top(), b.top(), 3) << item.id;
        EXPECT_NEAR(a.width(), b.width(), 3) << item.id;
    }
    large.Destroy();
    small.Destroy();
    // The base units outlive the dialogs, so they are reset here to keep later tests from
    // inheriting 8 x 16.
    uiSetDialogBaseUnits({});
}

TEST(Resources, MainMenuCommandsAreUniqueAndTheTrackMenuTakesTracksAtTheEnd) {
    const ui::MenuTemplate* menu = resMenu(100);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->popups.size(), 6u);
    // One set spans all popups, so a command used in two different popups fails too. Id 0 is left
    // out of the check and may repeat.
    std::set<int> ids;
    for (const auto& popup : menu->popups) {
        for (const auto& item : popup.items) {
            if (item.id != 0) {
                EXPECT_TRUE(ids.insert(item.id).second) << item.id;
            }
        }
    }
    // Tracks get 200 + index, which no fixed item may use.
    for (int id = 200; id < 230; ++id) EXPECT_EQ(ids.count(id), 0u);
    EXPECT_EQ(menu->popups[3].items.front().id, 199);
    EXPECT_EQ(resMenu(101), nullptr);
}

TEST(Resources, DataResourcesAreLittleEndianInt32Tables) {
    auto heights = resRcData(7997);
    ASSERT_EQ(heights.size(), 8u);
    EXPECT_EQ(heights[0], 10);
    EXPECT_EQ(heights[4], 8);
    // The OR is zero just when all three bytes are. With 10 in byte 0 this proves the byte order:
    // big-endian storage would put the 10 in byte 3.
    EXPECT_EQ(heights[1] | heights[2] | heights[3], 0);
    EXPECT_EQ(resRcData(7996).size(), 58u * 4);
    EXPECT_TRUE(resRcData(1).empty());
}

TEST(Resources, StringTableGivesTheTextsByIdAndNullForOthers) {
    struct Case {
        int id;
        const char* text;
    } cases[] = {
        {idsGameTitle, "ZOLT Zaruzu"}, // caption of the fatal boxes and start of the title
        {idsLibraryInitFailed, "The library system could not be initialized."},
    };
    for (const Case& c : cases) EXPECT_STREQ(resStringLookup(c.id), c.text) << c.id;
    // 1001 falls in a gap between used ids, which shows that the lookup wants an exact match.
    EXPECT_EQ(resStringLookup(1001), nullptr);
    EXPECT_EQ(resStringLookup(0), nullptr);
}

TEST(Resources, VersionStringsAreFoundByName) {
    const ui::VersionInfo& v = resVersionInfo();
    EXPECT_STREQ(resVersionString(v, "ProductVersion"), "1.0.1");
    EXPECT_NE(resVersionString(v, "ProductName"), nullptr);
    EXPECT_EQ(resVersionString(v, "SpecialBuild"), nullptr);
}
