// LAPBOX - the lap information box (see lapbox.h).
#include "presentation/lapbox.h"

#include "graphics/display.h"
#include "graphics/spriteblit.h"
#include "graphics/viewport.h"
#include "presentation/cockpit.h"
#include "presentation/dashlayout.h"
#include "sim/car.h"
#include "sim/racetick.h"
#include "sim/ringorder.h"
#include "sim/roster.h"
#include "sim/session.h"
#include "sim/stand.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t kHideAfterTicks = 120;
constexpr int32_t kBorderTop = 101, kBorderBottom = 104; // left corner, tile, right corner each

// Pixel geometry of one screen mode: lineY and bottomY count from y, margin from x, and
// leftCorner, step and rightCorner are the widths of a border's pieces. lapBoxLayout sizes the box
// with those three and border() tiles with them, so both must see the same values.
struct BoxLayout {
    int32_t x, y;
    std::array<int32_t, 3> lineY;
    int32_t bottomY, margin, leftCorner, step, rightCorner;
};
constexpr BoxLayout kLow{3, 2, {3, 15, 27}, 27, 11, 11, 10, 6};
constexpr BoxLayout kHigh{4, 4, {4, 26, 48}, 49, 13, 11, 10, 7};

// The player's values whose change asks for a rebuild. The neighbours' are not among them, so the
// gaps on show stay as they were when the player's own data last changed.
struct LapData {
    int32_t lineTime = 0, prevLineTime = 0, lapsToGo = 0, bestLap = 0, position = 0, sessionType = -1;
    bool operator==(const LapData&) const = default;
};

// held is the newest snapshot, taken at heldTick, and seen the one the lines were built from; a
// difference between them causes a rebuild. remembered must outlive rebuilds, because the text
// after the second qualifying lap still needs the first.
struct BoxState {
    bool loaded = false, high = false, visible = false, built = false;
    LapBoxLines lines;
    std::array<LapBoxGlyphs, 3> glyphs{};
    int32_t width = 0, updatedAt = 0, remembered = -1;
    LapData seen, held;
    LapBoxFacts facts{};
    int32_t heldTick = 0;
};
BoxState b;

bool practice(int32_t type) { return type == kSessionTesting || type == kSessionPractice; }

std::string lapText(int32_t ms) { return ms < 0 ? "" : standFormatTime("", ms); }

std::string positionText(int32_t position) {
    char text[16];
    std::snprintf(text, sizeof text, "P%d", int(position));
    return text;
}

std::string gapText(const LapBoxFacts::Neighbour& n, const char* sign) {
    return "#" + n.number + "\t" + standFormatGap(sign, n.laps, sign, n.time);
}

// A lap needs two line crossings; with either missing the result is -1, which lapText turns into
// an empty time.
int32_t lastLapOf(const CarRecord* car) {
    if (car->lineTime == kNoCrossing || car->prevLineTime == kNoCrossing) return -1;
    return car->lineTime - car->prevLineTime;
}

LapBoxFacts factsOfThePlayer() {
    LapBoxFacts f{};
    f.sessionType = sessionType();
    f.lastLap = f.bestLap = -1;
    const CarRecord* player = raceRoots().player;
    if (!player) return f;
    const int32_t slot = player->index;
    f.position = slot >= 0 && slot < kCarSlots ? racePositionMap()[size_t(slot)] + 1 : 0;
    f.lastLap = lastLapOf(player);
    f.bestLap = player->bestLap >= kNoTime || player->bestLap <= 0 ? -1 : player->bestLap;
    f.hasTime = f.bestLap >= 0;
    f.lapsToGo = player->lapsToGo;
    f.qualLaps = session().qualLaps;
    f.qualComplete = session().qualState == kQualComplete;
    // place is a zero-based index into the running order. A place off either end, slot 0 or the
    // player itself gives a neighbour with present false, and its line is then left out.
    const auto neighbour = [&](int32_t place) {
        LapBoxFacts::Neighbour n{};
        if (place < 0 || place >= kCarSlots) return n;
        const int32_t other = raceRunningOrder()[size_t(place)];
        const CarRecord* car = other > 0 ? raceCar(other) : nullptr;
        if (!car || car == player) return n;
        n.present = true;
        n.number = standCarNumberText(rosterDriver(other).carNumber);
        n.laps = std::abs(car->lapsToGo - player->lapsToGo);
        n.time = std::abs(player->lineTime - car->lineTime);
        return n;
    };
    if (f.position > 0) {
        // position is 1-based and place 0-based: in P3 the player sits at index 2, the car ahead
        // at 3 - 2 = 1 and the car behind at 3. The leader asks for index -1, which the lambda
        // turns down.
        f.ahead = neighbour(f.position - 2);
        f.behind = neighbour(f.position);
    }
    return f;
}

