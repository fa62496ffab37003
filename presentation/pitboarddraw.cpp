// PITBOARDDRAW - the pit board's pages drawn from the draw copy.
//
// Every page draws in full each frame over the freshly drawn 3D view: the
// body (and the title band while the title is up) passed through the board
// colour table, then the labels and values. A right edge is where a text
// drawn against it ends. The change mark of the tyre page is the board's own
// picture (the cockpit roll's entries from 45 on are the boost dial).
#include "presentation/pitboarddraw.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/objload.h"
#include "graphics/remap.h"
#include "graphics/spriteblit.h"
#include "graphics/viewport.h"
#include "presentation/pitboard.h"
#include "sim/pits.h"
#include "sim/roster.h"
#include "sim/session.h"
#include "sim/stand.h"
#include "support/err.h"
#include "support/file.h"
#include "support/fxmath.h"
#include "support/lib.h"

namespace {

// Measuring and drawing both use this font. Right edges and centring are worked out from the
// measured width, so a text drawn in another font would miss its place.
constexpr int32_t kFont = 3;
// Palette indexes. The bright one marks the player or the selected item, and also serves as the
// middle step between normal and warning in the temperatures and between good and warning in the
// tyre bars.
constexpr uint8_t kText = 35, kBright = 158, kWarn = 62, kGood = 106, kSecond = 36;

struct Point {
    int32_t x, y;
};

// All positions of one screen mode in pixels. Both tables below fill it by position, so a field
// added, removed or moved here must be changed at the same place in each of them, or every later
// value shifts.
struct BoardLayout {
    int32_t left, width;
    int32_t titleTop, titleHeight;
    int32_t bodyTop, bodyHeight;
    // The width allowed for one digit. It places the three-digit temperatures and keeps a gap
    // between a driver's name and the status.
    int32_t cell;
    // Page 1: the edges outside a race and in it, the rows.
    int32_t lapNumberEdge, lapLabelEdge, lapValueEdge, lapLapEdge;
    int32_t raceNumberEdge, raceValueEdge, raceLapEdge;
    int32_t lapRowY, lapPitch;
    // Page 2.
    int32_t placeX, standNumberEdge, nameX, standValueEdge, standRowY, standPitch;
    // Page 3.
    int32_t fuelLabelX, fuelEdge, mileageEdge, fillEdge, fuelRowY, fuelPitch;
    // Page 4.
    int32_t tempLeftX, tempRightX, tempColumn, tempHeaderY, tempFrontY, tempRearY, tempLabelBelow;
    // Page 5.
    int32_t tyreX, tyreY, tyreRight, tyreRear;
    // From here to the compound the points are offsets from the wheel's corner that tyreCell
    // gives, not screen positions.
    Point frame;
    int32_t frameW, frameH, side, bar;
    Point barAt;
    int32_t barH;
    Point markAt;
    int32_t markW, markH;
    Point compoundAt;
    // Pages 7, 8 and 9.
    int32_t wingX, wingY, wingPitch;
    int32_t staggerX, staggerY, staggerPitch;
    int32_t statusTop, statusPitch;
};

// The body covers 57 lines from 0 and the title 14 lines from 58, so one line between them keeps
// the plain view. The board ends at x = 192 + 128 = 320.
constexpr BoardLayout kLow{192, 128, 58, 14, 0, 57, 6,
                           210, 244, 290, 270, 235, 290, 257, 4, 12,
                           194, 227, 232, 317, 1, 11,
                           219, 269, 286, 271, 5, 11,
                           193, 259, 20, 1, 12, 34, 10,
                           195, 6, 66, 27, {12, -2}, 18, 14, 1, 1, {12, 14}, 3, {0, 13}, 10, 6, {32, -2},
                           204, 5, 11,
                           213, 5, 11,
                           -1, 11};
// The same fields for the high mode. They are not simply twice the low ones: the body is 139 lines
// high and the title starts at 141, so each value has to be set by itself.
constexpr BoardLayout kHigh{384, 256, 141, 34, 0, 139, 12,
                            420, 488, 580, 540, 470, 580, 514, 19, 28,
                            387, 451, 460, 638, 2, 27,
                            438, 534, 567, 537, 12, 27,
                            386, 518, 40, 3, 30, 84, 22,
                            390, 24, 137, 57, {27, -6}, 34, 26, 2, 1, {27, 23}, 6, {0, 26}, 17, 12, {65, -9},
                            413, 12, 27,
                            431, 12, 27,
                            2, 27};

// Indexed by the page number, so the empty entries for 0 and 6 must stay to keep the others in
// place.
constexpr const char* kTitles[10] = {"",
                                     "F1 - Lap Info",
                                     "F2 - Standings",
                                     "F3 - Fuel",
                                     "F4 - Tire Temp",
                                     "F5 - Tire Change",
                                     "",
                                     "F7 - Wings",
                                     "F8 - Stagger",
                                     "F9 - Pit Status"};
// The wheel order of all the per-wheel arrays: RF 0, RR 1, LR 2, LF 3.
constexpr const char* kWheelLabels[4] = {"RF", "RR", "LR", "LF"};
constexpr const char* kCompoundNames[4] = {"Soft", "Med", "Hard", "Rain"};

struct DrawState {
    std::unique_ptr<SpriteRoll> mark;
    // Chosen when the art is loaded, together with the matching mark picture, so the layout and
    // the picture belong to the same mode.
    bool high = false;
};
DrawState d;

const BoardLayout& layout() { return d.high ? kHigh : kLow; }

// Takes a size and passes on edges. It recolours the pixels already there, so it must come before
// the text of its area, and a second call on the same area changes the pixels again.
void darken(int32_t x, int32_t y, int32_t w, int32_t h) { gfxRemapRect({x, y, x + w, y + h}, remapGreyTable); }

int32_t width(const std::string& text) { return fontTextWidth(text.c_str(), kFont); }

void text(const std::string& s, int32_t x, int32_t y, uint8_t colour) { fontDrawText(s.c_str(), x, y, colour, kFont); }
// Drawn ending at the right edge.
void textTo(const std::string& s, int32_t right, int32_t y, uint8_t colour) { text(s, right - width(s), y, colour); }

// The arguments go to snprintf unchecked, so they must match the format, and strings must be
// passed as C strings. Text over 63 characters is cut.
template <class... A> std::string format(const char* f, A... a) {
    char out[64];
    std::snprintf(out, sizeof out, f, a...);
    return out;
}

// The second pair is the far corner, not a size as in darken.
void fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
    GfxRect r{x0, y0, x1, y1};
    gfxFillRect(r, colour);
}

