#include "vdemo/logo.h"

#include "vdemo/object_testing.h"
#include "vdemo/picture.h"
#include "vdemo/vdemo_testing.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

struct LogoEnded {
    int code;
};

void throwCode(int code) {
    throw LogoEnded{code};
}

// A small stand-in for the generated archive: cubes of 100 units round the
// origin for the five objects (their top textured with CHECKER), the
// picture, the palette and the texture.
std::vector<uint8_t> logoPixels() {
    std::vector<uint8_t> pixels(64 * 32);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 % 251);
    return pixels;
}

std::vector<uint8_t> logoPalette() {
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[size_t(i)] = static_cast<uint8_t>(i / 12);
    return palette;
}

std::vector<MasMember> members() {
    std::vector<MasMember> m;
    ObjDescription cube = objTestCube();
    for (auto& v : cube.vertices)
        for (float& e : v) e = e * 100 - 50;
    for (int i = 1; i <= 5; ++i) m.push_back({"OMVIK" + std::to_string(i), objEncode(cube)});
    const std::vector<uint8_t> palette = logoPalette();
    m.push_back({"OMVIKLOG.PCX", pictureEncode(64, 32, logoPixels(), palette)});
    std::vector<uint8_t> pal = palette;
    pal.resize(768 + 8192, 1);
    m.push_back({"OMVIK.PAL", pal});
    m.push_back({"CHECKER.BTM", pictureEncode(8, 8, std::vector<uint8_t>(64, 3), {})});
    return m;
}

class Logo : public VdemoTest {
protected:
    // Runs the demo in the test's folder on a virtual clock moving 1/60 s at
    // each reading; its exit code, what it wrote to out in *text.
    int run(const std::vector<MasMember>& archive, PcMachine machine = {}, VlibBoard board = {},
            std::string* text = nullptr) {
        machine.countsPerLatch = kPcTimerHz / 60;
        powerOn(machine, board);
        std::filesystem::remove(folder() + "/omvik.mas");
        if (!archive.empty()) writeFile("omvik.mas", masEncode(archive));
        char here[4096];
        if (!getcwd(here, sizeof here)) return -1;
        if (chdir(folder().c_str()) != 0) return -1;
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        int code = -1;
        try {
            RunLogoAnimation(out, err, throwCode);
        } catch (const LogoEnded& ended) {
            code = ended.code;
        }
        if (chdir(here) != 0) return -1;
        if (text) {
            std::rewind(out);
            char buffer[256] = {};
            text->assign(buffer, std::fread(buffer, 1, sizeof buffer - 1, out));
        }
        std::fclose(out);
        std::fclose(err);
        return code;
    }
    // Whether the run set text mode through the BIOS.
    static bool textModeSet() {
        for (const std::string& line : pcLog())
            if (line == "int 10h set mode 03h") return true;
        return false;
    }
    static std::vector<VlibCommand> entries(const char* prefix) {
        std::vector<VlibCommand> found;
        for (const VlibCommand& c : vlibLog())
            if (c.what.rfind(prefix, 0) == 0) found.push_back(c);
        return found;
    }
};