LapData dataOfThePlayer() {
    const CarRecord* player = raceRoots().player;
    LapData d;
    d.sessionType = sessionType();
    if (player) {
        // The position here is the map's own zero-based value; it is only compared with the
        // previous snapshot, never shown.
        d = {player->lineTime, player->prevLineTime, player->lapsToGo, player->bestLap,
             racePositionMap()[size_t(std::clamp(player->index, 0, kCarSlots - 1))], d.sessionType};
    }
    return d;
}

// The order is fixed: lines give glyphs, glyphs give the width, and lapBoxLayout also changes tab
// widths inside b.glyphs before they are drawn. With all lines empty, as in a qualifying by laps
// with two laps to go, the box is hidden.
void rebuild() {
    b.lines = lapBoxLines(b.facts, b.remembered);
    const int32_t type = b.facts.sessionType;
    for (int32_t i = 0; i < 3; ++i) b.glyphs[size_t(i)] = lapBoxGlyphs(b.lines[size_t(i)], i, type, b.high);
    b.width = lapBoxLayout(b.glyphs, type, b.high);
    b.visible = std::any_of(b.lines.begin(), b.lines.end(), [](const std::string& l) { return !l.empty(); });
    b.updatedAt = b.heldTick;
}

void stamp(int32_t sprite, int32_t x, int32_t y) {
    const SpriteRoll* roll = cockpitRoll();
    if (!roll || sprite < 0 || size_t(sprite) >= roll->sprites.size()) return;
    const DisplayGeometry& g = gfxDisplay();
    gfxDrawSpriteClipped(roll->sprites[size_t(sprite)], viewDrawTarget(), x, y, {0, 0, g.width, g.height});
}

void border(const BoxLayout& l, int32_t first, int32_t y) {
    stamp(first, l.x, y);
    int32_t x = l.x + l.leftCorner;
    // Low layout, width 67: tiles start at 14, 24, 34, 44 and 54, and x stops at 64 = 3 + 67 - 6,
    // just where the right corner belongs. This meets without a gap because lapBoxLayout makes the
    // middle a whole number of steps.
    for (; x < l.x + b.width - l.rightCorner; x += l.step) stamp(first + 1, x, y);
    stamp(first + 2, x, y);
}

void drawLine(const BoxLayout& l, int32_t i) {
    const LapBoxGlyphs& g = b.glyphs[size_t(i)];
    int32_t x = l.x + l.margin;
    for (int32_t k = 0; k < g.count; ++k) {
        stamp(g.sprite[size_t(k)], x, l.y + l.lineY[size_t(i)]);
        // Blanks have sprite -1, which stamp() skips, but their width still moves the next glyph.
        x += g.width[size_t(k)];
    }
}

} // namespace