// A hollow rectangle: bars of height bar across the top and bottom, sides of
// width side between them.
void hollow(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t side, int32_t bar, uint8_t colour) {
    fill(x0, y0, x1, y0 + bar, colour);
    fill(x0, y1 - bar, x1, y1, colour);
    fill(x0, y0 + bar, x0 + side, y1 - bar, colour);
    fill(x1 - side, y0 + bar, x1, y1 - bar, colour);
}

std::string carNumber(int32_t slot) { return "#" + standCarNumberText(rosterDriver(slot).carNumber); }
std::string lapValue(int32_t t) { return standFormatTime("", t); }

// "Lap m" ending at the edge and " of N" from it.
void lapOf(int32_t m, int32_t n, int32_t edge, int32_t y) {
    textTo(format("%s %d", "Lap", m), edge, y, kText);
    // Built in two passes: the inner format turns " %s %%d" into " of %d", and the outer one puts
    // in the number. Starting at the edge where "Lap m" ends keeps the join in one place however
    // many digits m has.
    text(format(format(" %s %%d", "of").c_str(), n), edge, y, kText);
}

void drawLap(const BoardLapPage& p) {
    const BoardLayout& l = layout();
    const CarRecord* player = raceRoots().player;
    const auto row = [&](int k) { return l.lapRowY + k * l.lapPitch; };
    const int type = sessionType();
    // Without a player, or in average qualifying, the page stays an empty dark panel.
    if (!player || type == kSessionAverageQual) return;
    if (type == kSessionRace) {
        // A missing car leaves its row blank; the player stays on the middle row and the car
        // behind on the third.
        if (p.ahead) {
            textTo(carNumber(p.ahead->index), l.raceNumberEdge, row(0), kText);
            textTo(standFormatGap("+", p.lapsAhead, "+", p.timeAhead), l.raceValueEdge, row(0), kText);
        }
        textTo(carNumber(player->index), l.raceNumberEdge, row(1), kBright);
        textTo(lapValue(p.own), l.raceValueEdge, row(1), kBright);
        if (p.behind) {
            textTo(carNumber(p.behind->index), l.raceNumberEdge, row(2), kText);
            textTo(standFormatGap("-", p.lapsBehind, "-", p.timeBehind), l.raceValueEdge, row(2), kText);
        }
        // Lap 0 is shown in a race and only a negative value is left out, whereas qualifying below
        // starts at lap 1.
        if (p.lap >= 0) lapOf(p.lap, session().raceLaps, l.raceLapEdge, row(3));
        return;
    }
    textTo(carNumber(player->index), l.lapNumberEdge, row(0), kText);
    textTo("Last:", l.lapLabelEdge, row(0), kText);
    textTo(lapValue(p.own), l.lapValueEdge, row(0), kText);
    textTo("Best:", l.lapLabelEdge, row(1), kText);
    textTo(lapValue(p.best), l.lapValueEdge, row(1), kText);
    if (type == kSessionTimedQual || type == kSessionNetQual) {
        const int32_t n = session().qualCount;
        // The lap value may run past the number of timed laps, so it is held at the last one: 3
        // with two laps reads "Lap 2 of 2".
        if (p.lap > 0) lapOf(std::min(p.lap, n), n, l.lapLapEdge, row(3));
    } else {
        textTo(format("%s %d", "Lap", p.lap), l.lapLapEdge, row(3), kText);
    }
}

