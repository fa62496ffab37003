// The result tables.
//
// Set-up lets the kind prepare its rows (the race result fills the standings
// table with RaceGaps, then RaceDetails; the season race result reads its
// record from the season file), puts the table window over the frame 531,
// loads the kind's flag picture from the home tree (without it the table
// window draws nothing and the headings and summary still show), and builds
// three sets of text items: the rows inside the table window, the two
// heading lines and the summary on the dialog. The pace car's row is not
// shown and the places count only the rows shown. Values read from a file
// are bounded before they index a table: a car outside the roster or a
// reason outside the table shows blank. Texts are kept in vectors built
// whole before their items point into them.
#include "frontend/raceresult.h"

#include "frontend/art.h"
#include "frontend/gamehelp.h"
#include "input_sound/controls.h"
#include "platform/ui/app.h"
#include "platform/ui/palette.h"
#include "platform/win/strings.h"
#include "resources/strings.h"
#include "sim/car.h"
#include "sim/flags.h"
#include "sim/options.h"
#include "sim/racelink.h"
#include "sim/roster.h"
#include "sim/season.h"
#include "sim/session.h"
#include "sim/stand.h"
#include "sim/standtable.h"
#include "sim/tracklist.h"
#include "sim/weather.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int idTableFrame = 531;
constexpr int idLinkTimer = 111;
constexpr int kLinkTimerPeriod = 132; // ms
constexpr int kLayoutTableWidth = 560; // the frame's width in pixels in the 999 layout

// The start and end of a column in per cent of the table's usable width. ResultColumns turns entry
// n into column n + 1, because column 0 is the left edge.
struct Span {
    int start, end;
};
// Each span table needs as many entries as its style has rowPlace entries: BuildRows and
// BuildHeadings walk the places and index the columns made from these spans.
constexpr Span kRaceSpans[] = {{0, 8}, {9, 17}, {19, 25}, {27, 50}, {52, 60}, {67, 75}, {80, 99}};
constexpr Span kSeasonSpans[] = {{0, 6}, {7, 14}, {15, 22}, {23, 47}, {48, 57}, {58, 67}, {68, 84}, {85, 99}};
constexpr Span kStandingsSpans[] = {{0, 6}, {7, 14}, {16, 49}, {50, 59}, {60, 69}, {70, 79}, {80, 89}, {90, 99}};

using Place = ResultPlace;
// One place per column, in the order in which BuildRowTexts lists its texts. The eighth is the
// season's points column, which the plain race leaves off with first(7).
constexpr Place kRaceRowPlace[] = {Place::number, Place::number, Place::left,   Place::left,
                                   Place::number, Place::number, Place::left,   Place::number};
constexpr Place kRaceHeadingPlace[] = {Place::centred, Place::centred, Place::left,   Place::left,
                                       Place::centred, Place::centred, Place::left,   Place::centred};

// The dialogs keep a reference to their style, and the style's spans point into the arrays above,
// so all of these have to live as long as the program does.
const ResultTableStyle kRaceStyle = {ResultKind::race,
                                     kResultBackdropPicture,
                                     idsResultFontFace,
                                     idsResultFontHeight,
                                     idsResultHeadingBase,
                                     Qt::black,
                                     std::span(kRaceRowPlace).first(7),
                                     std::span(kRaceHeadingPlace).first(7)};
// Shares its heading base with the plain race: the first seven columns read the same strings, and
// the points column takes the next pair, base + 14 and base + 15.
const ResultTableStyle kSeasonRaceStyle = {ResultKind::seasonRace,    kResultBackdropPicture, idsResultFontFace,
                                           idsResultFontHeight,       idsResultHeadingBase,   Qt::black,
                                           kRaceRowPlace,             kRaceHeadingPlace};

// The position is the reason code, 0 for Running up to 18 for DNS, so a text may be reworded but
// not moved. ResultReasonText takes its bound from the array's size.
constexpr const char* kReasonTexts[] = {"Running",   "Accident", "Engine",     "Electrical",    "Gearbox",
                                        "Oil pump",  "Wheel Bearing", "Header", "Fuel pump",   "Suspension",
                                        "Fire",      "Water pump", "Mechanical", "Wastegate",   "Halfshaft",
                                        "Turbo",     "DNF",      "DQ",         "DNS"};

