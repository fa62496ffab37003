// The logo demo's program and timeline (see logo.h).
//
// Timeline, in animation seconds t (starting at -0.01, each pass adding the
// time since the last, from timer slot 0): the first pass with t > 0 fades
// the screen in; 0-1.5 s the camera flies along its path, objects 1-3
// brighten and object 3 slides in along x; at the first callback with
// t >= 1.5 the polygon styles switch and objects 4 and 5 appear; past 1.55 s
// object 3 sits at the origin and object 4 spins; up to 3.25 s every pass
// renders and presents; 3.25-3.5 s the picture washes to white by palette;
// in the first pass past 3.5 s the logo picture is copied into both buffers;
// 3.5-4.5 s a palette blend reveals it; past 5.0 s the ramp is loaded, the
// screen fades out and the demo ends. All state is this file's, set afresh
// by each run; one thread.
#include "vdemo/logo.h"

#include "platform/vlib/vlib.h"
#include "vdemo/display.h"
#include "vdemo/engine.h"
#include "vdemo/instance.h"
#include "vdemo/mas.h"
#include "vdemo/palette.h"
#include "vdemo/picture.h"
#include "vdemo/render.h"
#include "vdemo/scene.h"
#include "vdemo/view.h"

#include <cmath>
#include <cstring>

