// Debug console window; see console.h.
#include "platform/ui/console.h"

#include "platform/ui/app.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace {

class ConsoleWindow : public TWindow {
  public:
    ConsoleWindow()
        : TWindow(nullptr, QStringLiteral("Kestcar Errors")),
          font_(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {
        setObjectName(QStringLiteral("KestErrors"));
        setGeometry(200, 200, 400, 200);
        QFontMetrics fm(font_);
        lineHeight_ = fm.height() + fm.leading();
        Resize(size());
    }

    void Write(const QString& text) {
        // Scroll up by two lines, then draw into the freed bottom two lines.
        int shift = 2 * lineHeight_;
        QImage kept =
            screen_.copy(0, shift, screen_.width(), std::max(0, screen_.height() - shift));
        screen_.fill(Qt::white);
        QPainter p(&screen_);
        p.drawImage(0, 0, kept);
        QRect textRect(0, screen_.height() - shift, screen_.width(), shift);
        p.setFont(font_);
        p.setPen(Qt::black);
        p.drawText(textRect, Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, text);
        p.end();
        update();
    }

    void Paint(QPainter& p, bool, const QRect&) override { p.drawImage(0, 0, screen_); }
    void EvSize(const QSize& s) override { Resize(s); }

  private:
    void Resize(QSize s) {
        QImage next(s.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        next.fill(Qt::white);
        if (!screen_.isNull()) {
            // Keep the bottom of what was shown, where the newest text is.
            QPainter p(&next);
            p.drawImage(0, next.height() - screen_.height(), screen_);
        }
        screen_ = next;
    }

    QFont font_;
    int lineHeight_ = 16;
    QImage screen_;
};

// Never destroyed at exit: the Qt application under it is not either, and a
// window torn down among the static destructors takes Qt's state with it.
ConsoleWindow* console = nullptr;

} // namespace

void uiConsoleWrite(const std::string& message) {
    uiQtApp();
    if (!console) console = new ConsoleWindow();
    // Made on the first message, and again after the user closed it; it
    // opens below the other windows, so it never covers the race.
    if (!console->IsCreated()) {
        console->setAttribute(Qt::WA_ShowWithoutActivating);
        console->Create();
        console->lower();
    }
    console->Write(QString::fromStdString(message));
}

TWindow* uiConsoleWindow() {
    return console;
}

void uiConsoleClose() {
    if (console) console->Destroy();
    delete console;
    console = nullptr;
}
