// RACEVIEW - the race view of one circuit for the raceview tool and the frame
// benchmark.
//
// A frame: the frame is cleared, the sky and horizon objects are drawn from a
// camera at the origin with the eye's angles (they surround the eye), then a
// camera at the eye draws the circuit through the draw list. The cars and
// the particles are listed far first in the object list; each piece's
// moving-object window draws those inside its ranges in the middle of the
// painter's order of the track, so the road ahead of a car never covers it,
// and the particles no piece drew come last.
//
// The palette is the circuit's own, read from its "sunny.pcx" as the game
// reads it. State: the loaded objects and the field, in this file; main
// thread only.
#include "presentation/raceview.h"

#include "graphics/display.h"
#include "graphics/dlrender.h"
#include "graphics/drawlist.h"
#include "graphics/objload.h"
#include "graphics/pcx.h"
#include "graphics/present.h"
#include "graphics/view.h"
#include "graphics/viewport.h"
#include "presentation/camera.h"
#include "presentation/camfiles.h"
#include "presentation/carmodels.h"
#include "presentation/carset.h"
#include "presentation/chaseview.h"
#include "presentation/dmgmodels.h"
#include "presentation/effectart.h"
#include "presentation/mirrors.h"
#include "presentation/objlist.h"
#include "presentation/pitcrew.h"
#include "sim/damage.h"
#include "sim/car.h"
#include "sim/options.h"
#include "sim/physics.h"
#include "sim/pits.h"
#include "sim/roster.h"
#include "sim/snapshots.h"
#include "sim/track.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/file.h"
#include "support/fxmath.h"
#include "support/lib.h"
#include "support/wrap.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace {

constexpr int32_t kFoot = 6000;
constexpr int32_t kEyeHeight = 3 * kFoot;
constexpr int32_t kGridStart = 60 * kFoot; // the pole position, ahead of the line
constexpr int32_t kGridRow = 32 * kFoot;
constexpr int32_t kGridLateral = 9 * kFoot;

struct Scene {
    ObjectRecord* sky = nullptr;
    ObjectRecord* horizon = nullptr;
    ObjectRecord* circuit = nullptr;
    std::vector<RaceViewCar> cars;
    std::vector<ParticleDraw> particles;
    std::vector<uint8_t> appBuffer = std::vector<uint8_t>(640 * 480);
    std::array<uint8_t, 768> palette{}; // the circuit's, from its "sunny.pcx"
};
Scene scene;

int32_t wrapLap(int64_t d) {
    const int64_t lap = trackLapLength();
    return static_cast<int32_t>(((d % lap) + lap) % lap);
}

// The car the chase camera follows and the cut list of the television view
// in use (-1 none yet).
int32_t chaseCar = -1;
int32_t tvList = -1;
constexpr BinaryAngle kWideView = 0x40000000u;
ptrdiff_t eyeCar = -1;
// While the cockpit is drawn its mirrors take the cars that lie more than
// 30 degrees off the view, and the view leaves out those beyond 90.
bool mirrorsOn = false;
WorldPose listEye{};
constexpr uint32_t kMirrorOff = 0x15555555u, kBehind = 0x40000000u;
// Item `paint` of the car set, wrapping at the set's size.
ObjSlot carPaint(int32_t paint) {
    ObjectRecord* set = carSetObjects();
    const int32_t count = objItemCount(set);
    return objGetItem(set, (paint % count + count) % count);
}

// A car with a damage bit other than the disabled flag is drawn through the
// damaged body, its wheels the models of its speed and tyre maker; the pace
// car (item 0) takes no damage and is always drawn whole, on its own model.
void drawCar(const RaceViewCar& car) {
    const ObjSlot object = carPaint(car.paint);
    if ((car.damage & ~kDamageDisabled) == 0 || car.paint == kPaceCarSlot) {
        carSetModelWheels(car.speed, car.tyreMaker);
        carSetModelWheelAngles(car.wheelAngle, car.steerAngle);
        dlDrawObject(object);
        carSetModelWheelAngles(0, 0);
        return;
    }
    carSetWheelSlots(car.speed, car.tyreMaker);
    dmgApplyPartModels(object, car.damage, car.wheelAngle, car.steerAngle);
}

