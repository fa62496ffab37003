// The wizard's two animations, played endlessly while shown: 138, the
// search (a magnifying glass sweeping over a row of folders), and 142, the
// download (a page carried from the globe to a folder). Our own drawings,
// one frame every 100 ms on the widget's timer. Main thread only.
#pragma once

#include <QBasicTimer>
#include <QWidget>

class MerkAnimation : public QWidget {
  public:
    enum Kind { search = 138, download = 142 };
    static constexpr int kFrames = 12;

    explicit MerkAnimation(Kind kind, QWidget* parent = nullptr);
    int frame() const { return frame_; }
    // One frame of kind, frame taken modulo kFrames, in a picture of size.
    static void drawFrame(QPainter& painter, QSize size, Kind kind, int frame);

  protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    Kind kind_;
    int frame_ = 0;
    QBasicTimer timer_;
};
