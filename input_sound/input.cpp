// INPUT - the game's own input state, built from the devices of
// platform/input.
//
// Keyboard. A table of 128 bytes indexed by PC set-1 scan code, each with a
// held bit (0x40) and a pressed-since-last-asked bit (0x80). keyScan, once per
// tick, reads the 256-byte virtual-key state, translates it through the US
// keyboard table below and sets or clears the bits; the queries clear the
// pressed bit as they read it. Keys that share a scan code (an arrow and its
// keypad twin, Insert and keypad 0, ...) count as one key: it stays held while
// any of them is down, so holding one never reads as repeated presses. Typed
// keys go into a 16-entry ring (15 usable) with BIOS-style extended codes
// through four character layers (plain, Shift, Ctrl, Alt). Alt+F4 reads as
// Escape. The window's key filter records key events as Qt delivers them, so
// no key or mouse message waits in a queue that the scan would have to drain.
//
// Mouse. Two buttons with the same held/pressed bits, from virtual keys 1 and
// 2; motion is measured against a centre point the cursor is put back to.
//
// Joysticks. joyProbe takes the device count and creates the reading array;
// the presence mask it sets always names the joysticks that answered in that
// probe (3 when only the first did), never one left from an earlier probe.
// joyRead refreshes the readings once per tick (a failing joystick keeps its
// last reading); joyButtonEdges derives press and release edges of "any
// button". Axis readings are scaled to -1024..1024 through the calibration
// table; a joystick number the probe did not find reads as 0.
//
// Threads. keyScan, joyRead and joyButtonEdges run in the tick dispatch on
// whichever thread runs it; the queries run on the main thread and in the
// physics step. The key bytes are atomic and cleared with fetch_and, so no
// press is lost between a scan and a query; the queue and the joystick state
// each sit behind a mutex. The mouse centre and position are used only by the
// mapping and the control prompt, which never run at the same time.
#include "input_sound/input.h"

#include "support/fxmath.h"
#include "support/tickhooks.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// --- Tables --------------------------------------------------------------

constexpr uint8_t kNoKey = 255;

struct VkScan {
    uint8_t vk;
    uint8_t scan;
};

// Keys that own their scan code: the reverse table is built from these.
constexpr VkScan kMainKeys[] = {
    {VK_ESCAPE, 1},     {'1', 2},           {'2', 3},         {'3', 4},
    {'4', 5},           {'5', 6},           {'6', 7},         {'7', 8},
    {'8', 9},           {'9', 10},          {'0', 11},        {VK_OEM_MINUS, 12},
    {VK_OEM_PLUS, 13},  {VK_BACK, 14},      {VK_TAB, 15},     {'Q', 16},
    {'W', 17},          {'E', 18},          {'R', 19},        {'T', 20},
    {'Y', 21},          {'U', 22},          {'I', 23},        {'O', 24},
    {'P', 25},          {VK_OEM_4, 26},     {VK_OEM_6, 27},   {VK_RETURN, 28},
    {VK_CONTROL, 29},   {'A', 30},          {'S', 31},        {'D', 32},
    {'F', 33},          {'G', 34},          {'H', 35},        {'J', 36},
    {'K', 37},          {'L', 38},          {VK_OEM_1, 39},   {VK_OEM_7, 40},
    {VK_OEM_3, 41},     {VK_SHIFT, 42},     {VK_OEM_5, 43},   {'Z', 44},
    {'X', 45},          {'C', 46},          {'V', 47},        {'B', 48},
    {'N', 49},          {'M', 50},          {VK_OEM_COMMA, 51}, {VK_OEM_PERIOD, 52},
    {VK_OEM_2, 53},     {VK_MULTIPLY, 55},  {VK_MENU, 56},    {VK_SPACE, 57},
    {VK_CAPITAL, 58},   {VK_F1, 59},        {VK_F1 + 1, 60},  {VK_F1 + 2, 61},
    {VK_F1 + 3, 62},    {VK_F1 + 4, 63},    {VK_F1 + 5, 64},  {VK_F1 + 6, 65},
    {VK_F1 + 7, 66},    {VK_F1 + 8, 67},    {VK_F1 + 9, 68},  {VK_NUMLOCK, 69},
    {VK_SCROLL, 70},    {VK_HOME, 71},      {VK_UP, 72},      {VK_PRIOR, 73},
    {VK_SUBTRACT, 74},  {VK_LEFT, 75},      {VK_RIGHT, 77},   {VK_ADD, 78},
    {VK_END, 79},       {VK_DOWN, 80},      {VK_NEXT, 81},    {VK_INSERT, 82},
    {VK_DELETE, 83},    {VK_F1 + 10, 87},   {VK_F1 + 11, 88},
};

