// ADVGRAPHICSDLG - the Advanced Graphics Options dialog, opened from the
// Graphics Options dialog: the size of the replay buffer on a slider whose
// marks come from the machine's memory, the two frame rates between which
// the automatic detail control holds the picture, the full-screen display
// back end, and the order in which the automatic control switches the
// features set to Auto (see advgraphicsdlg.cpp).
//
// State: the dialog's controls and the priority order saved for Cancel;
// the order itself changes in the detail control while the dialog is open,
// the options, the thresholds and the replay buffer only on OK. Main thread.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/win/sysinfo.h"

#include <array>
#include <cstdint>

class DragDropControl;
class PReplayMemAllocSlider;
class SlideControl;

// The replay slider's scale in kilobytes: the two marks between green,
// yellow and red and the largest size, from the physical memory and the
// free page space, the replay held counted as free when it holds frames.
struct ReplayMemoryScale {
    int32_t mark1, mark2, maximum;
    bool operator==(const ReplayMemoryScale&) const = default;
};
ReplayMemoryScale advReplayScale(const WinMemoryStatus& memory, int32_t heldKb);

// The detail item (the priority list's value) of each of the ten features
// in the Graphics Options dialog's order: grass, asphalt, objects, object
// textures, grandstands, wall, horizon, car texture, smoke/dirt, skids.
inline constexpr std::array<int32_t, 10> kAdvFeatureItems = {8, 9, 0, 3, 5, 1, 4, 2, 6, 7};

class torvaAdvGraphicsDlg : public TDialog {
    Q_OBJECT
  public:
    // states: the ten features as the graphics dialog shows them (0 Off,
    // 1 On, 2 Auto, in its order); memory: the machine's memory status.
    torvaAdvGraphicsDlg(TWindow* parent, const std::array<int32_t, 10>& states,
                        WinMemoryStatus (*memory)() = winGlobalMemoryStatus);

    void CmOk() override;
    void CmCancel() override;

  protected:
    void SetupWindow() override;

  private:
    // The features set to Auto, by their rank.
    void FillPriorityList();

    std::array<int32_t, 10> states_;
    WinMemoryStatus (*memory_)();
    std::array<int32_t, 10> savedRanks_{};
    PReplayMemAllocSlider* replay_ = nullptr;
    SlideControl* rates_;
    DragDropControl* priority_;
};
