/*
 * Generates the sample data once into a temporary directory, then reads it back through the file,
 * object and texture loaders and compares it with what the art builders return in memory. The
 * fixture maps that directory as the current drive for each test and resets the global file,
 * object and draw-list state before and after. Other tests look at the built art directly: the
 * colours and levels of the textures, and the section records and distance buckets of a circuit.
 * The last one draws track pieces with a rasteriser that only counts polygons.
 */
#include "tools/mkdata/art.h"

#include "graphics/carsheet.h"
#include "paint/sheet.h"
#include "tools/mkdata/palette.h"

#include "graphics/display.h"
#include "graphics/dlrender.h"
#include "graphics/drawlist.h"
#include "graphics/objload.h"
#include "graphics/testing_frame.h"
#include "graphics/viewport.h"
#include "platform/fs/dosfs.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/os.h"
#include "tools/mkdata/circuit.h"
#include "tools/mkdata/circuits_testing.h"
#include "tools/mkdata/mkdata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;

class Art : public testing::Test {
  protected:
    // Static because the suite's set-up fills it once and every test then maps the same tree.
    static fs::path top;

    static void SetUpTestSuite() {
        // A writable array, since mkdtemp replaces the X's in place with the name it chose.
        char tmpl[] = "/tmp/mkdata-art-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        top = tmpl;
        ASSERT_EQ(mkdataRun(mkdataSamplePaths(top.string()), stderr), 0);
    }
    static void TearDownTestSuite() { fs::remove_all(top); }

    void SetUp() override {
        resetFiles();
        // Relative paths in the tests, such as TRACKS\\LAKEVIEW, are looked up on this drive, so
        // it is mapped and made current before anything is loaded.
        fsMapDrive(2, top.string());
        ASSERT_TRUE(fsSetCurrentDrive(2));
        ASSERT_EQ(libInit(), 0);
        objReset();
        dlReset();
    }
    void TearDown() override {
        objReset();
        dlReset();
        resetFiles();
    }
    // Run at both ends of a test, so that none inherits open files, a current directory or an
    // error flag from the one before.
    static void resetFiles() {
        fileReset();
        libReset();
        osReset();
        fsReset();
        errClear();
    }

    // Builds the circuit from its source text, not from the generated tree, to give the tests
    // something independent to compare with. A file that cannot be opened reads as empty text and
    // is passed to circuitBuild all the same.
    static Circuit circuit(const std::string& name) {
        std::ifstream in(fs::path(kCircuitSourceDir) / (name + ".txt"));
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        Circuit c;
        std::string error;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(circuitBuild(text, &c, &error)) << error;
        return c;
    }

    // The file as the game reads it, parsed.
    static ObjectFile readObject(const char* name) {
        std::vector<uint8_t> bytes;
        ObjectFile file;
        EXPECT_TRUE(assetReadFile(name, bytes)) << name;
        EXPECT_TRUE(objParseFile(bytes.data(), bytes.size(), file)) << name;
        return file;
    }
};

fs::path Art::top;

} // namespace

