// REPLAYWIN - the replay window.
//
// The viewer draws the replay scene of the circuit the main window loaded,
// with the frame's flag stamps (it holds the stamp rolls while it lives),
// into its own frame of the display's size (the display's pixels are
// swapped for it while it draws and given back), shows it with the
// circuit's colours scaled to its client area, and plays it with the replay
// clock: a timer counts the race ticks due since play began and runs the
// replay ticks owed (at most a few per timer event, so a stalled window
// skips ahead rather than racing to catch up). While it plays, outside a
// two-player session, the sound manager is open for it: the race sounds
// on, the other cars' engines and the crashes of the frames heard from the
// camera, the manager's service run on every replay tick. The window starts stopped at
// the oldest frame, following the player's car from the first television
// camera; its slider and time readouts follow the frame shown on a timer of
// their own, and moving the slider stops playing and shows the frame there.
// Main thread only; the main window closes it before a session records into
// the replay again.
#include "shell/replaywin.h"

#include "graphics/display.h"
#include "input_sound/sndcars.h"
#include "input_sound/sndmgr.h"
#include "platform/ui/controls.h"
#include "presentation/camera.h"
#include "presentation/replay.h"
#include "presentation/replayscene.h"
#include "presentation/stamps.h"
#include "sim/car.h"
#include "sim/racelink.h"
#include "sim/roster.h"
#include "support/err.h"

#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace {

enum : int {
    idDone = 1001,
    idFastForward = 2000,
    idPlay = 2001,
    idRewind = 2002,
    idStop = 2003,
    idToStart = 2004,
    idToEnd = 2005,
    idSlider = 6001,
    idOldestTime = 3001,
    idNewestTime = 3002,
    idCurrentTime = 3003,
    idCameraLabel = 3010,
    idCarLabel = 3011,
    idCameraList = 4001,
    idCarList = 4002,
    idTickTimer = 1,
    idFollowTimer = 2,
};
constexpr int kFollowMs = 100;
constexpr int32_t kHeldStep = 6; // frames per repeat of a held rewind or fast forward
constexpr int32_t kFramesPerSecond = 15;
// The names of the cameras by id; the blimp (11) is not offered until the
// camera places it.
constexpr const char* kCameraNames[] = {"TV 1", "TV 2", "Rear Wing", "Front Wing", "In Car", "Roof",
                                        "Right Side", "Left Side", "Chase", "Rear Chase", "Sky"};
constexpr int kTicksPerSecond = 30;
constexpr int kTimerMs = 15;
constexpr int64_t kMostTicksAtOnce = 4;
constexpr int kClientWidth = 634;
constexpr int kClientHeight = 435;
constexpr char kNoReplayText[] = "No Replay Available";

}  // namespace

int32_t replaySliderFrame(int32_t position, int32_t begin, int32_t end) {
    if (end <= begin) return begin;
    return static_cast<int32_t>(begin + int64_t{position} * (int64_t{end} - begin) / kReplaySliderMax);
}

int32_t replaySliderPosition(int32_t frame, int32_t begin, int32_t end) {
    if (end <= begin) return 0;
    return static_cast<int32_t>((int64_t{frame} - begin) * kReplaySliderMax / (int64_t{end} - begin));
}

std::string replayTimeText(int32_t f) {
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d.%02d", f / (3600 * kFramesPerSecond),
                  f / (60 * kFramesPerSecond) % 60, f / kFramesPerSecond % 60, f % kFramesPerSecond);
    return text;
}

std::vector<int32_t> replayListedCameras(int32_t cutLists) {
    std::vector<int32_t> ids;
    for (int32_t id = kCamTv1; id <= kCamSky; ++id)
        if (id != kCamTv2 || cutLists >= 2) ids.push_back(id);
    return ids;
}

