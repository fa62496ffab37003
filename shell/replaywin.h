// REPLAYWIN - the replay window opened by the main window's Replay button:
// the recording played in a view of its own, with Play, Stop and Done (see
// replaywin.cpp).
#pragma once

#include "platform/ui/window.h"
#include "presentation/replayplay.h"

#include <QElapsedTimer>
#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

class TButton;

// The replay view: the replay scene drawn into a picture of its own with the
// circuit's palette, played by the replay clock at the race tick rate.
class PReplayViewer : public TWindow {
  public:
    // palette: the circuit's 768 bytes of 6-bit components.
    PReplayViewer(TWindow* parent, const uint8_t* palette);
    ~PReplayViewer() override;

    void StartPlaying();
    void StopPlaying();
    bool IsPlaying() const { return playing_; }
    // Shows the frame with that number at once (stopped).
    void ShowFrame(int32_t number);

    void SetupWindow() override;
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;
    void EvTimer(int id) override;

  private:
    void RunOwedTicks();
    void DrawPicture();

    QList<QRgb> colours_;
    std::vector<uint8_t> pixels_; // the frame, at the display's size
    QImage picture_;
    ReplayUpdater updater_;
    bool playing_ = false;
    QElapsedTimer clock_;
    int64_t ticksRun_ = 0;
};

// The window: the view, Play and Stop in one place, and Done. It starts
// stopped at the oldest frame; closing it deletes it.
class PReplayWindow : public TWindow {
  public:
    PReplayWindow(TWindow* parent, const uint8_t* palette);

    void SetupWindow() override;
    PReplayViewer* Viewer() const { return viewer_; }

  private:
    void CmPlay();
    void CmStop();
    void CmDone();

    PReplayViewer* viewer_;
    TButton* play_;
    TButton* stop_;
};
