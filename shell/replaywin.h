// REPLAYWIN - the replay window opened by the main window's Replay button:
// the recording played in a view of its own, with the video-recorder
// buttons (play and stop, to the start and the end of the selection,
// rewind and fast forward while held), a timeline slider with the oldest,
// current and newest times and two marks that select a stretch, the
// cameras and the cars to follow, a File menu that opens and saves replay
// files, and Done (see replaywin.cpp).
#pragma once

#include "platform/ui/window.h"
#include "presentation/replayplay.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPolygon>

#include <array>
#include <cstdint>
#include <functional>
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
// Where a dragged selection mark may go: the start mark between the lowest
// x and 5 pixels before the end mark, the end mark between 7 pixels after
// the start mark and the highest x.
int32_t replayDragStartMark(int32_t x, int32_t endMark, int32_t lowest);
int32_t replayDragEndMark(int32_t x, int32_t startMark, int32_t highest);

// The video-recorder buttons by their command ids.
enum ReplayVcrId : int {
    kVcrFastForward = 2000,
    kVcrPlay = 2001,
    kVcrRewind = 2002,
    kVcrStop = 2003,
    kVcrToStart = 2004,
    kVcrToEnd = 2005,
};
// The glyph of a button as filled polygons in a face of that size: the
// points 3 pixels inside it, the second triangle of a double glyph half the
// inner width further along.
std::vector<QPolygon> replayVcrGlyph(int id, int width, int height);

// A 16 x 16 video-recorder button: pressing it captures the mouse, and
// releasing it over the button after a press sends its command to the
// parent. It shows pressed (its glyph a pixel right and down) while the
// pointer is on it during a press; the window reads IsPressed for the
// buttons that act while held.
class PVCRButton : public TWindow {
  public:
    PVCRButton(TWindow* parent, int id, int x, int y);

    bool IsPressed() const { return pressed_ && inside_; }

    void Paint(QPainter& painter, bool erase, const QRect& rect) override;
    void EvLButtonDown(Qt::KeyboardModifiers, QPoint) override;
    void EvLButtonDblClk(Qt::KeyboardModifiers, QPoint) override;
    void EvMouseMove(Qt::KeyboardModifiers, QPoint) override;
    void EvLButtonUp(Qt::KeyboardModifiers, QPoint) override;

  private:
    bool pressed_ = false, inside_ = false;
};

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
    // Back to the start of the recording held now (after a file was read).
    void Restart();
    // Playing from that many frames before the newest, following the
    // player's car from the first television camera (the main window's pane).
    void PlayFromNewest(int32_t framesBack);
    // With auto-restart the playing goes round again from the oldest frame
    // after the pause at the newest.
    void SetAutoRestart(bool on);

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
    bool autoRestart_ = false;
    bool sound_;            // heard while playing
    bool sounding_ = false; // the sound manager is open for it
    QElapsedTimer clock_;
    int64_t ticksRun_ = 0;
};

// The timeline: a slider over the oldest .. newest frame and, below its
// track, the ruler of the selection with a mark at each end to drag. The
// thumb stays inside the selection.
class PSelectableSlider : public TWindow {
  public:
    PSelectableSlider(TWindow* parent, int id, int x, int y, int w, int h);

    // The frames the slider spans; the selection becomes all of them.
    void SetFrames(int32_t begin, int32_t end);
    int32_t Begin() const { return begin_; }
    int32_t End() const { return end_; }
    int32_t SelectionStart() const { return selStart_; }
    int32_t SelectionEnd() const { return selEnd_; }
    // The thumb on a frame (kept inside the selection), quietly.
    void ShowFrame(int32_t frame);
    // The frame under the thumb.
    int32_t Frame() const;
    TSlider* Slider() const { return slider_; }
    // The x of a frame on the ruler.
    int32_t MarkX(int32_t frame) const;
    // Called when a mark moved the selection.
    void OnSelection(std::function<void()> changed) { changed_ = std::move(changed); }

    void Paint(QPainter& painter, bool erase, const QRect& rect) override;
    void EvLButtonDown(Qt::KeyboardModifiers, QPoint) override;
    void EvMouseMove(Qt::KeyboardModifiers, QPoint) override;
    void EvLButtonUp(Qt::KeyboardModifiers, QPoint) override;

  private:
    // The frame at an x of the ruler.
    int32_t FrameAtX(int32_t x) const;
    int32_t LowestX() const;
    int32_t HighestX() const;
    int32_t TrackBottom() const;

    TSlider* slider_;
    int32_t begin_ = 0, end_ = 0, selStart_ = 0, selEnd_ = 0;
    int dragging_ = 0; // 1 the start mark, 2 the end mark
    std::function<void()> changed_;
};

// The window: the view, the video-recorder buttons, the timeline, the
// camera and car lists, the File menu and Done. It starts stopped at the
// oldest frame; closing it deletes it. Its view is heard when sound is
// asked for (the sound device did not fail before) outside a two-player
// session.
class PReplayWindow : public TWindow {
  public:
    PReplayWindow(TWindow* parent, const uint8_t* palette, bool sound);

    void SetupWindow() override;
    // Closed, the window is deleted: its viewer lets the replay and the
    // stamps go.
    bool CloseWindow(int retVal = 0) override;
    PReplayViewer* Viewer() const { return viewer_; }
    PSelectableSlider* Timeline() const { return slider_; }

    void EvTimer(int id) override;

  private:
    void CmPlay();
    void CmStop();
    void CmDone();
    void CmOpen();
    void CmSaveFull();
    void CmSaveSelected();
    // The dialog's chosen file as the game names it, or empty.
    std::string AskFile(bool save, int title);
    // Stops playing and shows that frame (kept inside the selection).
    void Show(int32_t frame);
    void SliderMoved();
    // The slider and the current time follow the frame shown.
    void FollowFrame();
    // The slider, its selection and the readouts for the recording held;
    // the car list for its cars.
    void ResetForRecording();
    void FillCarList();
    void ShowSelectionTimes();

    PReplayViewer* viewer_;
    PVCRButton* play_;
    PVCRButton* stop_;
    PVCRButton* rewind_;
    PVCRButton* fastForward_;
    std::vector<PVCRButton*> vcr_; // the four that need frames in single play
    PSelectableSlider* slider_;
    TStatic* oldestTime_;
    TStatic* currentTime_;
    TStatic* newestTime_;
    TStatic* selStartTime_;
    TStatic* selEndTime_;
    TListBox* cameraList_;
    TListBox* carList_;
    std::vector<int32_t> cameras_; // the camera of each list position
    std::vector<int32_t> cars_;    // the slot of each list position
    bool held_ = false;            // rewind or fast forward is held
};