PReplayViewer::PReplayViewer(TWindow* parent, const uint8_t* palette, bool sound) : TWindow(parent), sound_(sound) {
    // 6-bit components to 8 bits, with the top bits repeated below.
    const auto widen = [](uint8_t c) { return (c & 63) << 2 | (c & 63) >> 4; };
    for (int i = 0; i < 256; ++i)
        colours_.push_back(qRgb(widen(palette[3 * i]), widen(palette[3 * i + 1]), widen(palette[3 * i + 2])));
}

PReplayViewer::~PReplayViewer() {
    if (playing_) replayPause();
    StopSound();
    stampFreeRolls();
}

void PReplayViewer::SetupWindow() {
    stampLoadRolls();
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
    StartSound();
    clock_.start();
    ticksRun_ = 0;
    SetTimer(idTickTimer, kTimerMs);
}

void PReplayViewer::StopPlaying() {
    KillTimer(idTickTimer);
    playing_ = false;
    replayPause();
    StopSound();
}

// The manager opened with its effects and the race sounds on; without a
// device (its box shown once) the replay plays silent.
void PReplayViewer::StartSound() {
    static bool failed = false;
    if (!sound_ || sounding_ || failed) return;
    errClear();
    sndInit();
    failed = !sndIsReady();
    if (failed) return;
    if (sndLoadEffects() != 0) {
        sndShutdown();
        errClear();
        return;
    }
    sndResetCarEngines();
    sndStartRaceSounds();
    sounding_ = true;
}

void PReplayViewer::StopSound() {
    if (!sounding_) return;
    sndStopRaceSounds();
    sndFreeEffects();
    sndShutdown();
    sounding_ = false;
}

void PReplayViewer::ShowFrame(int32_t number) {
    StopPlaying();
    replaySeek(number);
    replayBuildFullFrame();
    replayPublishFrame();
    DrawPicture();
    update();
}

void PReplayViewer::SelectCamera(int32_t id) {
    replaySetCameraId(id);
    camSelect(id, id == kCamTv2 ? 1 : 0);
    camSetCutPending(true);
    replayCameraChanged();
    if (!playing_ && replayHasFrames()) ShowFrame(replayFrameNumber());
}

void PReplayViewer::FollowCar(int32_t slot) {
    replaySetFollowedCar(slot);
    camSetCutPending(true);
    replayCameraChanged();
    if (!playing_ && replayHasFrames()) ShowFrame(replayFrameNumber());
}

void PReplayViewer::EvTimer(int id) {
    if (id != idTickTimer || !playing_) return;
    RunOwedTicks();
}

