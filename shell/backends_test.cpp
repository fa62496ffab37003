/*
 * Checks the choice of the back ends in two steps. The first test feeds a table of probe results
 * and stored options to ChooseBackEnds and compares only the returned values. The second runs
 * ApplyBackEnds on the live option store, then reads back the options, the display mode and the
 * sound back end; it calls gameStartUp before setting any option.
 */
#include "shell/backends.h"

#include <gtest/gtest.h>

namespace {

// In the rows that expect an option to be written, display and soundEnd are both 0 whatever was
// stored: {false, true} with stored {2, 0} gives 0, 0 and the sound option 2. The written option
// carries the result there.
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

#include "graphics/present.h"
#include "input_sound/sndcall.h"
#include "platform/display/ddraw.h"
#include "shell/startup.h"
#include "sim/options.h"

namespace {

TEST(ChooseBackEnds, TheChoiceReachesTheOptionsAndTheBackEnds) {
    gameStartUp();
    const struct {
        BackEndProbes probes;
        bool fileRead;
        int32_t d, s; // stored
        int32_t option49, option48, display, sound;
    } cases[] = {
        {{false, false}, false, 0, 0, 0, 0, 2, 2},
        {{true, true}, true, 2, 2, 0, 0, 0, 0},
        {{false, false}, true, 0, 0, 2, 2, 2, 2},
        {{true, true}, true, 1, 1, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        optReset();
        gameStartUp();
        setOption(0, OPT_DISPLAY_BACK_END, c.d);
        setOption(0, OPT_SOUND_BACK_END, c.s);
        // Both back ends are put to 0 after the options are set, so a 1 or 2 found below comes
        // from ApplyBackEnds. In the last case the stored 1, 1 stands and no option needs writing,
        // yet the back ends must become 1, 1.
        gfxSetDisplayMode(0);
        sndSetBackEnd(0);
        ApplyBackEnds(c.probes, c.fileRead);
        // Without an option file the options keep their values: the first case leaves both at 0
        // while the back ends go to 2.
        EXPECT_EQ(getOption(0, OPT_DISPLAY_BACK_END), c.fileRead ? c.option49 : c.d);
        EXPECT_EQ(getOption(0, OPT_SOUND_BACK_END), c.fileRead ? c.option48 : c.s);
        EXPECT_EQ(gfxGetDisplayMode(), c.display);
        EXPECT_EQ(sndGetBackEnd(), c.sound);
    }
    // The display probe follows the stand-in's availability.
    ddSetAvailable(false);
    EXPECT_FALSE(ProbeBackEnds().fullScreenUsable);
    EXPECT_FALSE(ProbeBackEnds().systemSoundUsable);
    ddSetAvailable(true);
    EXPECT_TRUE(ProbeBackEnds().fullScreenUsable);
    optReset();
}

} // namespace
