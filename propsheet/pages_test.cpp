// The pages' contents: the standings lines and their bounds, the season
// lines, the garage's fields and the binding texts.
#include "propsheet/pages.h"
#include "propsheet/sheet_testing.h"

#include <gtest/gtest.h>

namespace {

// "(unset)" tells a control the page does not mention from one it sets to an empty text; several
// tests depend on that difference.
std::string text(const SheetPage& page, int id) {
    auto it = page.texts.find(id);
    return it == page.texts.end() ? "(unset)" : it->second;
}
// Shown unless the page hides it (the default of the dialog aside).
int shown(const SheetPage& page, int id) {
    // Gives 1 for shown, 0 for hidden and -1 when the page leaves the control alone.
    auto it = page.shown.find(id);
    return it == page.shown.end() ? -1 : it->second;
}

// Writes the same row bytes that the page reads: car 0, start 1, laps done at 4, laps led at 6,
// out at 18. The other bytes keep what they held.
void setRow(SheetBlock& b, int r, int car, int start, int laps, int led, int out) {
    uint8_t* row = standingsRow(b, r);
    row[0] = static_cast<uint8_t>(car);
    row[1] = static_cast<uint8_t>(start);
    putI16(row + 4, static_cast<int16_t>(laps));
    putI16(row + 6, static_cast<int16_t>(led));
    row[18] = static_cast<uint8_t>(out);
}

// Covers both ends of the phase range: 0 and 8 use the table, 9 falls back on the mode text and -1
// gives an empty one. Type 3 has no mode text, yet its phase is still named.
TEST(SheetGameInfoPage, SessionFields) {
    const struct {
        int32_t type, phase;
        const char* mode;
        const char* session;
    } cases[] = {
        {1, 0, "Single Race", "Practice"}, {2, 5, "Championship Season", "Resume Warmup"},
        {1, 8, "Single Race", "Race Over"}, {2, 9, "Championship Season", "Championship Season"},
        {3, 2, "", "Qualify"},             {1, -1, "Single Race", ""},
    };
    for (const auto& c : cases) {
        const SheetPage page = sheetGameInfoPage(makeBlock(c.type, c.phase, 5));
        EXPECT_EQ(text(page, 2000), c.mode);
        EXPECT_EQ(text(page, 2001), c.session);
        EXPECT_EQ(text(page, 2002), "Lakeview Raceway");
    }
}

TEST(SheetGameInfoPage, RaceOverShowsTenLinesAndThePlayerTwelfth) {
    SheetBlock b = makeBlock(1, 8, 20);
    // Row 11 holds the player, car 1, and every other row holds car r + 2. Start and lap numbers
    // fall with the row, so each expected value points to a single row; only row 0 has led laps
    // and only row 3 is out.
    for (int r = 0; r < 20; ++r) setRow(b, r, r == 11 ? 1 : r + 2, 20 - r, 50 - r, r == 0 ? 30 : 0, r == 3);
    const SheetPage page = sheetGameInfoPage(b);
    EXPECT_EQ(text(page, 2017), "1");
    EXPECT_EQ(text(page, 2019), "Driver 2");
    EXPECT_EQ(text(page, 2020), "20");
    EXPECT_EQ(text(page, 2021), "30");
    EXPECT_EQ(text(page, 2022), "50");
    EXPECT_EQ(text(page, 2025), "-");
    // Three lines of nine ids down, then the out column: row 3, the one marked as out.
    EXPECT_EQ(text(page, 2017 + 27 + 8), "Yes");
    EXPECT_EQ(text(page, 2017 + 81), "10");
    // Expects 0 and not -1: the marker is hidden outright on another driver's line.
    EXPECT_EQ(shown(page, 2018), 0);
    EXPECT_EQ(text(page, 2107), "12");
    EXPECT_EQ(shown(page, 2108), 1);
    EXPECT_EQ(text(page, 2109), "Driver 1");
    // With lines present the page must leave both the notice and the standings as the dialog has
    // them.
    EXPECT_EQ(shown(page, 2003), -1);
    EXPECT_EQ(shown(page, 2116), -1);
}

TEST(SheetGameInfoPage, PlayerAmongTheLinesHasNoExtraLine) {
    // Phase 7 is the other phase with standings. The player is in row 0, so the search for an
    // extra line does not run.
    SheetBlock b = makeBlock(1, 7, 6);
    for (int r = 0; r < 6; ++r) setRow(b, r, r + 1, r + 1, 10, 0, 0);
    const SheetPage page = sheetGameInfoPage(b);
    EXPECT_EQ(shown(page, 2018), 1);
    EXPECT_EQ(text(page, 2017 + 9 * 4), "5");
    EXPECT_EQ(text(page, 2017 + 9 * 5), "(unset)"); // n = cars - 1
    EXPECT_EQ(text(page, 2107), "(unset)");
}

TEST(SheetGameInfoPage, StandingsOnlyAfterTheRace) {
    // Phase 6 is the last one before the standings appear; the rows are filled in, so the phase
    // alone keeps them off the page.
    SheetBlock b = makeBlock(1, 6, 10);
    for (int r = 0; r < 10; ++r) setRow(b, r, r + 1, r + 1, 10, 0, 0);
    const SheetPage page = sheetGameInfoPage(b);
    EXPECT_EQ(text(page, 2017), "(unset)");
    EXPECT_EQ(shown(page, 2003), 1);
    EXPECT_EQ(shown(page, 2116), 0);
}

TEST(SheetGameInfoPage, HostileRowsStayBounded) {
    SheetBlock b = makeBlock(1, 8, 12);
    setRow(b, 0, 0, 1, 1, 0, 0);   // the pace car's slot: empty line
    setRow(b, 1, 40, 1, 1, 0, 0);  // the empty-row mark: empty line
    // A car index is one byte, so 255 is the furthest a row can point past the 40 entry texts.
    setRow(b, 2, 255, 1, 1, 0, 0); // past the table: a line without a name
    setRow(b, 3, 200, 1, 1, 0, 0);
    SheetPage page = sheetGameInfoPage(b);
    EXPECT_EQ(text(page, 2017), "(unset)");
    EXPECT_EQ(text(page, 2017 + 9), "(unset)");
    EXPECT_EQ(text(page, 2017 + 18), "3");
    EXPECT_EQ(text(page, 2017 + 18 + 2), "???");
    EXPECT_EQ(text(page, 2017 + 27 + 2), "???");

    // n = -1 searches the whole table for the player, from row 0.
    putI32(b.data() + 12, 0);
    // The last row of the table, so the rank of 40 shows that the search goes all the way down
    // although the car count is 0.
    setRow(b, 39, 1, 3, 7, 0, 0);
    page = sheetGameInfoPage(b);
    EXPECT_EQ(text(page, 2017), "(unset)");
    EXPECT_EQ(text(page, 2107), "40");
    // Taking one from this count overflows in 32 bits; the page has to treat it like 0.
    putI32(b.data() + 12, INT32_MIN);
    EXPECT_EQ(text(sheetGameInfoPage(b), 2107), "40");
    // The other extreme is cut to ten lines, so row 2 is back with rank 3 while the player in row
    // 39 still gets the extra line.
    putI32(b.data() + 12, INT32_MAX);
    page = sheetGameInfoPage(b);
    EXPECT_EQ(text(page, 2017 + 18), "3");
    EXPECT_EQ(text(page, 2107), "40");
}

TEST(SheetGameInfoPage, UnterminatedTextsEndWithTheirField) {
    SheetBlock b = makeBlock(1, 8, 3);
    std::memset(b.data() + 1390, 'T', 257);
    std::memset(b.data() + 1647, 'N', b.size() - 1647); // every entry text, to the block's end
    // Car 39 has the last entry text, 1647 + 257 * 39 = 11670 to 11926, where reading on past the
    // field would leave the table.
    setRow(b, 0, 39, 1, 1, 0, 0);
    const SheetPage page = sheetGameInfoPage(b);
    EXPECT_EQ(text(page, 2002), std::string(257, 'T'));
    EXPECT_EQ(text(page, 2019), std::string(257, 'N'));
}

TEST(SheetSeasonPage, TenLinesAndThePlayerTwelfth) {
    SheetBlock b = makeBlock(2, 8, 20);
    for (int r = 0; r < 20; ++r) {
        uint8_t* s = seasonRecord(b, r);
        putI32(s, 200 - r);
        // Records 0 and 5 are empty, so the first line comes from record 1 (roster 3, value 199)
        // and the tenth from record 11. The player in record 13 is the 12th that counts, with 200
        // - 13 = 187.
        s[4] = static_cast<uint8_t>(r == 0 || r == 5 ? 0 : r == 13 ? 1 : r + 2); // two empty records
        s[5] = 1, s[6] = 2, s[7] = 3, s[8] = 4;
    }
    const SheetPage page = sheetSeasonPage(b);
    EXPECT_EQ(text(page, 3010), "1");
    EXPECT_EQ(text(page, 3012), "Driver 3");
    EXPECT_EQ(text(page, 3013), "1");
    EXPECT_EQ(text(page, 3016), "4");
    EXPECT_EQ(text(page, 3017), "199");
    EXPECT_EQ(text(page, 3010 + 72), "10");
    EXPECT_EQ(text(page, 3090), "12");
    EXPECT_EQ(shown(page, 3091), 1);
    EXPECT_EQ(text(page, 3092), "Driver 1");
    EXPECT_EQ(text(page, 3097), "187");
    EXPECT_EQ(shown(page, 3000), -1);
}

TEST(SheetSeasonPage, FieldSizeIsBounded) {
    SheetBlock b = makeBlock(2, 8, 0);
    seasonRecord(b, 0)[4] = 1;
    seasonRecord(b, 1)[4] = 250;
    // All three are cut to 0, so the filled records are not looked at and the notice replaces the
    // table.
    for (const int32_t field : {0, -1, INT32_MIN}) {
        putI32(b.data() + 16, field);
        const SheetPage page = sheetSeasonPage(b);
        EXPECT_EQ(text(page, 3010), "(unset)") << field;
        EXPECT_EQ(shown(page, 3000), 1);
        EXPECT_EQ(shown(page, 3098), 0);
    }
    // Sizes above 40 are cut to 40, so the loop ends with the table.
    for (const int32_t field : {40, 1000, INT32_MAX}) {
        putI32(b.data() + 16, field);
        const SheetPage page = sheetSeasonPage(b);
        EXPECT_EQ(text(page, 3012), "Driver 1") << field;
        EXPECT_EQ(text(page, 3020), "???");
    }
}

TEST(SheetGaragePage, FieldsAsTheGameStoresThem) {
    SheetSetup s{};
    for (int i = 0; i < 4; ++i) {
        putI32(s.data() + 8 * i, i == 3 ? 7 : i);
        putI32(s.data() + 4 + 8 * i, 30 + i);
        putI32(s.data() + 48 + 4 * i, -125 + i);
        putI32(s.data() + 64 + 4 * i, 40 + i);
    }
    putI32(s.data() + 32, 4099);
    putI32(s.data() + 36, 1850);
    putI32(s.data() + 40, 925);
    putI32(s.data() + 44, 1250);
    for (int i = 0; i < 6; ++i) putI32(s.data() + 80 + 4 * i, 990 - 100 * i);
    // The 5 in the lower half must not reach the page.
    putI32(s.data() + 104, 18 << 16 | 5);
    // Both texts are filled to the last byte with no terminator, and different letters would show
    // one running into the other.
    std::memset(s.data() + 128, 'c', 128);
    std::memset(s.data() + 256, 't', 51);
    const SheetPage page = sheetGaragePage(s);
    const std::pair<int, const char*> expected[] = {
        {1011, "30"},   {1014, "33"},   {1031, "Soft"},  {1032, "Medium"}, {1033, "Hard"},  {1034, "???"},
        {1035, "40"},   {1036, "-1.25"}, {1041, "43"},   {1042, "-1.22"},  {1043, "9.90"}, {1048, "4.90"},
        {1049, "18.50"}, {1050, "9.25"}, {1051, "18"},   {1052, "1.250"},  {1053, "40"},
    };
    for (const auto& [id, value] : expected) EXPECT_EQ(text(page, id), value) << id;
    EXPECT_EQ(text(page, 1054), std::string(128, 'c'));
    EXPECT_EQ(text(page, 1088), std::string(51, 't'));
}

TEST(SheetBindingText, EveryKind) {
    const struct {
        SheetBinding binding;
        const char* text;
    } cases[] = {
        {{0, 0, 0, 75, 77}, "Key Control Pd4 Pd6"},
        {{0, 0, 0, 72, 0}, "Key Control Pd8"},
        {{0, 0, 0, 2, 13}, "Key Control `1' `='"},
        {{0, 0, 0, 30, 41}, "Key Control `A' ``'"},
        {{0, 0, 0, 40, 43}, "Key Control `'' '\\'"},
        {{0, 0, 0, 128, -1}, "Key Control ???"},
        {{1, 0, 0, 0, 0}, "Mouse X"},
        {{4, 0, 0, 0, 0}, "Mouse 2"},
        {{5, 0, 3, 0, 0}, "Joystick 1 Axis Z"},
        {{5, 1, 6, 0, 0}, "Joystick 2 Axis V"},
        {{5, 0, 7, 0, 0}, "Joystick 1 Axis ???"},
        {{5, INT32_MAX, 0, 0, 0}, "Joystick 2147483648 Axis ???"},
        {{6, 0, 4, 0, 0}, "Joystick 1 Button 4"},
        {{7, 0, 0, 0, 0}, "Auto Control"},
        {{8, 0, 0, 0, 0}, "No Control"},
        {{9, 0, 0, 0, 0}, "ESC Control"},
        {{10, 0, 0, 0, 0}, ""},
        {{-1, 0, 0, 0, 0}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sheetBindingText(c.binding), c.text) << c.text;
}

TEST(SheetControlsPage, BindingsAndTheSteeringFlag) {
    SheetControls c{};
    putI32(c.data() + 0, 5);
    // Offset 8 is the third word of binding 0, the axis; its joystick word stays 0 and is shown as
    // 1.
    putI32(c.data() + 8, 1);
    // Gives bindings 1 to 5 the kinds 7, 8, 9, 6 and 7, so one record covers the three fixed texts
    // and a button.
    for (int i = 1; i < 6; ++i) putI32(c.data() + 20 * i, 6 + i % 4);
    putI32(c.data() + 120, 1);
    SheetPage page = sheetControlsPage(c);
    EXPECT_EQ(text(page, 1000), "Joystick 1 Axis X");
    EXPECT_EQ(text(page, 1001), "Auto Control");
    EXPECT_EQ(text(page, 1002), "No Control");
    EXPECT_EQ(text(page, 1003), "ESC Control");
    EXPECT_EQ(text(page, 1004), "Joystick 1 Button 0");
    EXPECT_EQ(text(page, 1007), "(linear steering is enabled)");
    // Only the flag changes, so the other text must come from this word alone.
    putI32(c.data() + 120, 0);
    EXPECT_EQ(text(sheetControlsPage(c), 1007), "(linear steering is disabled)");
}

}  // namespace