void drawStandings(const BoardStandingsPage& p) {
    const BoardLayout& l = layout();
    const int type = sessionType();
    const bool race = type == kSessionRace;
    // In a race or practice the order is always shown; in the other sessions only once qualifying
    // has begun.
    if (!race && !carSessionSetup().qualifyingBegun && type != kSessionPractice) return;
    // The scroll is an index into the 40-row arrays, so one outside them draws nothing.
    if (p.scroll < 0 || p.scroll >= kPitBoardRows) return;
    // Decides after the loop whether the scroll is put back on the player. That writes the live
    // page state, while this frame's rows are already drawn from the copy. The formula puts the
    // player third where the field allows: row 11 of 20 gives min(9, 15) = 9.
    bool playerShown = false;
    for (int k = 0; k < 5 && p.scroll + k < kPitBoardRows; ++k) {
        const int r = p.scroll + k;
        // The first empty row ends the list.
        if (p.slot[r] >= kPitBoardRows) break;
        const int32_t y = l.standRowY + k * l.standPitch;
        const uint8_t colour = r == p.playerRow ? kBright : kText;
        playerShown |= r == p.playerRow;
        text(format("%d", r + 1), l.placeX, y, colour);
        textTo(carNumber(p.slot[r]), l.standNumberEdge, y, colour);
        std::string status;
        // Outside a race this is the session time. In a race "Out" comes before "Pit" and "Pit"
        // before the gap; a leader who is neither has no status.
        if (!race)
            status = lapValue(p.sessionTime[r]);
        else if (p.out[r])
            status = "Out";
        else if (p.pit[r])
            status = "Pit";
        else if (r != 0)
            status = standFormatGap("-", p.lapsBehind[r], "", p.timeBehind[r]);
        // Set against the right edge, but a long status never starts left of the name column.
        const int32_t statusX = std::max(l.nameX, l.standValueEdge - width(status));
        text(status, statusX, y, colour);
        const std::string name = rosterDriverName(p.slot[r]);
        const std::string shown = race ? standAbbrevName(name) : standSurname(name);
        // The name gets what the status leaves, less half a digit, so the status has to be
        // measured first.
        fontDrawTextFit(shown.c_str(), l.nameX, y, colour, kFont, statusX - l.cell / 2);
    }
    // Back to the player's row when it scrolled out of sight while followed.
    if (!playerShown && p.follow)
        pitBoardPages().scroll = std::max(0, std::min(p.playerRow - 2, p.rows - 5));
}

