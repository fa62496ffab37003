// The race view of a generated circuit: the generator's output loaded as the
// game loads it and drawn through the draw list, the renderer and the
// presenter on the headless screen.
#include "presentation/raceview.h"

#include "presentation/camera.h"
#include "presentation/carmodels.h"
#include "presentation/carset.h"

#include "graphics/font.h"
#include "graphics/spriteblit.h"
#include "presentation/dashlayout.h"
#include "presentation/pitboarddraw.h"
#include "presentation/clockpanel.h"
#include "presentation/entryline.h"
#include "presentation/mirrors.h"
#include "presentation/stamps.h"
#include "presentation/particles.h"
#include "presentation/pitcrew.h"
#include "multiplayer/chat.h"
#include "multiplayer/chatrace.h"
#include "multiplayer/netrace.h"
#include "shell/startup.h"
#include "sim/car.h"
#include "sim/pits.h"
#include "sim/snapshots.h"
#include "sim/racetick.h"
#include "sim/worldstep.h"
#include "sim/racelink.h"
#include "sim/tracklist.h"
#include "graphics/remap.h"
#include "tools/raceview/raceviewtool.h"
#include "paint/canvas.h"
#include "paint/template.h"
#include "tools/raceview/paint_testing.h"

#include "graphics/dlrender.h"
#include "graphics/palette.h"
#include "resources/bitmaps.h"
#include "graphics/present.h"
#include "graphics/viewport.h"
#include "graphics/viewproject_testing.h"
#include "support/err.h"
#include "platform/display/screen.h"
#include "sim/track.h"
#include "tools/mkdata/art.h"
#include "tools/mkdata/palette.h"
#include "tools/mkdata/mkdata_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <set>

namespace {

class RaceView : public GeneratedHome {
  protected:
    void SetUp() override {
        GeneratedHome::SetUp();
        if (HasFatalFailure()) return;
        displaySetScreen(nullptr);
        displayDesktop() = {640, 480};
    }
    void TearDown() override {
        raceviewUnload();
        gfxResetPresent();
        displayDesktop() = DesktopInfo{};
        GeneratedHome::TearDown();
    }

    // LAKEVIEW in a window with the fonts and the stamps, for the race overlay.
    void openWithStamps() {
        std::string error;
        ASSERT_TRUE(raceviewLoad("LAKEVIEW", 0, &error)) << error;
        ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
        ASSERT_EQ(fontLoadAll(), 0);
        ASSERT_EQ(stampLoadRolls(), 0);
    }
    void closeWithStamps() {
        standResetClockPanel();
        stampFreeRolls();
        fontFreeAll();
        raceviewCloseDisplay();
    }

    // How many pixels of the rectangle have a colour in [first, first + count).
    static int countIn(const ScreenPicture& p, int x0, int y0, int x1, int y1, int first,
                       int count) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += p.at(x, y) >= first && p.at(x, y) < first + count;
        return n;
    }
    // LAKEVIEW's information file read and the crew placed at the player's
    // box: where the box starts on the pit lane.
    TrackPosition playersBox() {
        std::ifstream in(host("c/TRACKS/LAKEVIEW/LAKEVIEW.txt").string(), std::ios::binary);
        const std::vector<uint8_t> info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        trackReadInfoText(info.data(), info.size());
        pitPlacePlayerCrew(nullptr);
        TrackPosition box{};
        trackFromWorld(&box, pitCrew().pose.x, pitCrew().pose.y, 0);
        return box;
    }
    // The cockpit view from car 0 of the field with both mirrors filled.
    static const ScreenPicture& cockpitWithMirrors() {
        mirrorClear();
        raceviewDrawCockpit(0, 0);
        mirrorBlit();
        EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        return displayHeadlessScreen().lastPicture();
    }
    // Pixels in the cars' team colours.
    static int teamColours(const ScreenPicture& p, int x0, int y0, int x1, int y1) {
        return countIn(p, x0, y0, x1, y1, ART_CAR, 16) + countIn(p, x0, y0, x1, y1, ART_CAR_MORE, 24);
    }
};

TEST_F(RaceView, StartLineShowsSkyHorizonRoadAndTheCarsAhead) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 12, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    raceviewDrawFrame(0, 0, 0);
    ASSERT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
    const ScreenPicture& p = displayHeadlessScreen().lastPicture();
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 480);
    EXPECT_EQ(countIn(p, 0, 0, 640, 120, ART_SKY, 16) + countIn(p, 0, 0, 640, 120, ART_WHITE, 1),
              640 * 120)
        << "sky and clouds across the top";
    EXPECT_GT(countIn(p, 0, 180, 640, 260, ART_HILLS, 8), 1000) << "hills on the horizon";
    // The road textured: grain, groove and lines in many shades.
    EXPECT_GT(countIn(p, 100, 300, 540, 400, ART_ASPHALT, 16), 440 * 100 * 9 / 10)
        << "road ahead of the eye";
    std::set<uint8_t> roadShades, all;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            all.insert(p.at(x, y));
            if (y >= 300 && y < 400 && x >= 100 && x < 540) roadShades.insert(p.at(x, y));
        }
    EXPECT_GE(roadShades.size(), 8u);
    EXPECT_GE(all.size(), 60u);
    EXPECT_GT(teamColours(p, 0, 200, 640, 300), 100) << "cars ahead";
    EXPECT_EQ(countIn(p, 0, 0, 640, 480, 0, 1), 0) << "nothing left undrawn";
    // The same frame with every textured polygon flat has far fewer colours.
    const uint32_t detail = dlDetailWord();
    dlSetDetailWord(0);
    raceviewDrawFrame(0, 0, 0);
    ASSERT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
    dlSetDetailWord(detail);
    std::set<uint8_t> flat;
    const ScreenPicture& f = displayHeadlessScreen().lastPicture();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) flat.insert(f.at(x, y));
    EXPECT_GE(all.size(), 3 * flat.size()) << flat.size() << " colours flat";
    raceviewCloseDisplay();
}

// From the cockpit of every car of the field: the road below, the cars
// ahead in view, the car's own body never filling the view.
TEST_F(RaceView, CockpitViewsShowTheRoadAndTheCarsAhead) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 12, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    for (int32_t car = 0; car < 12; ++car) {
        SCOPED_TRACE(car);
        raceviewDrawCockpit(car, 0);
        ASSERT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        const ScreenPicture& p = displayHeadlessScreen().lastPicture();
        EXPECT_GT(countIn(p, 0, 400, 640, 480, ART_ASPHALT, 16), 640 * 80 / 2) << "road below";
        EXPECT_LT(teamColours(p, 0, 0, 640, 480), 640 * 480 / 10) << "no body across the view";
        if (car < 10) {
            EXPECT_GT(teamColours(p, 0, 200, 640, 300), 100) << "cars ahead";
        }
    }
    raceviewCloseDisplay();
}

