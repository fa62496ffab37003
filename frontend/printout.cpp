// The printed reports.
//
// A page is laid out in lines of the normal font's line height from the top
// and in the 58 columns of the column table (percent of the page width).
// The fonts are "Times New Roman" at a 65th of the page height and an 80th
// of its width. A block's standings rows are the first (cars - 1) rows of
// its standings table whose car is not the pace car nor an empty row; car
// texts come from the block's own entry texts.
#include "frontend/printout.h"

#include "frontend/raceresult.h"
#include "frontend/setcontrols.h"
#include "input_sound/ctrlfile.h"
#include "platform/win/msgbox.h"
#include "sim/car.h"
#include "sim/sessionblock.h"
#include "sim/stand.h"
#include "sim/standtable.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/packing.h"

#include <QFontMetrics>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// Indexed by column number, each entry the percent of the page width where that column starts;
// ColumnX does no check of the index.
constexpr int32_t kColumns[58] = {0,  24, 30, 63, 6,  36, 49, 62, 75, 88, 30, 6,  30, 36, 42, 48, 64, 63, 54, 86,
                                  74, 0,  0,  0,  21, 20, 30, 42, 40, 47, 54, 63, 83, 80, 90, 0,  30, 63, 0,  0,
                                  0,  0,  0,  0,  0,  5,  30, 30, 30, 43, 0,  0,  60, 0,  0,  0,  0,  0};
constexpr char kFace[] = "Times New Roman";
constexpr int kLabel = 2, kValue = 3;

// The arguments go straight to snprintf, so they must match the spec and a std::string has to be
// passed through c_str(). Text beyond 299 characters is cut.
template <class... Args>
std::string format(const char* spec, Args... args) {
    char text[300];
    std::snprintf(text, sizeof text, spec, args...);
    return text;
}

// A time as a gap: minutes:seconds.tenths (negative as 0).
std::string gapText(int32_t ms) {
    ms = std::max(ms, 0);
    // Cuts instead of rounding: 83456 ms gives 1 minute, 83 % 60 = 23 seconds and 834 % 10 = 4
    // tenths, so "1:23.4".
    return format("%d:%02d.%d", ms / 60000, ms / 1000 % 60, ms / 100 % 10);
}

// Null for a phase with no text here, which makes PrintSavedGame leave out the whole Session line.
const char* sessionText(int32_t phase) {
    switch (phase) {
    case 2:
    case 3: return "Qualify";
    case 4:
    case 5: return "Warmup";
    case 6: return "Race";
    case 7: return "Resume Race";
    case 8: return "Race Over";
    default: return nullptr;
    }
}

// The file's name without folder, and without its extension.
std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stem(const std::string& path) {
    std::string name = baseName(path);
    const size_t dot = name.rfind('.');
    // Only the last extension goes, and a leading dot is kept: "a.b.sav" gives "a.b", ".sav" stays
    // ".sav".
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

} // namespace

PainterPrintContext::PainterPrintContext(QPainter& painter, const QPaintDevice& device)
    : painter_(painter), width_(device.width()), height_(device.height()) {}

int32_t PainterPrintContext::SelectFont(const QString& face, int32_t height, int32_t width, bool underlined) {
    QFont font(face);
    font.setPixelSize(std::max(height, 1));
    font.setUnderline(underlined);
    // The average width as the face's own stretch of its average character.
    const int natural = QFontMetrics(font, painter_.device()).averageCharWidth();
    // A stretch is a percentage: with a natural average of 24 pixels, a wanted width of 30 gives
    // 125. The clamp keeps it in the range Qt accepts.
    if (natural > 0 && width > 0) font.setStretch(std::clamp(width * 100 / natural, 1, 4000));
    painter_.setFont(font);
    const QFontMetrics m(font, painter_.device());
    return m.height() + m.leading();
}

int32_t PainterPrintContext::TextWidth(const std::string& text) {
    return QFontMetrics(painter_.font(), painter_.device()).horizontalAdvance(QString::fromLatin1(text));
}

void PainterPrintContext::TextOut(int32_t x, int32_t y, const std::string& text) {
    const QFontMetrics m(painter_.font(), painter_.device());
    // drawText places the baseline, so the ascent is added to make y the top of the text.
    painter_.drawText(QPoint(x, y + m.ascent()), QString::fromLatin1(text));
}

