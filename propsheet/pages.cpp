// PAGES - the five pages from their records. The session block's fields
// are read at their offsets: game type 0, phase 4, cars 12, field size 16,
// the standings table at 104 (6 bytes, then 40 rows of 23), the season
// standings at 1030 (40 records of 9), the circuit's name at 1390 and 40
// entry texts from 1647 (each char[257]).
#include "propsheet/pages.h"

#include "propsheet/sheetres.h"

#include <algorithm>
#include <cstdio>

namespace {

// The tables lie end to end, which gives a check on the offsets: 110 + 40 * 23 = 1030, 1030 + 40 *
// 9 = 1390, 1390 + 257 = 1647. Changing one size moves everything after it.
constexpr size_t kGameType = 0, kPhase = 4, kCarCount = 12, kFieldSize = 16;
constexpr size_t kStandings = 104 + 6, kStandingsRowBytes = 23;
constexpr size_t kSeasonStandings = 1030, kSeasonRecordBytes = 9;
constexpr size_t kTrackName = 1390, kEntryTexts = 1647, kTextBytes = 257;
constexpr int kEntries = 40;
constexpr int kLines = 10;

// A string of the table; empty for an id it lacks.
std::string str(int id) {
    const char* s = sheetString(id);
    return s ? s : "";
}

std::string number(long long value) {
    return std::to_string(value);
}

// Turns a stored whole number into a decimal text: -125 with scale 0.01 and 2 decimals gives
// "-1.25".
std::string fixed(int32_t value, double scale, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value * scale);
    return text;
}

// The entry text of a car or roster index; "???" for one outside the table.
std::string entryText(const SheetBlock& b, int index) {
    if (index < 0 || index >= kEntries) return "???";
    // The field's width is passed along because a text may fill all 257 bytes with no terminator;
    // the read then ends with the field and not in the next entry.
    return sheetText(b.data() + kEntryTexts + kTextBytes * size_t(index), kTextBytes);
}

std::string modeText(int32_t gameType) {
    if (gameType == 1) return str(15100);
    if (gameType == 2) return str(15101);
    return "";
}

struct StandingsRow {
    int car;
    int start;
    int lapsDone;
    int lapsLed;
    int out;
};

// Does not check the row, so callers keep it within 0 to 39. Single bytes are read unsigned, so a
// car can be as high as 255, while the two lap counts are signed 16-bit values.
StandingsRow standingsRow(const SheetBlock& b, int row) {
    const uint8_t* r = b.data() + kStandings + kStandingsRowBytes * size_t(row);
    return {r[0], r[1], sheetI16(r + 4), sheetI16(r + 6), r[18]};
}

// Car indexes 0 (the pace car's slot) and 40 (the table's empty row) name
// no car: their lines stay empty.
bool namesCar(int car) {
    return car != 0 && car != kEntries;
}

// Fills one line of controls whose ids count up from base. The control at base + 1 is set both
// ways, shown for car 1 and hidden for the others, so it does not depend on the dialog's default.
void raceLine(SheetPage& page, const SheetBlock& b, int base, int rank, const StandingsRow& row) {
    page.texts[base] = number(rank);
    page.shown[base + 1] = row.car == 1;
    page.texts[base + 2] = entryText(b, row.car);
    page.texts[base + 3] = number(row.start);
    page.texts[base + 4] = number(row.lapsLed);
    page.texts[base + 5] = number(row.lapsDone);
    page.texts[base + 8] = str(row.out != 0 ? 15111 : 15112);
}

}  // namespace