std::string load(int id) {
    char text[256];
    winLoadString(id, text, sizeof text);
    return text;
}

// The arguments go on to snprintf, so strings are passed as c_str(). A temporary such as label(0)
// lives until the whole call expression ends, long enough for the text to be copied.
template <class... Args>
std::string format(const char* spec, Args... args) {
    char text[80]; // each summary text is at most 79 characters
    std::snprintf(text, sizeof text, spec, args...);
    return text;
}

// Builds the item for one text. The column is an index into ResultColumns' result, so the first
// real column is 1. The item refers to the caller's text, which must neither move nor go away
// while the item is in use.
TextItem place(Place how, const std::vector<ResultColumn>& c, int column, int32_t top, int32_t bottom,
               const char* text) {
    const ResultColumn& col = c[size_t(column)];
    switch (how) {
    // A number starts two pixels left of the column's middle, which puts it under a heading
    // centred on that middle.
    case Place::number: return {col.middle - 2, top, col.right - 2, bottom, text, 0, 0};
    // Left and right are both the middle: the text is centred on a point, so a heading wider than
    // its column spreads evenly to both sides.
    case Place::centred: return {col.middle, top, col.middle, bottom, text, kAlignCentre, 1};
    case Place::left:
    default: return {col.left, top, col.right - 2, bottom, text, 0, 0};
    }
}

} // namespace

// Example for the race at margin 0 and client width 560: w is 553, and the driver's span 27 to 50
// gives left 149, right 276 and middle 149 + 127 / 2 = 212.
std::vector<ResultColumn> ResultColumns(ResultKind kind, int32_t margin, int32_t clientWidth) {
    const bool rounded = kind != ResultKind::race;
    const std::span<const Span> spans = kind == ResultKind::race         ? std::span<const Span>(kRaceSpans)
                                        : kind == ResultKind::seasonRace ? std::span<const Span>(kSeasonSpans)
                                                                         : std::span<const Span>(kStandingsSpans);
    const int32_t w = clientWidth - 7;
    // The race cuts the fraction off and the two season kinds round to the nearest pixel: 50 per
    // cent of 553 is 276 for the race and 277 for the others.
    const auto at = [&](int percent) { return rounded ? (percent * w + 50) / 100 : percent * w / 100; };
    std::vector<ResultColumn> out;
    // BuildRows reads the margin back from this edge column.
    out.push_back({margin, margin, margin});
    for (const Span& s : spans) {
        ResultColumn c;
        c.left = margin + at(s.start);
        c.right = margin + at(s.end);
        c.middle = c.left + (c.right - c.left) / 2;
        out.push_back(c);
    }
    // The closing edge lets a heading look at the column after its own even when it is the last
    // one: for the last c, columns[c + 2] is this entry.
    out.push_back({margin + w, margin + w, margin + w});
    return out;
}

RaceSummary CurrentRaceSummary() {
    RaceSummary s;
    const int t = trackCurrent();
    // A track index outside the list leaves the name empty, and the summary then shows the label
    // alone.
    if (t >= 0 && t < trackCount()) s.track = trackDisplayName(t);
    char weather[kWeatherTextBytes] = {};
    weatherDescribe(weather);
    // Works on the buffer in place, so it has to run before the text is copied into the summary.
    textFixDegreeSign(weather);
    s.weather = weather;
    s.laps = session().raceLaps;
    const CarRecord* leader = raceRoots().leader;
    // With no leader the race time and the speed stay at their defaults of 0.
    if (leader) {
        s.raceTime = leader->lineTime;
        // Only a lap time from 0 to 0xFFFFFF is turned into a speed; anything else counts as no
        // lap and shows 0.
        const int32_t lap = standSpeedTime(leader);
        s.speed = lap >= 0 && lap <= 0xFFFFFF ? standLapSpeed(lap) : 0;
    }
    s.margin = standVictoryMargin();
    // The count is shown as 0 when yellow flags are switched off, whatever the session holds.
    s.cautions = getOption(0, OPT_YELLOW_FLAGS) != 0 ? session().cautionCount : 0;
    s.cautionLaps = flagLapsUnderCaution();
    s.leadChanges = session().leadChanges;
    return s;
}