APXPrintOut::APXPrintOut(PrintKind kind, std::string file, QString title, std::optional<std::vector<uint8_t>> block)
    : kind_(kind), file_(std::move(file)), title_(std::move(title)), block_(std::move(block)) {
    // The printing code reads at fixed offsets, so a block of another size is dropped here;
    // PrintPage then prints nothing and returns false for the kinds that need one.
    if (block_ && block_->size() != kSessionBlockBytes) block_.reset();
}

// Column 3 is at 63 percent, so on a page 2400 wide it starts at 63 * 2400 / 100 = 1512.
int32_t APXPrintOut::ColumnX(int column) const { return kColumns[column] * width_ / 100; }

// Measures in the font selected at the moment, so the font has to be chosen before the text is
// centred.
int32_t APXPrintOut::CentreX(const std::string& text) { return (width_ - dc_->TextWidth(text)) / 2; }

void APXPrintOut::Text(int column, int line, const std::string& text) {
    dc_->TextOut(ColumnX(column), line * lineHeight_, text);
}

void APXPrintOut::Centred(int line, const std::string& text) { dc_->TextOut(CentreX(text), line * lineHeight_, text); }

// Selects the same face and size again and ignores the returned height, so headings and plain text
// stay on one line grid.
void APXPrintOut::Underline(bool on) { dc_->SelectFont(kFace, height_ / 65, width_ / 80, on); }

// Sets the context, page size and line height that the drawing helpers rely on, so they work only
// during this call; dc_ is cleared at the end because the context belongs to the caller.
bool APXPrintOut::PrintPage(PrintContext& dc) {
    dc_ = &dc;
    width_ = dc.PageWidth();
    height_ = dc.PageHeight();
    lineHeight_ = dc.SelectFont(kFace, height_ / 65, width_ / 80, false);
    // Without a positive line height every line would land at the top of the page.
    if (lineHeight_ <= 0) lineHeight_ = width_ / 80;
    bool printed = false;
    if (kind_ == PrintKind::controls) {
        printed = PrintControls();
    } else if (block_) {
        switch (kind_) {
        case PrintKind::singleRace:
        case PrintKind::season:
            PrintSavedGame();
            printed = true;
            break;
        case PrintKind::qualifyStandings:
            PrintQualifyStandings(0);
            printed = true;
            break;
        case PrintKind::raceStandings:
            PrintRaceStandings(0);
            printed = true;
            break;
        default: break;
        }
    }
    dc_ = nullptr;
    return printed;
}