TEST_F(Logo, TheTimelineFromTheBoardsLog) {
    ASSERT_EQ(run(members()), 0);
    const std::vector<VlibCommand>& log = vlibLog();
    // The fade-in: 33 palette loads straight after the first presents; the
    // clock restarts after it.
    size_t fadeIn = 0;
    while (fadeIn < log.size() && log[fadeIn].what.rfind("palette", 0) != 0) ++fadeIn;
    ASSERT_LT(fadeIn, log.size());
    EXPECT_EQ(log[fadeIn].what, "palette 0 256 000000"); // the black fade palette
    size_t firstFade = fadeIn + 1;
    while (firstFade < log.size() && log[firstFade].what.rfind("palette", 0) != 0) ++firstFade;
    ASSERT_LT(firstFade + 32, log.size());
    EXPECT_EQ(log[firstFade + 32].what, "palette 0 256 ffffff"); // the last step is the ramp
    const double start = log[firstFade + 32].seconds;
    const auto t = [&](const VlibCommand& c) { return c.seconds - start; };
    const double slack = 2.0 / 60;

    const auto clears = entries("clear back");
    ASSERT_FALSE(clears.empty());
    EXPECT_LE(t(clears.back()), 3.25 + slack); // no render after 3.25 s
    EXPECT_GT(t(clears.back()), 3.25 - slack);
    const auto blends = entries("blend");
    ASSERT_FALSE(blends.empty());
    EXPECT_GE(t(blends.front()), 1.5 - slack); // the lettering blends in from 1.5 s
    EXPECT_LT(t(blends.back()), 2.5 + slack);
    const auto fronts = entries("copy front"), backs = entries("copy back");
    ASSERT_EQ(fronts.size(), 1u); // the picture copied once
    ASSERT_EQ(backs.size(), 1u);
    EXPECT_GT(t(fronts[0]), 3.5 - slack);
    EXPECT_LT(t(fronts[0]), 3.5 + slack);
    EXPECT_GT(fronts[0].seconds, clears.back().seconds);
    EXPECT_EQ(fronts[0].what, "copy front 480 368 64 32"); // centred on 1024 x 768
    // Palette blends between: the wash from 3.25 s, then the reveal.
    int blendsBetween = 0;
    for (const VlibCommand& c : entries("palette"))
        if (c.seconds > clears.back().seconds && t(c) < 4.5 + slack) ++blendsBetween;
    EXPECT_GT(blendsBetween, 60 - 4); // about one a pass for 1.25 s
    // The end: the ramp, the 33 loads of the fade-out to black, the chip stopped.
    const auto palettes = entries("palette");
    EXPECT_EQ(palettes.back().what, "palette 0 256 000000");
    EXPECT_GT(t(palettes.back()), 5.0);
    EXPECT_LT(t(palettes.back()), 5.0 + slack);
    EXPECT_EQ(log.back().what, "stop");
    EXPECT_TRUE(textModeSet());
    EXPECT_GT(logoFramesRendered(), 190);
    EXPECT_EQ(EngineAllocatedTotal(), 0);
}

// What the frames show, gathered as they are made (a whole run's frames
// would not fit in memory): the screen hook sees every frame, as the frame
// files do.
struct Watch {
    double start = -1; // the clock's restart after the fade-in
    int frames = 0;
    bool firstBlack = false;
    std::vector<uint32_t> at[3]; // the screens nearest after 1, 2 and 3 s
    int covered = 0, rendered = 0; // frames of the spinning phase, and those with the centre drawn
    std::vector<uint32_t> end;     // the first screen past 5 s: the ramp over the picture
};
Watch watch;

void watchFrame() {
    const double now = double(pcNow()) / kPcTimerHz;
    const std::vector<uint32_t> screen = vlibScreen();
    if (watch.frames++ == 0) {
        watch.firstBlack = std::all_of(screen.begin(), screen.end(), [](uint32_t p) { return p == 0; });
        return;
    }
    if (watch.start < 0) {
        // The fade-in ends with the ramp: the clock starts there.
        if (vlibPaletteEntry(255) == 0xFFFFFF) watch.start = now;
        return;
    }
    const double t = now - watch.start;
    for (int i = 0; i < 3; ++i)
        if (t >= i + 1 && watch.at[i].empty()) watch.at[i] = screen;
    const std::string last = vlibLog().back().what;
    if (t > 1.6 && t < 3.2 && last == "flip") {
        // The small ball spins in the ball at the origin, under the camera's aim.
        ++watch.rendered;
        const uint32_t background = screen[0];
        watch.covered += screen[size_t(384 * 1024 + 512)] != background;
    }
    if (t > 5.0 && watch.end.empty()) watch.end = screen;
}

