// The game's field parts: a sliding wreck's debris from the points of its
// body, handed to the race's effects.
#include "sim/session.h"

#include "sim/collide.h"
#include "sim/raceservices.h"
#include "sim/trackfixture_testing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Thrown {
    char kind;
    int32_t distance, lateral;
};

struct Effects : RaceCameras {
    std::vector<Thrown> thrown;
    void effectSpawnSparks(int32_t d, int32_t l) override { thrown.push_back({'s', d, l}); }
    void effectSpawnSmoke(int32_t d, int32_t l, int32_t, int32_t) override { thrown.push_back({'m', d, l}); }
    void effectSpawnDust(int32_t d, int32_t l, int32_t, int32_t) override { thrown.push_back({'d', d, l}); }
};

// Each kind comes from its point: the nose ahead of the car, the tail
// behind it, the left front corner ahead and to the left; a car turned a
// quarter left has its nose to the left.
TEST(SessionParts, AWrecksDebrisFliesFromThePointsOfItsBody) {
    trackInstallGeometry(fixture::oval());
    Effects effects;
    RaceServices services = raceServices();
    services.cameras = &effects;
    raceSetServices(services);
    SessionParts parts;
    CarRecord car{};
    car.distance = 500000;
    const struct {
        int point;
        WreckDebris kind;
        int32_t heading;
        char thrown;
        int dAhead, lLeft; // the sign of the offset from the car
    } cases[] = {
        {1, WreckDebris::Sparks, 0, 's', 1, 0},
        {4, WreckDebris::Smoke, 0, 'm', -1, 0},
        {0, WreckDebris::Dust, 0, 'd', 1, 1},
        {1, WreckDebris::Smoke, 0x40000000, 'm', 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        effects.thrown.clear();
        car.heading = c.heading;
        parts.throwDebris(car, c.point, c.kind);
        ASSERT_EQ(effects.thrown.size(), 1u);
        const Thrown& t = effects.thrown[0];
        EXPECT_EQ(t.kind, c.thrown);
        const int32_t ahead = t.distance - car.distance, left = t.lateral - car.lateral;
        EXPECT_EQ((ahead > 100) - (ahead < -100), c.dAhead) << ahead;
        EXPECT_EQ((left > 100) - (left < -100), c.lLeft) << left;
    }
    effects.thrown.clear();
    parts.throwDebris(car, kBodyPoints, WreckDebris::Dust);
    EXPECT_TRUE(effects.thrown.empty()) << "no such point";
    raceResetServices();
    trackFreeGeometry();
}

} // namespace