// Prints mode, session and track, then either the season table or, for a single race, the race
// figures and the standings that suit the phase. The local line is the next row to fill, raised as
// a row is completed.
void APXPrintOut::PrintSavedGame() {
    const uint8_t* b = block_->data();
    const int32_t type = packGetI32(b + kBlockGameType);
    const int32_t phase = packGetI32(b + kBlockPhase);
    const int32_t track = packGetI32(b + kBlockTrackIndex);
    Underline(true);
    Centred(0, stem(file_));
    Underline(false);
    int line = 2;
    Text(kLabel, line, "Mode");
    Text(kValue, line++, type == kGameTypeSingleRace ? "Single Race" : "Championship Season");
    if (const char* session = sessionText(phase)) {
        Text(kLabel, line, "Session");
        Text(kValue, line++, session);
    }
    Text(kLabel, line, "Track");
    // The index comes from the block, so it is checked before the name lookup; outside the range
    // the label stands without a value.
    if (track >= 0 && track < trackCount()) Text(kValue, line, trackDisplayName(track));
    line += 2;
    if (type != kGameTypeSingleRace) {
        Underline(true);
        Centred(line++, "Season Standings");
        const char* headings[] = {"Driver", "Wins", "Top 5s", "Top 10s", "Poles", "Points"};
        for (int i = 0; i < 6; ++i) Text(4 + i, line, headings[i]);
        ++line;
        Underline(false);
        const int32_t field = std::clamp(packGetI32(b + kBlockFieldSize), 0, kSessionBlockEntries);
        int shown = 0;
        for (int32_t i = 0; i < field; ++i) {
            const uint8_t* at = b + kBlockSeasonStandings + kSeasonStandingBytes * size_t(i);
            const uint8_t car = at[4];
            // Skipped rows don't count in shown, so the numbers printed run on without a gap.
            if (car == kPaceCarSlot || car >= kSessionBlockEntries) continue;
            const char* entry = reinterpret_cast<const char*>(b + kBlockEntryTexts + kSessionBlockTextBytes * car);
            Text(0, line, format("%2d)", ++shown));
            // The length is limited by the field, so a text with no closing zero can't run into
            // the next entry.
            Text(4, line, std::string(entry, strnlen(entry, kSessionBlockTextBytes - 1)));
            // A standing record holds the points in its first four bytes, the car in byte 4 and
            // wins, top 5s, top 10s and poles in bytes 5 to 8.
            for (int k = 0; k < 4; ++k) Text(5 + k, line, format("%d", at[5 + k]));
            Text(9, line++, format("%d", packGetI32(at)));
        }
        if (shown == 0) Centred(line, "(Standings unavailable - Season not yet started)");
        return;
    }
    if (phase == 7 || phase == 8) {
        Underline(true);
        Centred(line, "Race Information");
        Underline(false);
        line += 2;
        const auto figure = [&](const char* label, const std::string& value) {
            Text(kLabel, line, label);
            Text(kValue, line++, value);
        };
        const auto word = [&](size_t at) { return format("%d", packGetI32(b + at)); };
        figure("Race Time", gapText(packGetI32(b + kBlockLeaderTime)));
        figure("Position", word(kBlockPlayerPlace));
        if (phase == 7) {
            figure("Current Lap", word(kBlockPlayerLap));
            figure("Laps Left", word(kBlockPlayerLapsToGo));
        }
        figure("Best Lap", gapText(packGetI32(b + kBlockPlayerBestLap)));
        figure("Laps Led", word(kBlockPlayerLapsLed));
        figure("Laps from Leader", word(kBlockPlayerLapGap));
        figure("Time from Leader", gapText(packGetI32(b + kBlockPlayerTimeGap)));
        ++line;
    }
    // Phases 7 and 8 get race standings, 2 to 6 qualifying ones, and other phases end the page
    // here.
    if (phase == 7 || phase == 8)
        PrintRaceStandings(line);
    else if (phase >= 2 && phase <= 6)
        PrintQualifyStandings(line);
}

int APXPrintOut::PrintQualifyStandings(int line) {
    Underline(true);
    Centred(line, "Qualify Standings");
    Underline(false);
    return PrintStandingsList(line + 2, false);
}

int APXPrintOut::PrintRaceStandings(int line) {
    Underline(true);
    Centred(line, "Race Standings");
    Underline(false);
    return PrintStandingsList(line + 2, true);
}

