// The shared car models: the wheel of each speed band and maker, and a
// failed load that leaves nothing loaded.
#include "presentation/carmodels.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/assetfile.h"
#include "graphics/dlbuild.h"
#include "support/hometree_testing.h"

namespace {

constexpr const char* kNames[] = {"SFRONT", "MFRONT", "FFRONT", "SREAR", "MREAR", "FREAR",
                                  "SFRONTF", "MFRONTF", "FFRONTF", "SREARF", "MREARF", "FREARF",
                                  "KESTCAR", "ROADCAR"};

class CarModels : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        ASSERT_EQ(libInit(), 0);
        int k = 0;
        for (const char* name : kNames) {
            DlBuilder b;
            const ObjectFile f = b.file(b.place(k++, 0, 0, 0, 0, 0, b.nop()));
            const std::vector<uint8_t> bytes = objEncodeFile(f);
            put(std::string("c/") + name + ".3DO", std::string(bytes.begin(), bytes.end()));
        }
    }
    void TearDown() override {
        freeCarModels();
        HomeTree::TearDown();
    }
    // The cache name, as the load asked for it.
    static std::string nameOf(const ObjectRecord* o) {
        return o ? std::string(o->name, strnlen(o->name, sizeof o->name)) : "none";
    }
};

TEST_F(CarModels, WheelsBySpeedBandMakerAndAxle) {
    ASSERT_EQ(LoadCarModels(), 0);
    struct Row {
        int32_t speed, maker;
        int rear;
        const char* model;
    };
    const Row rows[] = {
        {1, 0, 0, "sfront"},     {1700, 0, 0, "sfront"},  {1701, 0, 0, "mfront"},
        {3000, 0, 1, "mrear"},   {3001, 0, 1, "frear"},   {1700, 1, 1, "srearf"},
        {3001, 1, 0, "ffrontf"}, {2000, 9, 0, "mfrontf"}, {2000, -3, 1, "mrear"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(nameOf(carWheelModel(r.speed, r.maker, r.rear)), r.model)
            << r.speed << " " << r.maker << " " << r.rear;
    EXPECT_EQ(nameOf(carCurrentBody()), "roadcar");
    freeCarModels();
    EXPECT_EQ(carWheelModel(1, 0, 0), nullptr);
}

TEST_F(CarModels, AMissingModelLeavesNoneLoaded) {
    std::filesystem::remove(host("c/KESTCAR.3DO"));
    EXPECT_EQ(LoadCarModels(), 1);
    EXPECT_EQ(errFlag, 1);
    EXPECT_EQ(carWheelModel(1, 0, 0), nullptr);
    EXPECT_EQ(carWheelModel(5000, 1, 1), nullptr);
    EXPECT_EQ(carCurrentBody(), nullptr);
    // Everything was freed, so a second load after the file returns works.
    errClear();
    DlBuilder b;
    const std::vector<uint8_t> bytes = objEncodeFile(b.file(b.nop()));
    put("c/KESTCAR.3DO", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(LoadCarModels(), 0);
}

} // namespace
