#include "shell/backends.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    bool fullScreen, sound;
    std::optional<StoredBackEnds> stored;
    int32_t display, soundEnd;
    std::optional<int32_t> setDisplay, setSound;
};

TEST(ChooseBackEnds, FirstMatchingRowDecides) {
    const std::nullopt_t none = std::nullopt;
    const Row rows[] = {
        // No option file: the probes alone.
        {true, true, none, 0, 0, none, none},
        {true, false, none, 0, 2, none, none},
        {false, true, none, 2, 2, none, none}, // sound is not probed without full screen
        {false, false, none, 2, 2, none, none},
        // Stored window and own mixer, both usable: both switched back.
        {true, true, StoredBackEnds{2, 2}, 0, 0, 0, 0},
        {true, false, StoredBackEnds{2, 2}, 0, 0, 0, none},
        {true, true, StoredBackEnds{2, 0}, 0, 0, 0, none},
        {false, false, StoredBackEnds{0, 0}, 0, 0, 2, 2},
        {false, false, StoredBackEnds{1, 1}, 0, 0, 2, 2},
        {false, true, StoredBackEnds{2, 0}, 0, 0, none, 2}, // unprobed sound counts as unusable
        {true, false, StoredBackEnds{0, 0}, 0, 0, none, 2},
        {true, false, StoredBackEnds{1, 1}, 0, 0, none, 2},
        // Otherwise the stored choice stands.
        {true, true, StoredBackEnds{1, 1}, 1, 1, none, none},
        {true, true, StoredBackEnds{0, 2}, 0, 2, none, none},
        {true, false, StoredBackEnds{1, 2}, 1, 2, none, none},
        {false, false, StoredBackEnds{2, 2}, 2, 2, none, none},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        const BackEndChoice c = ChooseBackEnds({r.fullScreen, r.sound}, r.stored);
        EXPECT_EQ(c.display, r.display) << "row " << i;
        EXPECT_EQ(c.sound, r.soundEnd) << "row " << i;
        EXPECT_EQ(c.setDisplayOption, r.setDisplay) << "row " << i;
        EXPECT_EQ(c.setSoundOption, r.setSound) << "row " << i;
    }
}

} // namespace
