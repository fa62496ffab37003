// The gallery's dialog: a template of our own in the layout of the game's
// option dialogs, the front end's controls bound to its items, and a
// standings table over the result backdrop on the bitmap text window.
#include "tools/frontend-gallery/gallery.h"

#include "frontend/art.h"
#include "frontend/dragdrop.h"
#include "frontend/knob.h"
#include "frontend/numedit.h"
#include "frontend/replayslider.h"
#include "frontend/slide.h"
#include "frontend/spin.h"
#include "frontend/textwin.h"
#include "platform/ui/app.h"
#include "platform/ui/palette.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include <array>

using namespace ui;

namespace {

// Builds a dialog from a static item table and binds control objects to its custom items by id.
// The constructor makes those objects; SetupWindow then adds what depends on real sizes (the
// replay slider, the backdrop's palette, the table's cells), sets the ranges and ends with
// ShowSample(0). ShowSample can be called again later to swap the values. The application holds a
// plain pointer to the dialog's palette, so the destructor takes it back.
constexpr uint32_t kVis = WS_VISIBLE;
constexpr uint32_t kTab = WS_VISIBLE | WS_TABSTOP;
constexpr uint32_t kGroup = kVis | BS_GROUPBOX;

// The four numbers are x, y, width and height. A group box must be large enough for what it
// encloses: the knob at 10,14 with size 60 by 52 ends at 70,66, inside a box that ends at 75,70.
// The replay frame only reserves a place, and the slider itself is not in the template.
constexpr DialogItem kItems[] = {
    {-1, kClassButton, "Wind Direction", kGroup, 5, 4, 70, 66},
    {kGalleryKnob, "KnobControl", "", kTab, 10, 14, 60, 52},
    {-1, kClassButton, "Frame Rate", kGroup, 80, 4, 145, 44},
    {kGallerySlide, "SlideControl", "", kTab, 84, 13, 137, 32},
    {-1, kClassButton, "Auto Detail Priority", kGroup, 80, 52, 90, 86},
    {kGalleryList, "DragDropControl", "", kTab, 85, 62, 80, 70},
    {-1, kClassButton, "Opponents", kGroup, 5, 74, 70, 64},
    {-1, kClassStatic, "Ahead:", kVis, 10, 86, 30, 9},
    {kGallerySpin, "SpinControl", "", kTab, 42, 84, 28, 12},
    {-1, kClassStatic, "Engines Heard:", kVis, 10, 104, 60, 9},
    {kGalleryNumEdit, kClassEdit, "", kTab, 42, 116, 28, 12},
    {-1, kClassButton, "Replay Memory", kGroup, 230, 4, 90, 134},
    {kGalleryReplayFrame, kClassStatic, "", kVis, 234, 13, 82, 100},
    {-1, kClassStatic, "Avg Length of Replay:", kVis | SS_CENTER, 234, 114, 82, 9},
    {kReplayLengthTextId, kClassStatic, "0:00:00.00", kVis | SS_CENTER, 234, 124, 82, 9},
    {kGalleryTable, kClassStatic, "", kVis, 5, 142, 220, 58},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON, 250, 164, 50, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 250, 184, 50, 14},
};

constexpr DialogTemplate kTemplate{1, "Front-End Controls", 0, 0, 0, 325, 205, kItems};

// Two sample sets: a grid of standings, the knob, slider, list and fields.
struct Sample {
    double wind;
    double low, high;
    // The position in the string is the priority and each digit is an index into kFeatures, so
    // "3102" lists Object Textures, Wall Texture, Objects, Car Texture. Digits must stay within 0
    // to 3.
    const char* order; // the detail features in priority order
    double ahead;
    double engines;
    int replayKb;
    // Lines to scroll down, counted from the top of the table.
    int scroll;
};
// The sets differ in every field, so that going from one to the other changes each control's
// picture.
constexpr Sample kSamples[] = {
    {45, 12, 16, "0123", 5, 3, 1024, 0},
    {250, 8, 27, "3102", 12, 7, 3072, 4},
};

constexpr const char* kFeatures[] = {"Objects", "Wall Texture", "Car Texture", "Object Textures"};

struct Row {
    const char* pos;
    const char* driver;
    const char* laps;
    const char* time;
};
constexpr Row kRows[] = {
    {"1", "Bruno Varga", "40", "52:07.318"},   {"2", "Ada Kestrel", "40", "+ 1.204"},
    {"3", "Tom Oduya", "40", "+ 9.775"},       {"4", "Lena Marsh", "40", "+ 22.018"},
    {"5", "Ivo Petrak", "39", "1 Lap"},        {"6", "Carla Dunn", "39", "1 Lap"},
    {"7", "Jon Ferro", "38", "2 Laps"},        {"8", "Mika Sato", "37", "3 Laps"},
    {"9", "Rui Almeida", "31", "Engine"},      {"10", "Pia Lund", "12", "Accident"},
};
constexpr int kColumns = 4;

} // namespace

