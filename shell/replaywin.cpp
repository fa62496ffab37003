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
// their own, which also repeats rewind and fast forward while they are
// held; moving the slider stops playing and shows the frame there. The
// marks under the slider select the stretch Save Selected writes, and the
// frames shown stay inside it. Files are opened and saved in the current
// circuit's folder. Main thread only; the main window closes it before a
// session records into the replay again.
#include "shell/replaywin.h"

#include "graphics/display.h"
#include "input_sound/sndcars.h"
#include "input_sound/sndmgr.h"
#include "platform/fs/dosfs.h"
#include "platform/ui/controls.h"
#include "platform/ui/filedlg.h"
#include "platform/ui/menu.h"
#include "platform/win/msgbox.h"
#include "presentation/camera.h"
#include "presentation/replay.h"
#include "presentation/replayfile.h"
#include "presentation/replayscene.h"
#include "presentation/stamps.h"
#include "sim/car.h"
#include "sim/racelink.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "shell/fileops.h"
#include "shell/gametrace.h"
#include "sim/roster.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/lib.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

// The timer ids belong to different windows: idTickTimer runs on the viewer and idFollowTimer on
// the replay window, and each EvTimer ignores other ids. The cm values are the menu's commands,
// bound in the PReplayWindow constructor together with the button ids.
enum : int {
    idDone = 1001,
    idHelp = 1002,
    idSlider = 6001,
    idOldestTime = 3001,
    idNewestTime = 3002,
    idCurrentTime = 3003,
    idSelStartTime = 3004,
    idSelEndTime = 3005,
    idCameraLabel = 3010,
    idCarLabel = 3011,
    idCameraList = 4001,
    idCarList = 4002,
    idTickTimer = 1,
    idFollowTimer = 2,
    cmOpen = 24332,
    cmSaveFull = 24335,
    cmSaveSelected = 24336,
    cmClose = 24339,
    kReplayMenu = 200,
};
constexpr int kFollowMs = 50;
constexpr int32_t kHeldStep = 6; // frames per repeat of a held rewind or fast forward
// Replay times count frames at this rate, while kTicksPerSecond sets the pace of the race ticks
// that drive play.
constexpr int32_t kFramesPerSecond = 15;
constexpr int kTicksPerSecond = 30;
// Shorter than one tick (about 33 ms), so a tick is run soon after it falls due; timer events that
// find nothing due return at once.
constexpr int kTimerMs = 15;
constexpr int64_t kMostTicksAtOnce = 4;
constexpr int kClientWidth = 634;
constexpr int kClientHeight = 435;
constexpr int kVcrSize = 16;
// The selection marks: a mark stays 5 pixels before the end mark, the end
// mark 7 after the start; each is an arrow 3 pixels either side of its x.
constexpr int32_t kStartMarkGap = 5, kEndMarkGap = 7, kMarkHalfWidth = 3;
constexpr int kSliderTrackHeight = 22; // the slider's own part of the timeline

QString text(int id) { return QString::fromLatin1(resStringLookup(id)); }

}  // namespace

// Maps a slider position to a frame by linear interpolation. With begin 100 and end 400, position
// 0 gives 100 and kReplaySliderMax gives 400. An empty or reversed range gives begin, which also
// avoids spans that make no sense. The product is formed in 64 bits so that long recordings don't
// overflow it.
int32_t replaySliderFrame(int32_t position, int32_t begin, int32_t end) {
    if (end <= begin) return begin;
    return static_cast<int32_t>(begin + int64_t{position} * (int64_t{end} - begin) / kReplaySliderMax);
}

// The inverse of replaySliderFrame. Both divisions truncate, so going from a frame to a position
// and back can land below the frame it started from. The frame isn't clamped here; an empty range
// gives 0 instead of dividing by zero.
int32_t replaySliderPosition(int32_t frame, int32_t begin, int32_t end) {
    if (end <= begin) return 0;
    return static_cast<int32_t>((int64_t{frame} - begin) * kReplaySliderMax / (int64_t{end} - begin));
}

// Formats a frame number as hours:minutes:seconds.frames. The last field counts frames from 00 to
// 14, not hundredths: 54932 is one hour (54000), one minute (900), two seconds (30) and 2 frames,
// so "1:01:02.02".
std::string replayTimeText(int32_t f) {
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d.%02d", f / (3600 * kFramesPerSecond),
                  f / (60 * kFramesPerSecond) % 60, f / kFramesPerSecond % 60, f % kFramesPerSecond);
    return text;
}

