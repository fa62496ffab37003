/*
 * Asks endSceneFiles for the file names of four scenes at 640x480 and 320x200 and loads each named
 * file from OBJS. The background picture and the sprites have to match the screen size exactly.
 * Lettering sprites are also drawn into an empty buffer, so that their colours are judged from the
 * drawn pixels.
 */
#include "tools/mkdata/art2d.h"

#include "graphics/objload.h"
#include "graphics/pcx.h"
#include "graphics/spriteblit.h"
#include "presentation/endscene.h"
#include "tools/mkdata/mkdata_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using SceneArtOnGeneratedData = GeneratedHome;

// Every file a scene can ask for is there for both layouts and both
// track-type forms: screen-sized pictures and sprites, the lettering drawn
// in the car-coloured values 30-38 (with a shadow that keeps its colour).
TEST_F(SceneArtOnGeneratedData, EverySceneFileLoadsAtTheScreensSize) {
    for (const bool high : {true, false})
        for (const int32_t type : {3, 0})
            for (int32_t scene = 0; scene < 4; ++scene) {
                const int32_t w = high ? 640 : 320, h = high ? 480 : 200;
                const EndSceneFiles f = endSceneFiles(scene, high, type);
                const std::string at = std::to_string(scene) + (high ? " hi " : " lo ") + std::to_string(type);
                std::vector<uint8_t> pixels;
                ImageBuffer picture{};
                // A failed load ends the whole test; the label, "2 lo 0" for scene 2, low layout
                // and type 0, tells which combination it was.
                ASSERT_EQ(pcxLoadPicture(("OBJS/" + std::string(f.background)).c_str(), pixels, picture, nullptr), 0)
                    << at;
                EXPECT_EQ(picture.width, w) << at;
                EXPECT_EQ(picture.height, h) << at;
                for (const char* name : {f.sprite, f.lettering, f.letteringAccent}) {
                    // A scene may leave a sprite out by giving a null name, which is not a
                    // failure.
                    if (!name) continue;
                    const std::unique_ptr<PackedSprite> s = rollLoadSprite(("OBJS/" + std::string(name)).c_str());
                    ASSERT_TRUE(s) << at << " " << name;
                    EXPECT_EQ(s->width, w) << name;
                    EXPECT_EQ(s->height, h) << name;
                    // Compares pointers, not text: the list holds the very pointer in f.sprite.
                    // The main sprite is checked for size only.
                    if (name == f.sprite) continue;
                    // The buffer starts at 0, outside 30-38, so pixels the sprite leaves untouched
                    // are not counted.
                    std::vector<uint8_t> drawn(size_t(w) * size_t(h), 0);
                    gfxDrawSprite(*s, {w, h, w, 0, drawn.data()}, 0, 0);
                    const auto lettered = std::count_if(drawn.begin(), drawn.end(),
                                                        [](uint8_t p) { return p >= 30 && p <= 38; });
                    // More than 160 pixels at width 640, or 80 at 320: an empty or wrongly
                    // coloured sprite fails.
                    EXPECT_GT(lettered, w / 4) << name;
                }
            }
}

} // namespace
