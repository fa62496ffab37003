/*
 * Takes car files through saving, refusal and reopening, and checks what the paint program starts
 * from: its command line, the colour depth setting and the template picture. The document tests
 * paint on a canvas, commit it and compare file bytes, work image, path and dirty flag, so a step
 * moved across the failure checks in Open or Commit shows up here. The colour depth test points
 * the registry at files in its own folder and reads the message box log. Both outlive a single
 * case, so it clears them between rows and at the end.
 */
#include "paint/cardoc.h"
#include "paint/paint_testing.h"
#include "paint/startup.h"
#include "paint/template.h"
#include "platform/win/msgbox.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

TEST(PaintStart, TheCommandLineTable) {
    struct Case {
        std::vector<std::string> words;
        std::string path;
        bool byGame;
        std::string invalid;
    };
    // A file word counts when it ends in ".car" in any case; otherwise it comes back in invalid
    // and the path stays empty. The third word marks a start by the game when it matches in lower
    // case exactly, and not when the file was refused. Four words give neither a path nor an
    // invalid file.
    const Case cases[] = {
        {{"pintora"}, "", false, ""},
        {{"pintora", "x.car"}, "x.car", false, ""},
        {{"pintora", "X.CAR"}, "X.CAR", false, ""},
        {{"pintora", "/h/My Cars/x.Car", "egnvjebzob"}, "/h/My Cars/x.Car", true, ""},
        {{"pintora", "x.car", "EGNVJEBZOB"}, "x.car", false, ""},
        {{"pintora", "x.car", "other"}, "x.car", false, ""},
        {{"pintora", "x.car.txt"}, "", false, "x.car.txt"},
        {{"pintora", "a.b/x", "egnvjebzob"}, "", false, "a.b/x"},
        {{"pintora", "x"}, "", false, "x"},
        {{"pintora", "x.car", "egnvjebzob", "more"}, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.size() > 1 ? c.words[1] : "no file");
        const PaintStart s = paintParseCommandLine(c.words);
        EXPECT_EQ(s.gameCarPath, c.path);
        EXPECT_EQ(s.startedByGame, c.byGame);
        EXPECT_EQ(s.invalidFile, c.invalid);
    }
}

TEST(CarDocument, SavedNamesEndInCar) {
    EXPECT_EQ(carDocPathWithExtension("a"), "a.car");
    EXPECT_EQ(carDocPathWithExtension("a.txt"), "a.txt.car");
    EXPECT_EQ(carDocPathWithExtension("a.CAR"), "a.CAR");
    // The last dot gives ".car/a", six characters, so a folder ending in .car does not pass for
    // the file's extension.
    EXPECT_EQ(carDocPathWithExtension("dir.car/a"), "dir.car/a.car");
}

// Builds a fresh canvas on every call, so two canvases in one test share no painted pixels.
PaintCanvas sheetCanvas() { return PaintCanvas(sheetTemplate(), paintTestPalette()); }

TEST(CarDocument, ACarSavedAndOpenedAgainIsTheSameFile) {
    PaintTempDir dir;
    PaintCanvas c = sheetCanvas();
    // The stroke changes the sheet and ColourPanel changes panel 1's colour to 120, so both halves
    // of the car model differ from a new car before the save.
    c.SetColor(60);
    c.MouseDown({400, 200});
    c.MouseMove({410, 230}, true);
    c.MouseUp(true);
    c.SetColor(120);
    c.ColourPanel(1, 0);
    CarDocument doc;
    ASSERT_TRUE(doc.Commit(c, (dir.path / "a.car").string(), nullptr));
    EXPECT_FALSE(c.dirty());
    const std::vector<uint8_t> saved = paintBytesOf(dir.path / "a.car");

    // A second canvas and document start from the defaults, so the painted pixels and the 120
    // found below must have come from the file.
    PaintCanvas d = sheetCanvas();
    CarDocument other;
    std::string why;
    ASSERT_TRUE(other.Open((dir.path / "a.car").string(), d, &why)) << why;
    EXPECT_EQ(d.workImage(), c.workImage());
    EXPECT_EQ(d.panelColour(1), 120);
    EXPECT_FALSE(other.isNewCar());
    EXPECT_EQ(carText(other.driver().name), "John Doe");
    // The empty path falls back to the one Open stored. Equal bytes afterwards show that loading
    // and saving again loses nothing, the driver record included.
    ASSERT_TRUE(other.Commit(d, "", nullptr));
    EXPECT_EQ(paintBytesOf(dir.path / "a.car"), saved);
}

TEST(CarDocument, ARefusedFileChangesNothing) {
    PaintTempDir dir;
    PaintCanvas c = sheetCanvas();
    CarDocument doc;
    ASSERT_TRUE(doc.Commit(c, (dir.path / "good.car").string(), nullptr));
    std::vector<uint8_t> bytes = paintBytesOf(dir.path / "good.car");
    // One byte too few tests the length; the altered byte below keeps the length right, so that
    // refusal has to come from the contents.
    bytes.resize(bytes.size() - 1);
    paintWriteBytes(dir.path / "short.car", bytes);
    bytes = paintBytesOf(dir.path / "good.car");
    bytes[28 + 156] = 99; // another colour count
    paintWriteBytes(dir.path / "count.car", bytes);

    // Painting after the save makes the canvas dirty and unlike good.car, so a refused Open that
    // still touched the canvas would show in the image or the flag.
    c.SetColor(60);
    c.MouseDown({400, 200});
    c.MouseUp(true);
    const std::vector<uint8_t> before = c.workImage();
    // The missing file fails when it is opened, the other two in the load; all must leave the same
    // state behind.
    for (const char* name : {"short.car", "count.car", "missing.car"}) {
        std::string why;
        EXPECT_FALSE(doc.Open((dir.path / name).string(), c, &why)) << name;
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(c.workImage(), before);
        EXPECT_EQ(doc.path(), (dir.path / "good.car").string());
        EXPECT_TRUE(c.dirty());
    }
}

