// The replay slider spans 128 Kb steps from 128 Kb up to the largest size
// the free page space allows; its green, yellow and red bands show how much
// of the physical memory a size would take. The priority list shows only
// the features set to Auto, by rank; a drag moves the feature in the detail
// control at once (Cancel puts the saved order back), Restore Default Order
// ranks each feature by its number. OK stores the display back end (option
// 49, left alone when the full screen is not to be had), the two frame-rate
// thresholds (options 14 and 15) and the replay size, and resizes the
// replay buffer; a buffer that cannot be had keeps the old size and says so.
#include "frontend/advgraphicsdlg.h"

#include "frontend/dragdrop.h"
#include "frontend/gamehelp.h"
#include "frontend/replayslider.h"
#include "frontend/slide.h"
#include "graphics/detail.h"
#include "platform/ui/controls.h"
#include "platform/win/msgbox.h"
#include "presentation/replay.h"
#include "resources/dialogs.h"
#include "resources/strings.h"
#include "sim/options.h"
#include "sim/racelink.h"

#include <QApplication>

#include <algorithm>

namespace {

enum : int {
    idDialog = 22008,
    idPriority = 501,
    idRestoreOrder = 502,
    idFrameRates = 503,
    idDirectDraw = 442,
    idReplayFrame = 5900,
    idReplaySlider = 5901,
};

enum : int32_t { kAuto = 2 };
constexpr int32_t kGranuleKb = 128;
constexpr int64_t kLeaveKb = 4096, kLeaveBothKb = 12288;
// The frame rates the automatic control may hold between.
constexpr double kLowestRate = 5, kHighestRate = 30;

} // namespace

ReplayMemoryScale advReplayScale(const WinMemoryStatus& memory, int32_t heldKb) {
    const int64_t total = int64_t(std::min<uint64_t>(memory.totalPhysKb, uint64_t{1} << 40));
    int64_t maximum = int64_t(std::min<uint64_t>(memory.availPageFileBytes / 2048, kMaxReplayKb)) + heldKb;
    maximum = std::min({maximum, 4 * total, int64_t{kMaxReplayKb}});
    const int64_t mark2 = total < kLeaveKb ? maximum : std::min(std::max(total - kLeaveKb, int64_t{kGranuleKb}), maximum);
    const int64_t mark1 = total < kLeaveBothKb ? mark2 : std::min(mark2, std::max(total - kLeaveBothKb, int64_t{kGranuleKb}));
    return {int32_t(mark1), int32_t(mark2), int32_t(maximum)};
}

torvaAdvGraphicsDlg::torvaAdvGraphicsDlg(TWindow* parent, const std::array<int32_t, 10>& states,
                                         WinMemoryStatus (*memory)())
    : TDialog(parent, *resDialog(idDialog)), states_(states), memory_(memory),
      rates_(new SlideControl(this, idFrameRates)), priority_(new DragDropControl(this, idPriority)) {
    new TCheckBox(this, idDirectDraw);
    BindNotify(idPriority, kNotifyClicked, [this] {
        std::array<int32_t, 10> ranks{};
        detailGetPriorities(ranks.data());
        const int32_t target = priority_->TargetValue();
        if (target >= 0 && target < kDetailItemCount) detailSetPriority(priority_->MovedValue(), ranks[size_t(target)]);
    });
    Bind(idRestoreOrder, [this] {
        detailResetPriority();
        FillPriorityList();
    });
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 21900); });
}

void torvaAdvGraphicsDlg::SetupWindow() {
    // The slider 3 pixels inside its frame.
    const QRect frame = ChildWithId(idReplayFrame)->geometry().adjusted(3, 3, -3, -3);
    replay_ = new PReplayMemAllocSlider(this, idReplaySlider, frame.x(), frame.y(), frame.width(), frame.height());
    replay_->Create();
    const ReplayMemoryScale scale = advReplayScale(memory_(), replayHasFrames() ? optReplayMemoryKb() : 0);
    replay_->SetScale(kGranuleKb, kGranuleKb, scale.mark1, scale.mark2, scale.maximum);
    replay_->SetSize(optReplayMemoryKb());
    replay_->EnableWindow(!raceTwoPlayer());

    auto* directDraw = static_cast<TCheckBox*>(ChildWithId(idDirectDraw));
    const int32_t backEnd = getOption(0, OPT_DISPLAY_BACK_END);
    directDraw->SetCheck(backEnd == 0);
    directDraw->EnableWindow(backEnd == 0 || backEnd == 1);

    detailGetPriorities(savedRanks_.data());
    rates_->SetRange(kLowestRate, kHighestRate, 12, 16, 1, true);
    rates_->SetValue(getOption(0, OPT_DETAIL_LOW_RATE), 1, false);
    rates_->SetValue(getOption(0, OPT_DETAIL_HIGH_RATE), 2, false);
    FillPriorityList();
    if (Parent()) move(Parent()->geometry().center() - rect().center());
}

void torvaAdvGraphicsDlg::FillPriorityList() {
    priority_->Clear();
    int line = 0;
    for (int32_t rank = 0; rank < kDetailItemCount; ++rank) {
        const int32_t item = detailFeatureAtRank(rank);
        const auto feature = std::find(kAdvFeatureItems.begin(), kAdvFeatureItems.end(), item);
        if (feature == kAdvFeatureItems.end() || states_[size_t(feature - kAdvFeatureItems.begin())] != kAuto) continue;
        const char* name = resStringLookup(detailItemStringId(item));
        priority_->InsertItem(QString::fromLatin1(name ? name : ""), line++, item);
    }
}

void torvaAdvGraphicsDlg::CmOk() {
    if (!CanClose()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto* directDraw = static_cast<TCheckBox*>(ChildWithId(idDirectDraw));
    if (directDraw->IsWindowEnabled()) setOption(0, OPT_DISPLAY_BACK_END, directDraw->GetCheck() ? 0 : 1);
    setOption(0, OPT_DETAIL_LOW_RATE, int32_t(rates_->Value1()));
    setOption(0, OPT_DETAIL_HIGH_RATE, int32_t(rates_->Value2()));
    const int32_t before = optReplayMemoryKb();
    const int32_t size = replay_->GetSize();
    optSetReplayMemoryKb(size);
    if (replayResize(size * 1024) == 0) {
        QApplication::restoreOverrideCursor();
        WinMessageBox box;
        box.ownedByActiveWindow = true;
        box.text = "Unable to set replay size. Restoring to original value.";
        box.caption = "Replay Size";
        box.icon = WinIcon::warning;
        winMessageBox(box);
        optSetReplayMemoryKb(before);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::restoreOverrideCursor();
    EndDialog(IDOK);
}

void torvaAdvGraphicsDlg::CmCancel() {
    detailSetPriorities(savedRanks_.data());
    TDialog::CmCancel();
}