// Works in pixels. With the end mark at 100, a drag to 98 is held back to 95. The outer max gives
// lowest the last word, so near the left edge the marks may stand closer than the gap.
int32_t replayDragStartMark(int32_t x, int32_t endMark, int32_t lowest) {
    return std::max(lowest, std::min(x, endMark - kStartMarkGap));
}

// The mirror of replayDragStartMark: with the start mark at 100, a drag to 103 is pushed on to
// 107, unless highest is lower, which then wins over the gap.
int32_t replayDragEndMark(int32_t x, int32_t startMark, int32_t highest) {
    return std::min(highest, std::max(x, startMark + kEndMarkGap));
}

// Builds a button's symbol as polygons inside a margin of 3 pixels. For a 16 by 16 button the
// corners are 3 and 12 and inner is 9, so fast forward is one triangle from 3 to 7 and a second
// from 7 to 12. An unknown id gives no polygons, and the button is painted blank.
std::vector<QPolygon> replayVcrGlyph(int id, int width, int height) {
    const int l = 3, t = 3, r = width - 4, b = height - 4, mid = (t + b) / 2, inner = r - l;
    const auto right = [&](int x0, int x1) { return QPolygon({QPoint(x0, t), QPoint(x1, mid), QPoint(x0, b)}); };
    // The arguments still run from left to right: x0 is the tip and x1 the upright edge, the
    // reverse of the lambda above.
    const auto left = [&](int x0, int x1) { return QPolygon({QPoint(x1, t), QPoint(x0, mid), QPoint(x1, b)}); };
    const auto bar = [&](int x0, int x1) { return QPolygon({QPoint(x0, t), QPoint(x1, t), QPoint(x1, b), QPoint(x0, b)}); };
    switch (id) {
    case kVcrFastForward: return {right(l, l + inner / 2), right(l + inner / 2, r)};
    case kVcrPlay: return {right(l, r)};
    case kVcrRewind: return {left(l, l + inner / 2), left(l + inner / 2, r)};
    case kVcrStop: return {bar(l, r)};
    case kVcrToStart: return {bar(l, l + 1), left(l + 2, r)};
    case kVcrToEnd: return {right(l, r - 2), bar(r - 1, r)};
    default: return {};
    }
}

PVCRButton::PVCRButton(TWindow* parent, int id, int x, int y) : TWindow(parent, {}, id) {
    MoveWindow(x, y, kVcrSize, kVcrSize);
}

// Draws face, border, bevel and glyph from the current state. A raised button has a bevel two
// lines deep, light at top and left and dark at bottom and right; a pressed one has a single dark
// line at top and left, and its glyph moves one pixel down and right.
void PVCRButton::Paint(QPainter& painter, bool, const QRect&) {
    const QPalette& colours = palette();
    const QRect face = GetClientRect();
    const bool down = IsPressed();
    painter.fillRect(face, colours.button());
    painter.setPen(colours.color(QPalette::WindowText));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is shrunk
    // to keep the right and bottom edges inside the button.
    painter.drawRect(face.adjusted(0, 0, -1, -1));
    const QRect in = face.adjusted(1, 1, -2, -2);
    const QColor shadow = colours.color(QPalette::Dark), light = colours.color(QPalette::Light);
    for (int k = 0; k < (down ? 1 : 2); ++k) {
        painter.setPen(down ? shadow : light);
        painter.drawLine(in.left() + k, in.top() + k, in.right() - k, in.top() + k);
        painter.drawLine(in.left() + k, in.top() + k, in.left() + k, in.bottom() - k);
        if (down) continue;
        painter.setPen(shadow);
        painter.drawLine(in.left() + k, in.bottom() - k, in.right() - k, in.bottom() - k);
        painter.drawLine(in.right() - k, in.top() + k, in.right() - k, in.bottom() - k);
    }
    // A disabled button shows its glyph in the shadow colour.
    const QColor ink = IsWindowEnabled() ? colours.color(QPalette::ButtonText) : shadow;
    painter.setPen(ink);
    painter.setBrush(ink);
    for (QPolygon glyph : replayVcrGlyph(GetId(), face.width(), face.height())) {
        if (down) glyph.translate(1, 1);
        painter.drawPolygon(glyph);
    }
}

// The capture keeps moves and the release coming to this button after the pointer has left it,
// which the press state relies on.
void PVCRButton::EvLButtonDown(Qt::KeyboardModifiers, QPoint) {
    SetCapture();
    pressed_ = inside_ = true;
    update();
}

// The second of two quick clicks arrives as a double click; treating it as a press keeps it from
// being lost.
void PVCRButton::EvLButtonDblClk(Qt::KeyboardModifiers m, QPoint p) { EvLButtonDown(m, p); }