// The frame's objects, listed far first for the eye; each section of the
// draw list draws those that stand in it.
void listObjects(const WorldPose& eye, int32_t distance) {
    effectListBegin(eye.x, eye.y, eye.z, distance);
    listEye = eye;
    if (carSetObjects())
        for (size_t k = 0; k < scene.cars.size(); ++k) {
            const RaceViewCar& car = scene.cars[k];
            if (ptrdiff_t(k) == eyeCar) continue;
            WorldPose pose;
            trackToWorld(&pose, car.distance, car.lateral);
            pose.z = wrapAdd(pose.z, car.height);
            pose.heading = wrapAdd(pose.heading, car.heading);
            effectListAdd({kObjListCar, int32_t(k), car.distance, car.lateral, pose.x, pose.y, pose.z,
                           BinaryAngle(pose.heading), BinaryAngle(pose.pitch), BinaryAngle(pose.bank)});
        }
    for (size_t k = 0; k < scene.particles.size(); ++k) {
        const ParticleDraw& p = scene.particles[k];
        effectListAdd({kObjListParticle, int32_t(k), p.distance, p.lateral, p.x, p.y, p.z, p.heading, p.pitch,
                       p.roll});
    }
    pitListCrew(distance);
}

// A listed car in the mirrors, and whether the view draws it too.
bool mirrorCar(const ObjListItem& item) {
    if (!mirrorsOn) return true;
    const int32_t dx = wrapSub(item.x, listEye.x), dy = wrapSub(item.y, listEye.y);
    const uint32_t view = uint32_t(listEye.heading);
    const uint32_t bearing = fxAtan2(dx, dy) - view;
    const uint32_t off = bearing > 0x80000000u ? 0u - bearing : bearing;
    if (off > kMirrorOff) mirrorDrawCar(item.heading - view, dx, dy, view, scene.cars[size_t(item.index)].paint);
    return off <= kBehind;
}

void drawListed(const std::vector<ObjListItem>& items) {
    for (const ObjListItem& item : items) {
        if (item.kind == kObjListParticle) {
            effectDrawParticle(scene.particles[size_t(item.index)]);
            continue;
        }
        if (item.kind == kObjListPitCrew) {
            pitDrawCrew(item);
            continue;
        }
        if (!mirrorCar(item)) continue;
        if (!viewPushObject(item.x, item.y, item.z, item.heading, item.pitch, item.bank)) return;
        drawCar(scene.cars[size_t(item.index)]);
        viewPop();
    }
}

void drawSectionObjects(int32_t from, int32_t to, int32_t lateralFrom, int32_t lateralTo) {
    static std::vector<ObjListItem> items;
    effectListTakeSection(from, to, lateralFrom, lateralTo, &items);
    drawListed(items);
}

// An object of the folder (a home-tree path) by its name without ".3DO".
// A failure names the file at fault: the object, or the texture, patchmap
// or sub-object of it that did not load.
ObjectRecord* load(const std::string& folder, const char* name, std::string* error,
                   const char* what) {
    errClear();
    ObjectRecord* object = objLoad(name);
    if (!object && error) {
        std::string file = name;
        for (char& c : file) c = char(std::toupper(static_cast<unsigned char>(c)));
        *error = std::string("the ") + what + " " + folder + "\\" + file + ".3DO could not be loaded";
        if (!objLoadProblem().empty()) *error += ": " + folder + "\\" + objLoadProblem();
    }
    return object;
}

} // namespace