TEST_F(RaceView, ChaseAndTelevisionViewsHaveTheFollowedCarInThePicture) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 12, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    for (RaceViewKind view : {kRaceViewChase, kRaceViewTv1, kRaceViewTv2}) {
        for (int32_t car : {0, 1, 7, 11}) {
            SCOPED_TRACE(testing::Message() << "view " << view << " car " << car);
            WorldPose eye{};
            BinaryAngle angle = 0;
            raceviewViewCamera(view, car, &eye, &angle);
            WorldPose at{};
            trackToWorld(&at, raceviewCars()[size_t(car)].distance, raceviewCars()[size_t(car)].lateral);
            const int32_t point[3] = {at.x, at.y, at.z};
            int32_t sx = 0, sy = 0;
            ASSERT_TRUE(viewProjectPoint(eye.x, eye.y, eye.z, BinaryAngle(eye.heading),
                                         BinaryAngle(eye.pitch), BinaryAngle(eye.bank), angle, point,
                                         &sx, &sy));
            if (view == kRaceViewChase) {
                EXPECT_NEAR(sx, 320, 16) << "centred";
                EXPECT_GE(sy, 240) << "not above the middle";
            }
            if (view == kRaceViewTv2) {
                // On the grid TV 2 shows the car from another camera than TV 1.
                WorldPose tv1{};
                BinaryAngle tv1Angle = 0;
                raceviewViewCamera(kRaceViewTv1, car, &tv1, &tv1Angle);
                EXPECT_TRUE(tv1.x != eye.x || tv1.y != eye.y) << "the same camera";
            }
            errClear();
            raceviewDrawView(view, car, 0);
            EXPECT_EQ(errFlag, 0);
            ASSERT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
            const ScreenPicture& p = displayHeadlessScreen().lastPicture();
            if (view == kRaceViewChase) {
                EXPECT_GT(teamColours(p, 200, 240, 440, 400), 2000) << "the car's body";
            } else {
                EXPECT_GT(teamColours(p, sx - 80, std::max(sy - 60, 0), sx + 80, std::min(sy + 60, 480)), 10)
                    << "a car where it projects";
            }
        }
    }
    raceviewCloseDisplay();
}

// A car painted in the paint program shows in the race in the colours the
// user chose there: the followed car's panels all in colour 27 (a colour of
// the main window's share of the race palette, which no other car wears),
// its paint cleared, and the chase view's car pixels carry 27 in the
// paint program's RGB of 27.
TEST_F(RaceView, APaintedCarShowsInThePaintProgramsColours) {
    constexpr int kColour = 27;
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 12, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    std::vector<uint8_t> sheet;
    std::array<uint32_t, 256> palette{};
    ASSERT_TRUE(paintLoadTemplate(host("c/pintorad/CARSHEET.BMP").string(), sheet, palette, &error)) << error;
    raceviewCars()[0].paint = 1; // CAR01, the player's paint
    MipTexture& texture = raceviewTestPaint(1);

    PaintCanvas canvas(sheet, palette);
    PaintCarModel car = paintNewCarModel();
    car.texture = texture;
    canvas.LoadCar(car);
    canvas.ClearDecals();
    canvas.SetColor(kColour);
    for (int panel = 0; panel < kPanelCount; ++panel) canvas.ColourPanel(panel, 0);
    texture.pixels = canvas.model().texture.pixels; // as the game imports a car

    // The race palette as the game makes it: the circuit's with the main
    // window's colours over 10-50.
    std::array<uint8_t, 768> race{};
    std::copy_n(raceviewPalette(), race.size(), race.begin());
    palSetWindowColours(race.data(), resBitmap(idbBackground)->colours.data() + kWindowColourFirst);
    palSetEntries(0, 256, race.data());

    raceviewDrawView(kRaceViewChase, 0, 0);
    ASSERT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
    const ScreenPicture& p = displayHeadlessScreen().lastPicture();
    EXPECT_GT(countIn(p, 200, 240, 440, 400, kColour, 1), 2000) << "the car's body in the chosen colour";
    EXPECT_EQ(p.colours[kColour] & 0xFFFFFFu, palette[kColour]) << std::hex << p.colours[kColour];
    raceviewCloseDisplay();
}

TEST_F(RaceView, EveryPositionOfTheLapDrawsWithoutError) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("OVAL", 4, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_FULL_SCREEN, &error)) << error;
    ASSERT_EQ(gfxPresentFrame(), PRESENT_LOCKED);
    const int32_t lap = raceviewLapLength();
    errClear();
    for (int i = 0; i < 16; ++i) {
        for (int32_t heading : {0, 0x40000000, int32_t(0x80000000u)}) {
            raceviewDrawFrame(int32_t(int64_t(lap) * i / 16), 0, heading);
            EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        }
    }
    EXPECT_EQ(errFlag, 0);
    raceviewCloseDisplay();
}

// Damaged cars are drawn through the damaged body, their wheels the wheel
// models of their speed band (rims in the band's shade) as on a whole car;
// wheels damaged but in their place look as on the whole car. The disabled
// flag alone is no damage to draw, and once the cars are whole again the
// picture is the first one.
TEST_F(RaceView, DamagedCarsDrawThroughTheDamagedBodyAndLeaveTheSharedModelsAsTheyWere) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 12, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    const auto frameWith = [](uint32_t damage) {
        for (RaceViewCar& car : raceviewCars()) car.damage = damage;
        raceviewDrawFrame(0, 0, 0);
        EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        return displayHeadlessScreen().lastPicture().pixels;
    };
    // The standing cars' speed band draws its rims in this shade.
    const auto slowRims = [] {
        return countIn(displayHeadlessScreen().lastPicture(), 0, 200, 640, 300, ART_CONCRETE + 6, 1);
    };
    errClear();
    const std::vector<uint8_t> whole = frameWith(0);
    EXPECT_GT(slowRims(), 15) << "the band's wheels on the whole cars";
    EXPECT_EQ(frameWith(0x55u), whole) << "every wheel damaged but in its place, facing as on the whole car";
    EXPECT_NE(frameWith(0xAAu), whole) << "every wheel knocked out of place";
    EXPECT_GT(slowRims(), 15) << "the band's wheels on the damaged body";
    EXPECT_NE(frameWith(0x3FFFFFFFu), whole) << "every part but the rear structure destroyed";
    EXPECT_EQ(frameWith(0x80000000u), whole) << "only disabled";
    EXPECT_EQ(frameWith(0), whole) << "whole again";
    EXPECT_EQ(errFlag, 0);
    raceviewCloseDisplay();
}