// While captured, repaints only when the pointer crosses the button's edge.
void PVCRButton::EvMouseMove(Qt::KeyboardModifiers, QPoint p) {
    if (!HasCapture()) return;
    const bool in = GetClientRect().contains(p);
    if (in == inside_) return;
    inside_ = in;
    update();
}

// Sends the command on release, and only if the button still counts as pressed, so dragging off it
// cancels the click. The command goes to the parent under the button's own id. Rewind and fast
// forward have no binding for theirs: PReplayWindow::EvTimer polls their pressed state instead.
void PVCRButton::EvLButtonUp(Qt::KeyboardModifiers, QPoint) {
    // Decided first, because the lines below drop the capture and clear the flags it is read from.
    const bool send = HasCapture() && IsPressed();
    if (HasCapture()) ReleaseCapture();
    pressed_ = inside_ = false;
    update();
    if (send && Parent()) Parent()->PostCommand(GetId());
}

// Lists the camera ids in order from kCamTv1 to kCamBlimp, leaving out kCamTv2 unless the circuit
// has at least two cut lists. kCamTv1 is therefore the first entry, which the window counts on
// when it selects row 0.
std::vector<int32_t> replayListedCameras(int32_t cutLists) {
    std::vector<int32_t> ids;
    for (int32_t id = kCamTv1; id <= kCamBlimp; ++id)
        if (id != kCamTv2 || cutLists >= 2) ids.push_back(id);
    return ids;
}

PReplayViewer::PReplayViewer(TWindow* parent, const uint8_t* palette, bool sound) : TWindow(parent), sound_(sound) {
    // 6-bit components to 8 bits, with the top bits repeated below.
    const auto widen = [](uint8_t c) { return (c & 63) << 2 | (c & 63) >> 4; };
    // The palette must hold 768 bytes, three to a colour. Widening takes 63 to 255 and 32 to 130,
    // so full brightness stays full.
    for (int i = 0; i < 256; ++i)
        colours_.push_back(qRgb(widen(palette[3 * i]), widen(palette[3 * i + 1]), widen(palette[3 * i + 2])));
}

// Undoes what the viewer may still hold: running playback, the open sound manager, and the stamp
// rolls taken in SetupWindow.
PReplayViewer::~PReplayViewer() {
    if (playing_) replayPause();
    StopSound();
    stampFreeRolls();
}

// The rolls come first, since Restart draws a frame straight away.
void PReplayViewer::SetupWindow() {
    stampLoadRolls();
    Restart();
}

// Returns to a still picture of the oldest frame. Camera, followed car and playback are set before
// ShowFrame because it draws with them. Without frames nothing changes.
void PReplayViewer::Restart() {
    if (!replayHasFrames()) return;
    camSelect(kCamTv1, 0);
    replaySetCameraId(kCamTv1);
    replaySetFollowedCar(carSessionSetup().playerSlot);
    replayResetPlayback(-1);
    ShowFrame(replayOldestFrameNumber());
}

// Like Restart, but resets the camera as well, places playback with framesBack and starts playing
// instead of showing a still frame.
void PReplayViewer::PlayFromNewest(int32_t framesBack) {
    if (!replayHasFrames()) return;
    StopPlaying();
    camSelect(kCamTv1, 0);
    camReset();
    replaySetCameraId(kCamTv1);
    replaySetFollowedCar(carSessionSetup().playerSlot);
    replayResetPlayback(framesBack);
    StartPlaying();
}

// Kept twice: the updater's copy acts on playback already running, while autoRestart_ survives
// StartPlaying, which replaces the updater.
void PReplayViewer::SetAutoRestart(bool on) {
    autoRestart_ = on;
    updater_.autoRestart = on;
}

// Starts a fresh run of the replay clock. Without frames it returns with playing_ untouched, so
// callers check IsPlaying before they act as if play had begun.
void PReplayViewer::StartPlaying() {
    if (!replayHasFrames()) return;
    updater_ = ReplayUpdater{};
    updater_.autoRestart = autoRestart_;
    replayPlay();
    playing_ = true;
    StartSound();
    // Started after StartSound so that time spent opening the sound doesn't turn into owed ticks.
    // The clock and ticksRun_ must be reset together, as RunOwedTicks compares them.
    clock_.start();
    ticksRun_ = 0;
    SetTimer(idTickTimer, kTimerMs);
}

// May be called when nothing is playing, and often is: ShowFrame and the window's CmStop both go
// through here.
void PReplayViewer::StopPlaying() {
    KillTimer(idTickTimer);
    playing_ = false;
    replayPause();
    StopSound();
}

