// CAMERA - one camera state, main thread only (the replay decoding and the
// garage view drive it).
//
// Television modes keep the chosen cut until its span no longer holds the
// target; a cut list without a match raises the soft error flag and leaves
// the camera where it stood. A mode with no cut list of its own (TV 2 on a
// circuit with a single list) behaves the same way. Cameras standing apart
// aim at the target so that a zoom width W at the target fills half the
// view.
#include "presentation/camera.h"

#include "sim/track.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/wrap.h"

#include <algorithm>
#include <array>

namespace {

// Keeps one camera record and moves it once per camUpdate by the rule of the current mode. The
// caller sets the target with camSetTarget and the mode with camSelect; camUpdate first makes a
// pending cut through camCut, then runs the mode's placing function. Most of these turn the
// target's track position into world coordinates, write the pose, and set the view angle, often
// through aimAt. Flights between viewpoints ignore the target and treat the pose as a row of
// channels. Angles use the full 32 bits for one turn, so they wrap instead of overflowing.
struct OnCarCamera {
    int32_t x, y, z;
    int32_t yaw;
    BinaryAngle viewAngle;
};

// Modes 2 to 7.
constexpr std::array<OnCarCamera, 6> kOnCar{{
    {-48000, 0, -100, int32_t(0x80000000u), 0x49249248u},
    {44000, 0, 0, 0, 0x40000000u},
    {-3429, -5420, 8752, 0, 0x40000000u},
    {-32000, -12000, 10000, 0, 0x40000000u},
    {-16000, -17000, 8000, int32_t(0xC0000000u), 0x40000000u},
    {-16000, 17000, 8000, 0x40000000, 0x40000000u},
}};

constexpr int32_t kChaseBehind = 180000;
constexpr int32_t kChaseAbove = 36000;
// A full turn is 2^32, so 7.5 degrees is 2^32 / 48 = 89478485.
constexpr int32_t kChaseTilt = 89478485; // 7.5 degrees down
constexpr int32_t kSkyBehind = 900000;
constexpr int32_t kSkyAbove = 360000;
constexpr int32_t kSkyWidth = 270000;
// A quarter turn, 90 degrees.
constexpr BinaryAngle kWideView = 0x40000000u;

constexpr int32_t kBlimpHeight = 6000000;
constexpr int32_t kBlimpWidth = 720000;
constexpr int32_t kBlimpDrift = 12000;   // per update, toward the target
constexpr int32_t kBlimpLeash = 1800000; // how far it lets the target get first

constexpr int32_t kNearestWidth = 270000;
constexpr int32_t kNearestEvery = 75; // updates between the nearest cameras' choices
constexpr int32_t kFixedAhead = 2160000;

constexpr int32_t kFlightEnd = 100000;
// 100000 / 2500 makes a flight 40 updates long.
constexpr int32_t kFlightStep = 2500;
constexpr int kChannels = 7; // x, y, z, heading, pitch, bank, zoom

// Viewpoints round a car at the origin: x, y, z, heading, pitch (bank 0,
// zoom the default).
constexpr std::array<std::array<int32_t, 5>, kCamCarViewpoints> kViewpoints{{
    {-92578, -31023, 30333, 283836416, -162078464},  {-6863, -71737, 16146, 1056702464, -104267776},
    {64925, -47205, 22790, 1761542144, -179961856},  {-74252, -43944, 22370, 479002624, -132972544},
    {-69233, 42292, 20830, -320339968, -133890048},  {60049, 46518, 23773, -1475018752, -210632704},
    {-88858, 1355, 9713, -16973824, 60882944},       {19560, -15000, 34840, 673579008, -681508864},
    {-30956, -34000, 38711, 757858304, -517865472},  {-30956, 34000, 38711, -757858304, -517865472},
    {19560, 15000, 34840, -673579008, -681508864},   {49459, 45921, 17897, -1128726528, -164233216},
    {-56945, 40787, 21841, -650838016, -122290176},  {73168, -17499, 6032, 2111635456, 78249984},
    {-71350, -15645, 6114, -37552128, 78249984},     {-69754, 17256, 6097, -4980736, 78249984},
    {75026, 17524, 5842, 2111569920, 78249984},      {-63426, 35883, 7061, -408879104, 0},
    {37343, -696, 74749, 0, -1128988672},            {-29962, 1490, 65450, 2142175232, -1135083520},
}};

using Channels = std::array<int32_t, kChannels>;

// Coefficients of a*t^3 + b*t^2 + c*t + d for each channel, with t running from 0 to 1 over one
// half of a flight.
struct Hermite {
    Channels a, b, c, d;
};

struct Camera {
    CameraPose pose{0, 0, 0, 0, 0, 0, kCamDefaultZoom};
    int32_t mode = kCamTv1;
    int32_t list = 0;
    int32_t entry = -1; // the cut of the current list in use
    int32_t kind = kCamKindNone;
    BinaryAngle viewAngle = kWideView;
    bool cutPending = true;
    bool aimAtCut = false; // the next aim is the first after a cut
    CameraTarget target{};
    int32_t tvCamera = -1; // the television camera of the current cut
    // The nearest track camera or fixed view in use, and the updates since
    // the mode was chosen.
    int32_t nearest = -1;
    // camSelect sets this back to 0, which makes the next update choose at once.
    int32_t nearestUpdates = 0;
    // The blimp: where the circuit's values put it, at its height.
    int32_t blimpX = 0, blimpY = 0, blimpZ = kBlimpHeight;
    bool blimpHeld = false; // the replay does not play on: the blimp stays
    // The flight.
    bool flying = false;
    int32_t progress = 0;
    int32_t flightTarget = -1;
    // Becomes -1 with the first step of a flight and takes the new number on arrival.
    int32_t viewpoint = -1;
    // The first half runs from the start to the middle point, the second from there to the goal.
    std::array<Hermite, 2> segment{};
};
Camera cam;

// The number must be in range; the callers check it before they ask or store it.
Channels viewpointChannels(int32_t n) {
    const auto& v = kViewpoints[size_t(n)];
    return {v[0], v[1], v[2], v[3], v[4], 0, kCamDefaultZoom};
}

Channels poseChannels() {
    const CameraPose& p = cam.pose;
    return {p.x, p.y, p.z, p.heading, p.pitch, p.bank, p.zoom};
}

// The order must match poseChannels and viewpointChannels, since channels are told apart by
// position alone.
void setPoseChannels(const Channels& c) {
    cam.pose = {c[0], c[1], c[2], c[3], c[4], c[5], c[6]};
}

// The camera stands where a fixed view stands and looks its way.
void placeAtFixedView(const FixedCameraView& v) {
    cam.pose.x = v.x;
    cam.pose.y = v.y;
    cam.pose.z = v.z;
    cam.pose.heading = v.heading;
    cam.pose.pitch = v.pitch;
    cam.pose.bank = v.bank;
}

void targetWorld(WorldPose* p) {
    trackToWorldAbove(p, trackWrap(cam.target.distance), cam.target.lateral, cam.target.height);
}

// Turns the camera toward the target and sets the view angle for width w.
void aimAt(int32_t width) {
    WorldPose t{};
    targetWorld(&t);
    const int32_t dx = wrapSub(t.x, cam.pose.x), dy = wrapSub(t.y, cam.pose.y);
    const int32_t dz = wrapSub(t.z, cam.pose.z);
    const int32_t horizontal = fxHypot(dx, dy);
    const int32_t straight = fxHypot(horizontal, dz);
    cam.pose.heading = int32_t(fxAtan2(dx, dy));
    // The first aim after a cut measures the pitch against the straight distance, which gives a
    // flatter angle: 3 across and 4 down gives about 39 degrees down instead of 53. Later aims use
    // the horizontal distance.
    cam.pose.pitch = int32_t(fxAtan2(cam.aimAtCut ? straight : horizontal, dz));
    cam.aimAtCut = false;
    // This is twice the angle the width covers at the target's distance. A width equal to the
    // distance gives 45 degrees, so a view of 90.
    cam.viewAngle = fxAtan2(straight, width) * 2u;
}

// Null for a list number the circuit does not have, which chooseTelevision treats like a list
// without a match.
const std::vector<CameraCut>* currentList() {
    const TrackCutLists& lists = camTrackScr();
    if (cam.list < 0 || size_t(cam.list) >= lists.size()) return nullptr;
    return &lists[size_t(cam.list)];
}

// Picks the cut for the target and moves to its camera.
void chooseTelevision() {
    const std::vector<CameraCut>* list = currentList();
    const int32_t found = list ? camChooseCut(*list, camTrackCameras(), cam.target.distance) : -1;
    // Returns before touching the pose or the entry, so the next update finds no cut holding the
    // target and tries again.
    if (found < 0) {
        errFlag = 1;
        return;
    }
    cam.entry = found;
    const CameraCut& cut = (*list)[size_t(found)];
    if (cut.kind == kCutTrackCamera) {
        // camChooseCut passes over cuts whose camera number is out of range, so neither branch
        // checks the index again.
        const TrackCamera& tv = camTrackCameras().tv[size_t(cut.camera)];
        cam.pose.x = tv.x;
        cam.pose.y = tv.y;
        cam.pose.z = tv.z;
        // Clears the old angles; updateTelevision aims the camera later in the same update.
        cam.pose.heading = cam.pose.pitch = cam.pose.bank = 0;
        cam.kind = kCamKindAiming;
        cam.tvCamera = cut.camera;
        cam.aimAtCut = true;
    } else {
        placeAtFixedView(camTrackCameras().fixed[size_t(cut.camera)]);
        cam.kind = kCamKindFixed;
        cam.tvCamera = -1;
        cam.viewAngle = kWideView;
    }
}

void updateTelevision() {
    const std::vector<CameraCut>* list = currentList();
    // The entry is checked against the list's size before it is used as an index, and -1 counts as
    // not held.
    const bool held = list && cam.entry >= 0 && size_t(cam.entry) < list->size() &&
                      camSpanContains((*list)[size_t(cam.entry)].start, (*list)[size_t(cam.entry)].end,
                                      cam.target.distance);
    if (!held) chooseTelevision();
    // This also runs when no new cut was found, so a camera already in use goes on turning after
    // the target. After a failed camCut the kind is none and nothing is aimed.
    if (cam.kind == kCamKindAiming && cam.tvCamera >= 0)
        aimAt(camZoomWidth(camTrackCameras().tv[size_t(cam.tvCamera)], cam.target.distance));
}

void placeOnCar() {
    const OnCarCamera& c = kOnCar[size_t(cam.mode - kCamRearWing)];
    WorldPose p{};
    targetWorld(&p);
    // Starts from the car's yaw on top of the track heading. The track's tilt has to be added
    // before the matrix is built from these angles.
    WorldPose q{0, 0, 0, wrapAdd(cam.target.yaw, p.heading), 0, 0};
    trackAddTiltRotated(&q, p);
    FxMat3 m;
    fxMatFromAnglesT(m, BinaryAngle(q.heading), BinaryAngle(q.pitch), BinaryAngle(q.bank));
    const int32_t offset[3] = {c.x, c.y, c.z};
    int32_t out[3];
    for (int r = 0; r < 3; ++r) {
        // The sum needs 64 bits: matrix entries have 16 fraction bits, and 48000 times 65536 is
        // already beyond 32 bits.
        int64_t sum = 0;
        for (int k = 0; k < 3; ++k) sum += int64_t{m.m[r * 3 + k]} * offset[k];
        out[r] = int32_t(sum >> 16);
    }
    // The mount's own yaw comes on top of the car's heading, then the car's tilt is added for that
    // new direction.
    WorldPose look{0, 0, 0, wrapAdd(c.yaw, q.heading), 0, 0};
    trackAddTiltRotated(&look, q);
    cam.pose.x = wrapAdd(out[0], p.x);
    cam.pose.y = wrapAdd(out[1], p.y);
    cam.pose.z = wrapAdd(out[2], p.z);
    cam.pose.heading = look.heading;
    cam.pose.pitch = look.pitch;
    cam.pose.bank = look.bank;
    cam.kind = kCamKindFixed;
    cam.viewAngle = c.viewAngle;
}

// Behind the car on the track line (or ahead of it, looking back).
void placeChase(bool rear) {
    WorldPose a{}, b{};
    const int32_t at = trackWrap(cam.target.distance);
    trackToWorld(&a, at, cam.target.lateral);
    // The second point is where the camera stands, ahead of the target for the rear view. The
    // heading runs from it to the target's point, so it looks back without a separate case.
    trackToWorld(&b, trackWrap(rear ? wrapAdd(at, kChaseBehind) : wrapSub(at, kChaseBehind)),
                 cam.target.lateral);
    cam.pose.x = b.x;
    cam.pose.y = b.y;
    cam.pose.z = wrapAdd(b.z, kChaseAbove);
    cam.pose.heading = int32_t(fxAtan2(wrapSub(a.x, b.x), wrapSub(a.y, b.y)));
    cam.pose.pitch = wrapSub(b.pitch, kChaseTilt);
    // Seen from the opposite direction, the same road bank leans the other way.
    cam.pose.bank = rear ? wrapNeg(b.bank) : b.bank;
    cam.kind = kCamKindAiming;
    cam.viewAngle = kWideView;
}

void placeSky() {
    WorldPose p{};
    targetWorld(&p);
    // With a quarter turn taken off, the sine and cosine below put the camera behind the car. At
    // heading 0 the sine is -1 and the cosine 0, so x drops by 900000 and y stays.
    const BinaryAngle side = BinaryAngle(wrapAdd(cam.target.yaw, p.heading)) - 0x40000000u;
    cam.pose.x = wrapAdd(p.x, fxMul30(kSkyBehind, fxSin(side)));
    cam.pose.y = wrapSub(p.y, fxMul30(kSkyBehind, fxCos(side)));
    cam.pose.z = wrapAdd(p.z, kSkyAbove);
    cam.pose.bank = 0;
    cam.kind = kCamKindAiming;
    // Must follow the placing, as it measures from the pose. The camera is about 969000 from the
    // target, so this width gives a view of about 31 degrees.
    aimAt(kSkyWidth);
}

// The blimp drifts after the target, then looks down at it.
void placeBlimp(bool drift) {
    if (drift) {
        WorldPose t{};
        targetWorld(&t);
        // Each axis follows on its own and stops once inside the leash: a gap of 1805000 shrinks
        // by 12000 to 1793000, and the next update leaves it alone.
        const auto follow = [](int32_t& at, int32_t to) {
            const int32_t gap = wrapSub(to, at);
            if (gap > kBlimpLeash) at = wrapAdd(at, kBlimpDrift);
            if (gap < -kBlimpLeash) at = wrapSub(at, kBlimpDrift);
        };
        follow(cam.blimpX, t.x);
        follow(cam.blimpY, t.y);
    }
    cam.pose.x = cam.blimpX;
    cam.pose.y = cam.blimpY;
    cam.pose.z = cam.blimpZ;
    cam.pose.bank = 0;
    cam.kind = kCamKindAiming;
    aimAt(kBlimpWidth);
}

// The television camera standing nearest the target (first of equals).
void chooseNearestTrackCamera() {
    const std::vector<TrackCamera>& tv = camTrackCameras().tv;
    WorldPose t{};
    targetWorld(&t);
    int32_t best = -1;
    int32_t bestDistance = 0;
    for (size_t i = 0; i < tv.size(); ++i) {
        // Distance is measured on the ground plane; height does not count.
        const int32_t d = fxHypot(wrapSub(tv[i].x, t.x), wrapSub(tv[i].y, t.y));
        if (best < 0 || d < bestDistance) {
            best = int32_t(i);
            bestDistance = d;
        }
    }
    cam.kind = kCamKindAiming;
    // When the nearest camera is unchanged, or there is none, the pose stays and no first aim
    // after a cut is asked for.
    if (best < 0 || best == cam.nearest) return;
    cam.nearest = best;
    cam.pose.x = tv[size_t(best)].x;
    cam.pose.y = tv[size_t(best)].y;
    cam.pose.z = tv[size_t(best)].z;
    cam.pose.bank = 0;
    cam.aimAtCut = true;
}

// The fixed view nearest, round the lap, to a point ahead of the target.
void chooseNearestFixedView() {
    const std::vector<FixedCameraView>& fixed = camTrackCameras().fixed;
    const int32_t lap = trackLapLength();
    // The lead is reduced to less than one lap before it is added, so a short circuit works too:
    // with a lap of 2000000 it becomes 160000. The max keeps a lap of 0 from dividing by zero.
    const int32_t ahead = wrapIntoLap(wrapAdd(trackWrap(cam.target.distance), kFixedAhead % std::max(lap, 1)), lap);
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (size_t i = 0; i < fixed.size(); ++i) {
        int64_t d = int64_t{fixed[i].distance} - ahead;
        if (d < 0) d = -d;
        // Takes the shorter way round. On a lap of 1000, points 950 and 50 are 900 apart one way
        // and 100 across the line.
        d = std::min<int64_t>(d, lap - d);
        if (best < 0 || d < bestDistance) {
            best = int32_t(i);
            bestDistance = d;
        }
    }
    cam.kind = kCamKindFixed;
    cam.viewAngle = kWideView;
    if (best < 0 || best == cam.nearest) return;
    cam.nearest = best;
    placeAtFixedView(fixed[size_t(best)]);
}

void updateNearest() {
    // The count is tested before it is raised, so a choice is made on the first update and then on
    // every 75th after it.
    if (cam.nearestUpdates++ % kNearestEvery == 0) {
        if (cam.mode == kCamNearestTrack)
            chooseNearestTrackCamera();
        else
            chooseNearestFixedView();
    }
    // Aims on every update, also between choices, as the target keeps moving.
    if (cam.mode == kCamNearestTrack) aimAt(kNearestWidth);
}

void stepFlight() {
    if (!cam.flying) return;
    cam.progress += kFlightStep;
    if (cam.progress >= kFlightEnd) {
        cam.flying = false;
        // The goal is set exactly, so rounding in the cubic leaves no error in the final pose.
        setPoseChannels(viewpointChannels(cam.flightTarget));
        cam.viewpoint = cam.flightTarget;
        return;
    }
    const int s = cam.progress >= kFlightEnd / 2 ? 1 : 0;
    // Each half gets the full range of t: progress 47500 gives 95000 in the first half, 52500
    // gives 5000 in the second.
    const int32_t t = 2 * (cam.progress - s * (kFlightEnd / 2));
    const Hermite& h = cam.segment[size_t(s)];
    Channels v = poseChannels();
    // Evaluates the cubic from the highest power down, dividing by kFlightEnd at each step to keep
    // the scale. The zoom, channel 6, is left as it stands.
    for (size_t i = 0; i < 6; ++i) {
        int32_t r = wrapAdd(fxMulDiv(h.a[i], t, kFlightEnd), h.b[i]);
        r = wrapAdd(fxMulDiv(r, t, kFlightEnd), h.c[i]);
        v[i] = wrapAdd(fxMulDiv(r, t, kFlightEnd), h.d[i]);
    }
    setPoseChannels(v);
    cam.viewpoint = -1;
}

// The cubic from p0 to p1 with end tangents t0 and t1.
void hermite(Hermite& h, size_t i, int32_t p0, int32_t p1, int32_t t0, int32_t t1) {
    // At t = 1 the four coefficients add up to p1. With p0 = 0, p1 = 100, t0 = 0 and t1 = 50 they
    // are -150, 250, 0 and 0.
    h.a[i] = wrapSub(wrapAdd(wrapAdd(wrapMul(2, p0), t0), t1), wrapMul(2, p1));
    h.b[i] = wrapSub(wrapSub(wrapSub(wrapMul(3, p1), wrapMul(3, p0)), wrapMul(2, t0)), t1);
    h.c[i] = t0;
    h.d[i] = p0;
}

} // namespace