LapBoxLines lapBoxLines(const LapBoxFacts& f, int32_t& remembered) {
    LapBoxLines lines;
    const std::string pos = positionText(f.position);
    switch (f.sessionType) {
    case kSessionTesting:
    case kSessionPractice:
        lines[0] = "L " + lapText(f.lastLap);
        lines[1] = "B " + lapText(f.bestLap);
        break;
    case kSessionTimedQual:
        if (f.qualComplete) {
            if (f.hasTime) lines[0] = pos;
            lines[2] = "  " + lapText(f.bestLap);
        } else {
            if (f.hasTime) lines[0] = pos;
            lines[1] = "L " + lapText(f.lastLap);
            lines[2] = "B " + lapText(f.bestLap);
        }
        break;
    case kSessionAverageQual:
    case kSessionNetQual:
        if (f.qualLaps > 1 && f.lapsToGo == 1) {
            // Kept for the next rebuild: once no laps are left, lastLap is the second lap and the
            // first can no longer be worked out from the facts.
            remembered = f.lastLap;
            lines[0] = "1 - " + lapText(f.lastLap);
            lines[1] = pos;
        } else if (f.qualLaps > 1 && f.lapsToGo <= 0) {
            lines[0] = "1 - " + lapText(remembered);
            lines[1] = "2 - " + lapText(f.lastLap);
            lines[2] = pos;
        } else if (f.qualLaps == 1 && f.lapsToGo <= 0) {
            lines[0] = "1 - " + lapText(f.lastLap);
            lines[1] = pos;
        }
        break;
    case kSessionRace: {
        char first[32];
        std::snprintf(first, sizeof first, "P%d\t%c%s", int(f.position), f.lapsToGo > 0 ? 'L' : ' ',
                      f.lapsToGo > 0 ? std::to_string(f.lapsToGo).c_str() : "");
        lines[0] = first;
        if (f.lastLap >= 0) {
            // Gap lines fill from the second line down, so the leader's only gap, to the car
            // behind, takes that line instead of leaving a hole.
            size_t next = 1;
            if (f.ahead.present) lines[next++] = gapText(f.ahead, "-");
            if (f.behind.present) lines[next] = gapText(f.behind, "+");
        }
        break;
    }
    default: break;
    }
    return lines;
}

LapBoxGlyphs lapBoxGlyphs(const std::string& line, int32_t lineIndex, int32_t sessionType, bool high) {
    LapBoxGlyphs g;
    const auto w = [&](int32_t low, int32_t hi) { return high ? hi : low; };
    for (const char c : line) {
        if (g.count == int32_t(g.sprite.size())) break;
        // A character without a case keeps -1 and 0: it uses up one of the 20 places but draws
        // nothing and takes no room.
        int32_t sprite = -1, width = 0;
        if (c >= '0' && c <= '9') {
            sprite = kSprLapDigit + (c - '0');
            width = w(9, 16);
        } else {
            switch (c) {
            case ' ': width = w(5, 8); break;
            case '\t': width = practice(sessionType) ? w(15, 24) / 3 : w(15, 24); break;
            case 'P': sprite = 92, width = w(9, 16); break;
            case 'L': sprite = lineIndex == 2 && sessionType == kSessionRace ? 94 : 93, width = w(8, 14); break;
            case '+': sprite = 95, width = w(8, 14); break;
            case '-': sprite = 96, width = w(7, 12); break;
            case '#': sprite = 97, width = w(11, 16); break;
            case '.': sprite = 98, width = w(5, 8); break;
            case ':': sprite = 99, width = w(7, 8); break;
            case 'B': sprite = 100, width = w(9, 16); break;
            default: break;
            }
        }
        g.sprite[size_t(g.count)] = sprite;
        g.width[size_t(g.count)] = width;
        ++g.count;
        g.total += width;
    }
    return g;
}

