// The track browser and its information panel (see trackbrowse.h).

#include "frontend/trackbrowse.h"

#include "frontend/art.h"
#include "frontend/gamehelp.h"
#include "graphics/dibsprite.h"
#include "graphics/objload.h"
#include "platform/ui/controls.h"
#include "platform/ui/palette.h"
#include "resources/strings.h"
#include "sim/options.h"
#include "sim/records.h"
#include "sim/standtable.h"
#include "sim/tracklist.h"
#include "sim/weather.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cstdlib>

namespace {

enum : int { idList = 631, idPictureFrame = 632, idPanelFrame = 633 };

// The circuit's picture in its folder, as the main window's picture pane shows it.
constexpr char kCircuitPicture[] = "MTSHOTC.PCX";
constexpr char kBestPrefix[] = "Best: ";
constexpr char kRecordPrefix[] = "Record: ";

// "Best: 1:02.345 holder": a lap time on a timed circuit, else its speed;
// empty when there is no lap. Underscores in the holder's name are spaces.
std::string lapLine(const char* prefix, bool timed, int32_t time, int32_t value, const char* holder) {
    // Either value of time means that there is no lap. The time decides even where the speed is
    // shown: with 0x1000000 the line stays empty whatever value holds.
    if (time == kNoRecord || time == 0x1000000) return {};
    std::string line = prefix + (timed ? FormatLapTime(time) : FormatSpeed(value)) + " " + holder;
    std::replace(line.begin(), line.end(), '_', ' ');
    return line;
}

// The system menu colour, which the panel's background is painted in.
QRgb menuColour() { return QApplication::palette().color(QPalette::Window).rgb(); }

} // namespace

// For h = 130 and t = 16 the gap is 34 / 6 = 5 and row r starts at 2 + 21 * r, so the last row
// covers 107 to 123. When h is less than six character heights the gap is held at 0 and the lower
// rows run past the panel's end.
std::array<TrackInfoLine, kTrackInfoLines> TrackBrowseLayout(int32_t w, int32_t h, int32_t t) {
    int32_t gap = (h - 6 * t) / 6;
    if (gap < 0) gap = 0;
    const int32_t half = (w - kTrackDiagramWidth) / 2;
    auto row = [&](int r, int32_t left, int32_t right) {
        const int32_t top = gap / 2 + r * (gap + t);
        return TrackInfoLine{left, top, right, top + t, false};
    };
    // The order is that of TrackInfoTexts, as Paint pairs lines and texts by index; entries 3 and
    // 4, weather and laps, share row 3.
    return {row(0, 7, w + 7),    row(1, 7, w + 7), row(2, 7, half + 4), row(3, 7, half + 4),
            row(3, half, w + 7), row(4, 7, w + 7), row(5, 7, w + 7)};
}

QPoint TrackDiagramPlace(int32_t mode, int32_t margin, int32_t w, int32_t h) {
    switch (mode) {
    case 0: return {w - margin - kTrackDiagramWidth, (h - kTrackDiagramHeight) / 2};
    case 1: return {(w - kTrackDiagramWidth) / 2, (h - kTrackDiagramHeight) / 2};
    default: return {0, 0};
    }
}

std::array<std::string, kTrackInfoLines> TrackInfoTexts(const TrackInfoValues& info, const TrackRecords& records,
                                                        const std::string& weather, int32_t laps) {
    std::string sky = weather;
    // Paint decodes the texts as Latin-1, where 0xB0 is the degree sign.
    std::replace(sky.begin(), sky.end(), '\x83', '\xB0');
    const bool timed = info.trackType == kTrackTypeTimed;
    return {info.fullName,
            info.city,
            info.lengthText,
            sky,
            std::to_string(laps) + " laps",
            lapLine(kBestPrefix, timed, records.playerTime, records.playerValue, records.names[kRecordPlayer]),
            lapLine(kRecordPrefix, timed, records.fastTime, records.fastValue, records.names[kRecordFastest])};
}

// ---- torvaTrackInfo -----------------------------------------------------------

torvaTrackInfo::torvaTrackInfo(TWindow* parent, int id) : TWindow(parent, {}, id) {}
// Defined here, where TDib is a complete type, as the unique_ptr member needs to delete it; the
// header only forward-declares the class.
torvaTrackInfo::~torvaTrackInfo() = default;

// Only stores the values: mode and margin take effect at the next SetTrackPicture, so the layout
// has to be set before that call.
void torvaTrackInfo::SetLayout(const QFont& font, const std::array<TrackInfoLine, kTrackInfoLines>& lines,
                               int32_t diagramMode, int32_t margin) {
    font_ = font;
    lines_ = lines;
    diagramMode_ = diagramMode;
    margin_ = margin;
}

void torvaTrackInfo::UpdateText() {
    char weather[kWeatherTextBytes] = {};
    weatherDescribe(weather);
    texts_ = TrackInfoTexts(trackInfo(), trackRecords(), weather,
                            trackRaceLaps(0, getOption(0, OPT_RACE_LENGTH)));
    update();
}

// The old picture is dropped first, so that a folder that cannot be entered leaves no picture
// rather than the previous circuit's.
void torvaTrackInfo::SetTrackPicture(int n, const TDib& background) {
    errClear();
    picture_.reset();
    hasDiagram_ = false;
    if (trackEnterDir(n) != 0) {
        errClear();
        fileChdir(libHomeDir());
        return;
    }
    picture_ = std::make_unique<TDib>(background.Image());
    // A damaged sprite file is refused by the reader: the picture stays plain.
    const std::unique_ptr<PackedSprite> diagram = rollLoadSprite(kTrackDiagram);
    // The way back to the home folder comes after the sprite is read from the circuit's folder. A
    // circuit may lack an outline, so a failed read leaves no error behind.
    errClear();
    fileChdir(libHomeDir());
    if (!diagram) return;
    const QPoint at = TrackDiagramPlace(diagramMode_, margin_, picture_->Width(), picture_->Height());
    // The picture's rows are 4-byte aligned and run top down.
    gfxDrawSpriteInDib({picture_->Width(), -picture_->Height(), picture_->ScanLine(0)}, diagram.get(), at.x(), at.y());
    hasDiagram_ = true;
}

