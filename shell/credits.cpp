// The credits screen.
//
// torvaFCreditDlg puts a bitmapCreditTextWindow where its frame 531 stands,
// gives it the flag picture "flagbak1.pcx" of the home folder and one line
// per non-empty entry of the credits table, and starts a 33 ms timer. Each
// tick scrolls the text 2 pixels; once the last page is up, an 8-bit end
// counter runs and the screen closes itself when it wraps (256 ticks, about
// 8.4 s). OK, Cancel, Escape and the title bar's close end it at once.
//
// State: the running flag (one credits screen at a time: closing the game
// from the about box's credits does not start a second one) and the screen
// that holds it. The timer runs on the main thread, like everything here.
//
// Music: the intro's "intro.raw" (input_sound/sndmusic) at the music
// group's volume, both buffers filled before the first plays and fed each
// tick after the sound service; without sound or the file the text scrolls
// silently. The sound is opened for the screen, without a box, when it was
// not open, and closed again when the screen ends; music stops with it.
#include "shell/credits.h"

#include "frontend/art.h"
#include "input_sound/sndmgr.h"
#include "input_sound/sndmusic.h"
#include "platform/ui/controls.h"
#include "resources/dialogs.h"
#include "resources/strings.h"
#include "support/err.h"
#include "support/file.h"
#include "support/fxmath.h"
#include "support/lib.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kScrollStep = 2;
constexpr int kCreditsDialog = 22056; // its layout-999 form

// Our own credits: who made what of this game. The rest of the table is empty.
constexpr CreditEntry kHead[] = {
    {1, 2, "ZOLT Zaruzu"},
    {1, 0, "for Windows"},
    {1, 0, ""},
    {1, 0, "Corvan Works"},
    {1, 0, " "},
    {1, 1, "Race Simulation"},
    {1, 0, "Car physics, tyres and aerodynamics"},
    {1, 0, "Computer drivers, passing and cautions"},
    {1, 0, "Pit stops, fuel and damage"},
    {1, 0, " "},
    {1, 1, "Graphics"},
    {1, 0, "The 8-bit renderer and its display lists"},
    {1, 0, "Circuits, cars, cockpits and scenes"},
    {1, 0, "Palettes, fades and the picture panes"},
    {1, 0, " "},
    {1, 1, "Presentation"},
    {1, 0, "Television cameras and the chase view"},
    {1, 0, "Replays and the end-of-race scenes"},
    {1, 0, "Dashboards, mirrors and the pit board"},
    {1, 0, " "},
    {1, 1, "Sound"},
    {1, 0, "Engines, tyres, crashes and voices"},
    {1, 0, " "},
    {1, 1, "The Shell"},
    {1, 0, "Race weekends and championship seasons"},
    {1, 0, "Saved games, standings and results"},
    {1, 0, "The garage and the driver information"},
    {1, 0, "Options, controls and joysticks"},
    {1, 0, " "},
    {1, 1, "Two Players"},
    {1, 0, "Racing over a serial cable or a modem"},
    {1, 0, " "},
    {1, 1, "Tools"},
    {1, 0, "The sample data generator"},
    {1, 0, "The race simulator and the race viewer"},
    {1, 0, "The car paint program"},
    {1, 0, " "},
    {1, 1, "Testing"},
    {1, 0, "Every module, its files and its screens"},
    {1, 0, " "},
    {0, 1, "Fonts"},
    {2, 0, "The DejaVu faces"},
    {0, 1, "Toolkit"},
    {2, 0, "Qt and SDL"},
    {1, 0, " "},
    {1, 2, "Thanks for racing!"},
};

constexpr std::array<CreditEntry, kCreditEntries> makeTable() {
    std::array<CreditEntry, kCreditEntries> table{};
    for (size_t i = 0; i < std::size(kHead); ++i) table[i] = kHead[i];
    return table;
}
constexpr std::array<CreditEntry, kCreditEntries> kTable = makeTable();
static_assert(std::size(kHead) <= kCreditEntries);

QRgb colourOf(int32_t kind) {
    switch (kind) {
    case 1: return qRgb(0, 0, 160);
    case 2: return qRgb(176, 0, 0);
    default: return qRgb(0, 0, 0);
    }
}

bool running = false;

} // namespace

std::span<const CreditEntry> creditsTable() { return kTable; }