void drawFuel(const BoardFuelPage& p) {
    const BoardLayout& l = layout();
    const auto row = [&](int k) { return l.fuelRowY + k * l.fuelPitch; };
    const char* labels[4] = {"Fuel: ", "Mileage: ", "Proj Laps: ", "Fill To: "};
    for (int k = 0; k < 4; ++k) text(labels[k], l.fuelLabelX, row(k), kText);
    // Tenths are split by division: 123 reads "12.3". The unit is drawn from the edge where the
    // number ends, so it stays still while the digits change.
    textTo(format("%d.%1d", p.tenths / 10, p.tenths % 10), l.fuelEdge, row(0), kText);
    text(" gal", l.fuelEdge, row(0), kText);
    textTo(format("%d.%02d", p.mileage / 100, p.mileage % 100), l.mileageEdge, row(1), kText);
    text(" mpg", l.mileageEdge, row(1), kText);
    // Set directly after its label, unlike the other three values, which end at fixed edges.
    text(format("%d", p.lapsLeft), l.fuelLabelX + width(labels[2]), row(2), kText);
    // Hundredths cut to whole gallons, so 3950 reads 39.
    textTo(format("%d", p.fillTo / 100), l.fillEdge, row(3), kBright);
    text(" gal", l.fillEdge, row(3), kText);
}

// Normal up to 269, bright from 270 to 289, warning from 290.
uint8_t tempColour(int32_t t) { return t < 270 ? kText : t < 290 ? kBright : kWarn; }

void drawTemps(const BoardTempPage& p) {
    const BoardLayout& l = layout();
    // The margin that centres three digits in a column: (20 - 18) / 2 = 1 in the low mode and (40
    // - 36) / 2 = 2 in the high one.
    const int32_t field = std::max(0, (l.tempColumn - 3 * l.cell) / 2);
    const auto centred = [&](const char* s, int32_t x, int32_t w, int32_t y) {
        text(s, x + (w - width(s)) / 2, y, kBright);
    };
    // Left block LF and LR outer to inner, right block RF and RR inner to
    // outer: each reads from the car's side to its middle.
    const struct {
        int32_t x;
        int wheelFront, wheelRear;
        bool outerFirst;
        const char* front;
        const char* rear;
    } blocks[2] = {{l.tempLeftX, 3, 2, true, "LF", "LR"}, {l.tempRightX, 0, 1, false, "RF", "RR"}};
    for (const auto& b : blocks) {
        // The heading letters run the same way as the values below them, so both must follow the
        // same outerFirst flag.
        const char* heads = b.outerFirst ? "OMI" : "IMO";
        for (int c = 0; c < 3; ++c) {
            const char head[2] = {heads[c], 0};
            centred(head, b.x + c * l.tempColumn, l.tempColumn, l.tempHeaderY);
        }
        centred(b.front, b.x, 3 * l.tempColumn, l.tempFrontY + l.tempLabelBelow);
        centred(b.rear, b.x, 3 * l.tempColumn, l.tempRearY + l.tempLabelBelow);
        // Each wheel has three values from 3 * wheel on, stored outer to inner. The right block
        // reads them backwards: its first column for RR, wheel 1, is temp[3 + 2], the inner value.
        for (const auto& [wheel, y] : {std::pair{b.wheelFront, l.tempFrontY}, std::pair{b.wheelRear, l.tempRearY}}) {
            for (int c = 0; c < 3; ++c) {
                // Stored t3, t2, t1 (outer to inner).
                // Kept to the three-digit field (a car not yet run reads below 0).
                const int32_t t = std::clamp(p.temp[3 * wheel + (b.outerFirst ? c : 2 - c)], 0, 999);
                const int32_t x = b.x + c * l.tempColumn + field;
                // Two digits move one digit to the right so that the units line up with those of
                // three-digit values; 5 reads "05".
                if (t < 100)
                    text(format("%02d", t), x + l.cell, y, tempColour(t));
                else
                    text(format("%03d", t), x, y, tempColour(t));
            }
        }
    }
}

Point tyreCell(int wheel) {
    const BoardLayout& l = layout();
    // Follows the wheel order: 0 and 1 are on the right, 1 and 2 at the rear. In the low mode RR
    // is therefore at (195 + 66, 6 + 27) = (261, 33).
    const bool right = wheel == 0 || wheel == 1, rear = wheel == 1 || wheel == 2;
    return {l.tyreX + (right ? l.tyreRight : 0), l.tyreY + (rear ? l.tyreRear : 0)};
}