void galleryUseClassicLook() {
    // create returns null when the style is not available, and the current style then stays.
    if (QStyle* classic = QStyleFactory::create("Windows")) QApplication::setStyle(classic);
    QPalette p;
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    p.setColor(QPalette::Button, QColor(192, 192, 192));
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(223, 223, 223));
    p.setColor(QPalette::Dark, QColor(128, 128, 128));
    p.setColor(QPalette::Mid, QColor(160, 160, 160));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0, 0, 128));
    p.setColor(QPalette::HighlightedText, Qt::white);
    QApplication::setPalette(p);
}

GalleryDialog::GalleryDialog(TWindow* parent)
    : TDialog(parent, kTemplate), knob_(new KnobControl(this, kGalleryKnob)),
      slide_(new SlideControl(this, kGallerySlide)), list_(new DragDropControl(this, kGalleryList)),
      spin_(new SpinControl(this, kGallerySpin)), numEdit_(new TNumEdit(this, kGalleryNumEdit, 9)),
      table_(new bitmapTextWindow(this, kGalleryTable)) {}

// palette_ is freed right after this body, so the application must let go of it first. The
// comparison leaves alone a palette that someone else has set since.
GalleryDialog::~GalleryDialog() {
    if (TApplication* app = TApplication::Current(); app && app->GetPalette() == palette_.get())
        app->SetPalette(nullptr);
}

void GalleryDialog::SetupWindow() {
    // The replay slider lies in its frame, 3 pixels in from each side.
    const QRect frame = ChildWithId(kGalleryReplayFrame)->geometry().adjusted(3, 3, -3, -3);
    // Made here and not in the constructor because its rectangle comes from the frame's laid-out
    // geometry.
    replay_ = new PReplayMemAllocSlider(this, kGalleryReplay, frame.x(), frame.y(), frame.width(), frame.height());
    replay_->Create();
    replay_->SetScale(128, 128, 2048, 3072, 4096);

    // The table draws through the application's palette: the backdrop's own.
    backdrop_ = frontendLoadDib(kResultBackdropPicture);
    if (backdrop_) {
        QList<QRgb> colours;
        // The colours keep their order, so index i in the palette is index i in the backdrop's own
        // table.
        for (int i = 0; i < backdrop_->NumColors(); ++i) colours.push_back(backdrop_->GetColor(i));
        palette_ = std::make_unique<TPalette>(colours);
        if (TApplication* app = TApplication::Current()) app->SetPalette(palette_.get());
    }
    table_->SetFont("DejaVu Sans", 14);
    table_->SetTextColour(Qt::black);
    table_->SetPicture(backdrop_.get());
    // Read after SetFont, because the cell boxes below are multiples of this font's line height.
    const int lh = table_->LineHeight();
    // Column c runs from edges[c] to edges[c + 1], so the driver's name has 30 to 180. The last
    // edge follows the table's real width.
    const int edges[kColumns + 1] = {4, 30, 180, 220, table_->width() - 20};
    for (size_t r = 0; r < std::size(kRows); ++r) {
        const char* texts[kColumns] = {kRows[r].pos, kRows[r].driver, kRows[r].laps, kRows[r].time};
        for (int c = 0; c < kColumns; ++c) {
            // The driver is left-aligned, the time right-aligned, and the position and laps are
            // centred.
            const uint8_t align = c == 1 ? 0 : c == 3 ? kAlignRight : kAlignCentre;
            // Cells are stored row by row: row 2, column 3 is item 2 * 4 + 3 = 11. One row's
            // bottom is the next row's top.
            tableItems_[r * kColumns + size_t(c)] = {edges[c], int(r) * lh, edges[c + 1], int(r + 1) * lh, texts[c], align, 0};
        }
    }
    // The array's size is written out in the header, so adding a row or column here stops the
    // build until it is changed there too.
    static_assert(std::tuple_size_v<decltype(tableItems_)> == std::size(kRows) * kColumns);
    table_->SetItems(tableItems_);
    table_->SetLineCount(static_cast<int>(std::size(kRows)));
    table_->Relayout();

    // The ranges go in before ShowSample, so the values arrive in controls that already have their
    // limits.
    spin_->SetRange(31, 1, 5, 1);
    numEdit_->SetRange(7, 0, 3, 1);
    ShowSample(0);
}

void GalleryDialog::ShowSample(int n) {
    // Any n other than 1 shows set 0, so the index cannot leave the array.
    const Sample& s = kSamples[n == 1 ? 1 : 0];
    knob_->SetAngle(s.wind);
    slide_->SetRange(5, 30, s.low, s.high, 1, true);
    // Without this a second call would add four more entries to the ones already listed.
    list_->Clear();
    for (int i = 0; s.order[i]; ++i) {
        const int feature = s.order[i] - '0';
        list_->InsertItem(kFeatures[feature], i, feature);
    }
    spin_->SetValue(s.ahead);
    numEdit_->SetValue(s.engines);
    if (replay_) replay_->SetSize(s.replayKb);
    // Going to the top first makes the scroll count absolute: set 1 ends four lines down whatever
    // was shown before.
    table_->VScroll(ScrollRequest::top);
    for (int i = 0; i < s.scroll; ++i) table_->VScroll(ScrollRequest::lineDown);
}
