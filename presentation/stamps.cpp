// STAMPS - the race and garage stamp rolls.
//
// State: the two rolls, loaded together (from the home folder's ROL folder)
// and freed together. Main thread.
#include "presentation/stamps.h"

#include "graphics/display.h"
#include "graphics/objload.h"
#include "graphics/spriteblit.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <memory>

namespace {

struct Rolls {
    std::unique_ptr<SpriteRoll> race, garage;
};
Rolls rolls;

// The roll of a file, or null after its error box.
std::unique_ptr<SpriteRoll> load(const char* name, const char* failure) {
    std::unique_ptr<SpriteRoll> roll;
    if (fileChdir(libHomeDir()) == 0) roll = rollLoad(name);
    if (!roll) errorBox(failure);
    return roll;
}

} // namespace

int32_t stampLoadRolls() {
    stampFreeRolls();
    const bool high = gfxRaceScreenMode() == RACE_MODE_HIGH;
    rolls.race = load(high ? "ROL\\hstamps.rol" : "ROL\\stamps.rol", "Can't load stamps roll.");
    if (rolls.race) rolls.garage = load("ROL\\wgstamps.rol", "Can't load garage stamps roll.");
    if (!rolls.garage) {
        stampFreeRolls();
        errFlag = 1;
        return errFlag;
    }
    return 0;
}

void stampFreeRolls() {
    rolls.garage.reset();
    rolls.race.reset();
}

const SpriteRoll* stampRaceRoll() { return rolls.race.get(); }
const SpriteRoll* stampGarageRoll() { return rolls.garage.get(); }

void stampDraw(const ImageBuffer& target, int32_t x, int32_t y, const SpriteRoll& roll, int32_t k) {
    if (k < 0 || size_t(k) >= roll.sprites.size()) return;
    gfxDrawSprite(roll.sprites[size_t(k)], target, x, y);
}