void torvaTrackInfo::Paint(QPainter& painter, bool, const QRect&) {
    // Without a picture the texts are left out too.
    if (!picture_) return;
    if (palette_) picture_->Draw(painter, QPoint(0, 0), palette_);
    else painter.drawImage(QPoint(0, 0), picture_->Image());
    painter.setFont(font_);
    painter.setPen(textColour_);
    const QFontMetrics metrics(font_);
    for (size_t i = 0; i < lines_.size(); ++i) {
        const TrackInfoLine& l = lines_[i];
        const QString text = QString::fromLatin1(texts_[i].c_str());
        const QRect clip(l.left, l.top, l.right - l.left, l.bottom - l.top);
        const int x = l.alignRight ? l.right - metrics.horizontalAdvance(text) : l.left;
        painter.save();
        painter.setClipRect(clip);
        // drawText takes the baseline, so adding the ascent puts the top of the characters at
        // l.top.
        painter.drawText(QPoint(x, l.top + metrics.ascent()), text);
        painter.restore();
    }
}

// ---- torvaTkBrowseDlg -------------------------------------------------------------

torvaTkBrowseDlg::torvaTkBrowseDlg(TWindow* parent, const ui::DialogTemplate& tmpl, TrackBrowseHost& host)
    : TDialog(parent, tmpl), host_(host) {
    list_ = new TListBox(this, idList);
    BindNotify(idList, kNotifySelChange, [this] { ShowSelected(); });
    BindNotify(idList, kNotifyDblClk, [this] { CmOk(); });
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 21400); });
}

torvaTkBrowseDlg::~torvaTkBrowseDlg() = default;

void torvaTkBrowseDlg::SetupWindow() {
    // The frames only mark where the picture and the panel go.
    QRect panelRect(0, 0, 200, 60);
    // A frame missing from the dialog leaves its rectangle as it was: the panel then gets 200 x
    // 60, which the inset below makes 198 x 58.
    for (auto [id, rect] : {std::pair{int(idPictureFrame), &pictureRect_}, std::pair{int(idPanelFrame), &panelRect}})
        if (QWidget* frame = ChildWithId(id)) {
            *rect = frame->geometry();
            frame->hide();
        }
    pictureRect_.adjust(2, 2, -2, -2);
    panelRect.adjust(1, 1, -1, -1);

    // The list in the track list's own order, so that a position is a track index.
    list_->ClearList();
    for (int n = 0; n < trackCount(); ++n) list_->AddString(QString::fromLatin1(trackDisplayName(n)));

    panel_ = new torvaTrackInfo(this, idPanelFrame);
    panel_->setGeometry(panelRect);
    const char* face = resStringLookup(idsBrowseFace);
    const char* height = resStringLookup(idsBrowseHeight);
    QFont font(QString::fromLatin1(face ? face : ""));
    // Without the string the size is 14; text that is not a number gives 0 from atoi and is raised
    // to 6, as Qt needs a size above zero.
    font.setPixelSize(std::max(6, height ? std::atoi(height) : 14));
    panel_->SetLayout(font, TrackBrowseLayout(panelRect.width(), panelRect.height(), QFontMetrics(font).height()), 0, 5);
    panel_->show();

    // Has to be complete before the first ShowSelected, which hands it to the panel as the
    // background. Where the outline skips pixels, entry 0, the menu colour, shows through.
    blank_ = std::make_unique<TDib>(panelRect.width(), panelRect.height());
    blank_->SetColor(0, menuColour());
    blank_->SetColor(kTrackDiagramRoad, qRgb(32, 32, 40));
    blank_->SetColor(kTrackDiagramStart, qRgb(208, 24, 24));

    // With -1 the current track does not count as already shown. Should SetSelIndex itself notify,
    // the explicit call after it finds n == shown_ and returns, so the circuit is still loaded
    // once.
    shown_ = -1;
    list_->SetSelIndex(trackCurrent());
    ShowSelected();
}

void torvaTkBrowseDlg::ShowSelected() {
    const int n = list_->GetSelIndex();
    if (n == shown_ || n < 0 || n >= trackCount()) return;
    // Set before the folder is tried, so a circuit whose folder cannot be entered counts as shown
    // too and is not tried again until another has been chosen.
    shown_ = n;
    host_.unloadTrack();
    picture_.reset();
    errClear();
    if (trackEnterDir(n) == 0) picture_ = frontendLoadDib(kCircuitPicture);
    errClear();
    fileChdir(libHomeDir());
    panel_->SetTrackPicture(n, *blank_);
    // loadTrack takes no index and the owner loads the current circuit, so this comes first.
    // UpdateText has to follow the load, because it reads the loaded information and records.
    trackSetCurrent(n);
    host_.loadTrack();
    ++loads_;
    panel_->UpdateText();
    update();
}

void torvaTkBrowseDlg::Paint(QPainter& painter, bool erase, const QRect& rect) {
    TDialog::Paint(painter, erase, rect);
    // The picture is stretched to the rectangle whatever its proportions; a circuit without one
    // gets a dark field.
    if (picture_) painter.drawImage(pictureRect_, picture_->Image());
    else painter.fillRect(pictureRect_, QColor(8, 8, 8));
}