namespace {

struct Path {
    float start[3];
    float rate[3];
};

constexpr Path kPosition = {{6.689f, -619.721f, 213.357f}, {0.2893f, 434.689f, 1065.446f}};
constexpr Path kAngles = {{-1.2209827f, 3.1417792f, 3.1417792f}, {0.81431f, 0.0f, -2.094f}};
constexpr float kAimStart[3] = {-6.688877f, 53.02293f, -6.565567f};
constexpr float kAimEnd[3] = {7.122849f, 23.6f, -184.07884f};

struct LogoObject {
    const char* member;
    const char* name;
    bool movable;
    int32_t colour;
};

constexpr LogoObject kObjects[5] = {
    {"OMVIK1", "RING", false, 7},       {"OMVIK2", "BAR", false, 12},     {"OMVIK3", "BALL", true, 40},
    {"OMVIK4", "SMALLBALL", true, 22}, {"OMVIK5", "LETTERS", false, 22},
};

constexpr char kLogoPicture[] = "OMVIKLOG.PCX";
constexpr char kLogoPalette[] = "OMVIK.PAL";

struct Demo {
    float t = 0, dt = 0;
    int32_t phase = -3;
    int32_t callbackArmed = 0;
    int32_t bitmapShown = 0;
    int32_t frames = 0;
    uint8_t fadePalette[768] = {};
    uint8_t rampPalette[768] = {};
    float camera[3] = {}, cameraAngles[3] = {}, aim[3] = {}, aimRate[3] = {};
    Scene* scene = nullptr;
    View* view = nullptr;
    MasArchive* archive = nullptr;
    Instance* objects[5] = {};
    Bitmap logo{};
    uint8_t* palette = nullptr;
    uint8_t* shades = nullptr;
};

Demo d;
int32_t lastFrames = 0;

int32_t LoadAnimObject(const char* name, Instance** out, bool movable) {
    ObjectPiece* piece;
    if (ReadObjectFromMas(name, &piece, d.archive) < 0) return -1;
    Instance* instance = SceneAddInstance(d.scene, piece);
    if (!instance) {
        FreeObjectPiece(piece);
        return -1;
    }
    for (ObjectPiece* p = piece; p; p = p->next) ComputePieceBounds(p, 0, 50000, 50000);
    SetPosition(0, 0, 0, instance);
    SetAngles(0, 0, 0, instance);
    // At the origin with zero angles the matrix is the identity: baking it
    // puts the vertices' world positions in place for the planes, and a
    // movable instance keeps its own matrix from here on.
    BakeInstance(instance);
    if (movable) instance->instFlags |= kInstHidden | kInstOwnMatrix;
    instance->clipPlanes = 4;
    instance->group = nullptr;
    ComputePlanes(instance, 1);
    *out = instance;
    return 0;
}

void LogoInstanceCallback(Instance* instance, int32_t after) {
    // The lettering's blend is for the lettering alone: the state is put
    // back once its polygon is drawn.
    if (after) {
        if (instance == d.objects[4] && d.t >= 1.5f && d.t < 2.5f) LetteringBlend(0, 0);
        return;
    }
    if (d.t < 1.5f) {
        const int32_t shade = static_cast<int32_t>(d.t * 0.7f * 31) << 8;
        for (int i = 0; i < 3; ++i)
            if (instance == d.objects[i]) SetPolyColour(instance, 0, shade + kObjects[i].colour);
    } else if (d.t < 2.5f) {
        if (!d.callbackArmed) {
            SetPolyAttributes(d.objects[0], 0x12, 0x865);
            SetPolyAttributes(d.objects[1], 0x12, 0x865);
            SetPolyAttributes(d.objects[2], 0x14, 0x863);
            SetInstanceVisibility(d.objects[3], 1, 1);
            SetInstanceVisibility(d.objects[4], 1, 1);
            SetOutlineFlag(d.scene, 0);
            d.callbackArmed = 1;
        }
        if (instance == d.objects[4])
            LetteringBlend(1, static_cast<uint32_t>(static_cast<int32_t>((d.t - 1.5f) * 255)) << 16);
    }
}

void ResetLogoAnimation() {
    d.dt = 0;
    d.t = -0.01f;
    d.view->viewFlags |= kViewLightsChanged;
    for (int i = 0; i < 3; ++i) SetPolyAttributes(d.objects[i], 0x800, 0x7F);
    SetOutlineFlag(d.scene, 1);
    for (int i = 0; i < 3; ++i) {
        SetInstanceVisibility(d.objects[i], 1, 1);
        SetPolyColour(d.objects[i], 0, kObjects[i].colour);
    }
    SetPosition(300, 0, 0, d.objects[2]);
    for (int i = 3; i < 5; ++i) {
        SetInstanceVisibility(d.objects[i], 0, 0);
        SetAngles(0, 0, 0, d.objects[i]);
        SetPolyColour(d.objects[i], 0, kObjects[i].colour);
    }
    for (int j = 0; j < 3; ++j) {
        d.aimRate[j] = (kAimEnd[j] - kAimStart[j]) / 1.5f;
        d.camera[j] = kPosition.start[j];
        d.cameraAngles[j] = kAngles.start[j];
        d.aim[j] = kAimStart[j];
    }
    d.callbackArmed = 0;
    d.bitmapShown = 0;
    d.phase = -2;
    LoadPalette(0, 256, d.fadePalette, true);
}

void setUpView() {
    View* v = d.view;
    const EngineContext& c = engineContext();
    v->viewFlags = kViewLightsChanged | kViewClear | kViewActive;
    v->zoom = 1.0f;
    v->nearDist = 0.0f;
    v->farDist = 50000.0f;
    v->background = 31;
    std::strcpy(v->viewName, "CAMERA00");
    ViewSetFov(0.5320079f, 0.4059877f, v);
    ViewSetWindow(c.screenWidth, c.screenHeight, c.screenWidth / 2, c.screenHeight / 2, v);
    ViewSetAmbient(d.scene, v, 0.5165f);
    ViewSetDirectional(d.scene, v, 0.8f);
    ViewSetLightDir(0.2f, 0.5f, 0.3f, v);
    ViewSetDepthRange(0, 50000, v);
}

// One pass of the main loop.
void step() {
    d.dt = GetTimerSeconds(0);
    if (d.phase == -2) {
        d.phase = -1;
        d.dt = 0;
    }
    d.t += d.dt;
    if (d.t >= 0) {
        if (d.t <= 1.55f) {
            const float s = std::fmin(d.t, 1.5f);
            for (int j = 0; j < 3; ++j) {
                d.camera[j] = kPosition.start[j] + kPosition.rate[j] * s;
                d.cameraAngles[j] = kAngles.start[j] + kAngles.rate[j] * s;
                d.aim[j] = kAimStart[j] + d.aimRate[j] * s;
            }
            SetPosition(300 - 200 * s, 0, 0, d.objects[2]);
        } else if (d.t <= 2.5f) {
            SetPosition(0, 0, 0, d.objects[2]);
            AddAngles(0, d.dt * 3.142f, 0, d.objects[3]);
        } else {
            SetAngles(0, 3.1415927f, 0, d.objects[3]);
        }
    }
    ViewPlace(d.camera[0], d.camera[1], d.camera[2], -d.cameraAngles[0], -d.cameraAngles[1], -d.cameraAngles[2],
              d.view);
    ViewAimAt(d.aim[0], d.aim[1], d.aim[2], d.view);

    const EngineContext& c = engineContext();
    if (d.t > 5.0f && d.phase == 0) {
        d.phase = 1;
        LoadPalette(0, 256, d.rampPalette, true);
        FadeOut();
    } else if (d.t <= 4.5f && d.t > 3.5f && !d.bitmapShown) {
        d.bitmapShown = 1;
        const int32_t x = (c.screenWidth - d.logo.width) >> 1, y = (c.screenHeight - d.logo.height) >> 1;
        BlitBitmap(&d.logo, 0, 0, kVlibFront, x, y, d.logo.width, d.logo.height, -1, 2);
        BlitBitmap(&d.logo, 0, 0, kVlibBack, x, y, d.logo.width, d.logo.height, -1, 2);
    } else if (d.t <= 4.5f && d.t > 3.5f) {
        BlendPalette(d.rampPalette, d.fadePalette, static_cast<int32_t>((d.t - 3.5f) * 32), 32);
    } else if (d.t <= 4.5f && d.t > 3.25f) {
        BlendPalette(d.rampPalette, d.fadePalette, static_cast<int32_t>((3.5f - d.t) * 128), 32);
    } else if (d.t <= 3.25f && !d.bitmapShown) {
        RenderScene(d.scene);
        PresentScene(d.scene);
        ++d.frames;
    }
    if (d.phase == -1 && d.t > 0) {
        PresentScene(d.scene);
        d.phase = 0;
        FadeIn();
        std::memset(d.fadePalette, 255, sizeof d.fadePalette);
        GetTimerSeconds(0);
        d.dt = 0;
    }
}

[[noreturn]] void end(LogoExit exitWith, int code) {
    lastFrames = d.frames;
    exitWith(code);
    std::abort(); // an exit function that returns
}

} // namespace