// The followed car seen from the chase camera: a turn of its wheels about
// their axles changes the picture at all four wheels, steering only at the
// front pair (the upper half of the car, the farther one), on the whole car
// and on a damaged one (drawn through the damaged body, its wheels in
// place); the bodies' wheels stand straight again for the next drawing.
TEST_F(RaceView, TheWheelsRollWithTheCarAndTheFrontOnesSteer) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 12, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    RaceViewCar& car = raceviewCars()[0];
    const auto frameWith = [&](uint32_t spin, int32_t steer) {
        car.wheelAngle = spin;
        car.steerAngle = steer;
        raceviewDrawView(kRaceViewChase, 0, 0);
        EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        return displayHeadlessScreen().lastPicture();
    };
    const struct {
        const char* what;
        uint32_t spin;
        int32_t steer;
        bool rear;
    } cases[] = {{"rolled a twentieth of a turn", 0x0CCCCCCDu, 0, true},
                 {"rolled the other way", 0xF3333333u, 0, true},
                 {"steered left", 0, 0x0E38E38E, false},
                 {"steered right", 0, -0x0E38E38E, false}};
    errClear();
    for (const uint32_t damage : {0u, 1u << 12}) {
        SCOPED_TRACE(damage ? "dented nose" : "whole");
        car.damage = damage;
        const ScreenPicture straight = frameWith(0, 0);
        // The rows the car's body covers in the chase view (below the middle
        // of the picture, where the chase test finds it).
        int top = 480, bottom = 0;
        for (int y = 200; y < 480; ++y)
            if (teamColours(straight, 200, y, 440, y + 1) > 0) top = std::min(top, y), bottom = std::max(bottom, y);
        ASSERT_LT(top, bottom) << "the car in the picture";
        const int middle = (top + bottom) / 2;
        // Pixels that differ from the straight frame above and below the middle.
        const auto apart = [&](const ScreenPicture& p) {
            std::pair<int, int> n{0, 0};
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    if (p.at(x, y) != straight.at(x, y)) (y < middle ? n.first : n.second)++;
            return n;
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const std::pair<int, int> n = apart(frameWith(c.spin, c.steer));
            EXPECT_GT(n.first, 20) << "the front wheels";
            if (c.rear)
                EXPECT_GT(n.second, 20) << "the rear wheels";
            else
                EXPECT_EQ(n.second, 0) << "the rear wheels do not steer";
        }
        // The other cars (from the list) take their own wheels.
        for (size_t k = 1; k < raceviewCars().size(); ++k) raceviewCars()[k].wheelAngle = 0x0CCCCCCDu;
        EXPECT_GT(apart(frameWith(0, 0)).first, 20) << "the listed cars' wheels, ahead";
        for (size_t k = 1; k < raceviewCars().size(); ++k) raceviewCars()[k].wheelAngle = 0;
        EXPECT_EQ(frameWith(0, 0).pixels, straight.pixels) << "straight again";
    }
    EXPECT_EQ(errFlag, 0);
    raceviewCloseDisplay();
}

// The live field's snapshot takes the session's cars on the track and
// nothing else: a car taken off it (or halfway there) and the slots past the
// session's car count, whose records stand at the start line, are never
// drawn.
TEST_F(RaceView, TheFieldSnapshotTakesOnlyTheSessionsCarsOnTheTrack) {
    carResetModule();
    snapModuleReset();
    for (int slot = 0; slot < kCarSlots; ++slot) {
        raceCar(slot)->distance = 0;
        raceCar(slot)->lateral = 0;
    }
    carSessionSetup().carCount = 4;
    raceCar(2)->lateral = kOffTrackLateral;
    raceCar(3)->lateral = kOffTrackLateral / 2 - 1;
    snapInitDrawn();
    snapDrawnAll();
    raceviewTakeFieldSnapshot();
    const struct {
        int slot;
        bool drawn;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}, {5, false}, {kCarSlots - 1, false}};
    for (const auto& c : cases) {
        int32_t distance = -1, lateral = 0;
        EXPECT_EQ(raceviewFieldPosition(c.slot, &distance, &lateral), c.drawn) << c.slot;
    }
    carSessionSetup().carCount = 0;
    raceviewTakeFieldSnapshot();
    int32_t distance = -1, lateral = 0;
    EXPECT_FALSE(raceviewFieldPosition(0, &distance, &lateral)) << "no session, no field";
    carResetModule();
    snapModuleReset();
}

// The race's field with the pace car on the track beside the followed car,
// seen from its cockpit looking left: the pace car is drawn (slot 0 is part
// of the field) on its own model - no team paint where it stands, unlike the
// shared body in its place - and a turn of its wheels changes the pixels of
// its wheels, low in the picture, on its own wheel nodes.
TEST_F(RaceView, ThePaceCarIsDrawnOnItsOwnModelAndItsWheelsTurn) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 0, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    carResetModule();
    snapModuleReset();
    for (int slot = 0; slot < kCarSlots; ++slot) raceCar(slot)->lateral = kOffTrackLateral;
    carSessionSetup().carCount = 2;
    CarRecord& pace = *raceCar(0);
    CarRecord& beside = *raceCar(1);
    beside.distance = pace.distance = 300 * 6000;
    beside.lateral = -9 * 6000;
    const auto frame = [&](int32_t paceLateral, uint32_t spin) {
        pace.lateral = paceLateral;
        pace.wheelAngle = spin;
        snapInitDrawn();
        snapDrawnAll();
        raceviewTakeFieldSnapshot();
        raceviewDrawField(kRaceViewCockpit, 1, 0x31C71C72); // 70 degrees left
        EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        return displayHeadlessScreen().lastPicture();
    };
    errClear();
    const ScreenPicture off = frame(kOffTrackLateral, 0);
    const ScreenPicture own = frame(9 * 6000, 0);
    // Where the pace car stands in the picture: the pixels it changes.
    std::vector<bool> car(size_t(640 * 480));
    int carPixels = 0, carBottom = 0, ownPaint = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (own.at(x, y) != off.at(x, y)) {
                car[size_t(y * 640 + x)] = true;
                ++carPixels;
                carBottom = y;
                ownPaint += teamColours(own, x, y, x + 1, y + 1);
            }
    ASSERT_GT(carPixels, 5000) << "the pace car beside the cockpit";
    EXPECT_EQ(ownPaint, 0) << "the pace car wears no team's paint";
    const int wheelRows = carBottom - (carBottom - 200) / 3; // its lowest third
    const auto changedBelow = [&](const ScreenPicture& p, int top) {
        int n = 0;
        for (int y = top; y < 480; ++y)
            for (int x = 0; x < 640; ++x) n += car[size_t(y * 640 + x)] && p.at(x, y) != own.at(x, y);
        return n;
    };
    EXPECT_GT(changedBelow(frame(9 * 6000, 0x0CCCCCCDu), wheelRows), 40) << "its wheels turned";
    EXPECT_EQ(frame(9 * 6000, 0).pixels, own.pixels) << "and back";

    // The shared body in the pace car's place: another picture, in paint.
    ObjSlot paceItem = objChildSlot(objGetItem(carSetObjects(), 0));
    const DlNode model = objSlotModel(paceItem);
    objSetSlotModel(paceItem, {carCurrentBody(), carCurrentBody()->root});
    const ScreenPicture shared = frame(9 * 6000, 0);
    objSetSlotModel(paceItem, model);
    EXPECT_GT(changedBelow(shared, 0), carPixels / 4) << "the shared body looks otherwise";
    int sharedPaint = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) sharedPaint += car[size_t(y * 640 + x)] && teamColours(shared, x, y, x + 1, y + 1);
    EXPECT_GT(sharedPaint, 500);
    EXPECT_EQ(errFlag, 0);
    carResetModule();
    snapModuleReset();
    raceviewCloseDisplay();
}

