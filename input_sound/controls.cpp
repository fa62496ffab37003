// CONTROLS - the player's control assignment and the per-step mapping.
//
// One current ControlsRecord for the program: six bindings (Steering,
// Acceleration, Braking, Shift Up, Shift Down, Reverse) and the linear
// steering switch. ctrlPrepareMapping derives the mapping flags when a
// session is set up; ctrlReadDriverInputs then reads every bound device once
// per world step into DriverInputs: keys and buttons give 0 or full scale,
// axes are scaled to 1024 with the binding's direction and a dead zone, the
// shift controls are one-shot, and braking assistance limits the throttle and
// adds brake so that the car keeps to the driving lines' speed.
//
// Detection serves the Set Controls prompt: it notes the rest position of
// every axis, then reports the first key, mouse or joystick input that moves
// clearly away from it. For Steering (left, then right) each movement stores
// the device and reads its direction by which of the two it was, so either
// movement alone gives the same inversion; buttons cannot steer and are not
// taken for it. A button bound to another control stores 0 as its direction,
// so two controls on one button always show as a conflict.
//
// Threads: the mapping runs in the physics step, detection and the record
// copies on the main thread while no race runs; nothing here is shared
// between them at the same time.
#include "input_sound/controls.h"

#include "input_sound/input.h"
#include "support/fxmath.h"
#include "support/wrap.h"

#include <algorithm>
#include <cstdlib>