RaceSummary SeasonRaceSummary(const SeasonRaceRecord& r) {
    RaceSummary s;
    if (r.track >= 0 && r.track < trackCount()) s.track = trackDisplayName(r.track);
    // One byte longer than the record's field and zeroed, so the text is terminated even when the
    // field is filled to its last byte.
    char weather[kSeasonWeatherBytes + 1] = {};
    std::memcpy(weather, r.weather, kSeasonWeatherBytes);
    textFixDegreeSign(weather);
    s.weather = weather;
    s.laps = r.raceLaps;
    s.raceTime = r.winnerTime;
    // The speed comes from the lap length stored in the record, not from the track list, so it
    // does not depend on the track still being there.
    s.speed = r.winnerAverageLap >= 0 && r.winnerAverageLap < kSeasonNoLap
                  ? standSpeedFromTime(r.winnerAverageLap, r.lapLength)
                  : 0;
    s.margin = r.margin;
    s.cautions = r.cautions;
    // The cast reads the stored value as unsigned 16-bit, so it cannot show as negative.
    s.cautionLaps = uint16_t(r.cautionLaps);
    s.leadChanges = r.leadChanges;
    return s;
}

// The order matters: BuildHeadings takes the texts in pairs, even positions on the left and odd
// ones on the right. Label 2 is not used, so the numbers jump from 1 to 3.
std::vector<std::string> RaceSummaryTexts(const RaceSummary& s) {
    const auto label = [](int n) { return load(idsResultSummaryBase + n); };
    std::vector<std::string> out;
    out.push_back(format("%s - %s", label(0).c_str(), s.track.c_str()));
    out.push_back(format("%s - %s", label(1).c_str(), s.weather.c_str()));
    out.push_back(format("%s - %d", label(3).c_str(), s.laps));
    // A negative time counts as 0. The rest is whole-number division: 754321 ms is 754 s and 3
    // tenths, shown as 12:34.3, and 5025600 ms has an hour part, shown as 1:23:45.6.
    const int32_t t = std::max(s.raceTime, 0);
    const int32_t seconds = t / 1000, tenths = t % 1000 / 100;
    const int32_t hours = seconds / 3600, minutes = seconds % 3600 / 60, secs = seconds % 3600 % 60;
    out.push_back(hours > 0 ? format("%s - %d:%d:%02d.%1d", label(4).c_str(), hours, minutes, secs, tenths)
                            : format("%s - %d:%02d.%1d", label(4).c_str(), minutes, secs, tenths));
    out.push_back(format("%s - %d.%03d", label(5).c_str(), s.speed / 1000, s.speed % 1000));
    // Three forms: a negative margin shows the text for none, 250 ms shows as .250 with no leading
    // zero, and 1500 ms as 1.500.
    if (s.margin < 0) {
        out.push_back(format("%s - %s", label(6).c_str(), load(idsResultNone).c_str()));
    } else if (s.margin < 1000) {
        out.push_back(format("%s - .%03d", label(6).c_str(), s.margin));
    } else {
        out.push_back(format("%s - %d.%03d", label(6).c_str(), s.margin / 1000, s.margin % 1000));
    }
    out.push_back(format("%s - %d / %d %s", label(7).c_str(), s.cautions, s.cautionLaps, load(idsResultLaps).c_str()));
    out.push_back(format("%s - %d", label(8).c_str(), s.leadChanges));
    return out;
}

// The result points to static text, so it stays valid for good and need not be freed.
const char* ResultReasonText(int reason) {
    return reason >= 0 && reason < int(std::size(kReasonTexts)) ? kReasonTexts[reason] : "";
}