bool raceviewLoad(const std::string& track, int32_t cars, std::string* error) {
    raceviewUnload();
    // Textures take their texel scale from the viewport they are bound for:
    // the race view's 640x480.
    gfxSetFrame(scene.appBuffer.data(), 640, 480, 640, 100);
    viewInitViewports();
    const std::string folder = "TRACKS\\" + track;
    if (fileChdir(libHomeDir()) != 0 || fileChdir(folder.c_str()) != 0) {
        *error = "no circuit folder " + folder + " in the home tree";
        return false;
    }
    ImageBuffer paletteSize{};
    errClear();
    if (pcxLoad("sunny.pcx", paletteSize, scene.palette.data()) != 0) {
        *error = "the circuit palette sunny.pcx could not be read";
        return false;
    }
    if (trackLoadGeometry((track + ".trk").c_str()) != 0) {
        *error = "the geometry " + track + ".trk could not be loaded";
        return false;
    }
    errClear();
    if (readTrackCameras((track + ".cam").c_str()) != 0 || readTrackScr((track + ".scr").c_str()) != 0) {
        *error = "the camera files " + track + ".cam and " + track + ".scr could not be read";
        raceviewUnload();
        return false;
    }
    if (!(scene.sky = load(folder, "sky", error, "sky")) ||
        !(scene.horizon = load(folder, "horiz", error, "horizon")) ||
        !(scene.circuit = load(folder, track.c_str(), error, "circuit object"))) {
        raceviewUnload();
        return false;
    }
    if (!drawListSetCircuit(scene.circuit, trackLapLength())) {
        *error =
            "the circuit object " + track + ".3DO does not have the layout the draw list reads";
        raceviewUnload();
        return false;
    }
    if (!raceviewLoadCarSet(error)) {
        raceviewUnload();
        return false;
    }
    // Pole first, two abreast, each row further ahead of the line than the one behind it;
    // the field's cars, as slots 1 on are (item 0 is the pace car's).
    for (int32_t i = 0; i < cars; ++i) {
        const int32_t row = cars / 2 - i / 2;
        scene.cars.push_back({wrapLap(int64_t{kGridStart} + int64_t{kGridRow} * row),
                              i % 2 ? -kGridLateral : kGridLateral, 2 * kFoot + 200 * (i % 5), i + 1,
                              0, 0});
    }
    // The pace car leads the field a row ahead of the pole.
    if (cars > 0)
        scene.cars.push_back({wrapLap(int64_t{kGridStart} + int64_t{kGridRow} * (cars / 2 + 1)), 0, 2 * kFoot, 0, 0, 0});
    return true;
}

bool raceviewLoadCarSet(std::string* error) {
    // The effects first: the car set, reloaded on its own, frees its
    // objects as the last ones loaded.
    errClear();
    if (loadEffects() != 0) {
        *error = "the effects under EFFECTS could not be loaded";
        return false;
    }
    errClear();
    const int failed = loadCarModels();
    fileChdir(libHomeDir());
    if (failed != 0) {
        *error = std::string("the car set CARS\\") + getOptionText(0, OPT_CAR_SET) + " could not be loaded";
        return false;
    }
    DlRasteriser rasteriser = dlDefaultRasteriser();
    rasteriser.objects = drawSectionObjects;
    dlSetRasteriser(rasteriser);
    return true;
}

namespace {

// The view's steps of the game's circuit load: the objects into the scene,
// the circuit into the draw list, the camera files into the cameras.
class ViewTrackParts : public TrackLoadParts {
  public:
    int loadSky(const char* name) override { return loadInto(scene.sky, name); }
    void freeSky() override { scene.sky = nullptr; }
    int loadHorizon(const char* name) override { return loadInto(scene.horizon, name); }
    void freeHorizon() override { scene.horizon = nullptr; }
    int loadCircuitObject(const char* name) override {
        if (loadInto(scene.circuit, name) != 0) return 1;
        if (drawListSetCircuit(scene.circuit, trackLapLength())) return 0;
        scene.circuit = nullptr;
        return 1;
    }
    void freeCircuitObject() override {
        drawListClearCircuit();
        scene.circuit = nullptr;
    }
    int loadCameras(const char* name) override { return readTrackCameras(name) != 0 ? 1 : 0; }
    void freeCameras() override { camFreeTrackCameras(); }
    int loadCutLists(const char* name) override { return readTrackScr(name) != 0 ? 1 : 0; }
    void freeCutLists() override { camFreeTrackScr(); }

  private:
    static int loadInto(ObjectRecord*& slot, const char* name) {
        std::string base = name;
        const size_t dot = base.rfind('.');
        if (dot != std::string::npos) base.resize(dot);
        errClear();
        slot = objLoad(base.c_str());
        // The circuit's box says which step failed; this one which file.
        if (!slot && !objLoadProblem().empty()) errorBox(objLoadProblem().c_str());
        return slot ? 0 : 1;
    }
};
ViewTrackParts viewTrackParts;

} // namespace