std::vector<CreditLine> creditsFillLines(std::span<const CreditEntry> entries, int32_t clientWidth,
                                         int32_t lineHeight) {
    std::vector<CreditLine> lines;
    const int32_t right = ((clientWidth - 7) * 94 + 50) / 100 + 6;
    int32_t y = 0;
    for (const CreditEntry& e : entries) {
        if (!e.text || !e.text[0]) continue;
        CreditLine line;
        line.top = y;
        line.right = right;
        line.bottom = y + lineHeight;
        line.text = e.text;
        line.alignment = e.alignment;
        line.colour = colourOf(e.colourKind);
        lines.push_back(line);
        y += lineHeight;
    }
    return lines;
}

CreditScroll creditsScrollGeometry(int32_t lineCount, int32_t clientHeight, int32_t lineHeight) {
    CreditScroll s;
    lineHeight = std::max(lineHeight, 1);
    s.linesPerPage = clientHeight / lineHeight;
    const bool fits = lineCount <= s.linesPerPage;
    s.lastTopLine = fits ? s.firstLine : s.firstLine + (lineCount - s.linesPerPage);
    s.startY = fits ? (clientHeight - lineCount * lineHeight) / 2 : 0;
    s.topLine = s.firstLine;
    return s;
}

void creditsScroll(CreditScroll& s, int32_t op, int32_t position, int32_t lineHeight) {
    lineHeight = std::max(lineHeight, 1);
    switch (op) {
    case kCreditsUp:
        s.offset -= kScrollStep;
        if (s.offset < 0) {
            if (s.topLine > s.firstLine) {
                --s.topLine;
                s.offset += lineHeight;
            } else {
                s.offset = 0;
            }
        }
        break;
    case kCreditsDown:
        s.offset += kScrollStep;
        if (s.offset >= lineHeight) {
            s.offset -= lineHeight;
            ++s.topLine;
        }
        break;
    case kCreditsPageUp: s.topLine -= s.linesPerPage; break;
    case kCreditsPageDown: s.topLine += s.linesPerPage; break;
    case kCreditsFirst:
        s.topLine = s.firstLine;
        s.offset = 0;
        break;
    case kCreditsLast: s.topLine = s.lastTopLine; break;
    default:
        s.topLine = position;
        s.offset = 0;
        break;
    }
    if (s.topLine <= s.firstLine) {
        if (s.topLine < s.firstLine) s.offset = 0;
        s.topLine = s.firstLine;
    }
    if (s.topLine >= s.lastTopLine) {
        s.topLine = s.lastTopLine;
        s.offset = 0;
        s.finished = true;
    }
}

int32_t creditsLineY(const CreditLine& line, const CreditScroll& s, int32_t lineHeight) {
    return s.startY + line.top - ((s.topLine - s.firstLine) * lineHeight + s.offset);
}

bitmapCreditTextWindow::bitmapCreditTextWindow(TWindow* parent, int id, const QRect& where)
    : TControl(parent, id, {}, where.x(), where.y(), where.width(), where.height()) {}

void bitmapCreditTextWindow::SetPicture(std::unique_ptr<TDib> dib) {
    if (palette_ && palette_->IsRealized()) palette_->Unrealize();
    palette_.reset();
    dib_ = std::move(dib);
    if (dib_) {
        QList<QRgb> colours;
        for (int i = 10; i < 246 && i < dib_->NumColors(); ++i) colours.push_back(dib_->GetColor(i));
        palette_ = std::make_unique<TPalette>(colours);
    }
    update();
}

void bitmapCreditTextWindow::SetLines(std::vector<CreditLine> lines, const QFont& font, int32_t lineHeight) {
    lines_ = std::move(lines);
    font_ = font;
    lineHeight_ = std::max(lineHeight, 1);
    scroll_ = creditsScrollGeometry(int32_t(lines_.size()), height(), lineHeight_);
    update();
}

void bitmapCreditTextWindow::Scroll(int32_t op, int32_t position) {
    creditsScroll(scroll_, op, position, lineHeight_);
    update();
}

void bitmapCreditTextWindow::Paint(QPainter& painter, bool, const QRect&) {
    // Drawn off screen first, then copied: the text never flickers over the picture.
    QImage memory(size(), QImage::Format_RGB32);
    memory.fill(Qt::white);
    QPainter mem(&memory);
    if (dib_) {
        if (palette_ && !palette_->IsRealized()) palette_->Realize(this, true);
        // Centred: a larger picture is cut equally on both sides, a smaller
        // one leaves an equal margin.
        const int w = std::min(dib_->Width(), width()), h = std::min(dib_->Height(), height());
        const QRect src((dib_->Width() - w) / 2, (dib_->Height() - h) / 2, w, h);
        dib_->Draw(mem, QPoint((width() - w) / 2, (height() - h) / 2), palette_.get(), src);
    }
    DrawLines(mem);
    mem.end();
    painter.drawImage(0, 0, memory);
}