// Keys that share the code of a key above: the keypad with Num Lock on, the
// Clear key (keypad 5 without Num Lock) and the keypad slash.
constexpr VkScan kSharedKeys[] = {
    {VK_NUMPAD0, 82},     {VK_NUMPAD0 + 1, 79}, {VK_NUMPAD0 + 2, 80}, {VK_NUMPAD0 + 3, 81},
    {VK_NUMPAD0 + 4, 75}, {VK_NUMPAD0 + 5, 76}, {VK_NUMPAD0 + 6, 77}, {VK_NUMPAD0 + 7, 71},
    {VK_NUMPAD0 + 8, 72}, {VK_NUMPAD0 + 9, 73}, {VK_DECIMAL, 83},     {VK_CLEAR, 69},
    {VK_DIVIDE, 53},
};

struct Tables {
    std::array<uint8_t, 256> vkToScan;
    std::array<uint8_t, 128> scanToVk;
    std::array<std::array<uint16_t, 128>, 4> layers; // plain, Shift, Ctrl, Alt
};

constexpr uint16_t kTypesNothing = 0xFFFF;
constexpr uint16_t kShiftMarker = 0xFFFE;
constexpr uint16_t kCtrlMarker = 0xFFFD;
constexpr uint16_t kAltMarker = 0xFFFC;
constexpr uint16_t kCapsLock = 0xFFFA;
constexpr uint16_t kCtrlC = 0xFFF8;

constexpr Tables buildTables() {
    Tables t{};
    t.vkToScan.fill(kNoKey);
    t.vkToScan[0] = t.vkToScan[254] = t.vkToScan[255] = 0;
    for (VkScan k : kMainKeys) {
        t.vkToScan[k.vk] = k.scan;
        t.scanToVk[k.scan] = k.vk;
    }
    for (VkScan k : kSharedKeys) t.vkToScan[k.vk] = k.scan;
    t.scanToVk[54] = VK_SHIFT;
    t.scanToVk[76] = VK_NUMPAD0 + 5;

    auto& plain = t.layers[0];
    plain.fill(kTypesNothing);
    const char* digits = "1234567890-=";
    for (int i = 0; i < 12; ++i) plain[2 + i] = uint16_t(digits[i]);
    const char* rows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int rowStart[3] = {16, 30, 44};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i) plain[rowStart[r] + i] = uint16_t(rows[r][i]);
    const int punct[9] = {26, 27, 39, 40, 41, 43, 51, 52, 53};
    const char* punctPlain = "[];'`\\,./";
    const char* punctShift = "{}:\"~|<>?";
    for (int i = 0; i < 9; ++i) plain[punct[i]] = uint16_t(punctPlain[i]);
    plain[1] = 27;
    plain[14] = 8;
    plain[15] = 9;
    plain[28] = 13;
    plain[29] = kCtrlMarker;
    plain[42] = plain[54] = kShiftMarker;
    plain[56] = kAltMarker;
    plain[55] = 0;
    plain[57] = 32;
    plain[58] = kCapsLock;
    for (int s : {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 71, 72, 73, 75, 76, 77, 79, 80, 81, 82,
                  87, 88})
        plain[s] = 0;
    plain[74] = '-';
    plain[78] = '+';
    plain[83] = 127;

    auto& shift = t.layers[1];
    auto& ctrl = t.layers[2];
    auto& alt = t.layers[3];
    shift = ctrl = alt = plain;
    const char* shiftedDigits = "!@#$%^&*()_+";
    for (int i = 0; i < 12; ++i) shift[2 + i] = uint16_t(shiftedDigits[i]);
    for (int i = 0; i < 9; ++i) shift[punct[i]] = uint16_t(punctShift[i]);
    shift[15] = 0;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i) {
            char c = rows[r][i];
            shift[rowStart[r] + i] = uint16_t(c - 'a' + 'A');
            ctrl[rowStart[r] + i] = c == 'c' ? kCtrlC : uint16_t(c - 'a' + 1);
        }
    for (int f = 0; f < 10; ++f) {
        shift[59 + f] = uint16_t((0x54 + f) << 8);
        ctrl[59 + f] = uint16_t((0x5E + f) << 8);
    }
    shift[87] = 0x8700;
    shift[88] = 0x8800;
    ctrl[87] = 0x8B00;
    ctrl[88] = 0x8C00;
    return t;
}

constexpr Tables kTables = buildTables();

constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

int layerOf(int modifiers) {
    if (modifiers & kAlt) return 3;
    if (modifiers & kCtrl) return 2;
    return modifiers & kShift ? 1 : 0;
}

