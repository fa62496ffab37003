// GRAPHICSDLG - the Graphics Options dialog: Off, On or Auto for each of
// the ten detail features, the opponent cars drawn ahead and behind, the
// resolution and the frame-rate display, all kept in the option store (see
// graphicsdlg.cpp). OK stores them and applies the detail settings; Cancel
// stores nothing. Advanced opens the advanced dialog on the choices shown.
// A preview beside the rows shows the details chosen, those set to Auto
// blinking every half second.
//
// State: the dialog's controls; the options are the store's. Main thread.
#pragma once

#include "platform/ui/dialog.h"

#include <cstdint>
#include <functional>

class SpinControl;
class torvaGrOptsBMWindow;

// Option 3 holds Objects and Object Textures together (0 objects without
// textures, 1 both on, 2 both Auto, 3 objects off); the triples are 0 Off,
// 1 On, 2 Auto.
struct ObjectsChoice {
    int32_t objects, textures;
    bool operator==(const ObjectsChoice&) const = default;
};
ObjectsChoice graphicsObjectsFromOption(int32_t option);
int32_t graphicsObjectsOption(ObjectsChoice choice);

class torvaGraphicsDlg : public TDialog {
    Q_OBJECT
  public:
    // preseason: Grandstand Textures is Off and disabled (Preseason
    // Testing); lockResolution: the resolution cannot change (a race is on,
    // or a two-player session); querySave: the save offer OK makes before a
    // resolution change across 640x480 (false: the user cancelled, the
    // dialog stays open).
    torvaGraphicsDlg(TWindow* parent, int dialogId, bool preseason, bool lockResolution,
                     std::function<bool()> querySave);

    void CmOk() override;

    // The preview, once the dialog is set up.
    torvaGrOptsBMWindow* Preview() const { return preview_; }
    // The preview shows the details as the rows choose: Off hidden, On
    // shown, Auto one and the other on alternate calls (the timer's).
    void ShowChoices();

  protected:
    void SetupWindow() override;
    void CleanupWindow() override;
    void EvTimer(int id) override;

  private:
    int32_t Triple(int feature) const;
    void SetTriple(int feature, int32_t value);
    void EnableTriple(int feature, bool off, bool on, bool automatic);
    void ObjectsRule(int32_t objects);

    bool preseason_, lockResolution_;
    std::function<bool()> querySave_;
    SpinControl* ahead_;
    SpinControl* behind_;
    torvaGrOptsBMWindow* preview_ = nullptr;
    uint32_t blink_ = 0;
};