void bitmapCreditTextWindow::DrawLines(QPainter& painter) const {
    painter.setFont(font_);
    for (const CreditLine& line : lines_) {
        const int32_t y = creditsLineY(line, scroll_, lineHeight_);
        if (y + lineHeight_ <= 0 || y >= height()) continue;
        painter.setPen(QColor(line.colour));
        const QString text = QString::fromLatin1(line.text);
        switch (line.alignment) {
        case 2: painter.drawText(QRect(0, y, line.right, lineHeight_), Qt::AlignRight | Qt::AlignVCenter, text); break;
        case 1: painter.drawText(QRect(0, y, line.right, lineHeight_), Qt::AlignHCenter | Qt::AlignVCenter, text); break;
        default: painter.drawText(QRect(32, y, width() - 32, lineHeight_), Qt::AlignLeft | Qt::AlignVCenter, text); break;
        }
    }
}

torvaFCreditDlg::torvaFCreditDlg(TWindow* parent, int id) : TDialog(parent, *resDialog(id)) {}

torvaFCreditDlg::~torvaFCreditDlg() {
    if (owner_) {
        stopMusic();
        running = false;
    }
}

void torvaFCreditDlg::SetupWindow() {
    TDialog::SetupWindow();
    if (running) {
        // Another screen runs: this one ends before it starts.
        EndDialog(IDCANCEL);
        return;
    }
    running = owner_ = true;
    const QWidget* frame = ChildWithId(idCreditsFrame);
    const QRect where = frame ? frame->geometry() : GetClientRect();
    text_ = new bitmapCreditTextWindow(this, idCreditsText, where);
    text_->Create();
    text_->show();
    errClear();
    fileChdir(libHomeDir());
    text_->SetPicture(frontendLoadDib(kResultBackdropPicture));
    errClear();

    // The face's last word may name its weight ("Times New Roman Bold");
    // the system maps the family to an installed face.
    std::string face = std::string(resStringLookup(idsCreditsFace)).substr(0, 22);
    QFont font;
    if (face.size() > 5 && face.compare(face.size() - 5, 5, " Bold") == 0) {
        font.setBold(true);
        face.resize(face.size() - 5);
    }
    font.setFamily(QString::fromLatin1(face.c_str()));
    font.setPixelSize(std::max(1, std::atoi(resStringLookup(idsCreditsHeight))));
    const int32_t lineHeight = QFontMetrics(font).height();
    text_->SetLines(creditsFillLines(creditsTable(), GetClientRect().width(), lineHeight), font, lineHeight);

    if (const QWidget* over = parentWidget()) {
        const QRect p = over->frameGeometry();
        move(p.x() + (p.width() - width()) / 2, p.y() + (p.height() - height()) / 2);
    }
    soundOpened_ = !sndIsReady();
    if (soundOpened_) sndInitQuietly();
    soundOpened_ = soundOpened_ && sndIsReady();
    sndApplyVolumes();
    if (sndIsReady() && musicOpen(sndDriverHandle(), fxMulDiv(sndGroupVolume(kGroupMusic), 127, 100) << 8)) {
        musicFeed();
        musicFeed();
    }
    text_->Scroll(kCreditsFirst, 0);
    SetTimer(kCreditsTimer, kCreditsTickMs);
    musicStart();
}

void torvaFCreditDlg::stopMusic() {
    musicClose();
    if (soundOpened_) sndShutdown();
    soundOpened_ = false;
}

void torvaFCreditDlg::EvTimer(int id) {
    if (id == kCreditsTimer) creditsTick();
}

void torvaFCreditDlg::creditsTick() {
    if (!text_) return;
    sndTick(); // the back end's service first: what it played frees a buffer
    musicFeed();
    if (text_->Finished()) {
        if (++endCounter_ == 0) creditsClose();
        return;
    }
    text_->Scroll(kCreditsDown, 0);
}

void torvaFCreditDlg::creditsClose() {
    KillTimer(kCreditsTimer);
    if (owner_) {
        stopMusic();
        running = owner_ = false;
    }
    EndDialog(IDOK);
}

bool creditsRunning() { return running; }

bool torvaRunCredits(TWindow* parent, int layout) {
    if (running) return false;
    int id = kCreditsDialog;
    for (const DialogPair& pair : resDialogPairs())
        if (pair.layout999 == kCreditsDialog) id = resDialogForLayout(pair, layout);
    torvaFCreditDlg dialog(parent, id);
    dialog.Execute();
    return true;
}