// The manager opened with its effects and the race sounds on; without a
// device (its box shown once) the replay plays silent.
void PReplayViewer::StartSound() {
    // Static, so once the device has failed no later viewer in this run of the program tries it
    // again.
    static bool failed = false;
    if (!sound_ || sounding_ || failed) return;
    errClear();
    sndInit();
    failed = !sndIsReady();
    if (failed) return;
    // If the effects don't load, the manager is closed again and this play stays silent. failed is
    // not set here, so the next play makes another attempt.
    if (sndLoadEffects() != 0) {
        sndShutdown();
        errClear();
        return;
    }
    sndResetCarEngines();
    sndStartRaceSounds();
    sounding_ = true;
}

// Closes in the reverse order of StartSound; the flag makes repeated calls do nothing.
void PReplayViewer::StopSound() {
    if (!sounding_) return;
    sndStopRaceSounds();
    sndFreeEffects();
    sndShutdown();
    sounding_ = false;
}

// Stops play and puts one still frame on the window. The order matters: seek to the frame, build
// it, publish it, and only then draw the scene from it.
void PReplayViewer::ShowFrame(int32_t number) {
    StopPlaying();
    replaySeek(number);
    replayBuildFullFrame();
    replayPublishFrame();
    DrawPicture();
    update();
}

// Changes the camera and marks a cut as pending. During play the next ticks bring the new view;
// when stopped nothing else would redraw, so the current frame is shown again.
void PReplayViewer::SelectCamera(int32_t id) {
    replaySetCameraId(id);
    camSelect(id, id == kCamTv2 ? 1 : 0);
    camSetCutPending(true);
    replayCameraChanged();
    if (!playing_ && replayHasFrames()) ShowFrame(replayFrameNumber());
}

// Redraws by the same rule as SelectCamera: only a stopped replay needs it.
void PReplayViewer::FollowCar(int32_t slot) {
    replaySetFollowedCar(slot);
    camSetCutPending(true);
    replayCameraChanged();
    if (!playing_ && replayHasFrames()) ShowFrame(replayFrameNumber());
}

// The playing_ test drops a tick event that arrives after play has stopped.
void PReplayViewer::EvTimer(int id) {
    if (id != idTickTimer || !playing_) return;
    RunOwedTicks();
}

// Runs the ticks the clock says are due and then draws once, however many ran. After 500 ms, 15
// ticks are due; if only 5 have run, ticksRun_ jumps to 11 and four ticks run, so six are dropped.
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

// Renders the published frame into pixels_ and keeps an RGB copy for Paint. The drawing code
// writes to the display's frame pixels, so these are pointed at the viewer's buffer meanwhile.
// Nothing may return between the two gfxSetFramePixels calls, or the display would be left drawing
// into this buffer.
void PReplayViewer::DrawPicture() {
    const DisplayGeometry display = gfxDisplay();
    if (display.width <= 0 || display.height <= 0) return;
    // Sized anew each time, since the display's size may have changed, and cleared to colour 0.
    pixels_.assign(static_cast<size_t>(display.width) * static_cast<size_t>(display.height), 0);
    gfxSetFramePixels(pixels_.data(), display.width);
    replayDrawScene();
    replayDrawFlagLight({display.width, display.height, display.width, 0, pixels_.data()});
    gfxSetFramePixels(display.framePixels, display.stride);
    // The image wraps pixels_ without copying. The row length is given because QImage would
    // otherwise expect rows padded to 4 bytes. The conversion below makes a picture with memory of
    // its own, which outlives the next refill of pixels_.
    QImage frame(pixels_.data(), display.width, display.height, display.width, QImage::Format_Indexed8);
    frame.setColorTable(colours_);
    picture_ = frame.convertToFormat(QImage::Format_RGB32);
}

// Only scales the last picture to the client area and never draws the scene itself, so a repaint
// doesn't touch the shared display state.
void PReplayViewer::Paint(QPainter& painter, bool, const QRect&) {
    const QRect client = GetClientRect();
    if (!replayHasFrames() || picture_.isNull()) {
        painter.fillRect(client, palette().window());
        painter.drawText(client, Qt::AlignCenter, text(idsNoReplay));
        return;
    }
    painter.drawImage(client, picture_);
}

// The inner slider fills the top kSliderTrackHeight pixels; the selection marks are painted in the
// strip below it by this window.
PSelectableSlider::PSelectableSlider(TWindow* parent, int id, int x, int y, int w, int h)
    : TWindow(parent, {}, id), slider_(new THSlider(this, id, 0, 0, w, kSliderTrackHeight)) {
    MoveWindow(x, y, w, h);
    slider_->SetRange(0, kReplaySliderMax);
}