namespace {

ControlsRecord initialRecord() {
    ControlsRecord r = ctrlDefaultRecord();
    r.linearSteering = 1;
    return r;
}

struct Detection {
    int32_t firstKey = 0;
    int32_t secondKey = 0;
    int32_t direction = 0;
    int32_t axisRest[kJoyMaxDevices][6] = {};
};

struct State {
    ControlsRecord record = initialRecord();
    bool mouseNeeded = false;
    bool digital[kControlCount] = {};
    DriverInputs inputs;
    Detection detection;
};

State state;

bool isAxisKind(int32_t kind) {
    return kind == kBindMouseX || kind == kBindMouseY || kind == kBindJoyAxis;
}

struct MouseReading {
    int32_t x = 0;
    int32_t y = 0;
    int buttons = 0; // bit 0 left, bit 1 right
};

int32_t axisValue(const ControlBinding& b, const MouseReading& m) {
    switch (b.kind) {
    case kBindMouseX: return m.x;
    case kBindMouseY: return m.y;
    case kBindJoyAxis: return joyInputValue(kJoyValueAxis, b.joystick, b.axisOrButton);
    default: return 0;
    }
}

// Acceleration, Braking and Reverse: full scale from a key or button, or one
// half of an axis.
int32_t pedalValue(const ControlBinding& b, const MouseReading& m) {
    if (!isAxisKind(b.kind)) {
        bool on = false;
        switch (b.kind) {
        case kBindKey: on = keyIsDown(b.keyOrDirection); break;
        case kBindMouseButton1: on = m.buttons & 1; break;
        case kBindMouseButton2: on = m.buttons & 2; break;
        case kBindJoyButton:
            on = joyInputValue(kJoyValueButton, b.joystick, b.axisOrButton) & 1;
            break;
        default: break;
        }
        return on ? 1024 : 0;
    }
    int32_t v = axisValue(b, m);
    if (b.keyOrDirection == 0) return v <= 0 ? wrapNeg(v) : 0;
    return v < 0 ? 0 : v;
}

// A shift control: 1 while its input is on.
int32_t shiftValue(const ControlBinding& b, const MouseReading& m) {
    int32_t v = 0;
    switch (b.kind) {
    case kBindKey: v = keyWasPressed(b.keyOrDirection); break;
    case kBindMouseButton1: v = m.buttons & 1; break;
    case kBindMouseButton2: v = (m.buttons >> 1) & 1; break;
    case kBindJoyButton: v = joyInputValue(kJoyValueButton, b.joystick, b.axisOrButton) & 1; break;
    default: v = axisValue(b, m); break;
    }
    if (!isAxisKind(b.kind)) return v;
    if (b.keyOrDirection == 0) return v <= 0 && wrapNeg(v) > 500 ? 1 : 0;
    return v > 500 ? 1 : 0;
}

// Reports a press once: nothing more until the control has been seen off.
int32_t oneShot(int32_t value, int32_t& released) {
    if (value == 0) {
        released = 1;
        return 0;
    }
    if (!released) return 0;
    released = 0;
    return 1;
}

// The driving lines' speed at the car's lateral position: line 3 in the pit
// zone, else between the two of lines 0-2 around the car, falling off
// beyond the outer ones.
int32_t assistTargetSpeed(const ControlsRaceState& race) {
    if (race.inPitZone) return race.lines[3].speed;
    DrivingLineSample s[3] = {race.lines[0], race.lines[1], race.lines[2]};
    std::stable_sort(s, s + 3, [](const DrivingLineSample& a, const DrivingLineSample& b) {
        return a.lateral < b.lateral;
    });
    const int32_t x = race.carLateral;
    if (x < s[0].lateral) return s[0].speed - fxMulDiv(5860, s[0].lateral - x, 60000);
    if (x >= s[2].lateral) return s[2].speed - fxMulDiv(5860, x - s[2].lateral, 60000);
    const DrivingLineSample& lo = x < s[1].lateral ? s[0] : s[1];
    const DrivingLineSample& hi = x < s[1].lateral ? s[1] : s[2];
    int32_t t = fxMulDiv(1 << 30, x - lo.lateral, hi.lateral - lo.lateral + 1);
    return lo.speed + fxMul30(t, hi.speed - lo.speed);
}

void brakingAssist(const ControlsRaceState& race, int32_t& throttle, int32_t& brake) {
    DriverInputs& in = state.inputs;
    int32_t target = assistTargetSpeed(race);
    // The ratio in 64 bits: a fast car over a slow target stays a large ratio.
    int64_t r = target < 11720 ? 96999 : int64_t(100000) * race.carSpeed / target;
    int32_t assistBrake = 0;
    if (r > 105000) {
        assistBrake = 1024;
        in.throttleLimit = 0;
    } else if (r < 97000) {
        in.throttleLimit = 1024;
    } else {
        in.throttleLimit = fxMulDiv(2048, int32_t(105000 - r), 8000) - 1024;
        if (in.throttleLimit < 0) {
            assistBrake = -in.throttleLimit;
            in.throttleLimit = 0;
        }
    }
    throttle = std::min(throttle, in.throttleLimit);
    brake = std::max(brake, assistBrake);
    in.assistActive = 1;

    int32_t p = throttle - brake;
    int32_t& smoothed = in.smoothedPedal;
    if (std::abs(smoothed - p) < 256)
        smoothed = p;
    else
        smoothed += smoothed < p ? 256 : -256;
    throttle = smoothed > 0 ? smoothed : 0;
    brake = smoothed < 0 ? -smoothed : 0;
}

bool sameDevice(const ControlBinding& a, const ControlBinding& b) {
    if ((a.kind == kBindJoyAxis && b.kind == kBindJoyAxis) ||
        (a.kind == kBindJoyButton && b.kind == kBindJoyButton))
        return a.joystick == b.joystick && a.axisOrButton == b.axisOrButton;
    return a.kind == b.kind;
}

// Scan codes that may be bound: keys that no race key or menu letter uses.
constexpr bool bindableScan(int32_t s) {
    return (s >= 12 && s <= 15) || s == 18 || (s >= 20 && s <= 24) || s == 26 || s == 27 ||
           s == 29 || s == 31 || s == 33 || s == 34 || (s >= 36 && s <= 47) || s == 49 ||
           s == 50 || (s >= 53 && s <= 56) || (s >= 69 && s <= 83) || s == 97 || s == 99 ||
           (s >= 102 && s <= 111);
}

enum class Detected { Nothing, Cancel, Key, MouseButton1, MouseButton2, MouseX, MouseY,
                      JoyButton, JoyAxis };

struct Hit {
    Detected what = Detected::Nothing;
    int32_t joystick = 0;
    int32_t number = 0; // axis or button
};

Hit pollDetection(int remaining) {
    Detection& d = state.detection;
    if (keyAnyPressed()) {
        int32_t key = keyFirstPressed();
        keyFlush();
        if (key == SC_ESC) return {Detected::Cancel};
        if (!ctrlKeyBindable(key)) return {};
        (remaining == 2 ? d.firstKey : d.secondKey) = key;
        return {Detected::Key};
    }
    if (mouseButtonDown(1) == 1) return {Detected::MouseButton1};
    if (mouseButtonDown(2) == 1) return {Detected::MouseButton2};

    constexpr int32_t kMouseThreshold = 204; // 20 percent of 1024
    int32_t x, y;
    mouseRelative(&x, &y);
    if (x < -kMouseThreshold || x > kMouseThreshold) {
        d.direction = x > 0;
        return {Detected::MouseX};
    }
    if (y < -kMouseThreshold || y > kMouseThreshold) {
        d.direction = y > 0;
        return {Detected::MouseY};
    }

    const uint32_t count = joyDeviceCount();
    if (count == 0) return {};
    joyPoll(0);
    for (uint32_t j = 0; j < count; ++j)
        for (int32_t b = 1; b <= 6; ++b)
            if (joyInputValue(kJoyValueButton, int32_t(j), b)) {
                joySettleButtons();
                return {Detected::JoyButton, int32_t(j), b};
            }

    // Axes only once the first joystick has a usable calibrated range.
    const JoyCalibration cal = joyGetCalibration();
    const int32_t lo = cal.axes[0].minimum[0], hi = cal.axes[0].maximum[0];
    if (!(hi / 5 < int64_t(hi) - lo - 2)) return {};
    for (uint32_t j = 0; j < count; ++j)
        for (int32_t a = 1; a <= 6; ++a) {
            int32_t v = joyInputValue(kJoyValueAxis, int32_t(j), a) + 1024;
            int32_t rest = d.axisRest[j][a - 1] + 1024;
            if (v < fxMulDiv(rest, 80, 100))
                d.direction = 0;
            else if (fxMulDiv(rest, 120, 100) < v)
                d.direction = 1;
            else
                continue;
            joySettleButtons();
            return {Detected::JoyAxis, int32_t(j), a};
        }
    return {};
}

int32_t kindOf(Detected what) {
    switch (what) {
    case Detected::MouseButton1: return kBindMouseButton1;
    case Detected::MouseButton2: return kBindMouseButton2;
    case Detected::MouseX: return kBindMouseX;
    case Detected::MouseY: return kBindMouseY;
    case Detected::JoyButton: return kBindJoyButton;
    case Detected::JoyAxis: return kBindJoyAxis;
    default: return kBindKey;
    }
}

} // namespace

