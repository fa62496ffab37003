#include "vdemo/logo.h"

#include "vdemo/object_testing.h"
#include "vdemo/picture.h"
#include "vdemo/vdemo_testing.h"

#include <cstring>
#include <unistd.h>

namespace {

struct LogoEnded {
    int code;
};

void throwCode(int code) {
    throw LogoEnded{code};
}

// A small stand-in for the generated archive: cubes for the five objects
// (their top textured with CHECKER), the picture, the palette and the texture.
std::vector<MasMember> members() {
    std::vector<MasMember> m;
    for (int i = 1; i <= 5; ++i) m.push_back({"OMVIK" + std::to_string(i), objEncode(objTestCube())});
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[size_t(i)] = static_cast<uint8_t>(i / 12);
    m.push_back({"OMVIKLOG.PCX", pictureEncode(64, 32, std::vector<uint8_t>(64 * 32, 5), palette)});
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