// Sets the range and selects all of it, dropping any earlier selection. An end before begin is
// raised to begin, which gives an empty range.
void PSelectableSlider::SetFrames(int32_t begin, int32_t end) {
    begin_ = selStart_ = begin;
    end_ = selEnd_ = std::max(begin, end);
    update();
}

// The signals are blocked so that following the playback isn't taken for a move by the user, which
// would stop the replay.
void PSelectableSlider::ShowFrame(int32_t frame) {
    const QSignalBlocker quiet(slider_->Slider());
    slider_->SetPosition(replaySliderPosition(std::clamp(frame, selStart_, selEnd_), begin_, end_));
}

// The frame under the thumb, held inside the selection even when the thumb itself stands outside
// it.
int32_t PSelectableSlider::Frame() const {
    return std::clamp(replaySliderFrame(slider_->GetPosition(), begin_, end_), selStart_, selEnd_);
}

// The thumb's centre at the slider's lowest and highest positions, as the
// slider's style places it.
int32_t PSelectableSlider::LowestX() const {
    QStyleOptionSlider o;
    o.initFrom(slider_->Slider());
    return slider_->Slider()->style()->pixelMetric(QStyle::PM_SliderLength, &o, slider_->Slider()) / 2;
}
// Mirrors LowestX: with a client width of 363 and a thumb 10 pixels long, the centre runs from 5
// to 357.
int32_t PSelectableSlider::HighestX() const { return GetClientRect().width() - 1 - LowestX(); }
int32_t PSelectableSlider::TrackBottom() const { return kSliderTrackHeight; }

// Goes through the slider position rather than straight from frame to pixel, so a mark lines up
// with the thumb for the same frame.
int32_t PSelectableSlider::MarkX(int32_t frame) const {
    const int64_t span = HighestX() - LowestX();
    return LowestX() + static_cast<int32_t>(span * replaySliderPosition(frame, begin_, end_) / kReplaySliderMax);
}

// The inverse of MarkX, up to rounding. An x beyond either end gives the first or last frame, and
// the span is at least 1 so that a very narrow slider doesn't divide by zero.
int32_t PSelectableSlider::FrameAtX(int32_t x) const {
    const int32_t span = std::max(1, HighestX() - LowestX());
    const int64_t position = int64_t{std::clamp(x - LowestX(), 0, span)} * kReplaySliderMax / span;
    return replaySliderFrame(static_cast<int32_t>(position), begin_, end_);
}

// Draws a bar between the marks and then each mark: its tip touches the slider's part, it widens
// to 3 pixels either side within 3 rows, and then runs straight down.
void PSelectableSlider::Paint(QPainter& painter, bool, const QRect&) {
    const QPalette& colours = palette();
    const int x0 = MarkX(selStart_), x1 = MarkX(selEnd_), y = TrackBottom() + 5;
    painter.fillRect(QRect(QPoint(x0, y), QPoint(x1, y + 6)), colours.button());
    painter.setPen(colours.color(QPalette::ButtonText));
    painter.drawLine(x0, y, x1, y);
    painter.drawLine(x0, y + 6, x1, y + 6);
    painter.setBrush(colours.color(QPalette::ButtonText));
    for (const int x : {x0, x1})
        painter.drawPolygon(QPolygon({QPoint(x, TrackBottom()), QPoint(x + kMarkHalfWidth, TrackBottom() + 3),
                                      QPoint(x + kMarkHalfWidth, y + 12), QPoint(x - kMarkHalfWidth, y + 12),
                                      QPoint(x - kMarkHalfWidth, TrackBottom() + 3), QPoint(x, TrackBottom())}));
}

// Sets dragging_ to 1 for the start mark and 2 for the end mark; 0 means no drag. The start mark
// is tried first, so it is the one taken where the two overlap. An empty range has nothing to
// drag.
void PSelectableSlider::EvLButtonDown(Qt::KeyboardModifiers, QPoint p) {
    if (p.y() < TrackBottom() || end_ <= begin_) return;
    if (std::abs(p.x() - MarkX(selStart_)) <= kMarkHalfWidth)
        dragging_ = 1;
    else if (std::abs(p.x() - MarkX(selEnd_)) <= kMarkHalfWidth)
        dragging_ = 2;
    if (dragging_) SetCapture();
}