ControlsRecord ctrlDefaultRecord() {
    ControlsRecord r;
    r.bindings[kSteering] = {kBindJoyAxis, 0, 1, 0, 0};
    r.bindings[kAcceleration] = {kBindJoyButton, 0, 1, 0, 0};
    r.bindings[kBraking] = {kBindJoyButton, 0, 2, 0, 0};
    r.bindings[kShiftUp] = {kBindKey, 0, 0, SC_UP, 0};
    r.bindings[kShiftDown] = {kBindKey, 0, 0, SC_DOWN, 0};
    r.bindings[kReverse] = {kBindJoyAxis, 0, 2, 1, 0};
    r.linearSteering = 0;
    return r;
}

void ctrlCopyRecordOut(ControlsRecord& out) { out = state.record; }
void ctrlCopyRecordIn(const ControlsRecord& in) { state.record = in; }

void ctrlPrepareMapping() {
    state.mouseNeeded = false;
    for (int c = 0; c < kControlCount; ++c) {
        int32_t kind = state.record.bindings[c].kind;
        if (kind >= kBindMouseX && kind <= kBindMouseButton2) state.mouseNeeded = true;
        state.digital[c] = kind != kBindMouseX && kind != kBindMouseY && kind != kBindJoyAxis;
    }
}

int ctrlMouseNeeded() { return state.mouseNeeded; }

int ctrlIsDigital(Control control) {
    return control >= 0 && control < kControlCount && state.digital[control];
}

void ctrlReadDriverInputs(const ControlsRaceState& race) {
    const ControlBinding* b = state.record.bindings;
    DriverInputs& in = state.inputs;
    MouseReading m;
    if (state.mouseNeeded) {
        mouseRelative(&m.x, &m.y);
        if (mouseButtonDown(1) == 1) m.buttons |= 1;
        if (mouseButtonDown(2) == 1) m.buttons |= 2;
    }

    int32_t steering;
    if (state.digital[kSteering]) {
        steering = (keyIsDown(b[kSteering].keyOrDirection) ? -1024 : 0) +
                   (keyIsDown(b[kSteering].secondKey) ? 1024 : 0);
    } else {
        steering = axisValue(b[kSteering], m);
        if (b[kSteering].keyOrDirection == 1) steering = wrapNeg(steering);
    }

    int32_t throttle = pedalValue(b[kAcceleration], m);
    if (throttle < 50) throttle = 0;
    in.throttleGain = 700;
    int32_t brake = pedalValue(b[kBraking], m);
    if (brake < 50) brake = 0;
    in.brakeGain = 900;
    int32_t reverse = pedalValue(b[kReverse], m);

    if (race.autoShift) {
        in.shiftUp = in.shiftDown = -1;
    } else {
        in.shiftUp = oneShot(shiftValue(b[kShiftUp], m), in.shiftUpReleased);
        in.shiftDown = oneShot(shiftValue(b[kShiftDown], m), in.shiftDownReleased);
    }

    in.throttleLimit = 0;
    in.assistActive = 0;
    if (race.pitSpeedHold || (race.brakingAssist && (!race.speedway || race.inPitZone)))
        brakingAssist(race, throttle, brake);

    in.steerFromKeys = state.digital[kSteering];
    in.throttleFromKey = state.digital[kAcceleration];
    in.brakeFromKey = state.digital[kBraking];
    in.linearSteering = state.record.linearSteering;
    in.steerByPosition = b[kSteering].kind == kBindMouseX || b[kSteering].kind == kBindMouseY;
    in.steering = steering;
    in.throttle = throttle;
    in.brake = brake;
    in.reverse = reverse;
    if (in.holdCounter > 0) --in.holdCounter;
}

