// Each feature is a group of three radio buttons, Off / On / Auto, from id
// 402 on in this order (a triple with none checked reads as Off):
//   0 Grass Texture (option 1)      5 Wall Texture (5)
//   1 Asphalt Texture (2)           6 Horizon Texture (6)
//   2 Objects (3, with 3)           7 Car Texture (7)
//   3 Object Textures (3, with 2)   8 Smoke/Dirt (8)
//   4 Grandstand Textures (4)       9 Skids/Paint (9)
// The Objects buttons follow rules: with objects off their textures and
// the grandstands are Off; with objects on their textures cannot be Auto;
// with objects Auto their textures are Auto too.
#include "frontend/graphicsdlg.h"

#include "frontend/advgraphicsdlg.h"
#include "frontend/gamehelp.h"
#include "frontend/gropts.h"
#include "frontend/spin.h"
#include "graphics/detail.h"
#include "platform/ui/controls.h"
#include "resources/dialogs.h"
#include "sim/options.h"

namespace {

// Button ids are computed, not listed: feature f with value v sits at 402 + 3 * f + v, so Objects
// On is 402 + 6 + 1 = 409 and the last triple ends at 431, just below idAhead. Another feature
// would run into the spin controls' ids. The preview and the blink timer can both be 103 because
// one is a control id and the other a timer id.
enum : int {
    idFirstTriple = 402,
    idAhead = 432,
    idBehind = 433,
    idFirstResolution = 435,
    idFrameRate = 438,
    idAdvanced = 401,
    idPreviewFrame = 439,
    idPreview = 103,
    idBlinkTimer = 103,
    kBlinkMs = 500,
    kFeatures = 10,
    kObjects = 2,
    kObjectTextures = 3,
    kGrandstands = 4,
};

// Each value is also the button's offset within its triple and, except for the two Objects rows,
// the number kept in the option store, so the order must not change.
enum : int32_t { kOff = 0, kOn = 1, kAuto = 2 };

// The option of each feature (Objects and their textures share option 3).
constexpr int32_t kFeatureOption[kFeatures] = {OPT_GRASS_TEXTURE,      OPT_ASPHALT_TEXTURE, OPT_OBJECTS,
                                               OPT_OBJECTS,            OPT_GRANDSTAND_TEXTURE,
                                               OPT_WALL_TEXTURE,       OPT_HORIZON_TEXTURE, OPT_CAR_TEXTURE,
                                               OPT_SMOKE_DIRT,         OPT_SKIDS_PAINT};

int32_t opt(int32_t id) { return getOption(0, id); }

} // namespace

// An option outside 0 to 2 reads as objects off, which covers 3 and any unexpected value.
ObjectsChoice graphicsObjectsFromOption(int32_t option) {
    switch (option) {
    case 0: return {kOn, kOff};
    case 1: return {kOn, kOn};
    case 2: return {kAuto, kAuto};
    default: return {kOff, kOff};
    }
}

// With objects on or Auto the textures value alone is the option: On with Off gives 0, On with On
// gives 1, Auto with Auto gives 2. This relies on ObjectsRule keeping Auto textures and Auto
// objects together, since On with Auto would also give 2 and be read back as both Auto.
int32_t graphicsObjectsOption(ObjectsChoice choice) {
    return choice.objects == kOff ? 3 : choice.textures;
}

torvaGraphicsDlg::torvaGraphicsDlg(TWindow* parent, int dialogId, bool preseason, bool lockResolution,
                                   std::function<bool()> querySave)
    : TDialog(parent, *resDialog(dialogId)), preseason_(preseason), lockResolution_(lockResolution),
      querySave_(std::move(querySave)) {
    ahead_ = new SpinControl(this, idAhead);
    behind_ = new SpinControl(this, idBehind);
    for (int id = idFirstTriple; id < idFirstTriple + 3 * kFeatures; ++id) new TRadioButton(this, id);
    for (int i = 0; i < 3; ++i) new TRadioButton(this, idFirstResolution + i);
    new TCheckBox(this, idFrameRate);
    // Commands 408 to 410 run the rule for the button pressed; value is captured by copy because
    // the loop variable is gone by then.
    for (int32_t value : {kOff, kOn, kAuto})
        Bind(idFirstTriple + 3 * kObjects + value, [this, value] { ObjectsRule(value); });
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 21800); });
    Bind(idAdvanced, [this] {
        // The advanced dialog gets the choices as they stand on screen, which may not be stored
        // yet.
        std::array<int32_t, kFeatures> states{};
        for (int f = 0; f < kFeatures; ++f) states[size_t(f)] = Triple(f);
        torvaAdvGraphicsDlg(this, states).Execute();
    });
}

int32_t torvaGraphicsDlg::Triple(int feature) const {
    for (int32_t v : {kOn, kAuto})
        if (static_cast<TCheckBox*>(ChildWithId(idFirstTriple + 3 * feature + v))->GetCheck()) return v;
    return kOff;
}

// A value outside 0 to 2 clears all three buttons, and Triple then reads the feature as Off.
void torvaGraphicsDlg::SetTriple(int feature, int32_t value) {
    for (int32_t v : {kOff, kOn, kAuto})
        static_cast<TCheckBox*>(ChildWithId(idFirstTriple + 3 * feature + v))->SetCheck(v == value);
}

// Only the enabled state changes here, so a caller that disables the checked button must also move
// the check with SetTriple.
void torvaGraphicsDlg::EnableTriple(int feature, bool off, bool on, bool automatic) {
    const bool enable[3] = {off, on, automatic};
    for (int32_t v : {kOff, kOn, kAuto}) ChildWithId(idFirstTriple + 3 * feature + v)->EnableWindow(enable[v]);
}

