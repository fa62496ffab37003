// The input back ends: the call layer of input.h and the system's devices.
//
// The system keyboard is a table of 256 atomic virtual-key bytes that the
// window's KeyEventFilter writes on the GUI thread and the tick dispatch reads
// on whichever thread runs it. A press is latched until the state is next
// read, so a key pressed and released between two reads is seen down once.
// The cursor is the last position Qt reported (or that we set); moving the
// real cursor is handed to the GUI thread, since Qt allows it nowhere else.
// Joysticks are SDL2's, opened on first use by device index and read after
// SDL_JoystickUpdate; a mutex keeps the SDL calls of two threads apart.
#include "platform/input/input.h"

#include <QCoreApplication>
#include <QCursor>
#include <QThread>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

class SystemDevices final : public InputDevices {
  public:
    bool keyboardState(uint8_t state[256]) override {
        for (size_t i = 0; i < keys.size(); ++i)
            state[i] = keys[i].load(std::memory_order_relaxed) |
                       (pressed[i].exchange(0, std::memory_order_relaxed) ? 0x80 : 0);
        return true;
    }

    InputPoint cursorPos() override {
        uint64_t packed = cursor.load();
        return {int32_t(uint32_t(packed >> 32)), int32_t(uint32_t(packed))};
    }

    void setCursorPos(InputPoint at) override {
        storeCursor(at);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        auto move = [at] { QCursor::setPos(at.x, at.y); };
        if (QThread::currentThread() == app->thread())
            move();
        else
            QMetaObject::invokeMethod(app, move, Qt::QueuedConnection);
    }

    InputRect desktopRect() override {
        std::lock_guard lock(desktopMutex);
        return desktop;
    }

    uint32_t joyNumDevs() override {
        std::lock_guard lock(sdlMutex);
        if (!startSdl()) return 0;
        SDL_JoystickUpdate();
        int n = SDL_NumJoysticks();
        return n <= 0 ? 0 : std::min<uint32_t>(uint32_t(n), kJoyMaxDevices);
    }

    uint32_t joyPosEx(uint32_t id, JoyInfoEx& out) override {
        std::lock_guard lock(sdlMutex);
        if (id >= kJoyMaxDevices) return JOYERR_PARMS;
        SDL_Joystick* joy = openJoystick(id);
        if (!joy) return JOYERR_UNPLUGGED;
        uint32_t* axes[6] = {&out.xpos, &out.ypos, &out.zpos, &out.rpos, &out.upos, &out.vpos};
        int numAxes = SDL_JoystickNumAxes(joy);
        for (int a = 0; a < 6; ++a) {
            int value = a < numAxes ? SDL_JoystickGetAxis(joy, a) : 0;
            *axes[a] = uint32_t(value + 32768);
        }
        out.buttons = 0;
        int numButtons = std::min(SDL_JoystickNumButtons(joy), 32);
        for (int b = 0; b < numButtons; ++b)
            if (SDL_JoystickGetButton(joy, b)) out.buttons |= 1u << b;
        return JOYERR_NOERROR;
    }

    uint32_t joyDevCaps(uint32_t id, JoyCaps& out) override {
        std::lock_guard lock(sdlMutex);
        if (id >= kJoyMaxDevices) return JOYERR_PARMS;
        SDL_Joystick* joy = openJoystick(id);
        if (!joy) return JOYERR_UNPLUGGED;
        out = JoyCaps{};
        const char* name = SDL_JoystickName(joy);
        std::strncpy(out.name, name ? name : "", sizeof out.name - 1);
        out.numAxes = uint32_t(std::clamp(SDL_JoystickNumAxes(joy), 0, 6));
        out.numButtons = uint32_t(std::clamp(SDL_JoystickNumButtons(joy), 0, 32));
        const uint32_t axisBits[4] = {JOYCAPS_HASZ, JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};
        for (uint32_t a = 2; a < out.numAxes; ++a) out.caps |= axisBits[a - 2];
        return JOYERR_NOERROR;
    }

    // One word, so that a reader never sees x of one position and y of another.
    void storeCursor(InputPoint at) { cursor.store(uint64_t(uint32_t(at.x)) << 32 | uint32_t(at.y)); }

    std::array<std::atomic<uint8_t>, 256> keys{};
    std::array<std::atomic<uint8_t>, 256> pressed{}; // pressed since the state was last read
    std::atomic<uint64_t> cursor{0};
    std::mutex desktopMutex;
    InputRect desktop{0, 0, 640, 480};

  private:
    bool startSdl() {
        if (!sdlStarted) {
            SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
            // SIGINT and SIGTERM keep ending the program: SDL would take
            // them as quit events that nothing here reads.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            sdlStarted = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
            // Readings are polled; queued joystick events would pile up
            // unread, since nothing here pumps SDL's event queue.
            if (sdlStarted) SDL_JoystickEventState(SDL_IGNORE);
        }
        return sdlStarted;
    }

    // The open joystick of slot id, or nullptr when nothing answers there.
    // A slot whose device went away is closed and opened again from the
    // device now at that index.
    SDL_Joystick* openJoystick(uint32_t id) {
        if (!startSdl()) return nullptr;
        SDL_JoystickUpdate();
        SDL_Joystick*& joy = open[id];
        if (joy && !SDL_JoystickGetAttached(joy)) {
            SDL_JoystickClose(joy);
            joy = nullptr;
        }
        if (!joy && int(id) < SDL_NumJoysticks()) joy = SDL_JoystickOpen(int(id));
        return joy;
    }

    std::mutex sdlMutex;
    bool sdlStarted = false;
    std::array<SDL_Joystick*, kJoyMaxDevices> open{};
};

SystemDevices& systemDevices() {
    static SystemDevices devices;
    return devices;
}

std::atomic<InputDevices*> current{nullptr};

InputDevices& devices() {
    InputDevices* d = current.load();
    return d ? *d : systemDevices();
}

} // namespace

void inputSetDevices(InputDevices* d) { current.store(d); }

bool inputGetKeyboardState(uint8_t state[256]) { return devices().keyboardState(state); }
InputPoint inputGetCursorPos() { return devices().cursorPos(); }
void inputSetCursorPos(InputPoint at) { devices().setCursorPos(at); }

InputRect inputDesktopRect() {
    InputRect r = devices().desktopRect();
    if (r.right <= r.left) r.right = r.left + 1;
    if (r.bottom <= r.top) r.bottom = r.top + 1;
    return r;
}

uint32_t joyGetNumDevs() { return devices().joyNumDevs(); }
uint32_t joyGetPosEx(uint32_t id, JoyInfoEx& out) { return devices().joyPosEx(id, out); }
uint32_t joyGetDevCaps(uint32_t id, JoyCaps& out) { return devices().joyDevCaps(id, out); }

void inputSystemKey(uint8_t vk, bool down) {
    if (vk == 0) return;
    SystemDevices& d = systemDevices();
    if (down) d.pressed[vk].store(1, std::memory_order_relaxed);
    d.keys[vk].store(down ? 0x80 : 0, std::memory_order_relaxed);
}

void inputSystemReleaseAll() {
    for (auto& k : systemDevices().keys) k.store(0, std::memory_order_relaxed);
    for (auto& k : systemDevices().pressed) k.store(0, std::memory_order_relaxed);
}

void inputSystemCursorMoved(InputPoint at) { systemDevices().storeCursor(at); }

void inputSystemDesktop(InputRect desktop) {
    std::lock_guard lock(systemDevices().desktopMutex);
    systemDevices().desktop = desktop;
}