TEST_F(Art, EveryCircuitFileLoadsBackAsWritten) {
    for (const char* name : {"LAKEVIEW", "OVAL"}) {
        SCOPED_TRACE(name);
        // Built a second time here, so the comparisons below also need the builder to give the
        // same result on every run.
        const CircuitArt art = artBuildCircuit(circuit(name));
        // The objects and textures are then opened by bare file name from the circuit's own
        // directory.
        ASSERT_EQ(fileChdir((std::string("TRACKS\\") + name).c_str()), 0);
        EXPECT_EQ(readObject((std::string(name) + ".3do").c_str()), art.track);
        EXPECT_EQ(readObject("sky.3do"), art.sky);
        EXPECT_EQ(readObject("horiz.3do"), art.horizon);
        for (const NamedTexture& t : art.textures) {
            std::vector<uint8_t> bytes;
            MipTexture loaded;
            ASSERT_TRUE(assetReadFile((t.name + ".MIP").c_str(), bytes));
            ASSERT_TRUE(mipParse(bytes.data(), bytes.size(), loaded));
            EXPECT_EQ(loaded, t.texture) << t.name;
        }
        // And through the game's loader, with everything they name.
        for (const std::string& object :
             {std::string(name), std::string("SKY"), std::string("HORIZ")})
            EXPECT_NE(objLoad(object.c_str()), nullptr) << object;
        // Equal only if the three objects together bring in as many textures as the circuit has;
        // one that no object names would leave the count short.
        EXPECT_EQ(objCachedTextures(), int32_t(art.textures.size()));
        EXPECT_EQ(errFlag, 0);
        // Drops this circuit's textures, so that the next circuit's count starts afresh.
        objReset();
        // Back to the home directory, since the next path is relative to it.
        ASSERT_EQ(fileChdir(libHomeDir()), 0);
    }
    ASSERT_EQ(fileChdir("CARS\\CARS95"), 0);
    EXPECT_EQ(readObject("roadcar.3do"), artCarBody());
    for (const char* name : {"droadcar.3do", "dkestcar.3do"})
        EXPECT_EQ(readObject(name), artCarDamagedBody()) << name;
    for (const char* name : {"rpieces.3do", "pieces.3do"})
        EXPECT_EQ(readObject(name), artCarPieces()) << name;
    ObjectRecord* car = objLoad("roadcar");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(objItemCount(car), 5) << "four wheel placements and the driver";
    // The car set: the pace car, then one item per paint, each over the body; bound for a
    // 640x480 view, every paint takes its texel scale from the body.
    EXPECT_EQ(readObject("cars.3do"), artCarSet());
    std::vector<uint8_t> frame(640 * 480);
    // The frame and viewports are set up before the set is loaded, because the texel scales
    // checked below depend on the view.
    gfxSetFrame(frame.data(), 640, 480, 640, 100);
    ASSERT_EQ(viewInitViewports(), 0);
    ObjectRecord* set = objLoad("cars");
    ASSERT_NE(set, nullptr);
    const std::vector<NamedTexture> paints = artCarPaints();
    EXPECT_EQ(objItemCount(set), int32_t(paints.size()) + 1) << "the pace car and one per paint";
    ASSERT_EQ(set->textures.size(), paints.size());
    // Texture i belongs to item i + 1, as item 0 is the pace car.
    for (size_t i = 0; i < paints.size(); ++i) {
        EXPECT_EQ(std::string(paints[i].name, 0, 3), "CAR");
        EXPECT_GT(set->textures[i]->texelScale, 0) << "bound under its car " << i + 1;
    }
    EXPECT_EQ(errFlag, 0);
    // The display was given a buffer local to this test, so it is reset before that buffer goes.
    gfxResetDisplay();
}

// Every texture has all its levels down to 1 x 1 texel, drawn in the art's
// share of the palette (a car's in the paint program's colours); the levels keep the picture's colours (down to 4 x 4
// texels a level's mean colour stays near the one above), and the circuit
// uses many colours.
TEST_F(Art, TexturesHaveEveryLevelInTheArtColours) {
    std::vector<NamedTexture> all = artBuildCircuit(circuit("LAKEVIEW")).textures;
    // The loop keeps the returned vector alive, so its textures can be moved out instead of
    // copied.
    for (NamedTexture& t : artCarPaints()) all.push_back(std::move(t));
    const auto& palette = mkdataRacePalette();
    // Mean of one colour component over a level. The palette has three bytes per index, so
    // component 2 of index 10 is byte 32.
    const auto meanOf = [&](const MipTexture& t, int32_t level, int k) {
        const int32_t n = t.levelWidth(level) * t.levelHeight(level);
        int64_t sum = 0;
        for (int32_t i = 0; i < n; ++i) sum += palette[size_t(3 * t.levelPixels(level)[i] + k)];
        return double(sum) / n;
    };
    std::set<uint8_t> colours;
    for (const NamedTexture& t : all) {
        SCOPED_TRACE(t.name);
        // rfind with position 0 matches only at the start of the name.
        if (t.name.rfind("CAR", 0) == 0) {
            ASSERT_TRUE(carTextureFits(t.texture)); // the paint program's car
        } else {
            // Counts the halvings down to 1: a width of 64 gives 7 levels and 128 gives 8.
            int32_t levels = 0;
            while ((t.texture.width >> levels) > 0) ++levels;
            ASSERT_EQ(t.texture.levelCount(), levels);
            EXPECT_EQ(t.texture.levelWidth(levels - 1), 1);
        }
        EXPECT_GE(t.texture.flatColour, kArtFirstColour);
        EXPECT_LE(t.texture.flatColour, kArtLastColour);
        const bool car = t.name.rfind("CAR", 0) == 0;
        for (uint8_t texel : t.texture.pixels) {
            if (car) { // as the paint program stores it: its colours and the template's marks
                ASSERT_TRUE(isPaintable(texel) || texel == kTemplateInk || texel == kTemplateGlass) << int(texel);
            } else {
                ASSERT_GE(texel, kArtFirstColour);
                ASSERT_LE(texel, kArtLastColour);
            }
            colours.insert(texel);
        }
        // For a 64-texel side this compares levels 1 to 4, that is 32 down to 4 texels. In smaller
        // levels a single texel rounded to the nearest palette colour can shift the mean too far.
        // The tolerance is in the palette's 6-bit units.
        for (int32_t level = 1; t.texture.levelWidth(level) >= 4; ++level)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(meanOf(t.texture, level, k), meanOf(t.texture, level - 1, k), 6.0)
                    << "level " << level;
    }
    EXPECT_GT(colours.size(), 80u);
}