TrackLoadParts& raceviewTrackParts() {
    // Textures take their texel scale from the viewport they are bound for.
    gfxSetFrame(scene.appBuffer.data(), 640, 480, 640, 100);
    viewInitViewports();
    return viewTrackParts;
}

void raceviewUnload() {
    rosterFreeCarModels();
    drawListClearCircuit();
    objReset();
    dlReset();
    trackFreeGeometry();
    camFreeTrackCameras();
    camFreeTrackScr();
    chaseCar = tvList = -1;
    scene.sky = scene.horizon = scene.circuit = nullptr;
    scene.cars.clear();
    scene.particles.clear();
    effectFree();
}

bool raceviewOpenDisplay(int32_t backEnd, std::string* error) {
    return raceviewOpenDisplayIn(RACE_MODE_HIGH, backEnd, error);
}

bool raceviewOpenDisplayIn(int32_t mode, int32_t backEnd, std::string* error) {
    gfxSetFramePixels(scene.appBuffer.data(), 640);
    if (gfxInitDisplay(mode) != 0) {
        *error = "The video system could not be initialized.";
        return false;
    }
    gfxSetDisplayMode(backEnd);
    if (gfxOpenRaceDisplay() != 1) {
        *error = "The driving window could not be created.";
        return false;
    }
    gfxSetRacePalette(scene.palette.data());
    gfxShowRaceWindow();
    return true;
}

void raceviewCloseDisplay() {
    gfxCloseRaceDisplay();
    gfxShutdownDisplay();
}

namespace {

// Sky and horizon round the eye, then the circuit from the eye at track
// distance `distance`, looking `relative` to the track's direction, through
// a view of the given angle.
void drawFrom(const WorldPose& eye, int32_t distance, int32_t relative, BinaryAngle viewAngle) {
    // Only the viewport's rows: the cockpit's dashboard stays below it.
    viewRefreshDrawTarget();
    const ImageBuffer& target = viewDrawTarget();
    for (int32_t y = 0; y < target.height; ++y)
        std::memset(target.pixels + y * target.stride, 0, size_t(target.width));
    viewSetFieldOfView(viewAngle);
    const BinaryAngle yaw = BinaryAngle(eye.heading);
    if (viewPushCamera(0, 0, 0, yaw, BinaryAngle(eye.pitch), BinaryAngle(eye.bank))) {
        if (scene.sky) dlDrawObject(scene.sky);
        if (scene.horizon) dlDrawObject(scene.horizon);
        viewPop();
    }
    if (viewPushCamera(eye.x, eye.y, eye.z, yaw, BinaryAngle(eye.pitch), BinaryAngle(eye.bank))) {
        listObjects(eye, distance);
        drawListTrackSections(eye.x, eye.y, eye.z, distance, relative);
        // What no section drew (thrown beyond the verges, the crew on a pit
        // lane wider than its section): over the track.
        std::vector<ObjListItem> left;
        effectListTakeRest(distance, relative, &left);
        if (mirrorsOn)
            for (const ObjListItem& car : left) mirrorCar(car);
        effectListTakeParticles(distance, &left);
        drawListed(left);
        viewPop();
    }
    viewSetFieldOfView(kWideView);
}

// A camera standing anywhere: its track distance from where it stands.
void drawFromCamera(const WorldPose& eye, BinaryAngle viewAngle) {
    TrackPosition at{};
    trackFromWorld(&at, eye.x, eye.y, eye.z);
    const int32_t distance = wrapLap(at.distance);
    WorldPose road{};
    trackToWorld(&road, distance, at.lateral);
    drawFrom(eye, distance, wrapSub(eye.heading, road.heading), viewAngle);
}

} // namespace

namespace {

// The view from an eye `height` above the road at the place.
void drawFromAbove(int32_t distance, int32_t lateral, int32_t heading, int32_t height) {
    distance = wrapLap(distance);
    WorldPose eye;
    trackToWorldAbove(&eye, distance, lateral, height);
    // The road's slope and banking tilt the eye with it.
    eye.heading = wrapAdd(eye.heading, heading);
    drawFrom(eye, distance, heading, kWideView);
}

} // namespace