// Limits the drag in pixels first and then converts it to a frame. The outer min and max keep
// selStart_ at or below selEnd_ whatever the rounding does; the std::clamp calls on the selection
// need that order.
void PSelectableSlider::EvMouseMove(Qt::KeyboardModifiers, QPoint p) {
    if (!dragging_) return;
    if (dragging_ == 1)
        selStart_ = std::min(FrameAtX(replayDragStartMark(p.x(), MarkX(selEnd_), LowestX())), selEnd_);
    else
        selEnd_ = std::max(FrameAtX(replayDragEndMark(p.x(), MarkX(selStart_), HighestX())), selStart_);
    update();
    if (changed_) changed_();
}

void PSelectableSlider::EvLButtonUp(Qt::KeyboardModifiers, QPoint) {
    if (!dragging_) return;
    dragging_ = 0;
    ReleaseCapture();
}

// Play and stop share one spot, and CmPlay and CmStop show one and hide the other. The viewer gets
// no sound in a two-player session.
PReplayWindow::PReplayWindow(TWindow* parent, const uint8_t* palette, bool sound)
    : TWindow(parent, QStringLiteral("Replay")),
      viewer_(new PReplayViewer(this, palette, sound && !raceTwoPlayer())),
      play_(new PVCRButton(this, kVcrPlay, 446, 385)),
      stop_(new PVCRButton(this, kVcrStop, 446, 385)),
      rewind_(new PVCRButton(this, kVcrRewind, 24, 385)),
      fastForward_(new PVCRButton(this, kVcrFastForward, 414, 385)),
      slider_(new PSelectableSlider(this, idSlider, 45, 376, 363, 35)) {
    // A window of its own beside the main window.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // If the menu resource isn't found the window goes without one, and SetupWindow counts its
    // height as 0.
    if (const ui::MenuTemplate* menu = resMenu(kReplayMenu)) AssignMenu(new TMenu(*menu));
    new TButton(this, idDone, text(idsReplayDone), 508, 368, 80, 25, true);
    (new TButton(this, idHelp, QStringLiteral("Help"), 508, 402, 80, 25))->EnableWindow(false);
    // The buttons that ResetForRecording switches as a group; play and stop are left out because
    // they follow a different rule.
    vcr_ = {new PVCRButton(this, kVcrToStart, 8, 385), rewind_, fastForward_, new PVCRButton(this, kVcrToEnd, 430, 385)};
    oldestTime_ = new TStatic(this, idOldestTime, {}, 47, 354, 100, 17);
    currentTime_ = new TStatic(this, idCurrentTime, {}, 177, 354, 100, 17);
    newestTime_ = new TStatic(this, idNewestTime, {}, 328, 354, 80, 17);
    selStartTime_ = new TStatic(this, idSelStartTime, {}, 47, 416, 80, 17);
    selEndTime_ = new TStatic(this, idSelEndTime, {}, 328, 416, 80, 17);
    currentTime_->Inner()->setProperty("alignment", int(Qt::AlignHCenter));
    for (TStatic* right : {newestTime_, selEndTime_}) right->Inner()->setProperty("alignment", int(Qt::AlignRight));
    new TStatic(this, idCameraLabel, text(idsReplayCameraLabel), 471, 8, 90, 17);
    cameraList_ = new TListBox(this, idCameraList);
    new TStatic(this, idCarLabel, text(idsReplayCarLabel), 471, 193, 90, 17);
    carList_ = new TListBox(this, idCarList);
    BindNotify(idSlider, kNotifyScroll, [this] { SliderMoved(); });
    // A moved mark can leave the current frame outside the selection; Show brings it back to the
    // nearest selected frame.
    slider_->OnSelection([this] {
        CmStop();
        ShowSelectionTimes();
        Show(replayFrameNumber());
    });
    // List rows are turned into camera ids through cameras_, and the bounds test covers the case
    // of no selection.
    BindNotify(idCameraList, kNotifySelChange, [this] {
        const int at = cameraList_->GetSelIndex();
        if (at >= 0 && size_t(at) < cameras_.size()) viewer_->SelectCamera(cameras_[size_t(at)]);
    });
    BindNotify(idCarList, kNotifySelChange, [this] {
        const int at = carList_->GetSelIndex();
        if (at >= 0 && size_t(at) < cars_.size()) viewer_->FollowCar(cars_[size_t(at)]);
    });
    // These two go to the ends of the selection, not of the whole recording.
    Bind(kVcrToStart, [this] { Show(slider_->SelectionStart()); });
    Bind(kVcrToEnd, [this] { Show(slider_->SelectionEnd()); });
    Bind(kVcrPlay, [this] { CmPlay(); });
    Bind(kVcrStop, [this] { CmStop(); });
    Bind(idDone, [this] { CmDone(); });
    Bind(cmClose, [this] { CmDone(); });
    Bind(cmOpen, [this] { CmOpen(); });
    Bind(cmSaveFull, [this] { CmSaveFull(); });
    Bind(cmSaveSelected, [this] { CmSaveSelected(); });
    // Saving needs frames; a file is read into the circuit the main window loaded.
    for (const int id : {cmSaveFull, cmSaveSelected})
        BindEnabler(id, [](TCommandEnabler& e) { e.Enable(replayHasFrames()); });
    BindEnabler(cmOpen, [](TCommandEnabler& e) { e.Enable(trackSectionCount() > 0); });
}