// The car set loaded while another view is current (a tiny one here, as
// before the race display exists) draws the same textured cars as one
// loaded for the race display.
TEST_F(RaceView, TheCarsPaintDoesNotDependOnTheViewCurrentAtTheLoad) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 12, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    const auto chase = [] {
        raceviewDrawView(kRaceViewChase, 0, 0);
        EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        return displayHeadlessScreen().lastPicture();
    };
    const ScreenPicture forTheDisplay = chase();
    ASSERT_NE(viewPushViewport(0, 0, 2, 2), nullptr);
    ASSERT_TRUE(raceviewLoadCarSet(&error)) << error;
    viewPopViewport();
    errClear();
    EXPECT_EQ(chase().pixels, forTheDisplay.pixels);
    EXPECT_EQ(errFlag, 0);
    raceviewCloseDisplay();
}

// A car on the air jack stands higher in the chase view (the rows of its
// body move up the picture) and its cockpit eye rises with it (the horizon
// moves down); on the ground again both are as they were.
TEST_F(RaceView, ACarOnTheJackAndItsEyeRiseWithTheLift) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 12, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    RaceViewCar& car = raceviewCars()[0];
    // The lowest row of the followed car's body in the chase view.
    const auto chaseBottom = [&](int32_t lift) {
        car.height = lift;
        raceviewDrawView(kRaceViewChase, 0, 0);
        EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        const ScreenPicture& p = displayHeadlessScreen().lastPicture();
        int bottom = 0;
        for (int y = 200; y < 480; ++y)
            if (teamColours(p, 200, y, 440, y + 1) > 0) bottom = y;
        return bottom;
    };
    const auto cockpit = [&](int32_t lift) {
        car.height = lift;
        raceviewDrawCockpit(0, 0);
        EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        return displayHeadlessScreen().lastPicture().pixels;
    };
    errClear();
    const int ground = chaseBottom(0);
    EXPECT_LT(chaseBottom(kPitJackTop), ground) << "the car up on the jack";
    EXPECT_EQ(chaseBottom(0), ground) << "down again";
    const std::vector<uint8_t> eye = cockpit(0);
    EXPECT_NE(cockpit(kPitJackTop), eye) << "the eye up with the car";
    EXPECT_EQ(cockpit(0), eye) << "down again";
    EXPECT_EQ(errFlag, 0);
    raceviewCloseDisplay();
}

// From the cockpit of a car with a dented nose the nose shows ahead of the
// eye, across the middle of the view; a destroyed one is gone.
TEST_F(RaceView, TheCockpitShowsTheCarsDentedNose) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 12, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    const auto cockpitWith = [](uint32_t damage) {
        raceviewCars()[0].damage = damage;
        raceviewDrawCockpit(0, 0);
        EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        return displayHeadlessScreen().lastPicture().pixels;
    };
    const std::vector<uint8_t> whole = cockpitWith(0);
    const int wholePaint = teamColours(displayHeadlessScreen().lastPicture(), 200, 240, 440, 480);
    EXPECT_NE(cockpitWith(1u << 12), whole);
    EXPECT_GT(teamColours(displayHeadlessScreen().lastPicture(), 200, 240, 440, 480), wholePaint + 1000)
        << "the nose below the middle";
    EXPECT_LT(teamColours(displayHeadlessScreen().lastPicture(), 0, 0, 640, 480), 640 * 480 / 10)
        << "no more than the nose";
    EXPECT_EQ(cockpitWith(3u << 12), whole) << "destroyed";
    EXPECT_EQ(cockpitWith(0), whole);
    raceviewCloseDisplay();
}

// From the cockpit the car's own front wheels stand at the lower corners of
// the view (a frame with both destroyed shows where): steering turns both and
// changes nothing else, a turn about the axles changes both, a ride-height
// step lowers only its own wheel; a wheel knocked askew neither steers nor
// rolls.
TEST_F(RaceView, TheCockpitShowsItsOwnFrontWheelsSteeringAndRolling) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 12, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    RaceViewCar& car = raceviewCars()[11];
    const auto cockpit = [&](uint32_t spin, int32_t steer, std::array<int32_t, 2> ride,
                             uint32_t damage) {
        car.wheelAngle = spin;
        car.steerAngle = steer;
        car.rideStep = ride;
        car.damage = damage;
        raceviewDrawCockpit(11, 0);
        EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        return displayHeadlessScreen().lastPicture();
    };
    errClear();
    const ScreenPicture none = cockpit(0, 0, {}, 0xFu); // both front wheels destroyed
    const ScreenPicture straight = cockpit(0, 0, {}, 0);
    // Each wheel's box (left and right half of the view), grown a little.
    struct Box {
        int x0 = 640, y0 = 480, x1 = 0, y1 = 0;
        bool holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    } box[2];
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (straight.at(x, y) != none.at(x, y)) {
                Box& b = box[x < 320 ? 0 : 1];
                b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1),
                     std::max(b.y1, y + 1)};
            }
    for (Box& b : box) {
        ASSERT_GT((b.x1 - b.x0) * (b.y1 - b.y0), 400) << "a front wheel in the view";
        b = {b.x0 - 32, b.y0 - 32, b.x1 + 32, b.y1 + 32};
    }
    // Pixels changed from `from` in the left box, the right box and elsewhere.
    const auto changed = [&](const ScreenPicture& p, const ScreenPicture& from) {
        std::array<int, 3> n{};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (p.at(x, y) != from.at(x, y))
                    n[box[0].holds(x, y) ? 0 : box[1].holds(x, y) ? 1 : 2]++;
        return n;
    };
    const struct {
        const char* what;
        uint32_t spin;
        int32_t steer;
        std::array<int32_t, 2> ride;
        bool left, right;
    } cases[] = {{"steered left", 0, 0x0E38E38E, {}, true, true},
                 {"steered right", 0, -0x0E38E38E, {}, true, true},
                 {"rolled a twentieth of a turn", 0x0CCCCCCDu, 0, {}, true, true},
                 {"rolled a quarter turn, about its axle", 0x40000000u, 0, {}, true, true},
                 {"the left wheel's ride step", 0, 0, {17, 0}, true, false},
                 {"the right wheel's ride step", 0, 0, {0, 17}, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::array<int, 3> n = changed(cockpit(c.spin, c.steer, c.ride, 0), straight);
        EXPECT_EQ(n[0] > 20, c.left) << n[0] << " pixels at the left wheel";
        EXPECT_EQ(n[1] > 20, c.right) << n[1] << " pixels at the right wheel";
        EXPECT_EQ(n[2], 0) << "nothing else changes";
    }
    // Both knocked askew: another picture, the slow wheel's (its rims in the
    // slow band's shade, the car's own speed band is another), and it
    // neither steers nor rolls.
    const ScreenPicture knocked = cockpit(0, 0, {}, 0xAu);
    EXPECT_GT(changed(knocked, straight)[0], 20);
    const auto slowRims = [&](const ScreenPicture& p) {
        return countIn(p, 0, 0, 640, 480, ART_CONCRETE + 6, 1);
    };
    EXPECT_GT(slowRims(knocked), slowRims(straight) + 20);
    EXPECT_EQ(cockpit(0x0CCCCCCDu, 0x0E38E38E, {17, 17}, 0xAu).pixels, knocked.pixels);
    EXPECT_EQ(cockpit(0, 0, {}, 0).pixels, straight.pixels) << "as it was";
    EXPECT_EQ(errFlag, 0);
    raceviewCloseDisplay();
}

