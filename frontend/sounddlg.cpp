// The controls and their options:
//   621-627 sliders (0-100, shown inverted: level = 100 - position), with the
//           levels in statics 628-634: master 39, music 26, skidding 28,
//           sounds 30, announcer 31, player engine 27, opponent engines 29
//   635     opponent engines heard, 0-7   option 32
//   636     Direct Sound                  option 48: checked 0, unchecked 1
// The preview of a group plays its own sound: the skid and engine loops, a
// crash, the greeting, the seven other-car loops (those beyond the number
// heard silent), and the music: "intro.raw" streamed as the intro plays it,
// fed on each timer tick.
#include "frontend/sounddlg.h"

#include "frontend/numedit.h"
#include "input_sound/sndcall.h"
#include "input_sound/sndmgr.h"
#include "input_sound/sndmusic.h"
#include "platform/ui/controls.h"
#include "resources/dialogs.h"
#include "sim/options.h"
#include "support/err.h"
#include "support/fxmath.h"

#include <QSlider>

namespace {

enum : int {
    idFirstSlider = 621,
    idFirstLabel = 628,
    idOpponents = 635,
    idDirectSound = 636,
    kTimer = 104,
    kTimerMs = 67,
    kGroupTicks = 45, // about three seconds of 67 ms ticks
};

// Indexed by slider. Sliders 1 to 6 carry the numbers of the preview groups, so a group can be
// passed to Level as it is; the two orders must stay the same.
constexpr int32_t kSliderOption[7] = {OPT_MASTER_VOLUME, 26, 28, 30, 31, 27, 29};

} // namespace

// Each division drops its fraction, so the order of the steps matters: engine at level 50 and
// master 100 gives 50, then 50 * 127 / 100 = 63, then 63 * 256 = 16128. At level 99 and master 1
// the first step already gives 0.
int32_t mixerPreviewVolume(int group, int32_t level, int32_t master) {
    const int32_t b = level * master / 100;
    switch (group) {
    case kMixMusic:
    case kMixAnnouncer:
    case kMixEngine:
        return b * 127 / 100 * 256;
    case kMixSkid:
    case kMixSounds:
        return b * 10795 / 10000 * 256;
    case kMixOpponents:
        return b * 10160 / 10000 * 256;
    default:
        return 0;
    }
}

SoundDialog::SoundDialog(TWindow* parent, int dialogId) : TDialog(parent, *resDialog(dialogId)) {
    handles_.fill(-1);
    for (int i = 0; i < 7; ++i) {
        sliders_[size_t(i)] = new TVSlider(this, idFirstSlider + i);
        labels_[size_t(i)] = new TStatic(this, idFirstLabel + i);
        BindNotify(idFirstSlider + i, kNotifyScroll, [this, i] { SliderMoved(i, false); });
    }
    opponents_ = new TNumEdit(this, idOpponents, 9);
    directSound_ = new TCheckBox(this, idDirectSound);
    BindNotify(idOpponents, kNotifyChange, [this] { OpponentsChanged(); });
    Bind(idDirectSound, [this] { DirectSoundToggled(); });
}

SoundDialog::~SoundDialog() { CloseSound(); }

void SoundDialog::SetupWindow() {
    // Noted before OpenSound, so that CmCancel can tell whether the back end has changed since.
    openedBackEnd_ = sndGetBackEnd();
    OpenSound();
    directSound_->EnableWindow(getOption(0, OPT_DISPLAY_BACK_END) != 2 && sndGetBackEnd() != 2);
    opponents_->SetRange(7, 0, getOption(0, OPT_ENGINES_HEARD), 1);
    for (int i = 0; i < 7; ++i) {
        TVSlider* s = sliders_[size_t(i)];
        s->SetRange(0, 100);
        s->SetPosition(100 - getOption(0, kSliderOption[i]));
        // A released thumb ends its preview.
        connect(s->Slider(), &QSlider::sliderReleased, this, [this, i] { SliderMoved(i, true); });
    }
    for (int i = 0; i < 7; ++i) labels_[size_t(i)]->SetText(QString::number(Level(i)));
    directSound_->SetCheck(sndGetBackEnd() == 0);
    OpponentsChanged();
    SetTimer(kTimer, kTimerMs);
}

void SoundDialog::CleanupWindow() {
    // The timer goes first, so that no tick feeds or adjusts a sound system already closed.
    KillTimer(kTimer);
    CloseSound();
}

int32_t SoundDialog::Level(int slider) const { return 100 - sliders_[size_t(slider)]->GetPosition(); }

// A further move in the same drag only renews the label; the running preview takes up the new
// level at the next timer tick.
void SoundDialog::SliderMoved(int slider, bool released) {
    labels_[size_t(slider)]->SetText(QString::number(Level(slider)));
    if (released) {
        StopPreview();
        return;
    }
    if (slider == dragged_) return;
    StopPreview();
    // Set after StopPreview, which resets it to -1.
    dragged_ = slider;
    if (slider == 0) {
        StartPreview(kMixMusic);
        countdown_ = kGroupTicks;
    } else {
        StartPreview(slider);
    }
}

void SoundDialog::OpponentsChanged() {
    opponents_->ParseText();
    const bool on = opponents_->Value() != 0;
    sliders_[6]->EnableWindow(on);
    labels_[6]->EnableWindow(on);
}