int modifierOf(uint16_t code) {
    switch (code) {
    case kShiftMarker: return kShift;
    case kCtrlMarker: return kCtrl;
    case kAltMarker: return kAlt;
    default: return 0;
    }
}

// --- State ---------------------------------------------------------------

struct TypedKey {
    uint16_t code;
    uint16_t scan;
};

struct Keyboard {
    std::array<std::atomic<uint8_t>, 128> keys{};
    std::atomic<uint8_t> anyKey{0};
    std::atomic<int> modifiers{0};
    std::atomic<uint8_t> mouseLeft{0}, mouseRight{0};
    bool mouseLeftWasDown = false, mouseRightWasDown = false; // scan only

    std::mutex queueMutex;
    std::array<TypedKey, 16> queue{};
    uint8_t writeIndex = 0, readIndex = 0; // 4-bit ring indices
    uint8_t pendingExtended = 0;
};

struct Mouse {
    InputPoint centre{};
    InputPoint last{};
};

struct Joysticks {
    std::mutex mutex;
    std::vector<JoyInfoEx> readings; // one per device, from joyProbe
    int presence = kJoy1X | kJoy1Y;
    int calls = 0;
    JoyCalibration calibration = joyDefaultCalibration();
    std::atomic<int> current{0}, previous{0}, pressed{0}, released{0};
};

Keyboard keyboard;
Mouse mouse;
Joysticks joysticks;

void clearQueue() {
    std::lock_guard lock(keyboard.queueMutex);
    keyboard.writeIndex = keyboard.readIndex = 0;
    keyboard.pendingExtended = 0;
}

void queueKey(uint16_t code, uint8_t scan) {
    std::lock_guard lock(keyboard.queueMutex);
    uint8_t next = (keyboard.writeIndex + 1) & 15;
    if (next == keyboard.readIndex) return; // full: the key is dropped
    keyboard.queue[keyboard.writeIndex] = {code, scan};
    keyboard.writeIndex = next;
}

bool validScan(int32_t scanCode) { return scanCode >= 0 && scanCode < 128; }

int takePressed(int32_t scanCode) {
    return keyboard.keys[scanCode].fetch_and(uint8_t(~kKeyPressedSince)) & kKeyPressedSince ? 1 : 0;
}

void scanMouseButton(std::atomic<uint8_t>& button, bool& wasDown, bool down) {
    if (down)
        button.fetch_or(wasDown ? kKeyHeld : uint8_t(kKeyHeld | kKeyPressedSince));
    else
        button.fetch_and(uint8_t(~kKeyHeld));
    wasDown = down;
}

// Raw reading d through lo / centre / hi, compared as signed values. The
// products and spans are 64-bit, so any calibration read from a file scales
// without overflow; the quotient is at most 1024 in magnitude.
int32_t scaleAxis(int32_t d, int32_t lo, int32_t c, int32_t hi) {
    if (d < lo) return -1024;
    if (d > hi) return 1024;
    int64_t span = d <= c ? int64_t(c) - lo : int64_t(hi) - c;
    if (span == 0) span = 1;
    return int32_t(1024 * (int64_t(d) - c) / span);
}

} // namespace

// --- Keyboard ------------------------------------------------------------

void keyScan() {
    uint8_t vk[256];
    if (!inputGetKeyboardState(vk)) return;
    auto down = [&](int v) { return (vk[v] & 0x80) != 0; };

    scanMouseButton(keyboard.mouseLeft, keyboard.mouseLeftWasDown, down(VK_LBUTTON));
    scanMouseButton(keyboard.mouseRight, keyboard.mouseRightWasDown, down(VK_RBUTTON));

    if (down(VK_MENU) && down(VK_F1 + 3)) { // Alt+F4 acts as Escape
        vk[VK_MENU] = vk[VK_F1 + 3] = 0;
        vk[VK_ESCAPE] = 0x80;
    }

    std::array<bool, 256> codeDown{};
    for (int v = 0; v < 256; ++v)
        if (down(v)) codeDown[kTables.vkToScan[v]] = true;

    for (int s = 0; s < 128; ++s) {
        if (!(keyboard.keys[s].load() & kKeyHeld) || codeDown[s]) continue;
        keyboard.keys[s].fetch_and(uint8_t(~kKeyHeld));
        if (int m = modifierOf(kTables.layers[0][s])) keyboard.modifiers.fetch_and(~m);
    }

    for (int v = 0; v < 256; ++v) {
        if (!down(v)) continue;
        uint8_t s = kTables.vkToScan[v];
        if (s >= 96 || (keyboard.keys[s].load() & kKeyHeld)) continue;
        uint16_t code = kTables.layers[layerOf(keyboard.modifiers.load())][s];
        if (int m = modifierOf(code))
            keyboard.modifiers.fetch_or(m);
        else if (code != kTypesNothing)
            queueKey(code > 255 ? code : uint16_t(code | s << 8), s);
        keyboard.keys[s].fetch_or(kKeyHeld | kKeyPressedSince);
        keyboard.anyKey.store(1);
    }
}