// Both ends belong to the span. A start beyond the end means it crosses the line: 900 to 100 holds
// 950 and 50 but not 500.
bool camSpanContains(int32_t start, int32_t end, int32_t distance) {
    if (start <= end) return distance >= start && distance <= end;
    return distance >= start || distance <= end;
}

int32_t camChooseCut(const std::vector<CameraCut>& list, const TrackCameraSet& cameras,
                     int32_t distance) {
    // Where spans overlap, the earlier cut wins. A cut of an unknown kind has a limit of 0 and is
    // passed over.
    for (size_t i = 0; i < list.size(); ++i) {
        const CameraCut& cut = list[i];
        const size_t limit = cut.kind == kCutTrackCamera ? cameras.tv.size()
                             : cut.kind == kCutFixedView ? cameras.fixed.size()
                                                         : 0;
        if (cut.camera < 0 || size_t(cut.camera) >= limit) continue; // names no camera
        if (camSpanContains(cut.start, cut.end, distance)) return int32_t(i);
    }
    return -1;
}

// The width runs linearly from start to middle, then from middle to end. With widths 100 and 300
// over the first 1000 of track, a target at 250 gets 150. A distance outside the first span uses
// the second half's line, even past its end.
int32_t camZoomWidth(const TrackCamera& c, int32_t distance) {
    // A half of zero length would otherwise divide by zero.
    const auto nonZero = [](int32_t d) { return d == 0 ? 1 : d; };
    int64_t w;
    if (camSpanContains(c.start, c.middle, distance))
        w = c.zoomStart + int64_t{c.zoomMiddle - c.zoomStart} * trackDistDiff(c.start, distance) /
                              nonZero(trackDistDiff(c.start, c.middle));
    else
        w = c.zoomMiddle + int64_t{c.zoomEnd - c.zoomMiddle} * trackDistDiff(c.middle, distance) /
                               nonZero(trackDistDiff(c.middle, c.end));
    return int32_t(w < 0 ? -w : w);
}