SheetPage sheetGameInfoPage(const SheetBlock& b) {
    SheetPage page{kDlgGameInfo, {}, {}};
    const int32_t gameType = sheetI32(b.data() + kGameType);
    const int32_t phase = sheetI32(b.data() + kPhase);
    page.texts[2000] = modeText(gameType);
    // Phases 0 to 8 have strings of their own, 15102 to 15110; a higher phase repeats the mode
    // text and a negative one gives an empty text.
    page.texts[2001] = phase >= 0 && phase <= 8 ? str(15102 + phase) : phase > 8 ? modeText(gameType) : "";
    page.texts[2002] = sheetText(b.data() + kTrackName, kTextBytes);

    bool anyLine = false, playerShown = false;
    if (phase == 7 || phase == 8) {
        // One line fewer than the car count, at most ten: 6 cars give 5 lines, 20 give 10. The
        // subtraction is done in 64 bits because a count of INT32_MIN would overflow in 32.
        const int n = static_cast<int>(std::clamp<int64_t>(int64_t{sheetI32(b.data() + kCarCount)} - 1, 0, kLines));
        for (int i = 0; i < n; ++i) {
            const StandingsRow row = standingsRow(b, i);
            // A skipped row still uses up its line and rank, as both come from i: with rows 0 and
            // 1 skipped, row 2 is written at 2035 with rank 3.
            if (!namesCar(row.car)) continue;
            raceLine(page, b, 2017 + 9 * i, i + 1, row);
            anyLine = true;
            playerShown = playerShown || row.car == 1;
        }
        // Looks for car 1 below the lines already written and gives it the extra line at 2107,
        // just after the tenth (2017 + 9 * 10). It runs to the table's end whatever the car count
        // says, and stops at the first match.
        for (int i = n; !playerShown && i < kEntries; ++i) {
            const StandingsRow row = standingsRow(b, i);
            if (row.car != 1) continue;
            raceLine(page, b, 2107, i + 1, row);
            anyLine = playerShown = true;
        }
    }
    // Swaps the standings for the control at 2003. When there are lines neither control is
    // mentioned, and the dialog's own state stands.
    if (!anyLine) {
        page.shown[2116] = false;
        page.shown[2003] = true;
    }
    return page;
}

SheetPage sheetSeasonPage(const SheetBlock& b) {
    SheetPage page{kDlgSeason, {}, {}};
    // Bounds the loop below to the 40 records of the table, whatever the file claims.
    const int fieldSize = std::clamp(sheetI32(b.data() + kFieldSize), 0, kEntries);
    // Writes one line of eight controls from a record: a 32-bit value at 0, the roster index at 4
    // and four byte counts at 5 to 8. The 32-bit value comes first in the record but last on the
    // line.
    auto line = [&](int base, int rank, const uint8_t* r, int roster) {
        page.texts[base] = number(rank);
        page.shown[base + 1] = roster == 1;
        page.texts[base + 2] = entryText(b, roster);
        for (int k = 0; k < 4; ++k) page.texts[base + 3 + k] = number(r[5 + k]);
        page.texts[base + 7] = number(sheetI32(r));
    };
    int lines = 0, nonEmpty = 0;
    bool playerShown = false, playerExtra = false;
    for (int i = 0; i < fieldSize; ++i) {
        const uint8_t* r = b.data() + kSeasonStandings + kSeasonRecordBytes * size_t(i);
        const int roster = r[4];
        // Unlike a skipped race row, an empty record takes up neither a line nor a rank.
        if (roster == 0) continue;
        ++nonEmpty;
        if (lines < kLines) {
            line(3010 + 8 * lines, lines + 1, r, roster);
            ++lines;
            playerShown = playerShown || roster == 1;
        } else if (roster == 1 && !playerShown && !playerExtra) {
            // The rank is the count of non-empty records so far: a player in record 13 with two
            // empty records before it is 12th. The line at 3090 follows the tenth (3010 + 8 * 10).
            line(3090, nonEmpty, r, roster);
            playerExtra = true;
        }
    }
    if (lines == 0) {
        page.shown[3098] = false;
        page.shown[3000] = true;
    }
    return page;
}

SheetPage sheetGaragePage(const SheetSetup& s) {
    SheetPage page{kDlgGarageSettings, {}, {}};
    const uint8_t* d = s.data();
    // Offsets 0 to 31 hold four pairs of words, the compound first. The controls from 1035 to 1042
    // alternate between the words at 64 and those at 48, hence the step of two.
    for (int i = 0; i < 4; ++i) {
        const int32_t compound = sheetI32(d + 8 * i);
        page.texts[1011 + i] = number(sheetI32(d + 4 + 8 * i));
        page.texts[1031 + i] = compound >= 0 && compound <= 2 ? str(15300 + compound) : "???";
        page.texts[1035 + 2 * i] = number(sheetI32(d + 64 + 4 * i));
        page.texts[1036 + 2 * i] = fixed(sheetI32(d + 48 + 4 * i), 0.01, 2);
    }
    page.texts[1052] = fixed(sheetI32(d + 44), 0.001, 3);
    // Keeps the upper 16 bits and drops the lower: 18 << 16 | 5 shows 18.
    page.texts[1051] = number(sheetI32(d + 104) >> 16);
    // Whole division drops the remainder: 4099 shows 40.
    page.texts[1053] = number(sheetI32(d + 32) / 100);
    for (int i = 0; i < 6; ++i) page.texts[1043 + i] = fixed(sheetI32(d + 80 + 4 * i), 0.01, 2);
    page.texts[1049] = fixed(sheetI32(d + 36), 0.01, 2);
    page.texts[1050] = fixed(sheetI32(d + 40), 0.01, 2);
    page.texts[1054] = sheetText(d + kSheetSetupComment, kSheetSetupTrack - kSheetSetupComment);
    page.texts[1088] = sheetText(d + kSheetSetupTrack, kSheetSetupBytes - kSheetSetupTrack);
    return page;
}