// A camera inside a car (the replay's In Car and Roof) sees that car around
// it: its paint comes into the picture, as much as the camera's place shows.
TEST_F(RaceView, TheCarIsDrawnAroundACameraInsideIt) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 12, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    int32_t distance, lateral;
    raceviewCarEye(0, &distance, &lateral);
    const auto paintSeen = [&](int32_t mode, bool around) {
        int32_t x, y, z;
        EXPECT_TRUE(camOnCarOffset(mode, &x, &y, &z));
        WorldPose eye{};
        trackToWorldAbove(&eye, distance, lateral, z);
        raceviewDrawFromCamera(eye, BinaryAngle(0x40000000u), 0);
        if (around) raceviewDrawCarAround(0, x, y, z);
        EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        return teamColours(displayHeadlessScreen().lastPicture(), 0, 0, 640, 480);
    };
    for (const int32_t mode : {kCamInCar, kCamRoof})
        EXPECT_GT(paintSeen(mode, true), paintSeen(mode, false) + 500) << mode;
    // From the cockpit the car's front wheels show, and steer.
    paintSeen(kCamInCar, true);
    const std::vector<uint8_t> straight = displayHeadlessScreen().lastPicture().pixels;
    raceviewCars()[0].steerAngle = 0x0E38E38E;
    paintSeen(kCamInCar, true);
    EXPECT_NE(displayHeadlessScreen().lastPicture().pixels, straight) << "steered";
    raceviewDrawCarAround(99, 0, 0, 0); // no such car: nothing
    raceviewCloseDisplay();
}

// raceview --damage and --steer: the followed car's damage and steering,
// seen from its cockpit and from the chase camera.
TEST_F(RaceView, TheCommandLineDamagesAndSteersTheFollowedCar) {
    const std::string home = host("c").string(), out = host("c.png").string();
    for (const char* view : {"cockpit", "chase"}) {
        SCOPED_TRACE(view);
        const auto draw = [&](std::vector<std::string> extra) {
            std::vector<std::string> args = {"raceview", "--home", home,    "--view", view,
                                             "--follow", "11",     "--out", out};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            EXPECT_EQ(raceviewMain(int(argv.size()), argv.data()), 0);
            return displayHeadlessScreen().lastPicture().pixels;
        };
        const std::vector<uint8_t> plain = draw({});
        EXPECT_NE(draw({"--steer", "20"}), plain) << "steered";
        EXPECT_NE(draw({"--damage", "22"}), plain) << "the front wheels knocked askew";
        EXPECT_EQ(draw({"--damage", "0", "--steer", "0"}), plain);
    }
}

// raceview --view cockpit: the lower part of the picture is the dashboard
// picture wherever no instrument, cockpit piece or mirror lies over it, and
// the mirrors show a car of the grid, in both resolutions.
TEST_F(RaceView, TheCockpitViewShowsTheDashboardAndTheMirrors) {
    for (const bool high : {true, false}) {
        SCOPED_TRACE(high ? "640x480" : "320x200");
        const std::string home = host("c").string(), out = host("c.png").string();
        std::vector<std::string> args = {"raceview", "--home", home, "--cars", "12", "--view", "cockpit",
                                         "--follow", "11", "--out", out};
        if (!high) args.push_back("--low");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        ASSERT_EQ(raceviewMain(int(argv.size()), argv.data()), 0);
        const ScreenPicture& p = displayHeadlessScreen().lastPicture();
        const int ox = high ? 0 : 160, oy = high ? 0 : 140; // the low frame is centred
        const DashLayout& l = dashLayout(high);
        const auto read = [&](const char* name) {
            std::ifstream in(host("c/ROL").string() + "/" + name, std::ios::binary);
            return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        const std::vector<uint8_t> dashBytes = read(high ? "HDASH.STP" : "DASH.STP");
        const std::vector<uint8_t> rollBytes = read(high ? "HCPIT.ROL" : "CPIT.ROL");
        PackedSprite dash;
        SpriteRoll roll;
        ASSERT_TRUE(stpParse(dashBytes.data(), dashBytes.size(), dash));
        ASSERT_TRUE(rolParse(rollBytes.data(), rollBytes.size(), roll));
        const int w = l.width, h = l.dashHeight;
        std::vector<uint8_t> picture(size_t(w * h)), covered(size_t(w * h));
        gfxDrawSpriteClipped(dash, {w, h, w, 0, picture.data()}, 0, 0, {0, 0, w, h});
        gfxDrawSpriteClipped(roll.sprites[kSprDashOverlay], {w, h, w, 0, covered.data()}, 0, 0, {0, 0, w, h});
        const auto cover = [&](int x0, int y0, int x1, int y1) {
            for (int y = std::max(y0 - l.dashTop, 0); y < std::min(y1 - l.dashTop, h); ++y)
                for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) covered[size_t(y * w + x)] = 1;
        };
        for (const DashItemRect& r : l.items) cover(r.left, r.top, r.right, r.bottom);
        for (int i = 0; i < l.tachCount; ++i) {
            const PackedSprite& seg = roll.sprites[size_t(kSprTachometer + i)];
            cover(l.tach[i].x, l.tach[i].y, l.tach[i].x + seg.width, l.tach[i].y + seg.height);
        }
        for (const int x : {l.edgeLeftX, l.edgeRightX})
            cover(x, l.dashTop + l.edgeDy, x + roll.sprites[kSprEdgeLeft].width,
                  l.dashTop + l.edgeDy + roll.sprites[kSprEdgeLeft].height);
        for (const int x : {l.mirrorLeftX, l.mirrorRightX})
            cover(x, l.mirrorTop, x + l.mirrorShown, l.mirrorTop + l.mirrorHeight);
        int compared = 0, differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (covered[size_t(y * w + x)]) continue;
                ++compared;
                differing += p.at(ox + x, oy + l.dashTop + y) != picture[size_t(y * w + x)];
            }
        EXPECT_GT(compared, w * h / 2);
        EXPECT_EQ(differing, 0);
        // The car beside on the grid shows in the left mirror: paint among sky and road.
        int painted = 0;
        const PackedSprite& edge = roll.sprites[kSprEdgeLeft];
        const auto paint = [](int c) { return (c >= ART_CAR && c < ART_CAR + 16) || (c >= ART_CAR_MORE && c < ART_CAR_MORE + 24); };
        for (int y = l.mirrorTop; y < l.mirrorTop + l.mirrorHeight; ++y)
            for (int x = l.mirrorLeftX; x < l.mirrorLeftX + l.mirrorShown; ++x) {
                const bool underEdge = x >= l.edgeLeftX && x < l.edgeLeftX + edge.width && y >= l.dashTop + l.edgeDy;
                painted += !underEdge && paint(p.at(ox + x, oy + y));
            }
        EXPECT_GT(painted, 3) << "a car in the mirror";
        // The lap box of a testing session reads "L" and "B": their glyphs at
        // the box's left margin on lines 1 and 2.
        const auto glyphAt = [&](int32_t sprite, int x, int y) {
            const PackedSprite& glyph = roll.sprites[size_t(sprite)];
            std::vector<uint8_t> ink(size_t(glyph.width * glyph.height));
            gfxDrawSprite(glyph, {glyph.width, glyph.height, glyph.width, 0, ink.data()}, 0, 0);
            int matching = 0, opaque = 0;
            for (int gy = 0; gy < glyph.height; ++gy)
                for (int gx = 0; gx < glyph.width; ++gx) {
                    const uint8_t c = ink[size_t(gy * glyph.width + gx)];
                    if (c == 0) continue;
                    ++opaque;
                    matching += p.at(ox + x + gx, oy + y + gy) == c;
                }
            return opaque > 0 && matching == opaque;
        };
        EXPECT_TRUE(glyphAt(93, high ? 17 : 14, high ? 8 : 5)) << "L on line 1";
        EXPECT_TRUE(glyphAt(100, high ? 17 : 14, high ? 30 : 17)) << "B on line 2";
    }
}