void camSetTarget(int32_t distance, int32_t lateral, int32_t yaw, int32_t height) {
    cam.target = {distance, lateral, yaw, height};
}

CameraTarget camGetTarget() {
    return cam.target;
}

// Forgets the nearest camera and asks for a cut, so the new mode starts afresh on the next update.
void camSelect(int32_t mode, int32_t list) {
    cam.mode = mode;
    cam.nearest = -1;
    cam.nearestUpdates = 0;
    cam.list = list;
    cam.cutPending = true;
}

// Unlike camSelect, this asks for no cut and keeps the list, the nearest camera and its count.
void camSetMode(int32_t mode) {
    cam.mode = mode;
}

// Reads the blimp's start from the circuit's values, so those must be in place first. The pose and
// any flight are left as they are.
void camReset() {
    const TrackInfoValues& info = trackInfo();
    cam.blimpX = info.blimp[0];
    cam.blimpY = info.blimp[1];
    cam.blimpZ = kBlimpHeight;
    cam.list = 0;
    cam.mode = kCamTv1;
    cam.cutPending = true;
}

void camCut() {
    switch (cam.mode) {
    case kCamTv1:
    case kCamTv2:
        // With no kind set, a failed choice leaves updateTelevision nothing to aim.
        cam.kind = kCamKindNone;
        cam.entry = -1;
        chooseTelevision();
        break;
    case kCamSky:
        placeSky();
        break;
    case kCamBlimp:
        cam.aimAtCut = true;
        // A cut shows the blimp where it stands; drifting is left to camUpdate.
        placeBlimp(false);
        break;
    case kCamFlight:
        camResetZoom();
        break;
    case kCamNearestTrack:
        chooseNearestTrackCamera();
        break;
    case kCamNearestFixed:
        chooseNearestFixedView();
        break;
    default:
        break;
    }
    cam.cutPending = false;
}