std::string ResultCarText(int car) {
    return car >= 0 && car < kRosterSlots ? "#" + rosterCarNumberText(car) : "";
}

std::string ResultDriverText(int car) { return car >= 0 && car < kRosterSlots ? rosterDriverName(car) : ""; }

// Builds nothing yet: the rows and the summary come from virtual methods of the derived class,
// which can be called only once that object is constructed, so the work waits for SetupWindow.
ResultTableDialog::ResultTableDialog(TWindow* parent, const ui::DialogTemplate& tmpl, const ResultTableStyle& style)
    : TDialog(parent, tmpl), style_(style) {}

// Gives the application its earlier palette back, but only if this dialog's is still the current
// one; a palette set later by someone else is left alone. This runs before palette_ is destroyed,
// so the application is not left holding a freed palette.
ResultTableDialog::~ResultTableDialog() {
    TApplication* app = TApplication::Current();
    if (app && palette_ && app->GetPalette() == palette_.get()) app->SetPalette(heldPalette_);
}

void ResultTableDialog::SetupWindow() {
    // The frame's geometry is read before the table is made, because the table window takes the
    // same id 531. A template without the frame falls back to a fixed rectangle.
    const QRect frame = ChildWithId(idTableFrame) ? ChildWithId(idTableFrame)->geometry() : QRect(20, 80, 560, 220);
    if (QWidget* placeholder = ChildWithId(idTableFrame)) placeholder->hide();
    table_ = new bitmapTextWindow(this, idTableFrame);
    table_->setGeometry(frame);
    table_->Create();
    // The picture from the home tree; the table window draws it through the
    // application's palette, which is the picture's own while the dialog
    // lives.
    fileChdir(libHomeDir());
    // Cleared before the load and again after it, so neither an earlier error nor a missing
    // picture stays pending for later code.
    errClear();
    picture_ = frontendLoadDib(style_.picture);
    errClear();
    if (picture_) {
        QList<QRgb> colours;
        for (int i = 0; i < picture_->NumColors(); ++i) colours.push_back(picture_->GetColor(i));
        palette_ = std::make_unique<TPalette>(colours);
        if (TApplication* app = TApplication::Current()) {
            // The current palette has to be fetched before it is replaced, as the destructor has
            // no other way to get it back.
            heldPalette_ = app->GetPalette();
            app->SetPalette(palette_.get());
        }
    }
    table_->SetPicture(picture_.get());
    // The face's height is for the 640 x 480 layout's table: a dialog laid
    // out smaller takes a smaller face.
    const int fontHeight =
        std::clamp(std::atoi(load(style_.fontHeight).c_str()) * frame.width() / kLayoutTableWidth, 6, 72);
    const QString face = QString::fromLatin1(load(style_.fontFace));
    table_->SetFont(face, fontHeight);
    table_->SetTextColour(style_.rowColour);
    QFont font(face);
    font.setPixelSize(fontHeight);
    font.setBold(true);
    // The dialog's own block gets the same face and size as the table, so that headings and
    // summary match the rows.
    ownBlock_.font = font;
    ownBlock_.hasFont = true;
    ownBlock_.colour = Qt::black;
    ownBlock_.scrolling = false;
    // Asked for only after SetFont, since it depends on the face. Rows, headings and summary all
    // step by this one value.
    const int32_t lineHeight = table_->LineHeight();
    ownBlock_.lineHeight = lineHeight;

    // The margin is the frame's x in the dialog, so the headings can use the columns directly,
    // while BuildRows takes the margin off again.
    const auto columns = ResultColumns(style_.kind, frame.x(), table_->GetClientRect().width());
    BuildRows(columns, lineHeight);
    BuildHeadings(columns, lineHeight);
    table_->show();
    table_->Relayout();
    if (Parent()) move(Parent()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

// Works in two passes, first all texts and then the items. A short std::string keeps its
// characters inside itself, so a growing vector would move them and leave earlier items pointing
// at old memory.
void ResultTableDialog::BuildRows(const std::vector<ResultColumn>& columns, int32_t lineHeight) {
    rowTexts_.clear();
    shownRows_ = 0;
    for (std::vector<std::string>& row : BuildRowTexts()) {
        // Every row gets exactly Columns() texts, blank where the kind gave fewer, so that row *
        // Columns() + c finds the right text. With 7 columns, row 2 and c 3 is text 17.
        row.resize(size_t(Columns()));
        for (std::string& text : row) rowTexts_.push_back(std::move(text));
        ++shownRows_;
    }
    // The columns' items, now that the texts stay where they are. The table
    // window's own x is its left edge: its items are placed from 0.
    const int32_t margin = columns[0].left;
    rowItems_.clear();
    for (int row = 0; row < shownRows_; ++row)
        for (int c = 0; c < Columns(); ++c) {
            TextItem item = place(style_.rowPlace[size_t(c)], columns, c + 1, row * lineHeight,
                                  (row + 1) * lineHeight, rowTexts_[size_t(row * Columns() + c)].c_str());
            item.left -= margin;
            item.right -= margin;
            rowItems_.push_back(item);
        }
    table_->SetItems(rowItems_);
    table_->SetLineCount(shownRows_);
}

void ResultTableDialog::BuildHeadings(const std::vector<ResultColumn>& columns, int32_t lineHeight) {
    const QRect frame = table_->geometry();
    headingTexts_.clear();
    // The string table holds the two lines of a column side by side, while headingTexts_ holds the
    // whole first line and then the second. With 7 columns, the second line of c 2 is string base
    // + 5 and goes to position 9.
    for (int line = 0; line < 2; ++line)
        for (int c = 0; c < Columns(); ++c) headingTexts_.push_back(load(style_.headingBase + 2 * c + line));
    // Stored in the member before any item is made, because the items below point into these
    // strings.
    summary_ = BuildSummary();
    ownItems_.clear();
    // Places the two heading lines so that they end 2 pixels above the frame: with the frame at y
    // 80 and lines of 16, they start at 46 and 62.
    const int32_t first = frame.y() - 2 * lineHeight - 2;
    for (int line = 0; line < 2; ++line)
        for (int c = 0; c < Columns(); ++c) {
            const int32_t top = first + line * lineHeight;
            const Place how = style_.headingPlace[size_t(c)];
            TextItem item = place(how, columns, c + 1, top, top + lineHeight,
                                  headingTexts_[size_t(line * Columns() + c)].c_str());
            // The standings' left headings reach to the next column's left.
            if (how == Place::left)
                item.right = style_.kind == ResultKind::seasonStandings ? columns[size_t(c) + 2].left - 2
                                                                         : columns[size_t(c) + 2].middle - 2;
            ownItems_.push_back(item);
        }
    const int32_t x = frame.x(), w = frame.width();
    // Takes complete pairs only: eight texts give four lines, and an empty summary gives none.
    for (size_t line = 0; 2 * line + 1 < summary_.size(); ++line) {
        // QRect's bottom() is the last row inside the rectangle, hence the + 1; the 6 is the gap
        // below the table.
        const int32_t top = frame.bottom() + 1 + 6 + int32_t(line) * lineHeight;
        // The left text is right-aligned and ends w / 16 before the middle, and the right one
        // starts w / 16 after it. At a width of 560 that is x + 245 and x + 315.
        ownItems_.push_back(
            {x, top, x + w / 2 - w / 16, top + lineHeight, summary_[2 * line].c_str(), kAlignRight, 0});
        ownItems_.push_back({x + w / 2 + w / 16, top, x + w, top + lineHeight, summary_[2 * line + 1].c_str(), 0, 0});
    }
    // Handed over only when the list is complete; Paint draws from this block.
    ownBlock_.items = ownItems_;
}

std::vector<std::string> ResultTableDialog::RowTexts(int row) const {
    if (row < 0 || row >= shownRows_) return {};
    const auto first = rowTexts_.begin() + row * Columns();
    return {first, first + Columns()};
}

// The dialog paints first, or its background would cover the headings and the summary.
void ResultTableDialog::Paint(QPainter& painter, bool erase, const QRect& rect) {
    TDialog::Paint(painter, erase, rect);
    DrawTexts(painter, ownBlock_);
}

torvaRaceResult::torvaRaceResult(TWindow* parent, const ui::DialogTemplate& tmpl)
    : ResultTableDialog(parent, tmpl, kRaceStyle) {
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 22900); });
}