// The sound is closed before the option changes the back end, then opened on the new one. The
// option is written at once, not at OK, so CmCancel has to put it back.
void SoundDialog::DirectSoundToggled() {
    if (sndGetBackEnd() == 2) return;
    StopPreview();
    CloseSound();
    setOption(0, OPT_SOUND_BACK_END, directSound_->GetCheck() ? 0 : 1);
    OpenSound();
}

// The last preview must have been stopped by now, as its handles are overwritten here.
void SoundDialog::StartPreview(int group) {
    preview_ = group;
    handles_.fill(-1);
    const int32_t volume = mixerPreviewVolume(group, Level(group), Level(0));
    switch (group) {
    case kMixMusic:
        // Both buffers filled before the first plays.
        if (sndIsReady() && musicOpen(sndDriverHandle(), volume)) {
            musicFeed();
            musicFeed();
            musicStart();
        }
        break;
    case kMixSkid:
        handles_[0] = sndPreviewStart(kSndSkidId, volume);
        break;
    case kMixEngine:
        handles_[0] = sndPreviewStart(kSndEngineId, volume);
        break;
    case kMixSounds:
        // The random part and the rising count together choose one of four crashes: fxRandom() =
        // 100 and a count of 2 give (3 + 2) & 3 = 1, the second.
        handles_[0] = sndPreviewStart(kSndCrashFirstId + int32_t((fxRandom() / 32 + uint32_t(crashCount_++)) & 3), volume);
        break;
    case kMixAnnouncer:
        if (greeting_) handles_[0] = sndPreviewStart(kSndGreetingId, volume);
        break;
    case kMixOpponents:
        // All the loops start, even those not heard, so a change of the number needs only new
        // volumes.
        for (int k = 0; k < kSndCarSlots; ++k) handles_[size_t(k)] = sndPreviewStart(kSndCarFirstId + k, volume);
        break;
    default:
        break;
    }
    ApplyPreviewVolume();
}

void SoundDialog::StopPreview() {
    if (preview_ == kMixMusic) {
        musicClose();
        // musicClose has dealt with this one, so the loop below must not stop it again.
        handles_[0] = -1;
    }
    for (int32_t& h : handles_) {
        sndPreviewStop(h);
        h = -1;
    }
    preview_ = kMixNone;
    dragged_ = -1;
}

// Runs on each tick, so slider moves and a new number of opponents reach the running preview. With
// 3 heard, loops 0 to 2 get the volume and 3 to 6 get 0.
void SoundDialog::ApplyPreviewVolume() {
    if (preview_ == kMixNone) return;
    const int32_t volume = mixerPreviewVolume(preview_, Level(preview_), Level(0));
    if (preview_ == kMixMusic) {
        musicSetVolume(volume);
        handles_[0] = musicHandle();
    }
    const int heard = int(opponents_->Value());
    for (size_t k = 0; k < handles_.size(); ++k)
        if (handles_[k] >= 0) sndPreviewVolume(handles_[k], preview_ == kMixOpponents && int(k) >= heard ? 0 : volume);
}

void SoundDialog::EvTimer(int id) {
    if (id != kTimer) return;
    sndTick();
    if (preview_ == kMixMusic) musicFeed();
    // Only a drag of the master counts down, and the 45th tick changes the group; after the
    // opponents it begins again with the music.
    if (preview_ != kMixNone && dragged_ == 0 && --countdown_ <= 0) {
        const int next = preview_ == kMixOpponents ? kMixMusic : preview_ + 1;
        StopPreview();
        // StopPreview cleared it; without this the cycle would end after one change.
        dragged_ = 0;
        StartPreview(next);
        countdown_ = kGroupTicks;
    }
    ApplyPreviewVolume();
}

void SoundDialog::OpenSound() {
    errFlag = 0;
    sndInit();
    if (sndLoadEffects() != 0) sndShutdown();
    greeting_ = sndIsReady() && sndLoadGreeting() == 0;
    sndRampsBegin();
    errClear();
    // Set even when loading failed, so CloseSound still goes through its whole sequence.
    soundOpen_ = true;
}

// Runs at window clean-up and again from the destructor; soundOpen_ makes the second call do
// nothing.
void SoundDialog::CloseSound() {
    if (!soundOpen_) return;
    StopPreview();
    sndRampsEnd();
    if (greeting_) sndFreeGreeting();
    greeting_ = false;
    sndFreeEffects();
    sndShutdown();
    soundOpen_ = false;
}

void SoundDialog::CmOk() {
    if (!CanClose()) return;
    for (int i = 0; i < 7; ++i) setOption(0, kSliderOption[i], Level(i));
    sndApplyVolumes();
    opponents_->ParseText();
    setOption(0, OPT_ENGINES_HEARD, int32_t(opponents_->Value()));
    EndDialog(IDOK);
}

void SoundDialog::CmCancel() {
    // Reopens only if the sound moved between back ends 0 and 1. The sliders and the number are
    // stored by CmOk alone, so nothing else needs putting back.
    if ((openedBackEnd_ == 0 || openedBackEnd_ == 1) && sndGetBackEnd() != 2 && sndGetBackEnd() != openedBackEnd_) {
        CloseSound();
        setOption(0, OPT_SOUND_BACK_END, openedBackEnd_);
        OpenSound();
    }
    EndDialog(IDCANCEL);
}