void camUpdate() {
    // The cut comes first, so the mode's own step below already works from the new camera.
    if (cam.cutPending) camCut();
    switch (cam.mode) {
    case kCamTv1:
    case kCamTv2:
        updateTelevision();
        break;
    case kCamChase:
    case kCamRearChase:
        placeChase(cam.mode == kCamRearChase);
        break;
    case kCamSky:
        placeSky();
        break;
    case kCamBlimp:
        placeBlimp(!cam.blimpHeld);
        break;
    case kCamFlight:
        stepFlight();
        cam.viewAngle = kCamDefaultZoom;
        break;
    case kCamNearestTrack:
    case kCamNearestFixed:
        updateNearest();
        break;
    default:
        // The range camOnCar accepts reaches as far as kCamRearChase, which has its own case
        // above; placeOnCar needs a mode with a row in kOnCar.
        if (camOnCar(cam.mode)) placeOnCar();
        break;
    }
}

const CameraPose& camPose() {
    return cam.pose;
}
BinaryAngle camZoom() {
    return cam.viewAngle;
}
int32_t camKind() {
    return cam.kind;
}
bool camCutPending() {
    return cam.cutPending;
}
void camSetCutPending(bool pending) {
    cam.cutPending = pending;
}
int32_t camListCount() {
    return int32_t(camTrackScr().size());
}
bool camOnCar(int32_t mode) {
    return mode >= kCamRearWing && mode <= kCamRearChase;
}