// The pit board over the cockpit: the same frame with and without page 3
// differs only inside the board's box, where every pixel is the view's
// darkened through the board table, the page's text, or the view as it
// was in the row between the body and the title band.
TEST_F(RaceView, ThePitBoardsPageDrawsOverTheViewInItsBoxAlone) {
    for (const bool high : {true, false}) {
        SCOPED_TRACE(high ? "640x480" : "320x200");
        const std::string home = host("c").string(), out = host("p.png").string();
        const auto draw = [&](bool board) {
            std::vector<std::string> args = {"raceview", "--home", home, "--track", "LAKEVIEW", "--cars", "12",
                                             "--view", "cockpit", "--out", out};
            if (board) args.insert(args.end(), {"--pit-board", "3"});
            if (!high) args.push_back("--low");
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            EXPECT_EQ(raceviewMain(int(argv.size()), argv.data()), 0);
            return displayHeadlessScreen().lastPicture();
        };
        const ScreenPicture plain = draw(false);
        const ScreenPicture board = draw(true);
        const GfxRect r = pitBoardRect();
        const int ox = high ? 0 : 160, oy = high ? 0 : 140;
        int outside = 0, darkened = 0, ink = 0, other = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint8_t was = plain.at(x, y), now = board.at(x, y);
                const bool in = x >= ox + r.left && x < ox + r.right && y >= oy + r.top && y < oy + r.bottom;
                if (!in) {
                    outside += was != now;
                } else if (now == remapGreyTable[was]) {
                    ++darkened;
                } else if (now == was) {
                    // the row between the body and the title band
                } else if (now == 35 || now == 36 || now == 158) {
                    ++ink;
                } else {
                    ++other;
                }
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(other, 0);
        EXPECT_GT(ink, (r.right - r.left) * (r.bottom - r.top) / 50) << "the page's labels and values";
        EXPECT_GT(darkened, (r.right - r.left) * (r.bottom - r.top) / 2);
    }
}

// A crash of the followed car, seen from the chase camera: its sparks and
// the wheel and nose it threw are drawn in the frames after it. With the
// Smoke/Dirt detail off the loose pieces still fly and the sparks are
// gone: the two frames differ only where the sparks are.
TEST_F(RaceView, ACrashLeavesSparksAndLoosePiecesInTheFramesAfterIt) {
    const std::string home = host("c").string(), out = host("crash.png").string();
    const auto draw = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"raceview", "--home", home, "--cars", "4", "--car", "1",
                                         "--view", "chase", "--out", out};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        EXPECT_EQ(raceviewMain(int(argv.size()), argv.data()), 0);
        return displayHeadlessScreen().lastPicture();
    };
    const ScreenPicture calm = draw({});
    const auto differing = [&](const ScreenPicture& a, const ScreenPicture& b, bool onlySparks) {
        int n = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                if (a.at(x, y) == b.at(x, y)) continue;
                if (onlySparks && a.at(x, y) != ART_YELLOW && a.at(x, y) != ART_WHITE) return -1;
                ++n;
            }
        return n;
    };
    for (const char* steps : {"1", "3"}) {
        SCOPED_TRACE(std::string("steps after the crash: ") + steps);
        const ScreenPicture on = draw({"--crash-at", steps, "--smoke-dirt", "on"});
        const ScreenPicture off = draw({"--crash-at", steps, "--smoke-dirt", "off"});
        EXPECT_GT(differing(off, calm, false), 40) << "the wheel and the nose";
        EXPECT_GT(differing(on, off, true), 4) << "the sparks, and nothing but them";
    }
}

// A car far behind the cockpit, in a track section the view ahead never
// draws: the object list's leftover pass hands it to the mirrors.
TEST_F(RaceView, ACarFarBehindShowsInTheMirrorsThroughTheObjectList) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 2, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    ASSERT_EQ(mirrorLoadArt(), 0);
    const auto mirrorPaint = [&](int32_t behind) {
        std::vector<RaceViewCar>& cars = raceviewCars();
        cars[0].distance = 3000000;
        cars[0].lateral = 0;
        cars[1].distance = cars[0].distance - behind;
        cars[1].lateral = 0;
        const ScreenPicture& p = cockpitWithMirrors();
        const DashLayout& l = dashLayout(true);
        int painted = 0;
        for (const int x0 : {l.mirrorLeftX, l.mirrorRightX})
            painted += teamColours(p, x0, l.mirrorTop, x0 + l.mirrorShown, l.mirrorTop + l.mirrorHeight);
        return painted;
    };
    EXPECT_GT(mirrorPaint(150000), 0) << "close behind";
    EXPECT_GT(mirrorPaint(1200000), 0) << "a section and more behind";
    EXPECT_EQ(mirrorPaint(2000000), 0) << "beyond the mirrors' last band";
    mirrorFreeArt();
    raceviewCloseDisplay();
}

