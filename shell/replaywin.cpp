// REPLAYWIN - the replay window.
//
// The viewer draws the replay scene of the circuit the main window loaded
// into its own frame of the display's size (the display's pixels are
// swapped for it while it draws and given back), shows it with the
// circuit's colours scaled to its client area, and plays it with the replay
// clock: a timer counts the race ticks due since play began and runs the
// replay ticks owed (at most a few per timer event, so a stalled window
// skips ahead rather than racing to catch up). The window starts stopped at
// the oldest frame, following the player's car from the first television
// camera. Main thread only; the main window closes it before a session
// records into the replay again.
#include "shell/replaywin.h"

#include "graphics/display.h"
#include "platform/ui/controls.h"
#include "presentation/camera.h"
#include "presentation/replay.h"
#include "presentation/replayscene.h"
#include "sim/car.h"

#include <QPainter>

#include <algorithm>

namespace {

enum : int {
    idDone = 1001,
    idPlay = 2001,
    idStop = 2003,
    idTickTimer = 1,
};
constexpr int kTicksPerSecond = 30;
constexpr int kTimerMs = 15;
constexpr int64_t kMostTicksAtOnce = 4;
constexpr int kClientWidth = 634;
constexpr int kClientHeight = 435;
constexpr char kNoReplayText[] = "No Replay Available";

}  // namespace

PReplayViewer::PReplayViewer(TWindow* parent, const uint8_t* palette) : TWindow(parent) {
    // 6-bit components to 8 bits, with the top bits repeated below.
    const auto widen = [](uint8_t c) { return (c & 63) << 2 | (c & 63) >> 4; };
    for (int i = 0; i < 256; ++i)
        colours_.push_back(qRgb(widen(palette[3 * i]), widen(palette[3 * i + 1]), widen(palette[3 * i + 2])));
}

PReplayViewer::~PReplayViewer() {
    if (playing_) replayPause();
}

void PReplayViewer::SetupWindow() {
    if (!replayHasFrames()) return;
    camSelect(kCamTv1, 0);
    replaySetCameraId(kCamTv1);
    replaySetFollowedCar(carSessionSetup().playerSlot);
    replayResetPlayback(-1);
    ShowFrame(replayOldestFrameNumber());
}

void PReplayViewer::StartPlaying() {
    if (!replayHasFrames()) return;
    updater_ = ReplayUpdater{};
    replayPlay();
    playing_ = true;
    clock_.start();
    ticksRun_ = 0;
    SetTimer(idTickTimer, kTimerMs);
}

void PReplayViewer::StopPlaying() {
    KillTimer(idTickTimer);
    playing_ = false;
    replayPause();
}

void PReplayViewer::ShowFrame(int32_t number) {
    StopPlaying();
    replaySeek(number);
    replayBuildFullFrame();
    replayPublishFrame();
    DrawPicture();
    update();
}

void PReplayViewer::EvTimer(int id) {
    if (id != idTickTimer || !playing_) return;
    RunOwedTicks();
}

void PReplayViewer::RunOwedTicks() {
    const int64_t due = clock_.elapsed() * kTicksPerSecond / 1000;
    if (due - ticksRun_ > kMostTicksAtOnce) ticksRun_ = due - kMostTicksAtOnce;
    if (ticksRun_ == due) return;
    for (; ticksRun_ < due; ++ticksRun_) replayTick(updater_);
    replayPublishFrame();
    DrawPicture();
    update();
}

void PReplayViewer::DrawPicture() {
    const DisplayGeometry display = gfxDisplay();
    if (display.width <= 0 || display.height <= 0) return;
    pixels_.assign(static_cast<size_t>(display.width) * static_cast<size_t>(display.height), 0);
    gfxSetFramePixels(pixels_.data(), display.width);
    replayDrawScene();
    gfxSetFramePixels(display.framePixels, display.stride);
    QImage frame(pixels_.data(), display.width, display.height, display.width, QImage::Format_Indexed8);
    frame.setColorTable(colours_);
    picture_ = frame.convertToFormat(QImage::Format_RGB32);
}

void PReplayViewer::Paint(QPainter& painter, bool, const QRect&) {
    const QRect client = GetClientRect();
    if (!replayHasFrames() || picture_.isNull()) {
        painter.fillRect(client, palette().window());
        painter.drawText(client, Qt::AlignCenter, QString::fromLatin1(kNoReplayText));
        return;
    }
    painter.drawImage(client, picture_);
}

PReplayWindow::PReplayWindow(TWindow* parent, const uint8_t* palette)
    : TWindow(parent, QStringLiteral("Replay")),
      viewer_(new PReplayViewer(this, palette)),
      play_(new TButton(this, idPlay, QStringLiteral("Play"), 8, 368, 80, 25)),
      stop_(new TButton(this, idStop, QStringLiteral("Stop"), 8, 368, 80, 25)) {
    // A window of its own beside the main window, deleted once closed.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    new TButton(this, idDone, QStringLiteral("Done"), 508, 368, 80, 25, true);
    Bind(idDone, [this] { CmDone(); });
    Bind(idPlay, [this] { CmPlay(); });
    Bind(idStop, [this] { CmStop(); });
}

void PReplayWindow::SetupWindow() {
    setFixedSize(kClientWidth, kClientHeight);
    if (Parent()) {
        const QRect around = Parent()->frameGeometry();
        move(around.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }
    viewer_->MoveWindow(8, 8, 453, 340);
    stop_->hide();
    play_->EnableWindow(replayHasFrames());
}

void PReplayWindow::CmPlay() {
    viewer_->StartPlaying();
    if (!viewer_->IsPlaying()) return;
    play_->hide();
    stop_->show();
}

void PReplayWindow::CmStop() {
    viewer_->StopPlaying();
    stop_->hide();
    play_->show();
}

void PReplayWindow::CmDone() { close(); }