// Stops at kCamLeftSide, a narrower range than camOnCar, because the offset comes from the table.
// On false the outputs are not written.
bool camOnCarOffset(int32_t mode, int32_t* x, int32_t* y, int32_t* z) {
    if (mode < kCamRearWing || mode > kCamLeftSide) return false;
    const OnCarCamera& c = kOnCar[size_t(mode - kCamRearWing)];
    *x = c.x;
    *y = c.y;
    *z = c.z;
    return true;
}

// Jumps there and ends any flight, which would otherwise overwrite the pose on the next update. A
// number out of range changes nothing.
void camSetCarViewpoint(int32_t n) {
    if (n < 0 || n >= kCamCarViewpoints) return;
    cam.flying = false;
    setPoseChannels(viewpointChannels(n));
    cam.viewpoint = n;
}

bool camIsCarViewpoint(int32_t n) {
    return cam.viewpoint == n;
}

void camMoveToCarViewpoint(int32_t n) {
    // Asking again for the goal of the current flight lets it run on. A different goal starts a
    // new flight from the present pose.
    if (n < 0 || n >= kCamCarViewpoints || (cam.flying && cam.flightTarget == n)) return;
    cam.flying = true;
    cam.progress = 0;
    cam.flightTarget = n;
    const Channels s = poseChannels();
    const Channels e = viewpointChannels(n);
    Channels m{};
    // Halving before adding keeps the sum within 32 bits.
    for (size_t i = 0; i < 3; ++i) m[i] = s[i] / 2 + e[i] / 2;
    // A plain average would not do for angles: 170 and -170 degrees average to 0, the opposite
    // direction.
    for (size_t i = 3; i < kChannels; ++i) m[i] = wrapHalfway(s[i], e[i]);
    // The middle point pushed out round the car.
    const int32_t bx = m[0] / 500, by = m[1] / 500, ez = m[2] / 500;
    const int64_t d = int64_t{bx} * bx + int64_t{by} * by;
    // f + 289 equals (ez + 17) squared, so den is the squared distance from a point 17 below the
    // origin. The offset from that point is scaled by num / den, and 17 * 500 = 8500 comes off the
    // height again. For bx = 100 with by and ez 0, num is 15436 and den 10289, which moves x from
    // 50000 to 75000.
    const int64_t f = int64_t{ez} * (ez + 34);
    const uint64_t g = uint64_t(80 * d + 81 * f + 23409);
    const int32_t num = ez + 17 * int32_t(fxSqrt64(uint32_t(g), uint32_t(g >> 32))) + 17;
    const int32_t den = int32_t(d + f + 289);
    m[0] = fxMulDiv(num, bx, den) * 500;
    m[1] = fxMulDiv(num, by, den) * 500;
    m[2] = fxMulDiv(num, ez + 17, den) * 500 - 8500;
    for (size_t i = 0; i < kChannels; ++i) {
        // Both halves share this tangent at the middle point, so the speed does not jump there.
        // The zero tangents at the outer ends let the flight start and stop gently.
        const int32_t tangent = wrapSub(e[i], m[i]);
        hermite(cam.segment[0], i, s[i], m[i], 0, tangent);
        hermite(cam.segment[1], i, m[i], e[i], tangent, 0);
    }
}

void camSetBlimpHold(bool held) { cam.blimpHeld = held; }

// Also marks the camera as fixed, which camCut relies on when it enters the flight mode.
void camResetZoom() {
    cam.viewAngle = kCamDefaultZoom;
    cam.kind = kCamKindFixed;
}
