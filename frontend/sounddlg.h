// SOUNDDLG - the Sound Mixer dialog: the master and six group volumes
// (options 39, 26, 28, 30, 31, 27, 29) on inverted vertical sliders, the
// number of other cars' engines heard (option 32) and the Direct Sound box
// (option 48). While a slider moves the dialog previews its group at the
// new level; dragging the master cycles through the groups, about three
// seconds each. OK stores the options; Cancel stores none and gives back
// the back end the dialog opened with.
//
// State: the controls, the preview (group, dragged slider, countdown,
// handles) and the back end at opening. The dialog owns the sound system
// from set-up to close; no race runs meanwhile. Main thread.
#pragma once

#include "platform/ui/dialog.h"

#include <array>
#include <cstdint>

class TNumEdit;
class TStatic;
class TVSlider;
class TCheckBox;

// Preview groups, numbered as the sliders after the master.
enum MixerGroup : int { kMixNone, kMixMusic, kMixSkid, kMixSounds, kMixAnnouncer, kMixEngine, kMixOpponents };

// The sample volume (loudness 0..127 x 256) of a group's preview at a
// level and master level (both 0..100).
int32_t mixerPreviewVolume(int group, int32_t level, int32_t master);

class SoundDialog : public TDialog {
    Q_OBJECT
  public:
    SoundDialog(TWindow* parent, int dialogId);
    ~SoundDialog() override;

    void CmOk() override;
    void CmCancel() override;
    // The group previewed (kMixNone when quiet); for the window's tests.
    int PreviewGroup() const { return preview_; }

  protected:
    void SetupWindow() override;
    void CleanupWindow() override;
    void EvTimer(int id) override;

  private:
    int32_t Level(int slider) const;
    void SliderMoved(int slider, bool released);
    void OpponentsChanged();
    void DirectSoundToggled();
    void StartPreview(int group);
    void StopPreview();
    void ApplyPreviewVolume();
    void OpenSound();
    void CloseSound();

    std::array<TVSlider*, 7> sliders_{};
    std::array<TStatic*, 7> labels_{};
    TNumEdit* opponents_;
    TCheckBox* directSound_;
    int preview_ = kMixNone;
    int dragged_ = -1; // the slider held, or -1
    int countdown_ = 0;
    int crashCount_ = 0;
    std::array<int32_t, 7> handles_; // the preview's samples or -1; the opponents use all seven
    int32_t openedBackEnd_ = 0;
    bool soundOpen_ = false;
    bool greeting_ = false;
};