TEST_F(Art, CircuitRecordsCoverTheLapWithNeighboursAcrossTheWrap) {
    const Circuit c = circuit("LAKEVIEW");
    const CircuitArt art = artBuildCircuit(c);
    const std::vector<int32_t>& w = art.track.body;
    const int32_t n = art.sectionCount;
    ASSERT_GE(n, 24);
    // Gives a word index into the body. Negative i reaches the pad records that lie before the
    // first section.
    const auto recordAt = [&](int32_t i) { return art.firstRecord + i * SECTION_WORDS; };
    for (int32_t i = -kSectionWindow; i < n + kSectionWindow; ++i) {
        const int32_t at = recordAt(i);
        ASSERT_EQ(uint32_t(w[size_t(at)]), kDlUnbound | DL_GROUP) << i;
        ASSERT_EQ(w[size_t(at + DlGroupNode::kCount)], SECTION_LINK - SECTION_QUARTER1 + 1)
            << "the piece words are a group's children, the numbers are not";
        // Wraps pad records onto the lap: with 24 sections, -1 becomes 23 and 24 becomes 0.
        const int32_t k = (i + n) % n;
        EXPECT_EQ(w[size_t(at + SECTION_START)], w[size_t(recordAt(k) + SECTION_START)])
            << "a pad record copies its section";
    }
    // Strictly rising starts mean that no section has zero length.
    for (int32_t i = 0; i + 1 < n; ++i)
        EXPECT_LT(w[size_t(recordAt(i) + SECTION_START)], w[size_t(recordAt(i + 1) + SECTION_START)]);
    EXPECT_EQ(w[size_t(recordAt(n) + SECTION_START)], 0)
        << "the record after the lap starts at 0 and ends the section search";

    // Root = item list; its default list holds the buckets as its items.
    const int32_t root = art.track.rootOffset / 4;
    const int32_t list = w[size_t(root + DlItemsNode::kDefault)] / 4;
    // One less than the item count, because the last item is the final pad record and not a
    // bucket.
    const int32_t buckets = w[size_t(list + DlItemsNode::kCount)] - 1;
    const int32_t lap = c.geometry.lapLength;
    // Rounded up, so a lap of three and a half buckets has four.
    EXPECT_EQ(buckets, (lap + (1 << kSectionBucketShift) - 1) >> kSectionBucketShift);
    EXPECT_EQ(w[size_t(list + DlItemsNode::kItems + buckets)] / 4, recordAt(n + kSectionWindow - 1)) << "then the last record";
    for (int32_t b = 0; b < buckets; ++b) {
        const int32_t at = w[size_t(list + DlItemsNode::kItems + b)] / 4;
        const int32_t start = w[size_t(at + SECTION_START)];
        // The last section ends at the lap length: the record after it is a pad that starts again
        // at 0 and cannot serve as its end.
        const int32_t next = (at + SECTION_WORDS - art.firstRecord) / SECTION_WORDS < n
                                 ? w[size_t(at + SECTION_WORDS + SECTION_START)]
                                 : lap;
        const int64_t from = int64_t(b) << kSectionBucketShift;
        // Start is inclusive and end exclusive, so a distance exactly on a boundary belongs to the
        // later section.
        EXPECT_LE(start, from) << b;
        EXPECT_GT(next, from) << "bucket " << b << " names the section holding its first distance";
    }
}

TEST_F(Art, CircuitPiecesDrawWithoutError) {
    ASSERT_EQ(fileChdir("TRACKS\\LAKEVIEW"), 0);
    ObjectRecord* track = objLoad("LAKEVIEW");
    ASSERT_NE(track, nullptr);
    // Static so that the lambdas can count without a capture; only captureless ones convert to
    // plain function pointers.
    static int polygons;
    polygons = 0;
    dlSetRasteriser({[](int32_t, ModelVertex* const*) { ++polygons; },
                     [](int32_t, ModelVertex* const*, const MipTexture&) { ++polygons; }, nullptr,
                     nullptr});
    // Every record's pieces, as the draw list hands them on, from a camera
    // above the start line.
    viewInitViewStack();
    ASSERT_NE(selectIdentityNode(), nullptr);
    // In a loaded object these words are used as indexes directly, without the division by 4 that
    // the built file needs.
    const int32_t list = track->body[size_t(track->root + DlItemsNode::kDefault)];
    // The first item is the record at the start of the lap; its pieces are the ones drawn.
    const int32_t first = track->body[size_t(list + DlItemsNode::kItems)];
    for (int32_t word = SECTION_QUARTER1; word <= SECTION_WHOLE; ++word)
        dlDrawNode(objResolve(track, track->body[size_t(first + word)]));
    EXPECT_GT(polygons, 7 * 4);
    EXPECT_EQ(errFlag, 0);
}