void PReplayViewer::RunOwedTicks() {
    const int64_t due = clock_.elapsed() * kTicksPerSecond / 1000;
    if (due - ticksRun_ > kMostTicksAtOnce) ticksRun_ = due - kMostTicksAtOnce;
    if (ticksRun_ == due) return;
    for (; ticksRun_ < due; ++ticksRun_) {
        if (sounding_) sndTick();
        replayTick(updater_);
    }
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
    replayDrawFlagLight({display.width, display.height, display.width, 0, pixels_.data()});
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

PReplayWindow::PReplayWindow(TWindow* parent, const uint8_t* palette, bool sound)
    : TWindow(parent, QStringLiteral("Replay")),
      viewer_(new PReplayViewer(this, palette, sound && !raceTwoPlayer())),
      play_(new TButton(this, idPlay, QStringLiteral("Play"), 8, 368, 80, 25)),
      stop_(new TButton(this, idStop, QStringLiteral("Stop"), 8, 368, 80, 25)) {
    // A window of its own beside the main window, deleted once closed.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    new TButton(this, idDone, QStringLiteral("Done"), 508, 368, 80, 25, true);
    slider_ = new THSlider(this, idSlider, 100, 376, 308, 35);
    oldestTime_ = new TStatic(this, idOldestTime, {}, 100, 354, 90, 17);
    currentTime_ = new TStatic(this, idCurrentTime, {}, 197, 354, 120, 17);
    newestTime_ = new TStatic(this, idNewestTime, {}, 330, 354, 78, 17);
    new TStatic(this, idCameraLabel, QStringLiteral("Camera Angle:"), 471, 8, 90, 17);
    cameraList_ = new TListBox(this, idCameraList);
    new TStatic(this, idCarLabel, QStringLiteral("Car To Follow:"), 471, 193, 90, 17);
    carList_ = new TListBox(this, idCarList);
    BindNotify(idSlider, kNotifyScroll, [this] { SliderMoved(); });
    BindNotify(idCameraList, kNotifySelChange, [this] {
        const int at = cameraList_->GetSelIndex();
        if (at >= 0 && size_t(at) < cameras_.size()) viewer_->SelectCamera(cameras_[size_t(at)]);
    });
    BindNotify(idCarList, kNotifySelChange, [this] {
        const int at = carList_->GetSelIndex();
        if (at >= 0 && size_t(at) < cars_.size()) viewer_->FollowCar(cars_[size_t(at)]);
    });
    const struct {
        int id;
        const char* text;
        int x;
        int32_t step;
    } vcr[] = {{idToStart, "|<", 8, INT32_MIN}, {idRewind, "<<", 30, -kHeldStep},
               {idFastForward, ">>", 52, kHeldStep}, {idToEnd, ">|", 74, INT32_MAX}};
    for (const auto& b : vcr) {
        auto* button = new TButton(this, b.id, QString::fromLatin1(b.text), b.x, 400, 21, 22);
        // Rewind and fast forward go on while held.
        button->PushButton()->setAutoRepeat(b.step != INT32_MIN && b.step != INT32_MAX);
        const int32_t step = b.step;
        Bind(b.id, [this, step] { Jump(step); });
    }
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
    cameraList_->MoveWindow(471, 28, 155, 160);
    carList_->MoveWindow(471, 213, 155, 155);
    stop_->hide();
    const bool frames = replayHasFrames();
    play_->EnableWindow(frames);
    slider_->EnableWindow(frames);
    slider_->SetRange(0, kReplaySliderMax);
    cameras_ = replayListedCameras(camListCount());
    for (int32_t id : cameras_) cameraList_->AddString(QString::fromLatin1(kCameraNames[id]));
    cameraList_->SetSelIndex(0);
    // The cars of the recording, the player's selected.
    const int32_t player = carSessionSetup().playerSlot;
    for (int32_t slot = 1; frames && slot <= replayCarsPerFrame() && slot < kCarSlots; ++slot) {
        cars_.push_back(slot);
        carList_->AddString(QString::fromStdString(rosterCarNumberText(slot) + " - " + rosterDriverName(slot)));
        if (slot == player) carList_->SetSelIndex(int(cars_.size()) - 1);
    }
    if (frames) {
        oldestTime_->SetText(QString::fromStdString(replayTimeText(replayOldestFrameNumber())));
        newestTime_->SetText(QString::fromStdString(replayTimeText(replayNewestFrameNumber())));
    }
    FollowFrame();
    SetTimer(idFollowTimer, kFollowMs);
}

void PReplayWindow::EvTimer(int id) {
    if (id == idFollowTimer) FollowFrame();
}

void PReplayWindow::FollowFrame() {
    if (!replayHasFrames()) return;
    const int32_t frame = replayFrameNumber();
    slider_->SetPosition(replaySliderPosition(frame, replayOldestFrameNumber(), replayNewestFrameNumber()));
    currentTime_->SetText(QString::fromStdString(replayTimeText(frame)));
}

void PReplayWindow::Jump(int32_t step) {
    if (!replayHasFrames()) return;
    CmStop();
    const int64_t to = std::clamp<int64_t>(int64_t{replayFrameNumber()} + step, replayOldestFrameNumber(),
                                           replayNewestFrameNumber());
    viewer_->ShowFrame(static_cast<int32_t>(to));
    FollowFrame();
}

void PReplayWindow::SliderMoved() {
    if (!replayHasFrames()) return;
    CmStop();
    viewer_->ShowFrame(replaySliderFrame(slider_->GetPosition(), replayOldestFrameNumber(), replayNewestFrameNumber()));
    FollowFrame();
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