void torvaRaceResult::SetupWindow() {
    ResultTableDialog::SetupWindow();
    // Remembered from the moment of opening, so a result opened in single play never starts the
    // timer and is not closed by it.
    watchingLink_ = raceTwoPlayer();
    if (watchingLink_) SetTimer(idLinkTimer, kLinkTimerPeriod);
}

void torvaRaceResult::EvTimer(int id) {
    // The link is asked only while the session still counts as two-player; once it does not, that
    // alone closes the dialog.
    if (id != idLinkTimer || !watchingLink_ || (raceTwoPlayer() && !raceLink().mpSessionOver())) return;
    // Cleared and the timer stopped before the dialog ends, so a tick that still arrives does
    // nothing.
    watchingLink_ = false;
    KillTimer(idLinkTimer);
    EndDialog(IDOK);
}

std::vector<std::vector<std::string>> torvaRaceResult::BuildRowTexts() {
    // Refills the shared standings table from the start, so no row of an earlier use is left in
    // it; whatever it held before is lost.
    ClearStandingsTable();
    FillStandingsTable(RaceGaps);
    FillStandingsTable(RaceDetails);
    const StandingsTable& t = standingsTable();
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < standingsRowCount(); ++i) {
        const StandingsRow& r = t.rows[size_t(i)];
        if (r.carIndex == kPaceCarSlot) continue;
        // The place is the number of rows kept so far plus one, so it closes up over the pace car:
        // with that in the third row, the fourth is shown as 3. Negative lap counts show as 0.
        rows.push_back({std::to_string(rows.size() + 1), std::to_string(r.startPosition), ResultCarText(r.carIndex),
                        ResultDriverText(r.carIndex), std::to_string(std::max<int16_t>(r.lapsDone, 0)),
                        std::to_string(std::max<int16_t>(r.lapsLed, 0)), ResultReasonText(r.reasonOut)});
    }
    return rows;
}