// Draws two heading lines and a row for each listed car, and returns the next free line. Both
// layouts share the loop; race adds the start, laps, gap, reason and pitting columns.
int APXPrintOut::PrintStandingsList(int line, bool race) {
    const uint8_t* b = block_->data();
    const StandingsTable table = standingsTableUnpack(b + kBlockStandings);
    const bool timed = packGetI32(b + kBlockTrackType) == kTrackTypeTimed;
    const int32_t lapLength = packGetI32(b + kBlockLapLength);
    // Column numbers, not percentages: the race layout moves the list left to make room, with
    // names at 6 percent instead of 30.
    const int place = race ? 0 : 1, name = race ? 11 : 10, lap = race ? 18 : 17;
    Text(lap, line, "Lap");
    if (race) {
        Text(12, line, "Start");
        for (int c : {13, 14, 15}) Text(c, line, "Laps");
        Text(16, line, "Secs");
    }
    ++line;
    Underline(true);
    Text(name, line, "Driver");
    Text(lap, line, timed ? "Time" : "Speed");
    if (race) {
        const char* second[] = {"Pos", "Down", "Done", "Led", "Down"};
        for (int i = 0; i < 5; ++i) Text(12 + i, line, second[i]);
        Text(19, line, "Why Out");
        Text(20, line, "Pitting");
    }
    Underline(false);
    ++line;
    // Clamping before the subtraction keeps rows from 0 to kStandingsRows: a stored count of 0
    // becomes 1, then 0 rows, and the message below is printed.
    const int rows = std::clamp(packGetI32(b + kBlockCarCount), 1, kStandingsRows + 1) - 1;
    int printed = 0;
    for (int i = 0; i < rows; ++i) {
        const StandingsRow& r = table.rows[size_t(i)];
        if (r.carIndex == kPaceCarSlot || r.carIndex >= kSessionBlockEntries) continue;
        const char* entry = reinterpret_cast<const char*>(b + kBlockEntryTexts + kSessionBlockTextBytes * r.carIndex);
        Text(place, line, format("%2d)", i + 1));
        Text(name, line, std::string(entry, strnlen(entry, kSessionBlockTextBytes - 1)));
        const int32_t best = r.sessionTime;
        std::string lapText = "-";
        // A time below 0 or from kNoTime up shows as "-"; otherwise it is printed as a time on
        // timed tracks and turned into a speed with the lap length elsewhere.
        if (best >= 0 && best < kNoTime)
            lapText = timed ? FormatLapTime(best) : FormatSpeed(standSpeedFromTime(best, lapLength));
        Text(lap, line, lapText);
        if (race) {
            const bool out = r.lapsBehind < 0;
            Text(12, line, format("%d", r.startPosition));
            Text(13, line, out ? "-" : format("%d", r.lapsBehind));
            Text(14, line, format("%d", r.lapsDone));
            Text(15, line, format("%d", r.lapsLed));
            // The time gap is given only for cars 0 laps behind; a lapped car shows its laps down
            // instead.
            const bool gap = r.lapsBehind == 0 && r.timeBehind >= 0 && r.timeBehind < kNoTime;
            Text(16, line, gap ? FormatLapTime(r.timeBehind) : "-");
            Text(19, line, r.reasonOut == kReasonRunning ? "-" : ResultReasonText(r.reasonOut));
            Text(20, line, r.pitting == 1 ? "Yes" : "No");
        }
        ++line;
        ++printed;
    }
    if (printed == 0) Centred(line++, "(Standings are not currently available)");
    return line;
}

bool APXPrintOut::PrintControls() {
    ControlsRecord record;
    fileChdir(libHomeDir());
    const bool read = ctrlReadFile(file_.c_str(), record) == 0;
    // The result is already kept in read, so the error state can be cleared; the box below reports
    // a failure.
    errClear();
    if (!read) {
        WinMessageBox box;
        box.text = "Error reading controls file";
        box.caption = "Print Controls File";
        box.icon = WinIcon::warning;
        winMessageBox(box);
        return false;
    }
    constexpr int kAt = 50;
    Text(kAt, 1, format("Controls File: %s", baseName(file_).c_str()));
    const char* labels[kControlCount] = {"Steering", "Acceleration", "Braking", "Shift Up", "Shift Down", "Reverse"};
    for (int c = 0; c < kControlCount; ++c)
        Text(kAt, 3 + c, format("%s: %s", labels[c], controlBindingText(record.bindings[c]).c_str()));
    Text(52, 3, record.linearSteering ? "(linear steering enabled)" : "(linear steering disabled)");
    return true;
}

namespace {

// The painter must be active before the context measures or draws, and it is ended before the
// caller deals with the output, such as removing a PDF without a report.
bool printOn(APXPrintOut& printout, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    PainterPrintContext dc(painter, device);
    const bool printed = printout.PrintPage(dc);
    painter.end();
    return printed;
}

// One printer for the whole run, made on first use, so what PrintSetup changes is still there for
// PrintWithDialog.
QPrinter& gamePrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

} // namespace

bool PrintToPdf(APXPrintOut& printout, const std::string& path) {
    QPdfWriter pdf(QString::fromStdString(path));
    pdf.setTitle(printout.Title());
    pdf.setResolution(300);
    if (printOn(printout, pdf)) return true;
    // No report: no file left behind.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return false;
}

bool PrintWithDialog(APXPrintOut& printout, QWidget* owner) {
    QPrinter& printer = gamePrinter();
    printer.setDocName(printout.Title());
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(printout.Title());
    // A printout is a single page, so there is no range to choose.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted) return false;
    return printOn(printout, printer);
}

void PrintSetup(QWidget* owner) {
    QPageSetupDialog dialog(&gamePrinter(), owner);
    dialog.exec();
}