void ctrlNeutralInputs() {
    DriverInputs& in = state.inputs;
    in.steering = 0;
    in.throttle = 0;
    in.brake = 1024;
    in.reverse = 0;
    in.throttleLimit = 0;
    in.assistActive = 0;
    in.holdCounter = 2;
}

const DriverInputs& ctrlDriverInputs() { return state.inputs; }

int ControlsConflict(const ControlsRecord& record) {
    const ControlBinding* b = record.bindings;
    if (b[kSteering].kind == kBindKey && b[kSteering].keyOrDirection == b[kSteering].secondKey)
        return 1;
    auto values = [&](int c, int32_t out[2]) {
        out[0] = b[c].keyOrDirection;
        out[1] = b[c].secondKey;
        return c == kSteering ? 2 : 1;
    };
    for (int i = 0; i < kControlCount; ++i)
        for (int j = 0; j < kControlCount; ++j) {
            if (i == j || !sameDevice(b[i], b[j])) continue;
            int32_t own[2], other[2];
            int nOwn = values(i, own), nOther = values(j, other);
            for (int a = 0; a < nOwn; ++a)
                for (int o = 0; o < nOther; ++o)
                    if (own[a] == other[o]) return 1;
        }
    return 0;
}

int ctrlKeyBindable(int32_t scanCode) { return bindableScan(scanCode) ? 1 : 0; }

int DetectControlStart(int32_t control) {
    keyFlush();
    joyPoll(0);
    const uint32_t count = joyDeviceCount();
    for (uint32_t j = 0; j < count; ++j)
        for (int32_t a = 1; a <= 6; ++a)
            state.detection.axisRest[j][a - 1] = joyInputValue(kJoyValueAxis, int32_t(j), a);
    mouseCentre();
    int32_t x, y;
    mouseRelative(&x, &y);
    return control == kSteering ? 2 : 1;
}

int DetectControlInput(int32_t control, int remaining, ControlBinding& binding) {
    if (remaining <= 0) return 0;
    const Hit hit = pollDetection(remaining);
    const Detection& d = state.detection;
    const bool steering = control == kSteering;
    switch (hit.what) {
    case Detected::Nothing: return remaining;
    case Detected::Cancel: return 0;
    case Detected::MouseButton1:
    case Detected::MouseButton2:
    case Detected::JoyButton:
        if (steering) return remaining;
        state.detection.direction = 0; // a button has no half
        break;
    default: break;
    }

    binding.kind = kindOf(hit.what);
    if (hit.what == Detected::JoyAxis || hit.what == Detected::JoyButton) {
        binding.joystick = hit.joystick;
        binding.axisOrButton = hit.number;
    }
    if (!steering) {
        binding.keyOrDirection = hit.what == Detected::Key ? d.secondKey : d.direction;
    } else if (hit.what == Detected::Key) {
        if (remaining == 1) {
            binding.keyOrDirection = d.firstKey;
            binding.secondKey = d.secondKey;
        }
    } else {
        // Steering left moves towards negative values on a stick read as is:
        // inverted when the left movement went positive or the right one
        // negative.
        binding.keyOrDirection = remaining == 2 ? d.direction : 1 - d.direction;
        binding.secondKey = 1 - binding.keyOrDirection;
    }
    return remaining - 1;
}

void textFixDegreeSign(char* text) {
    for (; *text; ++text)
        if (uint8_t(*text) == 0x83) *text = char(0xB0);
}

void ctrlResetState() { state = State{}; }