TEST(CarDocument, AFailedSaveKeepsTheLastGoodFile) {
    PaintTempDir dir;
    PaintCanvas c = sheetCanvas();
    CarDocument doc;
    const fs::path target = dir.path / "a.car";
    ASSERT_TRUE(doc.Commit(c, target.string(), nullptr));
    const std::vector<uint8_t> good = paintBytesOf(target);
    // A folder already stands under the target name, so a file cannot be put in its place and the
    // save must fail.
    fs::create_directory(dir.path / "folder.car");
    c.SetColor(60);
    c.ColourPanel(0, 0);
    std::string why;
    EXPECT_FALSE(doc.Commit(c, (dir.path / "folder.car").string(), &why));
    // Commit returns before it changes the path or cleans the canvas, so the document still names
    // a.car and the new panel colour still counts as unsaved.
    EXPECT_EQ(doc.path(), target.string());
    EXPECT_TRUE(c.dirty());
    EXPECT_EQ(paintBytesOf(target), good);
}

TEST(CarTemplate, TheGeneratorsPictureReadsBackAsTheSheet) {
    PaintTempDir dir;
    const fs::path file = dir.path / "CARSHEET.BMP";
    ASSERT_TRUE(paintTemplatePicture(paintTestPalette()).save(QString::fromStdString(file.string()), "BMP"));
    std::vector<uint8_t> pixels;
    std::array<uint32_t, 256> palette{};
    std::string why;
    ASSERT_TRUE(paintLoadTemplate(file.string(), pixels, palette, &why)) << why;
    EXPECT_EQ(pixels, sheetTemplate());
    EXPECT_EQ(palette, paintTestPalette());
    // Every slot panel is drawn in its slot index.
    for (const PanelInfo& p : panelTable())
        if (p.slot) {
            // std::count returns how many pixels hold the slot's index; zero would mean a panel
            // that the template never draws.
            EXPECT_NE(std::count(pixels.begin(), pixels.end(), p.slot), 0) << p.slot;
        }

    // A valid 256-colour BMP of the wrong size replaces the good one under the same name, so the
    // refusal is about its dimensions and not its format.
    QImage small(16, 16, QImage::Format_Indexed8);
    small.setColorCount(256);
    ASSERT_TRUE(small.save(QString::fromStdString(file.string()), "BMP"));
    EXPECT_FALSE(paintLoadTemplate(file.string(), pixels, palette, &why));
    EXPECT_FALSE(paintLoadTemplate((dir.path / "none.bmp").string(), pixels, palette, &why));
}

} // namespace

namespace {

TEST(PaintStart, TheColourDepthTable) {
    PaintTempDir root;
    const fs::path settings = root.path / "registry/HKEY_CURRENT_CONFIG/Display/Settings";
    winSetSystemRoot(root.path.string());
    // The lengths are passed explicitly because building a string from a plain literal would stop
    // at the first NUL and drop the byte under test. An empty caption means no message box; the
    // "Unknown" rows show one and still go on, while 16 and 24 show one and stop.
    const struct {
        const char* name;
        std::optional<std::string> value; // none: the key is missing
        bool goOn;
        std::string caption;
    } cases[] = {
        {"8 with its NUL", std::string("8\0", 2), true, ""},
        {"8 without a NUL", std::string("8"), false, "256 Color Mode Required"},
        {"16", std::string("16\0", 3), false, "256 Color Mode Required"},
        {"24", std::string("24\0", 3), false, "256 Color Mode Required"},
        {"a value longer than the buffer", std::string("00008\0", 6), true, "Color Depth Unknown"},
        {"no key", std::nullopt, true, "Color Depth Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the tree first keeps the previous row's value from being found by the "no key"
        // row.
        fs::remove_all(root.path / "registry");
        if (c.value) {
            fs::create_directories(settings);
            paintWriteBytes(settings / "BitsPerPixel", std::vector<uint8_t>(c.value->begin(), c.value->end()));
        }
        winResetMessageBoxes();
        EXPECT_EQ(paintCheckColorDepth(), c.goOn);
        // This is an ASSERT because the lines below index entry 0, which must exist by then.
        ASSERT_EQ(winMessageBoxLog().size(), c.caption.empty() ? 0u : 1u);
        if (!c.caption.empty()) {
            EXPECT_EQ(winMessageBoxLog()[0].caption, c.caption);
            EXPECT_EQ(winMessageBoxLog()[0].icon, WinIcon::information);
        }
    }
    // Undoes the redirected root and empties the log so that later tests in the same process do
    // not inherit them.
    winSetSystemRoot("");
    winResetMessageBoxes();
}

} // namespace