// Grandstand buttons are left alone in preseason, where SetupWindow has disabled them for good.
// Going from Off back to On re-enables the choices but does not bring back the earlier ones:
// textures and grandstands stay Off until picked again.
void torvaGraphicsDlg::ObjectsRule(int32_t objects) {
    switch (objects) {
    case kOff:
        EnableTriple(kObjectTextures, true, false, false);
        SetTriple(kObjectTextures, kOff);
        SetTriple(kGrandstands, kOff);
        if (!preseason_) EnableTriple(kGrandstands, true, false, false);
        break;
    case kOn:
        EnableTriple(kObjectTextures, true, true, false);
        if (Triple(kObjectTextures) == kAuto) SetTriple(kObjectTextures, kOn);
        if (!preseason_) EnableTriple(kGrandstands, true, true, true);
        break;
    default:
        EnableTriple(kObjectTextures, false, false, true);
        SetTriple(kObjectTextures, kAuto);
        if (!preseason_) EnableTriple(kGrandstands, true, true, true);
        break;
    }
}

void torvaGraphicsDlg::SetupWindow() {
    if (lockResolution_)
        for (int i = 0; i < 3; ++i) ChildWithId(idFirstResolution + i)->EnableWindow(false);
    ahead_->SetRange(31, 1, 5, 1);
    behind_->SetRange(31, 1, 3, 1);
    ahead_->SetValue(opt(OPT_CARS_AHEAD));
    behind_->SetValue(opt(OPT_CARS_BEHIND));
    // Objects and its textures are skipped because their shared option has to be split first,
    // further down.
    for (int f = 0; f < kFeatures; ++f)
        if (f != kObjects && f != kObjectTextures) SetTriple(f, opt(kFeatureOption[f]));
    if (preseason_) {
        SetTriple(kGrandstands, kOff);
        EnableTriple(kGrandstands, false, false, false);
    }
    // The order matters: the rule needs the grandstands already loaded, as it may turn them Off,
    // and the stored textures value goes in last so that it has the final word over whatever the
    // rule left in that triple.
    const ObjectsChoice objects = graphicsObjectsFromOption(opt(OPT_OBJECTS));
    SetTriple(kObjects, objects.objects);
    ObjectsRule(objects.objects);
    SetTriple(kObjectTextures, objects.textures);
    // A stored mode outside 0 to 2 leaves all three buttons unchecked; CmOk then keeps the stored
    // mode.
    for (int i = 0; i < 3; ++i)
        static_cast<TCheckBox*>(ChildWithId(idFirstResolution + i))->SetCheck(opt(OPT_SCREEN_MODE) == i);
    static_cast<TCheckBox*>(ChildWithId(idFrameRate))->SetCheck(opt(OPT_SHOW_FRAME_RATE) == 1);

    // The preview 2 pixels inside its frame; the picture is scaled to it.
    const QRect frame = ChildWithId(idPreviewFrame)->geometry().adjusted(2, 2, -2, -2);
    preview_ = new torvaGrOptsBMWindow(this, idPreview, frame.x(), frame.y(), frame.width(), frame.height());
    preview_->Create();
    preview_->raise();
    // Called once directly so that the preview is filled at once and not only after the first 500
    // ms.
    ShowChoices();
    SetTimer(idBlinkTimer, kBlinkMs);
}

void torvaGraphicsDlg::CleanupWindow() { KillTimer(idBlinkTimer); }

void torvaGraphicsDlg::EvTimer(int id) {
    if (id == idBlinkTimer) ShowChoices();
}

// Auto features show when blink_ is odd. It starts at 0, so the first call hides them, the second
// shows them, and all Auto features blink in step.
void torvaGraphicsDlg::ShowChoices() {
    if (!preview_) return;
    std::array<bool, kPreviewDetails> shown{};
    for (int f = 0; f < kFeatures; ++f) {
        const int32_t choice = Triple(f);
        shown[size_t(f)] = choice == kOn || (choice == kAuto && (blink_ & 1));
    }
    ++blink_;
    preview_->SetShown(shown);
}

// Everything that can refuse comes before the first setOption, so a refused close or a cancelled
// save offer leaves the store untouched and the dialog open.
void torvaGraphicsDlg::CmOk() {
    if (!CanClose()) return;
    int32_t resolution = opt(OPT_SCREEN_MODE);
    for (int i = 0; i < 3; ++i)
        if (static_cast<TCheckBox*>(ChildWithId(idFirstResolution + i))->GetCheck()) resolution = i;
    // Only a change into or out of mode 2 asks: 2 to 0 does, 0 to 1 does not. An empty querySave_
    // counts as consent.
    if ((resolution == 2) != (opt(OPT_SCREEN_MODE) == 2) && querySave_ && !querySave_()) return;
    setOption(0, OPT_CARS_AHEAD, int32_t(ahead_->GetValue()));
    setOption(0, OPT_CARS_BEHIND, int32_t(behind_->GetValue()));
    // In preseason this stores the forced Off for the grandstands, replacing the user's earlier
    // choice.
    for (int f = 0; f < kFeatures; ++f)
        if (f != kObjects && f != kObjectTextures) setOption(0, kFeatureOption[f], Triple(f));
    setOption(0, OPT_OBJECTS, graphicsObjectsOption({Triple(kObjects), Triple(kObjectTextures)}));
    // Runs once all the detail options are in the store; the resolution and frame-rate options are
    // written after it.
    detailApplySettings();
    setOption(0, OPT_SCREEN_MODE, resolution);
    setOption(0, OPT_SHOW_FRAME_RATE, static_cast<TCheckBox*>(ChildWithId(idFrameRate))->GetCheck() ? 1 : 0);
    EndDialog(IDOK);
}