void drawTyres(const BoardTyrePage& p) {
    const BoardLayout& l = layout();
    for (int w = 0; w < 4; ++w) {
        const Point c = tyreCell(w);
        // Bright stands for the wheel the keys act on, not for a tyre to be changed; that is shown
        // by the mark.
        const uint8_t colour = w == p.wheel ? kBright : kText;
        text(kWheelLabels[w], c.x, c.y, colour);
        const int32_t fx = c.x + l.frame.x, fy = c.y + l.frame.y;
        hollow(fx, fy, fx + l.frameW, fy + l.frameH, l.side, l.bar, colour);
    }
    for (int w : {3, 0, 2, 1}) {
        const Point c = tyreCell(w);
        const int32_t condition = std::clamp(p.condition[w], 0, 100);
        // Warning up to 32 percent, bright from 33 to 49, good from 50.
        const uint8_t barColour = condition <= 32 ? kWarn : condition <= 49 ? kBright : kGood;
        const int32_t bx = c.x + l.barAt.x, by = c.y + l.barAt.y;
        // The full bar is one pixel narrower than the frame: 17 pixels at 100 percent in the low
        // mode, and no width at 0.
        fill(bx, by, bx + fxMulDiv(l.frameW - 1, condition, 100), by + l.barH, barColour);
        const int32_t mx = c.x + l.markAt.x, my = c.y + l.markAt.y;
        // Without a change, or without the picture, a box one pixel larger than the mark on each
        // side is darkened a second time, so it stands out from the panel.
        if (p.change[w] && d.mark)
            gfxDrawSprite(d.mark->sprites[0], viewDrawTarget(), mx, my);
        else
            darken(mx - 1, my - 1, l.markW + 2, l.markH + 2);
        // The space after the number is counted in the width that centres it, so the digits sit
        // slightly to the left.
        const std::string psi = format("%d ", p.pressure[w]);
        const int32_t fx = c.x + l.frame.x, fy = c.y + l.frame.y;
        text(psi, fx + 2 * l.side + (l.frameW - width(psi)) / 2, fy + 2 * l.bar + (l.frameH - fontHeight(kFont)) / 2,
             kText);
        // The clamp keeps the index within the four names whatever the instruction holds.
        text(kCompoundNames[std::clamp(p.compound[w], 0, 3)], c.x + l.compoundAt.x, c.y + l.compoundAt.y, kText);
    }
}

// The format must take two integers and a string in that order. Hundredths are split by division:
// 1234 with "%d.%02d %s" reads "12.34 deg.".
std::string degrees(const char* f, int32_t angle) { return format(f, angle / 100, angle % 100, "deg."); }

void drawWings(const BoardWingPage& p) {
    const BoardLayout& l = layout();
    const int32_t wing = p.selected;
    const auto row = [&](int k) { return l.wingY + k * l.wingPitch; };
    const std::string adjust = "Adjust To: ";
    text("Front wing: " + degrees("%d.%02d %s", p.front), l.wingX, row(0), kText);
    text(adjust, l.wingX, row(1), kText);
    // Bright when this wing is the one the keys adjust. The width of the label places the value
    // right behind it, and %2d keeps room for the tens.
    text(degrees("%2d.%02d %s", p.frontTo), l.wingX + width(adjust), row(1), wing == 0 ? kBright : kText);
    text("Rear wing: " + degrees("%d.%02d %s", p.rear), l.wingX, row(2), kText);
    text(adjust, l.wingX, row(3), kText);
    text(degrees("%2d.%02d %s", p.rearTo), l.wingX + width(adjust), row(3), wing == 1 ? kBright : kText);
}

// Whole inches and thousandths after the sign; the whole inches left out
// when 0.
std::string inches(const std::string& head, int32_t stagger) {
    // The sign is already in the head, so only the size is split: 1250 gives 1.250'' and 250 gives
    // .250''.
    const int32_t a = std::abs(stagger), w = a / 1000, f = a % 1000;
    return w ? format("%s%d.%03d''", head.c_str(), w, f) : format("%s.%03d''", head.c_str(), f);
}

void drawStagger(const BoardStaggerPage& p) {
    const BoardLayout& l = layout();
    const char sign = p.now < 0 ? '-' : p.now > 0 ? '+' : ' ';
    text(inches(std::string("Stagger: ") + sign, p.now), l.staggerX, l.staggerY, kText);
    const std::string adjust = "Adjust To: ";
    const std::string signText = p.to < 0 ? "-" : p.to > 0 ? "+" : " ";
    // Two rows down, so one row stays empty between the present value and the instruction.
    const int32_t y = l.staggerY + 2 * l.staggerPitch;
    text(adjust, l.staggerX, y, kText);
    // The sign's own width is taken off the start, so the digits begin at the same x whether the
    // sign is a plus, a minus or a blank.
    text(inches(signText, p.to), l.staggerX + width(adjust) + width("+") - width(signText), y, kBright);
}

