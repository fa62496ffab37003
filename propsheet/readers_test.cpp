// The readers and the pages a file gets: which files are taken, which get
// the Bogus File page, and that a damaged file's values stay bounded.
#include "propsheet/pages.h"
#include "propsheet/sheet_testing.h"

#include <gtest/gtest.h>

namespace {

TEST(SheetFileKind, ByExtensionIgnoringCase) {
    const struct {
        // Besides plain names, the cases hold a dot in a directory name, a dot with nothing after
        // it and no dot at all.
        const char* path;
        SheetFileKind kind;
    } cases[] = {
        {"a/b/race.rac", kSheetRace},      {"RACE.RAC", kSheetRace},      {"x.Cmp", kSheetSeason},
        {"my.stg", kSheetSetup},           {"any.st1", kSheetSetup},      {"default.st1", kSheetSetup},
        {"ctrl.CF1", kSheetControls},      {"controls.cfg", kSheetUnknown}, {"noextension", kSheetUnknown},
        {"dir.rac/file", kSheetUnknown},   {"trailing.", kSheetUnknown},
    };
    for (const auto& c : cases) EXPECT_EQ(sheetFileKind(c.path), c.kind) << c.path;
}

using SheetPagesForFile = SheetFiles;

// The caption of each page a file gets, with the Bogus File page's text.
std::vector<std::string> pagesOf(const std::string& path) {
    std::vector<std::string> out;
    // A Bogus File page is listed by its text and another page by its dialog number, so one
    // comparison checks both the choice of page and the message.
    for (const SheetPage& page : sheetPagesForFile(path))
        out.push_back(page.dialog == 102 ? page.texts.at(1009) : std::to_string(page.dialog));
    return out;
}

TEST_F(SheetPagesForFile, AcceptsExactlyWhatTheGameWrites) {
    const SheetBlock block = makeBlock(1, 8, 10);
    std::vector<uint8_t> shortGame = savedGameBytes(block);
    // One byte short with its header left intact, so only the length test in
    // sheetSavedGameFromBytes can refuse it.
    shortGame.pop_back();
    const std::vector<uint8_t> header(16, 0);
    using Pages = std::vector<std::string>;
    // The message follows the extension, not the contents: the same version 99 bytes give the race
    // text as .rac and the season text as .cmp.
    const Pages race{"This saved race file is corrupted."};
    const Pages season{"This saved championship season file is corrupted."};
    const Pages setup{"This saved garage settings file is corrupted."};
    const Pages controls{"This saved controls file is corrupted."};
    // Setup and controls records are judged by size alone, so zero bytes do. Sizes one off are
    // refused: 129 and 308 for a setup, 123 and 125 for controls. The last two files have the
    // right size for controls, but their names decide first.
    const struct {
        std::string name;
        std::vector<uint8_t> bytes;
        Pages pages;
    } cases[] = {
        {"v100.rac", savedGameBytes(block), {"104"}},
        {"V100.RAC", savedGameBytes(block), {"104"}},
        {"v100.cmp", savedGameBytes(block), {"104", "105"}},
        {"v99.rac", savedGameBytes(block, 99), race},
        {"v99.cmp", savedGameBytes(block, 99), season},
        {"short.rac", shortGame, race},
        {"short.cmp", shortGame, season},
        {"header.cmp", header, season},
        {"empty.rac", {}, race},
        {"s128.stg", std::vector<uint8_t>(128), {"103"}},
        {"s256.stg", std::vector<uint8_t>(256), {"103"}},
        {"s307.st1", std::vector<uint8_t>(307), {"103"}},
        {"s129.stg", std::vector<uint8_t>(129), setup},
        {"s308.stg", std::vector<uint8_t>(308), setup},
        {"s0.stg", {}, setup},
        {"c124.cf1", std::vector<uint8_t>(124), {"101"}},
        {"c125.cf1", std::vector<uint8_t>(125), controls},
        {"c123.cf1", std::vector<uint8_t>(123), controls},
        {"noext", std::vector<uint8_t>(124), {"Unknown file type"}},
        {"controls.cfg", std::vector<uint8_t>(124), {"Unknown file type"}},
    };
    for (const auto& c : cases) EXPECT_EQ(pagesOf(write(c.name, c.bytes)), c.pages) << c.name;
    // A file that cannot be opened gives a null record just as a damaged one does, so it gets the
    // same page.
    EXPECT_EQ(pagesOf((dir_ / "missing.rac").string()), race);
}

TEST_F(SheetPagesForFile, APathLongerThanTheOldLimitIsReadWhole) {
    // The directories alone make 120 + 1 + 120 + 1 + 60 = 302 characters, so the path passes 300
    // wherever the test directory lies. Three shorter names are used because file systems commonly
    // limit one name to 255 bytes.
    const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + std::string(60, 'f');
    const std::string path = write(deep + "/game.rac", savedGameBytes(makeBlock(1, 8, 10)));
    ASSERT_GT(path.size(), 300u);
    // A path cut within the directories would lose its .rac ending and get another page.
    EXPECT_EQ(pagesOf(path), std::vector<std::string>{"104"});
}

TEST(SheetSetupFromBytes, ShorterRecordsGetTheirTexts) {
    // All 307 bytes are 'x' while smaller sizes are passed below, so an 'x' in a text that should
    // be empty would show that bytes past the given size were copied.
    std::vector<uint8_t> bytes(307, 'x');
    auto values = sheetSetupFromBytes(bytes.data(), 128);
    ASSERT_TRUE(values);
    EXPECT_EQ(sheetText(values->data() + 128, 128), "Default Settings");
    EXPECT_EQ(sheetText(values->data() + 256, 51), "");
    auto commented = sheetSetupFromBytes(bytes.data(), 256);
    ASSERT_TRUE(commented);
    // This comment field has no NUL, so sheetText must stop at its capacity of 128.
    EXPECT_EQ(sheetText(commented->data() + 128, 128), std::string(128, 'x'));
    EXPECT_EQ(sheetText(commented->data() + 256, 51), "");
}

}  // namespace
