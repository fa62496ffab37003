// The generated car set read back by the roster the way the game reads it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "presentation/carmodels.h"
#include "presentation/carset.h"
#include "sim/roster.h"
#include "tools/mkdata/mkdata_testing.h"

namespace {

// The roster is reached through free functions and outlives a single test, so it is emptied after
// each one, before the base fixture takes down its own state.
class GeneratedCarSet : public GeneratedHome {
  protected:
    void TearDown() override {
        rosterReset();
        GeneratedHome::TearDown();
    }
};

TEST_F(GeneratedCarSet, DriversFileIsCrLfLinesWithThePaceCarAndThirtyThreeDrivers) {
    const std::string text = get("c/CARS/CARS95/DRIVERS.TXT");
    ASSERT_FALSE(text.empty());
    int dinfo = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t lf = text.find('\n', start);
        ASSERT_NE(lf, std::string::npos);
        // A line feed at the very start of a line would make lf - 1 point before that line, or
        // wrap round at offset 0, so this check has to come before the carriage return is looked
        // up.
        ASSERT_GT(lf, start);
        ASSERT_EQ(text[lf - 1], '\r');
        const std::string line = text.substr(start, lf - 1 - start);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        if (line.rfind("DINFO ", 0) == 0) {
            ++dinfo;
            // The six characters of "DINFO " are skipped and the rest is split at white space, so
            // a blank left inside a field would raise the count above 18.
            std::istringstream words(line.substr(6));
            int fields = 0;
            for (std::string w; words >> w;) ++fields;
            EXPECT_EQ(fields, 18) << line;
        }
        start = lf + 1;
    }
    EXPECT_EQ(dinfo, 34) << "the pace car's line and 33 drivers";
    // mkdataDriversText builds the roster afresh and resets it again, so this also shows that a
    // second run gives the same bytes as the file on disk.
    EXPECT_EQ(text, mkdataDriversText());
}

TEST_F(GeneratedCarSet, RosterReadsDistinctDriversWithASpreadOfPace) {
    ASSERT_EQ(rosterLoadDrivers(), 0);
    EXPECT_EQ(rosterEntriesRead(), 34);
    EXPECT_EQ(rosterDriverName(0), "Pace Car");
    EXPECT_EQ(rosterChassisCount(), 3);
    EXPECT_EQ(rosterEngineCount(), 3);
    EXPECT_EQ(rosterTireCount(), 2);
    std::set<std::string> names, teams;
    std::set<int32_t> numbers;
    for (int n = 1; n <= 33; ++n) {
        names.insert(rosterDriverName(n));
        teams.insert(rosterTeam(n));
        numbers.insert(rosterCarNumber(n));
        EXPECT_FALSE(rosterNickname(n).empty());
        EXPECT_LT(rosterTireIndex(n), 2);
    }
    EXPECT_EQ(names.size(), 33u);
    // Car numbers come from (i * 7) % 33 + 1, giving 1, 8, 15 and so on; 7 and 33 share no factor,
    // so none repeats.
    EXPECT_EQ(numbers.size(), 33u);
    // Three teams of four and seven of three make up the 33 drivers.
    EXPECT_EQ(teams.size(), 10u);
    // Range 2 sets each driver's base: the field spans far either side of 499.
    EXPECT_LT(rosterAbilitySpreadLow(), 420);
    // The pace ladder runs from 640 down to 640 - 32 * 8 = 384, so both limits lie inside its ends
    // with room for the small offsets added per driver.
    EXPECT_GT(rosterAbilitySpreadHigh(), 600);
}

} // namespace

namespace {

// The colour a car's texture node gives its body when drawn without paint.
int32_t paintOf(const ObjSlot& slot) {
    // The slot's word holds a reference, not the node itself. The resolved node carries its own
    // object, and the colour is read from that one.
    const DlNode node = objResolve(slot.object, slot.object->body[static_cast<size_t>(slot.word)]);
    return node.object->body[static_cast<size_t>(node.word) + 2];
}

TEST_F(GeneratedCarSet, CarObjectsArePaceCarAndOnePerDriverInTeamColour) {
    ASSERT_EQ(rosterLoadDrivers(), 0);
    ASSERT_EQ(loadCarModels(), 0);
    EXPECT_EQ(rosterCarSetCount(), 34);
    for (int n = 0; n < 34; ++n) ASSERT_NE(rosterCarModel(n).object, nullptr) << n;
    // Car i is painted for the driver of slot i.
    std::map<std::string, int32_t> teamColour;
    std::set<int32_t> colours;
    for (int i = 1; i <= 33; ++i) {
        const int32_t colour = paintOf(rosterCarModel(i));
        // For a team already seen, emplace keeps the first colour and returns it, so the next
        // check compares later cars with the team's first. Slots 1 to 4 share one team, and slot 5
        // is the first of the next.
        const auto [at, fresh] = teamColour.emplace(rosterTeam(i), colour);
        EXPECT_EQ(at->second, colour) << "one colour a team: " << rosterTeam(i);
        if (fresh) {
            // The insert fails if an earlier team already has this colour.
            EXPECT_TRUE(colours.insert(colour).second) << "a colour of its own: " << rosterTeam(i);
        }
    }
    EXPECT_EQ(teamColour.size(), 10u);
    rosterFreeCarModels();
}

TEST_F(GeneratedCarSet, SharedModelsLoadFromTheSetWithDamagedBodiesAndPieces) {
    ASSERT_EQ(rosterLoadCarSet(), 0);
    // The two calls differ by one in the first argument only, which pins the changeover between
    // two wheel models to exactly that step.
    EXPECT_NE(carWheelModel(1700, 0, 0), carWheelModel(1701, 0, 0));
    EXPECT_NE(carWheelModel(3001, 1, 1), nullptr);
    for (int style : {1, 0}) {
        carSelectBodyStyle(style);
        EXPECT_EQ(objItemCount(carCurrentBody()), 5);
        EXPECT_EQ(objItemCount(carCurrentDamagedBody()), 33);
        EXPECT_EQ(objItemCount(carCurrentPieces()), 32);
        // Every part has an intact model, two damaged ones unlike it and a
        // second node; the figure has its model.
        for (int i = 0; i < 16; ++i) {
            const CarPartModels& p = carPartModels(i);
            ASSERT_NE(p.model[0].object, nullptr) << i;
            EXPECT_NE(p.model[1], p.model[0]) << i;
            EXPECT_NE(p.model[2], p.model[1]) << i;
            EXPECT_NE(p.secondModel.object, nullptr) << i;
        }
        EXPECT_NE(carPartModels(kCarFigurePart).model[0].object, nullptr);
        // Each car object draws the current body.
        const DlNode body{carCurrentBody(), carCurrentBody()->root};
        // The cars were loaded before the loop selected a style, so a match shows that the choice
        // reaches cars already loaded.
        EXPECT_EQ(objSlotModel(objChildSlot(rosterCarModel(33))), body);
    }
    rosterFreeCarSet();
    // A count above zero would mean that an object is still held after the set was freed.
    EXPECT_EQ(objCachedObjects(), 0);
}

} // namespace
