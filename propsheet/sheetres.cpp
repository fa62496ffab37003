// SHEETRES - the pages' dialogs and the string table, written as tables.
// The dialogs are laid out in dialog units like the resources they stand
// for; the standings lines are generated, one row of controls per line.
#include "propsheet/sheetres.h"

#include <algorithm>
#include <vector>

namespace {

// One row of the string table. sheetString compares ids one after another, so the rows need no
// order, but a repeated id would yield its first row.
struct StringEntry {
    int id;
    const char* text;
};

// Ids 32120 to 32247 must stay out of this table: sheetString answers that range from kKeyNames
// first and would never reach a row here. The rows around the gap end at 32116 and resume at
// 32255.
constexpr StringEntry kStrings[] = {
    {15100, "Single Race"}, {15101, "Championship Season"},
    {15102, "Practice"}, {15103, "Resume Practice"}, {15104, "Qualify"}, {15105, "Resume Qualify"},
    {15106, "Warmup"}, {15107, "Resume Warmup"}, {15108, "Race"}, {15109, "Resume Race"},
    {15110, "Race Over"}, {15111, "Yes"}, {15112, "-"},
    {15300, "Soft"}, {15301, "Medium"}, {15302, "Hard"},
    {15400, "%s"}, {15401, "(linear steering is enabled)"}, {15402, "(linear steering is disabled)"},
    {15403, "%s"}, {15404, "%s"}, {15405, "%s"}, {15406, "%s"}, {15407, "%s"},
    {15500, "This saved race file is corrupted."},
    {15501, "This saved championship season file is corrupted."},
    {15502, "This saved garage settings file is corrupted."},
    {15503, "This saved controls file is corrupted."},
    {15504, "Unknown file type"},
    {32101, "Key Control"}, {32102, "Mouse X"}, {32103, "Mouse Y"}, {32104, "Mouse 1"}, {32105, "Mouse 2"},
    {32114, "Auto Control"}, {32115, "No Control"}, {32116, "ESC Control"},
    {32255, "Joystick"}, {32256, "Button"}, {32257, "Axis"},
    {32258, "X"}, {32259, "Y"}, {32260, "Z"}, {32261, "R"}, {32262, "U"}, {32263, "V"},
    {32264, "%s %d %s %s"}, {32265, "%s %d %s %d"},
};

// Key names by scan code, strings 32120 + code.
constexpr const char* kKeyNames[128] = {
    "???", "Esc", "`1'", "`2'", "`3'", "`4'", "`5'", "`6'", "`7'", "`8'", "`9'", "`0'", "`-'", "`='", "BkS", "Tab",
    "`Q'", "`W'", "`E'", "`R'", "`T'", "`Y'", "`U'", "`I'", "`O'", "`P'", "`['", "`]'", "Ret", "Ctl", "`A'", "`S'",
    "`D'", "`F'", "`G'", "`H'", "`J'", "`K'", "`L'", "`;'", "`''", "``'", "Sft", "'\\'", "`Z'", "`X'", "`C'", "`V'",
    "`B'", "`N'", "`M'", "`,'", "`.'", "`/'", "Sft", " * ", "Alt", "Spc", "Cap", "F1", "F2", "F3", "F4", "F5",
    "F6", "F7", "F8", "F9", "F10", "NmL", "ScL", "Pd7", "Pd8", "Pd9", "Pd-", "Pd4", "Pd5", "Pd6", "Pd+", "Pd1",
    "Pd2", "Pd3", "Pd0", "Pd.", "???", "???", "???", "F11", "F12", "???", "???", "???", "???", "???", "???", "???",
    "CtR", "Ent", "SPS", "Pd/", "SPr", "AlR", "Rt2", "Hme", "Up2", "PgU", "Lt2", "End", "Dn2", "PgD", "Ins", "Del",
    "???", "???", "???", "???", "???", "???", "???", "???", "???", "???", "???", "???", "???", "???", "???", "???",
};
// Scan code 1 is string 32121, "Esc"; the last code, 127, is string 32247.
constexpr int kKeyNameBase = 32120;

using Controls = std::vector<ControlTemplate>;

// The casts are spelled out because braces reject a narrowing conversion from int to int16_t.
ControlTemplate label(const char* text, int x, int y, int w, int id = kStaticId, bool hidden = false) {
    return {ControlKind::Label, id, text, int16_t(x), int16_t(y), int16_t(w), 8, hidden};
}
// Ten units high against a label's eight, so callers place it one unit above its label to share a
// centre line: a label from 22 to 30 and a value from 21 to 31 both centre on 26.
ControlTemplate value(int id, int x, int y, int w) {
    return {ControlKind::Value, id, "", int16_t(x), int16_t(y), int16_t(w), 10};
}
// The frame is one more entry in the flat list; what it surrounds is placed by dialog coordinates,
// not relative to it.
ControlTemplate group(const char* text, int x, int y, int w, int h) {
    return {ControlKind::Group, kStaticId, text, int16_t(x), int16_t(y), int16_t(w), int16_t(h)};
}

Controls controlSettings() {
    static constexpr const char* kNames[6] = {"Steering:", "Accelerate:", "Brake:", "Shift up:", "Shift down:",
                                              "Reverse:"};
    Controls c{group("Controls", 7, 7, 213, 120)};
    // Line i has value id 1000 + i. The last, i = 5, is value 1005 from y 106 to 116, inside the
    // frame that ends at 127.
    for (int i = 0; i < 6; ++i) {
        c.push_back(label(kNames[i], 15, 22 + 17 * i, 50));
        c.push_back(value(1000 + i, 68, 21 + 17 * i, 144));
    }
    c.push_back(label("", 15, 134, 200, 1007));
    return c;
}

Controls bogusFile() {
    return {label("", 15, 20, 200, 1009)};
}

// Ids go by figure: pressures 1011-1014, compounds 1031-1034, shocks and cambers 1035-1042, gears
// 1043-1048, chassis 1049-1053. Corners follow kCorners, so index 2 is the left rear in both
// blocks.
Controls garageSettings() {
    static constexpr const char* kCorners[4] = {"Right front", "Right rear", "Left rear", "Left front"};
    Controls c{group("Tires", 7, 5, 213, 62), label("Pressure", 70, 16, 40), label("Compound", 118, 16, 44)};
    for (int i = 0; i < 4; ++i) {
        c.push_back(label(kCorners[i], 15, 27 + 10 * i, 52));
        c.push_back(value(1011 + i, 70, 26 + 10 * i, 40));
        c.push_back(value(1031 + i, 118, 26 + 10 * i, 44));
    }
    c.push_back(group("Suspension", 7, 70, 213, 62));
    c.push_back(label("Shock", 70, 81, 40));
    c.push_back(label("Camber", 118, 81, 44));
    // Shock and camber ids alternate: corner 2 has 1039 and 1040. The last pair, 1041 and 1042,
    // ends just before the gears.
    for (int i = 0; i < 4; ++i) {
        c.push_back(label(kCorners[i], 15, 92 + 10 * i, 52));
        c.push_back(value(1035 + 2 * i, 70, 91 + 10 * i, 40));
        c.push_back(value(1036 + 2 * i, 118, 91 + 10 * i, 44));
    }
    c.push_back(group("Gears", 7, 135, 92, 48));
    for (int i = 0; i < 6; ++i) {
        static constexpr const char* kGears[6] = {"1st", "2nd", "3rd", "4th", "5th", "6th"};
        // Fills down, then across: 5th is i = 4, so column 1, row 1, with value 1047 at x 71, y
        // 157.
        const int col = i / 3, row = i % 3;
        c.push_back(label(kGears[i], 13 + 44 * col, 147 + 11 * row, 14));
        c.push_back(value(1043 + i, 27 + 44 * col, 146 + 11 * row, 24));
    }
    c.push_back(group("Chassis", 103, 135, 117, 48));
    static constexpr const char* kChassis[5] = {"Front wing", "Rear wing", "Steer lock", "Stagger", "Fuel"};
    static constexpr int kChassisIds[5] = {1049, 1050, 1051, 1052, 1053};
    for (int i = 0; i < 5; ++i) {
        const int col = i / 3, row = i % 3;
        // The right column is tighter: its label is 28 wide instead of 37, ending at 196 where its
        // value starts, and that value ends at 218, just inside the frame's edge at 220.
        c.push_back(label(kChassis[i], 107 + 61 * col, 147 + 11 * row, 37 - 9 * col));
        c.push_back(value(kChassisIds[i], 144 + 52 * col, 146 + 11 * row, 22));
    }
    c.push_back(label("Comment:", 7, 189, 37));
    c.push_back(value(1054, 45, 188, 175));
    c.push_back(label("Track:", 7, 201, 37));
    c.push_back(value(1088, 45, 200, 175));
    return c;
}

// Standings lines: rank, marker, name, then the figure columns at their
// offsets from the line's first control id.
struct Column {
    const char* heading;
    // Added to the line's first id. Offset 1 is reserved for the player marker, which
    // standingsLines builds differently.
    int offset;
    int x, width;
};

// Lays out a heading row at y, ten lines and one extra line. The stride must exceed the largest
// column offset, or two lines would share ids: offsets up to 8 go with stride 9, offsets up to 7
// with stride 8.
void standingsLines(Controls& c, const Column* columns, int count, int firstId, int stride, int extraId, int y) {
    for (int k = 0; k < count; ++k) c.push_back(label(columns[k].heading, columns[k].x, y, columns[k].width));
    for (int line = 0; line <= 10; ++line) {
        const int base = line < 10 ? firstId + stride * line : extraId;
        // With y = 55 the first line is at 65, the tenth at 146 and the extra one at 158, three
        // units further down than an even step.
        const int top = y + 10 + 9 * line + (line == 10 ? 3 : 0);
        for (int k = 0; k < count; ++k) {
            const Column& col = columns[k];
            // The marker starts hidden, so no line looks marked until its control base + 1 is
            // shown.
            if (col.offset == 1)
                c.push_back({ControlKind::Label, base + 1, "*", int16_t(col.x), int16_t(top), int16_t(col.width), 8,
                             true});
            else
                c.push_back(label("", col.x, top, col.width, base + col.offset));
        }
    }
}

Controls gameInfo() {
    Controls c{label("Mode:", 7, 7, 36), value(2000, 46, 6, 174), label("Session:", 7, 19, 36),
               value(2001, 46, 18, 174), label("Track:", 7, 31, 36), value(2002, 46, 30, 174),
               group("Standings", 7, 44, 213, 134)};
    static constexpr Column kColumns[] = {{"Pos", 0, 12, 14},   {"", 1, 26, 6},       {"Driver", 2, 32, 96},
                                          {"Start", 3, 130, 20}, {"Led", 4, 152, 18}, {"Laps", 5, 172, 20},
                                          {"Out", 8, 194, 20}};
    standingsLines(c, kColumns, 7, 2017, 9, 2107, 55);
    // Lies across the standings lines, hence hidden at first.
    c.push_back(label("(race standings unavailable)", 50, 100, 130, 2003, true));
    c.push_back(label("(*  player)", 12, 183, 60, 2116));
    return c;
}

// Eight columns fill the stride of 8, so ids have no gaps: 3010 to 3017 for the first line, 3090
// to 3097 for the extra one, then 3098 for the footnote.
Controls season() {
    Controls c{group("Championship standings", 7, 7, 213, 134)};
    static constexpr Column kColumns[] = {{"Pos", 0, 12, 14},   {"", 1, 26, 6},        {"Driver", 2, 32, 80},
                                          {"Wins", 3, 114, 18},  {"Top 5", 4, 134, 20}, {"Top 10", 5, 156, 22},
                                          {"Poles", 6, 180, 18}, {"Pts", 7, 200, 18}};
    standingsLines(c, kColumns, 8, 3010, 8, 3090, 18);
    c.push_back(label("(season standings unavailable)", 50, 63, 130, 3000, true));
    c.push_back(label("(*  player)", 12, 146, 60, 3098));
    return c;
}

// Owns the control lists and the templates that point into them. A copy would still point into the
// original's vectors, and a list that grew later could leave its template dangling.
struct Dialogs {
    Controls controls[5];
    DialogTemplate dialogs[5];
    Dialogs()
        : controls{controlSettings(), bogusFile(), garageSettings(), gameInfo(), season()},
          dialogs{{kDlgControlSettings, "Control Settings", 227, 215, nullptr, 0},
                  {kDlgBogusFile, "Bogus File", 227, 215, nullptr, 0},
                  {kDlgGarageSettings, "Garage Settings", 227, 215, nullptr, 0},
                  {kDlgGameInfo, "Game Info", 227, 215, nullptr, 0},
                  {kDlgSeason, "Season", 227, 215, nullptr, 0}} {
        // The initializer leaves null pointers and zero counts; they are filled in once the lists
        // are complete. Both arrays must stay in dialog id order, because sheetDialog uses the id
        // as an index.
        for (int i = 0; i < 5; ++i) {
            dialogs[i].controls = controls[i].data();
            dialogs[i].controlCount = static_cast<int>(controls[i].size());
        }
    }
};

const ModuleResources kModule{sheetDialog};

}  // namespace

// The tables are built on the first call and kept, so returned pointers stay valid between calls.
// Id 103 gives index 2, the garage page.
const DialogTemplate* sheetDialog(int id) {
    static const Dialogs all;
    if (id < kDlgControlSettings || id > kDlgSeason) return nullptr;
    return &all.dialogs[id - kDlgControlSettings];
}

const char* sheetString(int id) {
    if (id >= kKeyNameBase && id < kKeyNameBase + 128) return kKeyNames[id - kKeyNameBase];
    const auto* end = std::end(kStrings);
    const auto* it = std::find_if(std::begin(kStrings), end, [id](const StringEntry& s) { return s.id == id; });
    return it == end ? nullptr : it->text;
}

HINSTANCE sheetInstance() {
    return &kModule;
}