void raceviewDrawFrame(int32_t distance, int32_t lateral, int32_t heading) {
    drawFromAbove(distance, lateral, heading, kEyeHeight);
}

void raceviewViewCamera(RaceViewKind view, int32_t car, WorldPose* eye, BinaryAngle* viewAngle) {
    const RaceViewCar& c = scene.cars.at(size_t(car));
    if (view == kRaceViewChase) {
        WorldPose p{};
        trackToWorld(&p, c.distance, c.lateral);
        // Straight behind at first or for another car; then smoothed.
        if (chaseCar != car) {
            camChaseResetView();
            camCycleView(wrapAdd(p.heading, c.heading));
            chaseCar = car;
        }
        camUpdateChase({p.x, p.y, p.z, wrapAdd(p.heading, c.heading), 0, 0, 0});
        const ChasePose& pose = camChaseCurrent();
        *eye = {pose.x, pose.y, pose.z, pose.heading, pose.pitch, pose.bank};
        *viewAngle = BinaryAngle(pose.viewAngle);
        return;
    }
    const int32_t list = view == kRaceViewTv2 ? 1 : 0;
    if (tvList != list) {
        camSelect(list == 0 ? kCamTv1 : kCamTv2, list);
        tvList = list;
    }
    camSetTarget(c.distance, c.lateral, 0, 0);
    camUpdate();
    const CameraPose& pose = camPose();
    *eye = {pose.x, pose.y, pose.z, pose.heading, pose.pitch, pose.bank};
    *viewAngle = camZoom();
}

void raceviewDrawView(RaceViewKind view, int32_t car, int32_t heading) {
    if (view == kRaceViewCockpit) {
        raceviewDrawCockpit(car, heading);
        return;
    }
    WorldPose eye{};
    BinaryAngle viewAngle = 0;
    raceviewViewCamera(view, car, &eye, &viewAngle);
    drawFromCamera(eye, viewAngle);
}

void raceviewDrawFromCamera(const WorldPose& eye, BinaryAngle viewAngle, int32_t leftOut) {
    eyeCar = leftOut;
    drawFromCamera(eye, viewAngle);
    eyeCar = -1;
}

namespace {

// A front wheel sinks this much (over twelve) per step of its ride height.
constexpr int32_t kRideDrop = 750;

// The car's own front wheels as the driver sees them, in the car's frame
// under the eye's camera: each where the damaged body would stand it (the
// place of the whole car's wheel, or knocked askew with the slow wheel), a
// wheel in its place lowered by its ride-height step; a destroyed one is gone.
void drawCockpitWheels(const RaceViewCar& c) {
    for (const int w : {kPartWheelLeftFront, kPartWheelRightFront}) {
        WheelNodePose p{};
        bool knocked = false;
        if (!dmgWheelPose(c.damage, w, c.wheelAngle, c.steerAngle, &p, &knocked)) continue;
        ObjectRecord* model = carWheelModel(knocked ? 1 : c.speed, c.tyreMaker, 0);
        const int32_t drop = knocked ? 0 : kRideDrop * c.rideStep[size_t(w)] / 12;
        if (!model || !viewPushObject(p.x, p.y, p.z - drop, BinaryAngle(p.a1), BinaryAngle(p.a2),
                                      BinaryAngle(p.a3)))
            continue;
        dlDrawObject(model);
        viewPop();
    }
}

} // namespace

void raceviewDrawCockpit(int32_t car, int32_t heading) {
    const RaceViewCar& c = scene.cars.at(size_t(car));
    eyeCar = car;
    mirrorsOn = true;
    // The eye rises with the car on the jack.
    drawFromAbove(c.distance, c.lateral, wrapAdd(c.heading, heading), wrapAdd(kEyeHeight, c.height));
    mirrorsOn = false;
    eyeCar = -1;
    // The car's own front wheels and broken front, from the eye in the car's frame.
    if (viewPushCamera(0, 0, kEyeHeight, BinaryAngle(heading), 0, 0)) {
        drawCockpitWheels(c);
        if (c.damage != 0) dmgDrawCockpitParts(c.damage);
        viewPop();
    }
}