TEST_F(Logo, TheFramesShowTheTimeline) {
    watch = Watch{};
    PcMachine machine;
    machine.countsPerLatch = kPcTimerHz / 60;
    powerOn(machine, {});
    vlibSetScreenHook(watchFrame);
    writeFile("omvik.mas", masEncode(members()));
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    ASSERT_EQ(chdir(folder().c_str()), 0);
    int code = -1;
    try {
        RunLogoAnimation(stdout, stderr, throwCode);
    } catch (const LogoEnded& ended) {
        code = ended.code;
    }
    ASSERT_EQ(chdir(here), 0);
    ASSERT_EQ(code, 0);

    EXPECT_TRUE(watch.firstBlack); // the fade-in starts from black
    ASSERT_FALSE(watch.at[2].empty());
    EXPECT_TRUE(watch.at[0] != watch.at[1]); // the camera flies, the objects turn
    EXPECT_TRUE(watch.at[1] != watch.at[2]);
    EXPECT_TRUE(watch.at[0] != watch.at[2]);
    EXPECT_GT(watch.rendered, 60);
    EXPECT_EQ(watch.covered, watch.rendered); // never the clear colour where the objects are

    // The picture as the member holds it, through its palette, at its place.
    ASSERT_FALSE(watch.end.empty());
    const std::vector<uint8_t> pixels = logoPixels(), palette = logoPalette();
    const int32_t left = (1024 - 64) / 2, top = (768 - 32) / 2;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const uint8_t* e = &palette[3 * pixels[size_t(y * 64 + x)]];
            const uint32_t r = (e[0] & 0x3E) >> 1, g = e[1], b = e[2] >> 1; // the 5-6-5 fields
            const uint32_t expected = (r * 255 / 31) << 16 | (g * 255 / 63) << 8 | (b * 255 / 31);
            ASSERT_EQ(watch.end[size_t((top + y) * 1024 + left + x)], expected) << x << "," << y;
        }
}

TEST_F(Logo, ExitCodesByCause) {
    struct Case {
        const char* why;
        const char* leftOut; // member missing from the archive
        bool fpu;
        bool board;
        bool archive;
        int code;
    } cases[] = {
        {"the whole run", nullptr, true, true, true, 0},
        {"no coprocessor", nullptr, false, true, true, 100},
        {"object 1", "OMVIK1", true, true, true, 103},
        {"object 2", "OMVIK2", true, true, true, 104},
        {"object 3", "OMVIK3", true, true, true, 105},
        {"object 4", "OMVIK4", true, true, true, 106},
        {"object 5", "OMVIK5", true, true, true, 107},
        {"the logo picture", "OMVIKLOG.PCX", true, true, true, 108},
        {"the palette", "OMVIK.PAL", true, true, true, 109},
        {"a texture missing everywhere", "CHECKER.BTM", true, true, true, 110},
        {"no archive", nullptr, true, true, false, 111},
    };
    for (const Case& c : cases) {
        std::vector<MasMember> archive;
        if (c.archive)
            for (const MasMember& m : members())
                if (!c.leftOut || m.name != c.leftOut) archive.push_back(m);
        PcMachine machine;
        machine.fpu = c.fpu;
        std::string text;
        EXPECT_EQ(run(archive, machine, VlibBoard{c.board}, &text), c.code) << c.why;
        EXPECT_EQ(text, "") << c.why;
        EXPECT_TRUE(textModeSet()) << c.why;
    }
}

TEST_F(Logo, NoBoardGivesOneAndExactlyItsMessage) {
    std::string text;
    EXPECT_EQ(run(members(), {}, VlibBoard{false}, &text), 1);
    EXPECT_EQ(text, "Rendition V\x82rit\x82 1000 hardware not found.\n");
    EXPECT_TRUE(textModeSet());
}

} // namespace