// Fixes the size, with the menu's height added to the client height, and centres the window on its
// parent. The lists are filled before ResetForRecording reads the replay's state, and the follow
// timer starts last.
void PReplayWindow::SetupWindow() {
    const int menu = GetMenu() ? GetMenu()->Height() : 0;
    setFixedSize(kClientWidth, kClientHeight + menu);
    if (Parent()) {
        const QRect around = Parent()->frameGeometry();
        move(around.center() - QPoint(kClientWidth / 2, (kClientHeight + menu) / 2));
    }
    viewer_->MoveWindow(8, 8, 453, 340);
    cameraList_->MoveWindow(471, 28, 155, 160);
    carList_->MoveWindow(471, 213, 155, 155);
    // The rows are added in the order of cameras_, so a row's index is also its index there.
    cameras_ = replayListedCameras(camListCount());
    for (int32_t id : cameras_) cameraList_->AddString(text(idsReplayCameraBase + id));
    cameraList_->SetSelIndex(0);
    FillCarList();
    ResetForRecording();
    SetTimer(idFollowTimer, kFollowMs);
}

// Keeps cars_ and the rows in step, as the selection handler depends on it, and selects the
// player's car if it is listed. That matches the car Restart follows.
void PReplayWindow::FillCarList() {
    cars_.clear();
    carList_->ClearList();
    const int32_t player = carSessionSetup().playerSlot;
    for (const int32_t slot : replayCarSlots()) {
        cars_.push_back(slot);
        carList_->AddString(QString::fromStdString(rosterCarNumberText(slot) + " - " + rosterDriverName(slot)));
        if (slot == player) carList_->SetSelIndex(int(cars_.size()) - 1);
    }
}

// Brings every control in line with the replay as it now stands, at set-up and after a file is
// loaded. SetFrames must come before ShowSelectionTimes, which reads the selection back from the
// slider. Without frames the times are blank and the controls disabled.
void PReplayWindow::ResetForRecording() {
    const bool frames = replayHasFrames();
    CmStop();
    play_->EnableWindow(frames);
    stop_->EnableWindow(frames);
    // In a two-player session these stay disabled even with frames, while play and stop do not.
    for (PVCRButton* b : vcr_) b->EnableWindow(frames && !raceTwoPlayer());
    slider_->EnableWindow(frames);
    slider_->SetFrames(frames ? replayOldestFrameNumber() : 0, frames ? replayNewestFrameNumber() : 0);
    oldestTime_->SetText(frames ? QString::fromStdString(replayTimeText(replayOldestFrameNumber())) : QString());
    newestTime_->SetText(frames ? QString::fromStdString(replayTimeText(replayNewestFrameNumber())) : QString());
    ShowSelectionTimes();
    FollowFrame();
}

void PReplayWindow::ShowSelectionTimes() {
    const bool frames = replayHasFrames();
    selStartTime_->SetText(frames ? QString::fromStdString(replayTimeText(slider_->SelectionStart())) : QString());
    selEndTime_->SetText(frames ? QString::fromStdString(replayTimeText(slider_->SelectionEnd())) : QString());
}

void PReplayWindow::EvTimer(int id) {
    if (id != idFollowTimer) return;
    // Rewind and fast forward act while held, 6 frames a repeat.
    const int32_t step = fastForward_->IsPressed() ? kHeldStep : rewind_->IsPressed() ? -kHeldStep : 0;
    if (step != 0 && replayHasFrames()) {
        if (!held_) CmStop();
        held_ = true;
        // Show clamps to the selection, so holding a button at either end simply stays there.
        Show(replayFrameNumber() + step);
        return;
    }
    held_ = false;
    FollowFrame();
}