// The pace car close behind the cockpit shows in the mirrors in its own
// pictures: silver and no team paint, where a race car in its place shows
// its team's colours; out of the way, neither mirror holds a car.
TEST_F(RaceView, ThePaceCarBehindShowsInTheMirrorsAsThePaceCar) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 2, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    ASSERT_EQ(mirrorLoadArt(), 0);
    ASSERT_NE(carPaceCarObject(), nullptr);
    std::vector<RaceViewCar>& cars = raceviewCars();
    ASSERT_EQ(cars.size(), 3u);
    ASSERT_EQ(cars[2].paint, kPaceCarSlot);
    struct Mirrors {
        int team = 0, silver = 0;
        std::vector<uint8_t> pixels;
    };
    // Car `behind` (1 a race car, 2 the pace car, -1 none) 150000 behind car
    // 0, the other one far ahead.
    const auto mirrors = [&](int behind) {
        cars[0].distance = 3000000;
        for (const size_t k : {1u, 2u}) {
            cars[k].distance = int(k) == behind ? cars[0].distance - 150000 : cars[0].distance + 600000;
            cars[k].lateral = 0;
        }
        const ScreenPicture& p = cockpitWithMirrors();
        const DashLayout& l = dashLayout(true);
        Mirrors m;
        for (const int x0 : {l.mirrorLeftX, l.mirrorRightX}) {
            const int x1 = x0 + l.mirrorShown, y0 = l.mirrorTop, y1 = l.mirrorTop + l.mirrorHeight;
            m.team += teamColours(p, x0, y0, x1, y1);
            m.silver += countIn(p, x0, y0, x1, y1, ART_CONCRETE, 8);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) m.pixels.push_back(p.at(x, y));
        }
        return m;
    };
    const Mirrors empty = mirrors(-1), race = mirrors(1), pace = mirrors(2);
    EXPECT_EQ(empty.team + empty.silver, 0);
    EXPECT_GT(race.team, 20) << "the race car in its team's paint";
    EXPECT_EQ(pace.team, 0) << "no team paint on the pace car";
    EXPECT_GT(pace.silver, 20) << "the pace car's silver body";
    EXPECT_NE(pace.pixels, race.pixels);
    EXPECT_NE(pace.pixels, empty.pixels);
    mirrorFreeArt();
    raceviewCloseDisplay();
}

// The road's laid marks: from the straight before LAKEVIEW's first bend the
// black streaks of braking tyres and the white edge lines show with the
// Skids/Paint detail on, and with it off the frame differs only by them.
TEST_F(RaceView, SkidsAndPaintAreTheMarksOnTheRoadAndTheDetailRowHidesThem) {
    const std::string home = host("c").string(), out = host("marks.png").string();
    const auto draw = [&](const char* mode) {
        std::vector<std::string> args = {"raceview", "--home", home, "--cars", "0", "--distance", "3000",
                                         "--skids-paint", mode, "--out", out};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        EXPECT_EQ(raceviewMain(int(argv.size()), argv.data()), 0);
        return displayHeadlessScreen().lastPicture();
    };
    const ScreenPicture on = draw("on"), off = draw("off");
    int streaks = 0, lines = 0, other = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t c = on.at(x, y);
            if (c == off.at(x, y)) continue;
            if (c == ART_TYRE)
                ++streaks;
            else if (c == ART_WHITE)
                ++lines;
            else
                ++other;
        }
    EXPECT_GT(streaks, 100) << "the tyre streaks into the bend";
    EXPECT_GT(lines, 100) << "the white lines along the road's edges";
    EXPECT_EQ(other, 0) << "nothing but the marks changes";
}