void drawStatus(const BoardStatusPage& p) {
    const BoardLayout& l = layout();
    std::vector<std::string> items;
    if (p.tyres) items.push_back(format("%d %s", p.tyres, "tires"));
    if (p.pressure) items.emplace_back("pressure");
    if (p.compound) items.emplace_back("compound");
    if (p.stagger) items.emplace_back("stagger");
    // The lines are collected before any is drawn, because their number decides where the first
    // one goes.
    std::vector<std::string> lines;
    if (p.fuelLine) lines.push_back(format("%d %s.", pitInstructions().fuel / 100, "gal"));
    // Two items to a line, joined by a comma, and an odd last one alone. Four items make two
    // lines, which with fuel, wings and repair gives five at most.
    for (size_t i = 0; i < items.size(); i += 2)
        lines.push_back(i + 1 < items.size() ? items[i] + ", " + items[i + 1] : items[i]);
    if (p.wings) lines.emplace_back("wings");
    if (p.repairsNeeded) lines.emplace_back(p.repairsWanted ? "Repair" : "Do not repair");
    // Half the free rows go above the text: three lines in the low mode start at 11 * 2 / 2 - 1 =
    // 10. The count is cast to a signed type before it is subtracted.
    int32_t y = l.statusPitch * (5 - int32_t(lines.size())) / 2 + l.statusTop;
    for (const std::string& s : lines) {
        text(s, l.left + (l.width - width(s)) / 2, y, kText);
        y += l.statusPitch;
    }
}

} // namespace

int32_t pitBoardLoadArt() {
    // Set before the load, since it picks the file as well as the layout.
    d.high = gfxRaceScreenMode() == RACE_MODE_HIGH;
    // The change of directory must come first, as the roll's path is relative. A roll without
    // sprites counts as a failure too, because the tyre page draws the first one.
    if (fileChdir(libHomeDir()) != 0 || !(d.mark = rollLoad(d.high ? "ROL\\HPITBRD.ROL" : "ROL\\PITBRD.ROL")) ||
        d.mark->sprites.empty()) {
        // An empty roll is dropped, so a mark that is present has at least one sprite.
        d.mark.reset();
        errFlag = 1;
        return 1;
    }
    return 0;
}

// The tyre page can still be drawn afterwards; it then shows the dark box in place of the mark.
void pitBoardFreeArt() { d.mark.reset(); }

GfxRect pitBoardRect() {
    const BoardLayout& l = layout();
    // Covers body, gap and title whether or not the title is up: in the low mode x 192 to 320 and
    // y 0 to 72.
    return {l.left, l.bodyTop, l.left + l.width, l.titleTop + l.titleHeight};
}

void pitBoardDraw() {
    const int32_t page = pitBoardShownPage();
    if (page < 1 || page > 9 || page == 6) return;
    const BoardLayout& l = layout();
    // Set on each drawn frame before any text is drawn, so the pages do not depend on what other
    // drawing left in the font.
    fontSetSecondColour(kSecond);
    // Any value but 0 counts as up, a negative one as well.
    if (pitBoardTitleHold() != 0) {
        darken(l.left, l.titleTop, l.width, l.titleHeight);
        const std::string title = kTitles[page];
        text(title, l.left + std::max(0, (l.width - width(title)) / 2),
             l.titleTop + std::max(0, (l.titleHeight - fontHeight(kFont)) / 2), kBright);
    }
    // The panel is darkened before the page is drawn, or its text would be recoloured along with
    // the view.
    darken(l.left, l.bodyTop, l.width, l.bodyHeight);
    // The values come from the same snapshot as the shown page, so a page asked for in the
    // meantime cannot be drawn with values not yet gathered.
    const PitBoardValues& v = pitBoardDrawCopy();
    switch (page) {
    case 1: drawLap(v.lap); break;
    case 2: drawStandings(v.standings); break;
    case 3: drawFuel(v.fuel); break;
    case 4: drawTemps(v.temps); break;
    case 5: drawTyres(v.tyres); break;
    case 7: drawWings(v.wings); break;
    case 8: drawStagger(v.stagger); break;
    case 9: drawStatus(v.status); break;
    default: break;
    }
}