std::vector<std::string> torvaRaceResult::BuildSummary() { return RaceSummaryTexts(CurrentRaceSummary()); }

torvaSeasonRaceResult::torvaSeasonRaceResult(TWindow* parent, const ui::DialogTemplate& tmpl, const std::string& path,
                                             int race)
    : ResultTableDialog(parent, tmpl, kSeasonRaceStyle) {
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 23000); });
    // Loads the race into the shared season buffers, which the rows and the summary read later, in
    // SetupWindow. Loading another race in between would change what this dialog shows.
    seasonLoadRaceResult(path.c_str(), race);
    errClear();
}

std::vector<std::vector<std::string>> torvaSeasonRaceResult::BuildRowTexts() {
    const SeasonRaceRecord& r = seasonRaceResult();
    std::vector<std::vector<std::string>> rows;
    // The field size comes from the file, so it is held between 0 and kSeasonEntries before it
    // bounds the walk through the entries.
    const int lines = std::clamp<int>(seasonHeader().fieldSize, 0, kSeasonEntries);
    for (int i = 0; i < lines; ++i) {
        const SeasonRaceEntry& e = r.entries[size_t(i)];
        if (e.car == kPaceCarSlot) continue;
        rows.push_back({std::to_string(rows.size() + 1), std::to_string(e.startPosition), ResultCarText(e.car),
                        ResultDriverText(e.car), std::to_string(std::max<int16_t>(e.laps, 0)),
                        std::to_string(e.lapsLed), ResultReasonText(e.reasonOut), std::to_string(e.points)});
    }
    return rows;
}

std::vector<std::string> torvaSeasonRaceResult::BuildSummary() {
    return RaceSummaryTexts(SeasonRaceSummary(seasonRaceResult()));
}