// raceview --live runs the race's effects: a crash thrown into the live
// session leaves its wheel and nose in the pool, moved by the world steps
// (a loose piece lives 150 steps, ten seconds, longer than the run).
TEST_F(RaceView, TheLiveSessionThrowsAndMovesTheCrashsPieces) {
    const std::string home = host("c").string();
    std::vector<std::string> args = {"raceview", "--home", home, "--cars", "3", "--live",
                                     "--seconds", "1", "--crash-at", "0"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ASSERT_EQ(raceviewMain(int(argv.size()), argv.data()), 0);
    int pieces = 0;
    bool moved = false;
    for (int k = 0; k < effectLiveCount(); ++k) {
        const Particle& p = effectLive(k);
        if (p.kind < kParticleWheel) continue;
        ++pieces;
        moved = moved || p.life < kParticleLooseLife - 1;
    }
    EXPECT_EQ(pieces, 2) << "the wheel and the nose";
    EXPECT_TRUE(moved) << "the world steps moved them";
    effectResetPool();
}

// The race clock panel over the race view: the link indicator where its
// layout places it while the link is up and not erring, the clock beside it
// (after it at the left, ending at it at the right), nothing of either
// while the link is down and the clock stopped.
TEST_F(RaceView, TheClockPanelShowsTheLinkIndicatorAndTheClock) {
    ASSERT_NO_FATAL_FAILURE(openWithStamps());
    const PackedSprite& icon = stampRaceRoll()->sprites[kStampLinkIndicator];
    class TwoPlayers : public RaceLink {
      public:
        NetRole netRole() override { return NetRole::Host; }
    } twoPlayers;
    const struct {
        const char* what;
        bool twoPlayer;
        int32_t flags;
        ClockPanelLink link;
        int x, y;       // the panel's place, 640x480
        bool indicator; // shown there
        bool clockAfter, clockBefore;
    } cases[] = {
        {"left, link up", false, kClockPanelLeft | kClockPanelKeep, {true, 30 * 65, true, 0}, 24, 2, true, true,
         false},
        {"left in a two-player race", true, kClockPanelLeft, {true, 30 * 65, true, 0}, 64, 2, true, true, false},
        {"right, link up", false, kClockPanelKeep, {true, 30 * 65, true, kClockPanelMaxErrors}, 616 - icon.width,
         6, true, false, true},
        {"too many link errors", false, kClockPanelLeft | kClockPanelKeep,
         {true, 30, true, kClockPanelMaxErrors + 1}, 24, 2, false, true, false},
        {"link down, clock stopped", false, kClockPanelLeft, {false, 0, false, 0}, 24, 2, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        raceSetLink(c.twoPlayer ? &twoPlayers : nullptr);
        standResetClockPanel();
        raceviewDrawFrame(0, 0, 0);
        standDrawClockPanel(c.flags, c.link);
        raceSetLink(nullptr);
        ASSERT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        const ScreenPicture& p = displayHeadlessScreen().lastPicture();
        const int green = countIn(p, c.x, c.y, c.x + icon.width, c.y + icon.height, PAL_UI_GREEN, 1);
        EXPECT_EQ(green > 20, c.indicator) << green;
        const int after = countIn(p, c.x + icon.width, c.y, c.x + icon.width + 80, c.y + 22, 35, 1);
        const int before = countIn(p, c.x - 80, c.y, c.x, c.y + 22, 35, 1);
        EXPECT_EQ(after > 20, c.clockAfter) << after;
        EXPECT_EQ(before > 20, c.clockBefore) << before;
    }
    closeWithStamps();
}

// The race frame of a two-player race, with the chat the game installs: the
// clock panel at the left with the link indicator while the race runs over
// the link, and a received chat line below it; a single race shows neither.
TEST_F(RaceView, TheRaceFrameOfATwoPlayerRaceDrawsTheClockPanelAndTheChat) {
    ASSERT_NO_FATAL_FAILURE(openWithStamps());
    const PackedSprite& icon = stampRaceRoll()->sprites[kStampLinkIndicator];
    const RaceServices before = raceServices();
    gameStartUp();
    chatConnectionStart(true);
    standResetClockPanel();
    const ChatOverlayLayout layout = chatOverlayLayout(true);
    const auto frame = [&] {
        raceviewDrawFrame(0, 0, 0);
        drawRaceFrame(0);
        EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        return displayHeadlessScreen().lastPicture();
    };
    raceSetClock(65000);
    {
        const ScreenPicture p = frame();
        EXPECT_EQ(countIn(p, 64, 2, 64 + icon.width, 2 + icon.height, PAL_UI_GREEN, 1), 0) << "a single race";
    }
    NetRace net(NetRole::Host, 2);
    netRaceInstall(&net);
    chatShowReceived("#13, good luck", true);
    {
        const ScreenPicture p = frame();
        EXPECT_GT(countIn(p, 64, 2, 64 + icon.width, 2 + icon.height, PAL_UI_GREEN, 1), 20) << "the indicator";
        EXPECT_GT(countIn(p, 64 + icon.width, 2, 64 + icon.width + 80, 24, 35, 1), 20) << "the clock";
        EXPECT_GT(countIn(p, layout.x + 8, layout.y, layout.right, layout.y + 22, kChatColourReceived, 1), 20)
            << "the chat line";
    }
    netRaceInstall(nullptr);
    raceSetServices(before);
    chatConnectionStart(false);
    closeWithStamps();
}

// The text entry line over the race view: a starting text longer than its
// box shows selected and scrolled so the cursor at its end stays inside;
// nothing of it is drawn outside the box. A short edited text starts at the
// box's left with nothing selected.
TEST_F(RaceView, TheEntryLineScrollsToKeepTheCursorInItsBox) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 0, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    ASSERT_EQ(fontLoadAll(), 0);
    std::string text = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG";
    text.resize(81, '\0');
    EntryLine e{text.data(), 80, 100, 200, 200, 40, false, false, 0};
    const auto frame = [&](bool entry) {
        raceviewDrawFrame(0, 0, 0);
        if (entry) {
            hudEntrySnapshot();
            hudEntryDraw();
        }
        EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        return displayHeadlessScreen().lastPicture();
    };
    const ScreenPicture plain = frame(false);
    hudEntryStart(&e, nullptr);
    const auto outside = [&](const ScreenPicture& p) {
        int n = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                n += (x < e.x || x >= e.x + e.width || y < e.y || y >= e.y + e.height) && p.at(x, y) != plain.at(x, y);
        return n;
    };
    const ScreenPicture started = frame(true);
    EXPECT_GT(hudEntryScrollStart(), 0);
    EXPECT_EQ(outside(started), 0);
    EXPECT_GT(countIn(started, e.x, e.y, e.x + e.width, e.y + e.height, 36, 1), 50) << "the text";
    EXPECT_GT(countIn(started, e.x, e.y, e.x + e.width, e.y + e.height, 35, 1), 50) << "selected";
    hudEntrySetText(&e, "GO");
    e.edited = true;
    const ScreenPicture edited = frame(true);
    EXPECT_EQ(hudEntryScrollStart(), 0);
    EXPECT_EQ(outside(edited), 0);
    EXPECT_EQ(countIn(edited, e.x, e.y, e.x + e.width, e.y + e.height, 35, 1), 0) << "nothing selected";
    EXPECT_GT(countIn(edited, e.x + 8, e.y, e.x + 40, e.y + e.height, 36, 1), 10) << "GO at the left";
    hudEntryReset();
    fontFreeAll();
    raceviewCloseDisplay();
}

// The pit crew stands at the player's box on the pit lane: seen from up
// the lane, the frame with the crew differs from the frame without it, and
// only in the crew's own colours.
TEST_F(RaceView, ThePitCrewStandsAtThePlayersBox) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 0, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    const TrackPosition box = playersBox();
    const auto frame = [&] {
        raceviewDrawFrame(box.distance + 108000 - 30 * 6000, box.lateral, 0);
        EXPECT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        return displayHeadlessScreen().lastPicture();
    };
    const ScreenPicture empty = frame();
    ASSERT_EQ(pitCrewLoadArt(), 0);
    const ScreenPicture crewed = frame();
    pitCrewFreeArt();
    int crew = 0, other = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t c = crewed.at(x, y);
            if (c == empty.at(x, y)) continue;
            const bool own = c == ART_DARK_RED || c == ART_DARK_RED - 1 || c == ART_KERB_RED || c == ART_KERB_RED - 1 ||
                             c == ART_WHITE || c == ART_WHITE - 1 || c == ART_YELLOW || c == ART_YELLOW - 1 ||
                             c == ART_BLACK || c == ART_CONCRETE + 4 || c == ART_CONCRETE + 3;
            ++(own ? crew : other);
        }
    EXPECT_GT(crew, 500) << "the crew in sight";
    EXPECT_EQ(other, 0);
    raceviewCloseDisplay();
}

TEST_F(RaceView, AMissingEffectFailsTheLoadAndSaysSo) {
    std::filesystem::remove(host("c/EFFECTS/FLAME.3DO"));
    std::string error;
    errClear();
    EXPECT_FALSE(raceviewLoad("LAKEVIEW", 4, &error));
    EXPECT_NE(error.find("EFFECTS"), std::string::npos) << error;
    EXPECT_NE(errFlag, 0);
    errClear();
}

TEST_F(RaceView, MissingCircuitIsNamed) {
    std::string error;
    EXPECT_FALSE(raceviewLoad("NOSUCH", 4, &error));
    EXPECT_NE(error.find("TRACKS\\NOSUCH"), std::string::npos) << error;
}

// A car off the road - in the pit lane at the player's box and up the lane,
// or on the verge across the road - seen by the chase camera behind it: the
// verge it stands on is drawn before it, never over it.
TEST_F(RaceView, TheChaseViewShowsACarStandingOnTheVerges) {
    std::string error;
    ASSERT_TRUE(raceviewLoad("LAKEVIEW", 1, &error)) << error;
    ASSERT_TRUE(raceviewOpenDisplay(DISPLAY_WINDOW, &error)) << error;
    const TrackPosition box = playersBox();
    const int32_t lane = trackInfo().pit[0].value[6];
    const struct {
        int32_t ahead, lateral;
    } places[] = {{0, lane}, {1000000, lane}, {3000000, lane}, {6000000, lane}, {3000000, -lane}};
    for (const auto& at : places) {
        SCOPED_TRACE(testing::Message() << at.ahead << " past the box at lateral " << at.lateral);
        raceviewCars()[0].distance = trackWrap(box.distance + at.ahead);
        raceviewCars()[0].lateral = at.lateral;
        raceviewDrawView(kRaceViewChase, 0, 0);
        ASSERT_EQ(gfxPresentFrame(), PRESENT_SHOWN);
        EXPECT_GT(teamColours(displayHeadlessScreen().lastPicture(), 200, 240, 440, 400), 2000) << "the car's body";
    }
    raceviewCloseDisplay();
}

} // namespace
