// Weather: the random variation, the wind vector, the compass at its edges,
// the description within its field, both kinds of roll and the packed
// messages.
#include "sim/weather.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/options.h"
#include "sim/tracklist.h"
#include "support/fxmath.h"
#include "sim/racelink.h"

namespace {

// Every test starts from default options, no leftover track or weather and the same random seed,
// so the draws repeat from run to run. TearDown puts the default links back because a test's Peer
// is a local, gone once the test body returns.
class Weather : public ::testing::Test {
  protected:
    void SetUp() override {
        optReset();
        trackListReset();
        weatherReset();
        fxRandomSeed(12345);
    }
    void TearDown() override {
        raceSetLink(nullptr);
        weatherSetLink(nullptr);
        optReset();
        trackListReset();
        weatherReset();
    }
    static void info(const std::string& text) {
        trackReadInfoText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
};

TEST_F(Weather, VaryKeepsTheBaseWithoutSpreadAndStaysInsideIt) {
    for (int i = 0; i < 20; ++i) EXPECT_EQ(weatherVary(700, 0), 700);
    // Each draw modulo 10 is at most 9, so the furthest results are 700 - 9 and 700 + 9.
    for (int i = 0; i < 200; ++i) {
        const int32_t v = weatherVary(700, 10);
        EXPECT_GE(v, 691);
        EXPECT_LE(v, 709);
    }
    EXPECT_EQ(weatherVary(INT32_MAX, 5) <= INT32_MAX, true);
}

TEST_F(Weather, TenMphWindHasLength5860InEveryDirection) {
    // The angles mix exact eighths of a turn with uneven ones. The length may be off by 2 because
    // the sine and cosine products are rounded separately.
    for (uint32_t a : {0u, 0x20000000u, 0x40000000u, 0x9000000u, 0xC0000000u, 0xE1234567u}) {
        int32_t x = 0, y = 0;
        weatherWindVector(100, a, &x, &y);
        EXPECT_NEAR(fxHypot(x, y), 5860, 2) << std::hex << a;
    }
    int32_t x = 0, y = 0;
    weatherWindVector(100, 0, &x, &y);
    EXPECT_EQ(fxHypot(x, y), 5860);
    EXPECT_NEAR(x, 0, 1); // direction 0 blows along y
}

// Edges are tested in neighbouring pairs, such as 0x10000000 for E and 0x10000001 for NE, so a
// comparison changed from <= to < fails here.
TEST_F(Weather, CompassAtEachInclusiveEdge) {
    struct Row {
        int32_t a;
        const char* letters;
    };
    const Row rows[] = {
        {INT32_MIN, "W"},      {-0x70000000, "W"},     {-0x6FFFFFFF, "SW"},
        {-0x50000000, "SW"},   {-0x4FFFFFFF, "S"},     {-0x40000000, "S"},
        {-0x30000000, "S"},    {-0x2FFFFFFF, "SE"},    {-0x10000000, "SE"},
        {-0x0FFFFFFF, "E"},    {0, "E"},               {0x10000000, "E"},
        {0x10000001, "NE"},    {0x20000000, "NE"},     {0x30000000, "NE"},
        {0x30000001, "N"},     {0x50000000, "N"},      {0x50000001, "NW"},
        {0x70000000, "NW"},    {0x70000001, "W"},      {INT32_MAX, "W"},
    };
    for (const Row& r : rows) EXPECT_STREQ(weatherCompass(r.a), r.letters) << std::hex << r.a;
}

TEST_F(Weather, FixedWeatherComesFromTheOptionsAndItsTextFits) {
    setOption(0, OPT_WEATHER_TYPE, 0);
    setOption(0, OPT_TEMPERATURE, 1059);
    setOption(0, OPT_WIND_DIRECTION, 0x60000000);
    setOption(0, OPT_WIND_SPEED, 1000);
    setOption(0, OPT_RAIN, 1);
    weatherRoll(0);
    const WeatherRecord& r = weatherCurrent();
    // The record is compared with what getOption returns, not with the numbers set above, so the
    // test still holds if the option store limits a value.
    ASSERT_EQ(r.temperature, getOption(0, OPT_TEMPERATURE));
    ASSERT_EQ(r.speed, getOption(0, OPT_WIND_SPEED));
    EXPECT_EQ(r.rain, getOption(0, OPT_RAIN));
    char text[kWeatherTextBytes];
    // Filling the field first means that a terminator found afterwards can only come from
    // weatherDescribe.
    std::memset(text, 'x', sizeof text);
    weatherDescribe(text);
    EXPECT_LT(std::strlen(text), kWeatherTextBytes);
    char expected[64];
    // The literal is split before F because F is a hex digit and would otherwise be read as part
    // of the \x83 escape.
    std::snprintf(expected, sizeof expected, "NW %dmph  %d\x83" "F", int(r.speed / 10),
                  int(r.temperature / 10));
    EXPECT_EQ(std::string(text), std::string(expected).substr(0, kWeatherTextBytes - 1));
}

TEST_F(Weather, DrawnWeatherUsesTheChosenSetAndTheSharedOffset) {
    // All the spreads are 0, so weatherVary returns the bases and the results are exact. The
    // shared offset 268435456 is 0x10000000, a sixteenth of a turn.
    info("TEMP  700 0\r\nTEMP2 500 0\r\nWIND  1000 0 80 0 0\r\nWIND2 -1000 0 120 0 268435456\r\n");
    setOption(0, OPT_WEATHER_TYPE, 1);
    // Rain is switched on here to show that drawn weather ignores the option and stores 0.
    setOption(0, OPT_RAIN, 1);
    weatherRoll(0);
    EXPECT_EQ(weatherCurrent().temperature, 700);
    EXPECT_EQ(weatherCurrent().direction, 1000);
    EXPECT_EQ(weatherCurrent().speed, 80);
    EXPECT_EQ(weatherCurrent().rain, 0);
    weatherRoll(1);
    const WeatherRecord r = weatherCurrent();
    EXPECT_EQ(r.temperature, 500);
    EXPECT_EQ(r.direction, -1000); // kept without the offset
    int32_t x = 0, y = 0;
    weatherWindVector(120, static_cast<uint32_t>(-1000 + 268435456), &x, &y);
    EXPECT_EQ(r.windX, x);
    EXPECT_EQ(r.windY, y);
}

// Stands in for both links at once, so one object sets the role and records what is sent. It
// copies the bytes because the senders pass buffers that are local to their own calls.
struct Peer : RaceLink, WeatherLink {
    NetRole role = NetRole::Host;
    std::vector<uint8_t> conditions, trackCheck;
    NetRole netRole() override { return role; }
    void sendConditions(const uint8_t* data, size_t size) override {
        conditions.assign(data, data + size);
    }
    void sendTrackCheck(const uint8_t* data, size_t size) override {
        trackCheck.assign(data, data + size);
    }
};

TEST_F(Weather, HostSendsItsRecordAndAJoinerKeepsTheHosts) {
    Peer net;
    raceSetLink(&net);
    weatherSetLink(&net);
    setOption(0, OPT_WEATHER_TYPE, 0);
    setOption(0, OPT_TEMPERATURE, 800);
    weatherRoll(0);
    ASSERT_EQ(net.conditions.size(), kWeatherRecordBytes);
    uint8_t packed[kWeatherRecordBytes];
    weatherPack(weatherCurrent(), packed);
    EXPECT_EQ(std::memcmp(net.conditions.data(), packed, sizeof packed), 0);

    // The six values differ from the rolled record, so a roll that replaced them would show.
    // Taking the record as a joiner and rolling again must leave it unchanged and send nothing.
    WeatherRecord host{650, 1, 2, 3, 40, 0};
    weatherPack(host, packed);
    net.role = NetRole::Joiner;
    net.conditions.clear();
    ASSERT_EQ(weatherTake(packed, sizeof packed), 0);
    weatherRoll(0);
    EXPECT_TRUE(net.conditions.empty());
    EXPECT_EQ(std::memcmp(&weatherCurrent(), &host, sizeof host), 0);
    // One byte short is refused, and the temperature below shows that the earlier record stayed.
    EXPECT_EQ(weatherTake(packed, sizeof packed - 1), 1);
    EXPECT_EQ(weatherCurrent().temperature, 650);
}

TEST_F(Weather, TrackConditionsMatchOnlyWhenEveryByteDoes) {
    // 40000 does not fit a signed 16-bit value, so reading it back checks that the halves carry
    // the full unsigned range.
    info("SPDWY 1\r\nTIRES 40000 5100 76000001 32768 5000 76000000 9\r\n");
    Peer net;
    weatherSetLink(&net);
    weatherSendTrackConditions();
    const std::vector<uint8_t>& sent = net.trackCheck;
    ASSERT_EQ(sent.size(), kTrackConditionsBytes);
    EXPECT_EQ(weatherSameTrackConditions(sent.data(), sent.size()), 1);
    EXPECT_EQ(sent[0] | (sent[1] << 8), 40000);
    EXPECT_EQ(sent[36], 1);
    std::vector<uint8_t> other = sent;
    // Flipping one bit of the last byte proves that the comparison reaches the end of the message.
    other[36] ^= 1;
    EXPECT_EQ(weatherSameTrackConditions(other.data(), other.size()), 0);
    EXPECT_EQ(weatherSameTrackConditions(sent.data(), sent.size() - 1), 0);
}

} // namespace