int32_t lapBoxLayout(std::array<LapBoxGlyphs, 3>& lines, int32_t sessionType, bool high) {
    const BoxLayout& l = high ? kHigh : kLow;
    int32_t widest = 0;
    for (int32_t i = 1; i < 3; ++i)
        if (lines[size_t(i)].total > lines[size_t(widest)].total) widest = i;
    const int32_t w = lines[size_t(widest)].total;
    // Rounds the part between the corners to the nearest whole number of tiles, a half going down.
    // In the low layout w 55 gives (55 + 22 - 17 - 6) / 10 + 1 = 6 tiles, or 77, and w 54 gives 5,
    // or 67. Empty lines still get one tile.
    const int32_t width = ((w + 2 * l.margin - l.leftCorner - l.rightCorner - l.step / 2 - 1) / l.step + 1) * l.step +
                          l.leftCorner + l.rightCorner;
    // Finds the first blank with a width, whether space or tab; unknown characters have width 0
    // and are passed over.
    const auto firstTab = [](const LapBoxGlyphs& g, int32_t from) {
        for (int32_t k = from; k < g.count; ++k)
            if (g.sprite[size_t(k)] < 0 && g.width[size_t(k)] != 0) return k;
        return -1;
    };
    LapBoxGlyphs &one = lines[0], &two = lines[1], &three = lines[2];
    if (practice(sessionType) && two.count > 1 && one.count > 1) {
        // Line 2's second glyph is its space: its value starts where line 1's does.
        two.width[1] = one.width[0] + one.width[1] - two.width[0];
    } else if (sessionType == kSessionRace && widest == 2 && three.total > 0) {
        const int32_t tab1 = firstTab(one, 1);
        // The tab takes half the room the rest of the line leaves up to the right margin. For
        // "P3\tL1" (50, its tab 15) in a low box of 87: (15 + 87 - 11 - 50) / 2 = 20.
        if (tab1 >= 0) one.width[size_t(tab1)] = (one.width[size_t(tab1)] + width - l.margin - one.total) / 2;
        const int32_t tab3 = firstTab(three, 1);
        // Stretches or shrinks the tab by the rounding error of the width. "#12\t+1L" is 69 wide
        // in a low box of 87, so its tab changes by 87 - 69 - 22 = -4 and the text ends at the
        // margin.
        if (tab3 >= 0) three.width[size_t(tab3)] += width - three.total - 2 * l.margin;
    }
    return width;
}

int hudLoadLapInfo() {
    b = BoxState{};
    b.loaded = true;
    b.high = gfxRaceScreenMode() == RACE_MODE_HIGH;
    return 0;
}

void hudFreeLapInfo() { b = BoxState{}; }

// Copies out all that drawing needs from the car records, so hudDrawLapInfo never reads them. seen
// is left alone here: the draw makes the same comparison and must still find the change.
void hudLapInfoSnapshot() {
    if (!b.loaded) return;
    b.held = dataOfThePlayer();
    b.heldTick = raceWorldStepCounter();
    if (!b.built || !(b.held == b.seen)) b.facts = factsOfThePlayer();
}

void hudDrawLapInfo() {
    if (!b.loaded) return;
    if (!b.built || !(b.held == b.seen)) {
        b.seen = b.held;
        b.built = true;
        rebuild();
    }
    if (!b.visible) return;
    const BoxLayout& l = b.high ? kHigh : kLow;
    border(l, kBorderTop, l.y);
    drawLine(l, 0);
    drawLine(l, 1);
    border(l, kBorderBottom, l.y + l.bottomY);
    drawLine(l, 2);
    // Tested after drawing, so the frame that reaches the limit still shows the box.
    if (b.heldTick - b.updatedAt >= kHideAfterTicks) b.visible = false;
}

void hudHideLapInfo() { b.visible = false; }

std::array<int32_t, 6> hudLapInfoWords() {
    const int32_t visible = b.visible;
    return {visible, visible, std::max(b.heldTick - b.updatedAt, 0), visible, 0, 0};
}

void hudSetLapInfoWords(const std::array<int32_t, 6>& w) {
    if (!b.loaded) return;
    hudLapInfoSnapshot();
    b.seen = b.held;
    b.built = true;
    rebuild();
    // rebuild() sets both visibility and update tick, so the restored values must come after it.
    // With seen and built already set, the next draw does not rebuild over them unless the data
    // changes.
    b.visible = w[0] != 0;
    // An age of 50 puts the update 50 ticks back and leaves 70 before the box hides.
    b.updatedAt = b.heldTick - w[2];
}