// Moves the slider and the time readout to the frame shown. A selection that reaches the newest
// frame is not cut off here, so play is left to run on to the end of the recording.
void PReplayWindow::FollowFrame() {
    if (!replayHasFrames()) return;
    const int32_t frame = replayFrameNumber();
    // Playing on past the selection stops at its end.
    if (viewer_->IsPlaying() && frame >= slider_->SelectionEnd() && slider_->SelectionEnd() < slider_->End()) {
        // Show calls back into FollowFrame, but playback has stopped by then, so the call goes no
        // deeper.
        Show(slider_->SelectionEnd());
        return;
    }
    slider_->ShowFrame(frame);
    currentTime_->SetText(QString::fromStdString(replayTimeText(frame)));
}

// The common path for the slider, the marks, the jump buttons and the held buttons. CmStop is
// needed although the viewer stops itself, because it also swaps the stop button for play.
void PReplayWindow::Show(int32_t frame) {
    if (!replayHasFrames()) return;
    CmStop();
    viewer_->ShowFrame(std::clamp(frame, slider_->SelectionStart(), slider_->SelectionEnd()));
    FollowFrame();
}

void PReplayWindow::SliderMoved() { Show(slider_->Frame()); }

// The buttons are swapped only if play really began; with no frames the play button stays.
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

// The window deletes itself once the base class agrees to close, so it must have been created with
// new. The deletion is deferred because closing can start from one of its own command handlers,
// such as CmDone.
bool PReplayWindow::CloseWindow(int retVal) {
    if (!TWindow::CloseWindow(retVal)) return false;
    deleteLater();
    return true;
}

// Returns the chosen file as a game path, or an empty string if the dialog was cancelled.
std::string PReplayWindow::AskFile(bool save, int title) {
    FileDialogRequest request;
    request.save = save;
    request.title = text(title);
    request.filters = {{QStringLiteral("Replay files (*.rpy)"), QStringLiteral("*.rpy")}};
    request.defaultExtension = QStringLiteral("RPY");
    // The dialog starts in the current circuit's folder.
    std::string folder;
    // Without a current circuit the folder stays empty and the dialog gets no circuit folder to
    // start in.
    if (trackCurrent() >= 0 && trackCurrent() < trackCount())
        fsResolve(std::string(libHomeDir()) + "\\TRACKS\\" + trackDirName(trackCurrent()), false, folder);
    request.directory = QString::fromStdString(folder);
    const std::optional<QString> chosen = uiFileDialog(this, request);
    if (!chosen) return {};
    std::string host = chosen->toStdString();
    // Only a name without any extension is completed: "lap" becomes "lap.rpy", while "lap.dat" is
    // kept as typed.
    if (save && std::filesystem::path(host).extension().empty()) host += ".rpy";
    return GamePathOf(host);
}

// Loads a replay and resets the window around it; cancelling or a failed load returns before the
// lists and the slider are touched. It is refused in a two-player session.
void PReplayWindow::CmOpen() {
    if (raceTwoPlayer()) {
        errorBox(resStringLookup(idsReplayNotInModemPlay));
        return;
    }
    CmStop();
    const std::string name = AskFile(false, idsReplayOpenTitle);
    if (name.empty()) return;
    errClear();
    // Before the first session the ring is not there yet.
    if (replayLoadCapacity() == 0 && replayCreateBuffer(0) != 0) {
        errClear();
        return;
    }
    if (replayLoadFile(name.c_str()) != 0) {
        errClear();
        errorBox(resStringLookup(idsReplayNotLoaded));
        return;
    }
    gameTrace("replay loaded %s", name.c_str());
    // The car list is rebuilt for the loaded replay, and Restart goes back to kCamTv1, which is
    // row 0 of the camera list. ResetForRecording comes last and takes the new frame range.
    FillCarList();
    viewer_->Restart();
    cameraList_->SetSelIndex(0);
    ResetForRecording();
}

void PReplayWindow::CmSaveFull() {
    if (!replayHasFrames()) return;
    CmStop();
    const std::string name = AskFile(true, idsReplaySaveTitle);
    if (name.empty()) return;
    // Cleared before the save so that no older error is standing, and again afterwards so that a
    // failed save, already reported by the box, leaves none behind.
    errClear();
    if (replaySaveFull(name.c_str()) != 0) errorBox(("The replay could not be saved as " + name + ".").c_str());
    errClear();
}

// Works like CmSaveFull but writes only the stretch between the marks, whose frame numbers are
// read after the dialog closes.
void PReplayWindow::CmSaveSelected() {
    if (!replayHasFrames()) return;
    CmStop();
    const std::string name = AskFile(true, idsReplaySaveSelectionTitle);
    if (name.empty()) return;
    errClear();
    if (replaySaveCut(name.c_str(), slider_->SelectionStart(), slider_->SelectionEnd()) != 0)
        errorBox(("The replay could not be saved as " + name + ".").c_str());
    errClear();
}