void RunLogoAnimation(std::FILE* out, std::FILE* err, LogoExit exitWith) {
    d = Demo{};
    for (int i = 0; i < 768; ++i) d.rampPalette[i] = static_cast<uint8_t>(i / 3);
    const auto fail = [&](int code) {
        StopEngine(1);
        end(exitWith, code);
    };
    const int32_t started = StartEngine(131, 1, 2, 0);
    if (started == kEngineNoFpu || started == kEngineLowMemory || started == kEngineNoMode) fail(100);
    if (started == kEngineFailed) {
        StopEngine(1);
        std::fprintf(out, "%s\n", kNoBoardText);
        std::fflush(out);
        end(exitWith, 1);
    }
    masTableClear();
    if (OpenMasArchive(kLogoArchive, &d.archive) <= 0) {
        std::fprintf(err, "omvik: %s", engineLastError().text);
        fail(111);
    }
    std::snprintf(d.archive->name, sizeof d.archive->name, "%s", kLogoArchive);
    masTableAdd(d.archive);
    if (CreateScene(&d.scene) != 0) fail(101);
    d.view = CreateView(d.scene);
    if (!d.view) fail(102);
    setUpView();
    for (int i = 0; i < 5; ++i) {
        if (LoadAnimObject(kObjects[i].member, &d.objects[i], kObjects[i].movable) != 0) {
            std::fprintf(err, "omvik: %s", engineLastError().text);
            fail(103 + i);
        }
        std::snprintf(d.objects[i]->instName, sizeof d.objects[i]->instName, "%s", kObjects[i].name);
    }
    uint8_t* ownPalette = nullptr;
    if (BitmapFromMas(&d.logo, kLogoPicture, &ownPalette, d.archive) != 0) {
        std::fprintf(err, "omvik: %s", engineLastError().text);
        fail(108);
    }
    EngineFree(ownPalette);
    if (PaletteFromMas(&d.shades, kLogoPalette, &d.palette, 1, d.archive) != 0) {
        std::fprintf(err, "omvik: %s", engineLastError().text);
        fail(109);
    }
    engineContext().screenPalette = d.palette;
    if (PrepareScene(d.scene, d.palette) != 0) {
        std::fprintf(err, "omvik: %s", engineLastError().text);
        fail(110);
    }
    CloseMasArchive(d.archive);
    masTableClear();
    d.archive = nullptr;
    engineContext().frameCallback = LogoInstanceCallback;
    ResetLogoAnimation();
    GetTimerSeconds(0);
    while (d.phase != 1) step();
    FreeScene(d.scene);
    FreeBitmapPixels(&d.logo);
    EngineFree(d.palette);
    EngineFree(d.shades);
    engineContext().screenPalette = nullptr;
    StopEngine(1);
    end(exitWith, 0);
}

int32_t logoFramesRendered() {
    return lastFrames;
}
