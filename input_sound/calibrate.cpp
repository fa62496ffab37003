/*
 * Collects the range and centre of a joystick's axes from successive readings. calibBegin marks
 * the axes present and empties their ranges, calibTrack widens them with each reading,
 * calibTakeCentre records a resting position, and calibStore copies the result into one joystick's
 * place in the table. The caller holds the state between calls.
 */
#include "input_sound/calibrate.h"

namespace {

// As a starting lowest it gives way to any smaller reading; stored as int32 it becomes -1.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kCapsBits[kCalibAxes] = {0, 0, JOYCAPS_HASZ, JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};

bool present(const AxisCalibration& axes, int a) { return axes.present & (1u << a); }

} // namespace

AxisCalibration calibBegin(uint32_t caps) {
    AxisCalibration axes;
    for (int a = 0; a < kCalibAxes; ++a) {
        // X and Y have no capability bit and count as present on every joystick.
        if (a < 2 || (caps & kCapsBits[a])) axes.present |= 1u << a;
        axes.lowest[a] = kNone;
        axes.highest[a] = 0;
        axes.centre[a] = kNone;
    }
    return axes;
}

uint32_t calibAxisValue(const JoyInfoEx& r, int a) {
    const uint32_t values[kCalibAxes] = {r.xpos, r.ypos, r.zpos, r.rpos, r.upos, r.vpos};
    return values[a];
}

uint32_t calibTrack(AxisCalibration& axes, const JoyInfoEx& reading) {
    uint32_t grew = 0;
    for (int a = 0; a < kCalibAxes; ++a) {
        if (!present(axes, a)) continue;
        const uint32_t r = calibAxisValue(reading, a);
        if (r < axes.lowest[a]) {
            axes.lowest[a] = r;
            grew |= 1u << a;
        }
        // Not an else: a first reading of 500 must set both lowest and highest.
        if (r > axes.highest[a]) {
            axes.highest[a] = r;
            grew |= 1u << a;
        }
    }
    return grew;
}

void calibTakeCentre(AxisCalibration& axes, const JoyInfoEx& reading) {
    for (int a = 0; a < kCalibAxes; ++a)
        if (present(axes, a)) axes.centre[a] = calibAxisValue(reading, a);
}

void calibStore(const AxisCalibration& axes, uint32_t joystick, JoyCalibration& table) {
    if (joystick >= kJoyMaxDevices) return;
    for (int a = 0; a < kCalibAxes; ++a) {
        const bool has = present(axes, a);
        // An absent axis is stored as -1, -1 and 0, whatever the readings held.
        table.axes[a].minimum[joystick] = int32_t(has ? axes.lowest[a] : kNone);
        table.axes[a].centre[joystick] = int32_t(has ? axes.centre[a] : kNone);
        table.axes[a].maximum[joystick] = int32_t(has ? axes.highest[a] : 0);
    }
}