int keyIsDown(int32_t scanCode) {
    return validScan(scanCode) ? keyboard.keys[scanCode].load() & kKeyHeld : 0;
}

int keyWasPressed(int32_t scanCode) { return validScan(scanCode) ? takePressed(scanCode) : 0; }

int keyFunctionKey() {
    for (int s = SC_F1; s < SC_F1 + 10; ++s)
        if (takePressed(s)) return s - SC_F1 + 1;
    return 0;
}

int keyFirstPressed() {
    for (int s = 0; s < 128; ++s)
        if (takePressed(s)) return s;
    return -1;
}

int keyAnyPressed() { return keyboard.anyKey.exchange(0); }

void keyFlush() {
    for (auto& k : keyboard.keys) k.fetch_and(uint8_t(~kKeyPressedSince));
    keyboard.anyKey.store(0);
    clearQueue();
}

void keyReset() {
    for (auto& k : keyboard.keys) k.store(0);
    keyboard.anyKey.store(0);
    keyboard.modifiers.store(0);
    clearQueue();
}

void inputReset() { keyReset(); }

int keyCharPending() {
    std::lock_guard lock(keyboard.queueMutex);
    return keyboard.writeIndex != keyboard.readIndex || keyboard.pendingExtended != 0;
}

int keyGetChar() {
    std::lock_guard lock(keyboard.queueMutex);
    if (keyboard.pendingExtended) {
        int code = keyboard.pendingExtended;
        keyboard.pendingExtended = 0;
        return code;
    }
    if (keyboard.writeIndex == keyboard.readIndex) return 0;
    uint16_t code = keyboard.queue[keyboard.readIndex].code;
    keyboard.readIndex = (keyboard.readIndex + 1) & 15;
    if ((code & 0xFF) == 0) keyboard.pendingExtended = uint8_t(code >> 8);
    return code & 0xFF;
}

int keyModifiers() { return keyboard.modifiers.load(); }

// --- Mouse ---------------------------------------------------------------

int mousePresent() { return 1; }
int mouseButtonCount() { return 2; }

int mouseButtonDown(int button) {
    switch (button) {
    case 1: return keyboard.mouseLeft.load() & kKeyHeld ? 1 : 0;
    case 2: return keyboard.mouseRight.load() & kKeyHeld ? 1 : 0;
    default: return 2;
    }
}

int mouseAnyPressed() {
    uint8_t left = keyboard.mouseLeft.fetch_and(uint8_t(~kKeyPressedSince));
    uint8_t right = keyboard.mouseRight.fetch_and(uint8_t(~kKeyPressedSince));
    return (left | right) & kKeyPressedSince ? 1 : 0;
}

void mouseCentre() {
    InputRect r = inputDesktopRect();
    mouse.centre = {int32_t((int64_t(r.left) + r.right) / 2), int32_t((int64_t(r.top) + r.bottom) / 2)};
    mouse.last = mouse.centre;
    inputSetCursorPos(mouse.centre);
}

void mouseRelative(int32_t* x, int32_t* y) {
    InputPoint p = inputGetCursorPos();
    int32_t dx = p.x - mouse.last.x;
    int32_t dy = p.y - mouse.last.y;
    inputSetCursorPos(mouse.centre);
    mouse.last = mouse.centre;
    InputRect r = inputDesktopRect();
    *x = fxMulDiv(dx, 2048, r.right - r.left);
    *y = fxMulDiv(dy, 2048, r.bottom - r.top);
}

// --- Joysticks -----------------------------------------------------------

JoyCalibration joyDefaultCalibration() {
    JoyCalibration t{};
    for (auto& axis : t.axes)
        for (uint32_t j = 0; j < kJoyMaxDevices; ++j) {
            axis.minimum[j] = 0;
            axis.centre[j] = 32768;
            axis.maximum[j] = 65535;
        }
    return t;
}

JoyCalibration joyGetCalibration() {
    std::lock_guard lock(joysticks.mutex);
    return joysticks.calibration;
}

void joySetCalibration(const JoyCalibration& table) {
    std::lock_guard lock(joysticks.mutex);
    joysticks.calibration = table;
}