void raceviewDrawCarAround(int32_t car, int32_t x, int32_t y, int32_t z) {
    if (car < 0 || size_t(car) >= scene.cars.size() || !carSetObjects()) return;
    if (viewPushCamera(x, y, z, 0, 0, 0)) {
        drawCar(scene.cars[size_t(car)]);
        viewPop();
    }
}

void raceviewCarEye(int32_t car, int32_t* distance, int32_t* lateral) {
    const RaceViewCar& c = scene.cars.at(size_t(car));
    *distance = c.distance;
    *lateral = c.lateral;
}

void raceviewStepCars() {
    for (RaceViewCar& car : scene.cars) car.distance = wrapLap(int64_t{car.distance} + car.speed);
}

std::vector<RaceViewCar>& raceviewCars() {
    return scene.cars;
}
std::vector<ParticleDraw>& raceviewParticles() {
    return scene.particles;
}
int32_t raceviewLapLength() {
    return trackLapLength();
}
const uint8_t* raceviewPalette() {
    return scene.palette.data();
}

namespace {

// The field as the frame's held section saw it: slot and place of each car.
struct FrameCar {
    int32_t slot, distance, lateral, heading, wheelRate;
    uint32_t damage, wheelAngle;
    int32_t steerAngle, height;
    std::array<int32_t, 2> rideStep;
};
std::vector<FrameCar> frameCars;

// The snapshot's cars as the scene's field; the index of the car in eyeSlot
// (-1 when it is not there).
int32_t fieldFromSnapshot(int32_t eyeSlot) {
    scene.particles = effectDrawn();
    std::vector<RaceViewCar>& field = scene.cars;
    field.clear();
    int32_t followed = -1;
    for (const FrameCar& car : frameCars) {
        if (car.slot == eyeSlot) followed = int32_t(field.size());
        field.push_back({car.distance, car.lateral, car.wheelRate, rosterCarItem(car.slot),
                         car.damage, rosterTireIndex(car.slot), car.heading, car.wheelAngle,
                         car.steerAngle, car.height, car.rideStep});
    }
    return followed;
}

} // namespace

void raceviewTakeFieldSnapshot() {
    effectSnapshot();
    frameCars.clear();
    // Every car of the session on the track, the pace car (slot 0) too;
    // one taken off it stands at kOffTrackLateral (or halfway there in the
    // step it went). The slots past the session's cars hold no car of it
    // (their records rest at the start line, or where an earlier session
    // left them).
    for (int32_t slot = 0; slot < raceCarCount(); ++slot) {
        const CarSnapshot& snap = snapBankB(slot);
        // The player's car also takes the frame's lift and ride heights.
        const bool player = snap.car == raceRoots().player;
        const std::array<int32_t, 2> ride = {viewFrame().rideStep[0], viewFrame().rideStep[1]};
        if (snap.car && snap.lateral > kOffTrackLateral / 2)
            frameCars.push_back({slot, snap.distance, snap.lateral, snap.heading, snap.wheelRate,
                                 snap.damage, snap.wheelAngle, snap.steerAngle,
                                 player ? pitJackLift() : 0,
                                 player ? ride : std::array<int32_t, 2>{}});
    }
}

void raceviewDrawField(RaceViewKind view, int32_t eyeSlot, int32_t heading) {
    const int32_t followed = fieldFromSnapshot(eyeSlot);
    if (followed >= 0) raceviewDrawView(view, followed, heading);
}

void raceviewPlaceFieldCar(int32_t slot, int32_t distance, int32_t lateral, int32_t heading) {
    for (FrameCar& car : frameCars)
        if (car.slot == slot) {
            car.distance = wrapLap(distance);
            car.lateral = lateral;
            car.heading = heading;
        }
}

void raceviewDrawFieldFrom(const WorldPose& eye, BinaryAngle viewAngle) {
    fieldFromSnapshot(-1);
    drawFromCamera(eye, viewAngle);
}

int32_t raceviewFieldDistance(int32_t slot) {
    int32_t distance = -1, lateral = 0;
    raceviewFieldPosition(slot, &distance, &lateral);
    return distance;
}

bool raceviewFieldPosition(int32_t slot, int32_t* distance, int32_t* lateral) {
    for (const FrameCar& car : frameCars)
        if (car.slot == slot) {
            *distance = car.distance;
            *lateral = car.lateral;
            return true;
        }
    return false;
}