// The index is not checked and must be 0 to 5; the six bindings fill 120 bytes, and the word after
// them is the steering flag.
SheetBinding sheetBindingAt(const SheetControls& c, int index) {
    const uint8_t* at = c.data() + 20 * size_t(index);
    return {sheetI32(at), sheetI32(at + 4), sheetI32(at + 8), sheetI32(at + 12), sheetI32(at + 16)};
}

namespace {

std::string keyName(int32_t code) {
    return code >= 0 && code < 128 ? str(32120 + code) : "???";
}

}  // namespace

std::string sheetBindingText(const SheetBinding& b) {
    char text[160];
    // Joysticks are stored from 0 and shown from 1. Widening before the addition keeps INT32_MAX
    // from overflowing.
    const long long joystick = static_cast<long long>(b.joystick) + 1;
    switch (b.kind) {
    case 0: {
        std::string t = str(32101) + " " + keyName(b.firstKey);
        const std::string second = keyName(b.secondKey);
        if (second != "???") t += " " + second;
        return t;
    }
    case 1: case 2: case 3: case 4:
        return str(32101 + b.kind);
    case 5: {
        // Axes count from 1, so axis 3 is string 32260; 32257 itself is the word put before the
        // axis.
        const std::string axis = b.axisOrButton >= 1 && b.axisOrButton <= 6 ? str(32257 + b.axisOrButton) : "???";
        std::snprintf(text, sizeof text, "%s %lld %s %s", str(32255).c_str(), joystick, str(32257).c_str(),
                      axis.c_str());
        return text;
    }
    case 6:
        std::snprintf(text, sizeof text, "%s %lld %s %d", str(32255).c_str(), joystick, str(32256).c_str(),
                      static_cast<int>(b.axisOrButton));
        return text;
    case 7: case 8: case 9:
        return str(32114 + (b.kind - 7));
    default:
        return "";
    }
}

SheetPage sheetControlsPage(const SheetControls& c) {
    SheetPage page{kDlgControlSettings, {}, {}};
    for (int i = 0; i < 6; ++i) page.texts[1000 + i] = sheetBindingText(sheetBindingAt(c, i));
    page.texts[1007] = str(sheetI32(c.data() + 120) != 0 ? 15401 : 15402);
    return page;
}

SheetPage sheetBogusPage(int textId) {
    return {kDlgBogusFile, {{1009, str(textId)}}, {}};
}

std::vector<SheetPage> sheetPagesForFile(const std::string& path) {
    const SheetFileKind kind = sheetFileKind(path);
    switch (kind) {
    case kSheetRace:
    case kSheetSeason:
        if (auto block = sheetReadSavedGame(path)) {
            if (kind == kSheetRace) return {sheetGameInfoPage(*block)};
            return {sheetGameInfoPage(*block), sheetSeasonPage(*block)};
        }
        break;
    case kSheetSetup:
        if (auto setup = sheetReadSetup(path)) return {sheetGaragePage(*setup)};
        break;
    case kSheetControls:
        if (auto controls = sheetReadControls(path)) return {sheetControlsPage(*controls)};
        break;
    case kSheetUnknown:
        return {sheetBogusPage(15504)};
    }
    // Reached when the reader of a known kind returned nothing. The message is picked by the
    // kind's numeric value, so renumbering the kinds would change which string is shown.
    return {sheetBogusPage(15500 + kind)};
}