int joyProbe() {
    std::lock_guard lock(joysticks.mutex);
    uint32_t count = std::min(joyGetNumDevs(), kJoyMaxDevices);
    joysticks.readings.assign(count, JoyInfoEx{});
    if (count == 0) {
        joysticks.presence = 0;
        return 0;
    }
    bool answers[2];
    for (uint32_t id = 0; id < 2; ++id) {
        JoyInfoEx info;
        answers[id] = joyGetPosEx(id, info) == JOYERR_NOERROR;
        if (answers[id] && id < count) joysticks.readings[id] = info;
    }
    if (answers[0] && answers[1]) {
        joysticks.presence = kJoy1X | kJoy1Y | kJoy2X | kJoy2Y;
        return 4;
    }
    if (answers[0] || answers[1]) {
        joysticks.presence = answers[0] ? kJoy1X | kJoy1Y : kJoy2X | kJoy2Y;
        return 2;
    }
    joysticks.presence = 0;
    return 0;
}

int joyPresent(int bits) {
    std::lock_guard lock(joysticks.mutex);
    return joysticks.presence & bits;
}

uint32_t joyDeviceCount() {
    std::lock_guard lock(joysticks.mutex);
    return uint32_t(joysticks.readings.size());
}

uint32_t joyRead() {
    uint32_t result = JOYERR_NOERROR;
    {
        std::lock_guard lock(joysticks.mutex);
        for (uint32_t id = 0; id < joysticks.readings.size(); ++id) {
            JoyInfoEx info;
            result = joyGetPosEx(id, info);
            if (result == JOYERR_NOERROR) joysticks.readings[id] = info;
        }
        if (++joysticks.calls < 30) return result;
        joysticks.calls = 0;
    }
    // Putting the cursor where it is counts as user activity: the screen
    // saver stays off while only the joystick is used.
    inputSetCursorPos(inputGetCursorPos());
    return result;
}

int joyButtons() {
    std::lock_guard lock(joysticks.mutex);
    for (const JoyInfoEx& r : joysticks.readings)
        if (r.buttons) return 1;
    return 0;
}

int joyButtonEdges() {
    int now = joyButtons();
    int old = joysticks.previous.load();
    joysticks.pressed.store(now & ~old);
    joysticks.released.store(old & ~now);
    joysticks.previous.store(now);
    joysticks.current.store(now);
    return now;
}

void joySettleButtons() {
    do joyButtonEdges();
    while (joysticks.pressed.load() || joysticks.released.load());
}

int joyPoll(int32_t) {
    joyRead();
    joyButtonEdges();
    return joysticks.current.load();
}

int joyButtonState() { return joysticks.current.load(); }
int joyButtonsPressed() { return joysticks.pressed.load(); }
int joyButtonsReleased() { return joysticks.released.load(); }

int32_t joyInputValue(int32_t kind, int32_t joystick, int32_t n) {
    std::lock_guard lock(joysticks.mutex);
    if (joystick < 0 || uint32_t(joystick) >= joysticks.readings.size()) return 0;
    const JoyInfoEx& r = joysticks.readings[joystick];
    if (kind == kJoyValueAxis) {
        if (n < 1 || n > 6) return 0;
        const uint32_t raw[6] = {r.xpos, r.ypos, r.zpos, r.rpos, r.upos, r.vpos};
        const JoyCalibration::Axis& a = joysticks.calibration.axes[n - 1];
        return scaleAxis(int32_t(raw[n - 1]), a.minimum[joystick], a.centre[joystick],
                         a.maximum[joystick]);
    }
    if (kind == kJoyValueButton) return n >= 1 && n <= 32 && (r.buttons >> (n - 1) & 1) ? 1 : 0;
    return 0;
}

void inputFillTickHooks(TickHooks& hooks) {
    hooks.keyScan = keyScan;
    hooks.joyRead = [] { joyRead(); };
    hooks.joyButtonEdges = [] { joyButtonEdges(); };
}

void inputResetState() {
    keyReset();
    keyboard.mouseLeft.store(0);
    keyboard.mouseRight.store(0);
    keyboard.mouseLeftWasDown = keyboard.mouseRightWasDown = false;
    mouse = Mouse{};
    std::lock_guard lock(joysticks.mutex);
    joysticks.readings.clear();
    joysticks.presence = kJoy1X | kJoy1Y;
    joysticks.calls = 0;
    joysticks.calibration = joyDefaultCalibration();
    joysticks.current.store(0);
    joysticks.previous.store(0);
    joysticks.pressed.store(0);
    joysticks.released.store(0);
}
