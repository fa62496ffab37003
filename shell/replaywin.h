// REPLAYWIN - the replay window opened by the main window's Replay button:
// the recording played in a view of its own, with Play and Stop, to the
// start and the end, rewind and fast forward while held, a timeline
// slider with the oldest, current and newest times, the cameras and the
// cars to follow, and Done (see replaywin.cpp).
#pragma once

#include "platform/ui/window.h"
#include "presentation/replayplay.h"

#include <QElapsedTimer>
#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TButton;
class TListBox;
class TSlider;
class TStatic;

// The timeline slider's positions 0 .. 32767 stand for the frames begin ..
// end (64-bit products: recordings can be long); 0 when end is not above
// begin.
inline constexpr int32_t kReplaySliderMax = 32767;
int32_t replaySliderFrame(int32_t position, int32_t begin, int32_t end);
int32_t replaySliderPosition(int32_t frame, int32_t begin, int32_t end);
// A frame number as "h:mm:ss.ff", 15 frames a second.
std::string replayTimeText(int32_t frame);
// The cameras of the camera list, in list order: "TV 2" only when the
// circuit has a second cut list.
std::vector<int32_t> replayListedCameras(int32_t cutLists);

// The replay view: the replay scene drawn into a picture of its own with the
// circuit's palette, played by the replay clock at the race tick rate; with
// sound, heard through the sound manager while it plays.
class PReplayViewer : public TWindow {
  public:
    // palette: the circuit's 768 bytes of 6-bit components.
    PReplayViewer(TWindow* parent, const uint8_t* palette, bool sound);
    ~PReplayViewer() override;

    void StartPlaying();
    void StopPlaying();
    bool IsPlaying() const { return playing_; }
    // Shows the frame with that number at once (stopped).
    void ShowFrame(int32_t number);
    // The camera or the followed car from now on, after a cut.
    void SelectCamera(int32_t id);
    void FollowCar(int32_t slot);

    void SetupWindow() override;
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;
    void EvTimer(int id) override;

  private:
    void RunOwedTicks();
    void DrawPicture();
    void StartSound();
    void StopSound();

    QList<QRgb> colours_;
    std::vector<uint8_t> pixels_; // the frame, at the display's size
    QImage picture_;
    ReplayUpdater updater_;
    bool playing_ = false;
    bool sound_;            // heard while playing
    bool sounding_ = false; // the sound manager is open for it
    QElapsedTimer clock_;
    int64_t ticksRun_ = 0;
};

// The window: the view, Play and Stop in one place, and Done. It starts
// stopped at the oldest frame; closing it deletes it. Its view is heard
// when sound is asked for (the sound device did not fail before) outside a
// two-player session.
class PReplayWindow : public TWindow {
  public:
    PReplayWindow(TWindow* parent, const uint8_t* palette, bool sound);

    void SetupWindow() override;
    PReplayViewer* Viewer() const { return viewer_; }

    void EvTimer(int id) override;

  private:
    void CmPlay();
    void CmStop();
    void CmDone();
    // Stops playing and shows the frame `step` frames on (clamped).
    void Jump(int32_t step);
    void SliderMoved();
    // The slider and the current time follow the frame shown.
    void FollowFrame();

    PReplayViewer* viewer_;
    TButton* play_;
    TButton* stop_;
    TSlider* slider_;
    TStatic* oldestTime_;
    TStatic* currentTime_;
    TStatic* newestTime_;
    TListBox* cameraList_;
    TListBox* carList_;
    std::vector<int32_t> cameras_; // the camera of each list position
    std::vector<int32_t> cars_;    // the slot of each list position
};
