// Dialog templates. Rectangles are dialog units; controls are listed in tab
// order. Static labels have id -1.
#include "resources/dialogs.h"

#include <algorithm>
#include <array>

using namespace ui;

namespace {

// The plain style of labels, frames and placeholders: shown, but passed over by the Tab key. The
// dialogs in kDialogs use it as their own style too.
constexpr uint32_t kVis = WS_VISIBLE;
// For controls that take the focus. Tab visits them in the order of their array, so moving a row
// changes the keyboard order. WS_GROUP is left out and added by hand at the first control of each
// group. In Graphics Options, for example, 435 opens the resolution group and 438 opens the next,
// which keeps the three radio buttons 435 to 437 a set of their own.
constexpr uint32_t kTab = WS_VISIBLE | WS_TABSTOP;
// An automatic check box toggles itself when clicked. The button kinds are numbers rather than
// independent flags in Win32, so no second kind such as BS_AUTORADIOBUTTON may be combined with
// this one. Visibility comes in through kTab, and the "Raining" box, 214, masks it out again to
// start hidden.
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;
// A list to pick from, with no free typing; the file name box 16 of the open dialog uses
// CBS_DROPDOWN instead, so that a name can be typed. Win32 counts the dropped list in the template
// height of such a box. That is why compound box 308 is 48 units high although the spin control
// below it starts only 16 units lower.
constexpr uint32_t kCombo = kTab | CBS_DROPDOWNLIST | WS_VSCROLL;
// A group box is a button by class but has no WS_TABSTOP, so Tab skips it. It is only a frame with
// a title: the controls inside are separate rows with coordinates of the dialog, and moving the
// frame does not move them.
constexpr uint32_t kGroup = kVis | BS_GROUPBOX;

// The 666 layout of a dialog drawn for the 999 layout: every rectangle at
// four fifths, so that with the larger base units of that layout (10 x 20)
// the dialog covers the pixels the 999 layout covers with 8 x 16.
constexpr int16_t fifths(int16_t v) {
    // Multiplying before dividing keeps the precision: 9 gives 36 / 5 = 7, where 9 / 5 * 4 would
    // give 4. The product is computed as int, so it cannot overflow for an int16_t, and the
    // division drops the fraction. On screen, 84 units at a base width of 8 are 84 * 8 / 4 = 168
    // pixels; fifths(84) = 67 units at a base width of 10 are 167.5, so the loss stays below one
    // unit.
    return static_cast<int16_t>(v * 4 / 5);
}

// Derives the smaller table from the larger one at compile time, so a dialog is edited in one
// place and both layouts follow. Taking the array by reference lets N be deduced, and the result
// has as many rows in the same order. Only the rectangles change: ids, classes, texts, styles and
// tab order are those of the source table.
template <size_t N> constexpr std::array<DialogItem, N> layout666(const DialogItem (&items)[N]) {
    std::array<DialogItem, N> out{};
    for (size_t i = 0; i < N; ++i) {
        // The whole row is copied first and its rectangle overwritten afterwards. The other way
        // round, the copy would bring back the unscaled numbers.
        out[i] = items[i];
        // Position and size are rounded down separately, so a right or bottom edge can land a unit
        // short of its own scaled value: x 86 with width 14 becomes 68 and 11, ending at 79, while
        // the edge 100 would scale to 80. Equal inputs still give equal outputs, so controls that
        // share a left edge keep sharing it.
        out[i].x = fifths(items[i].x);
        out[i].y = fifths(items[i].y);
        // Sizes shrink like positions. A label height of 9 becomes 7 and a button height of 14
        // becomes 11. A size of 1 would become 0 and the control would vanish, so a very thin
        // control needs a different treatment.
        out[i].cx = fifths(items[i].cx);
        out[i].cy = fifths(items[i].cy);
    }
    // Returned by value as a std::array, since a function cannot return a plain array.
    return out;
}

// Graphics Options (22006 in layout 999, 22007 in layout 666): Off / On /
// Auto for each detail feature, the opponents drawn, the resolution, the
// frame rate, and the place of the preview (439).
constexpr DialogItem kGraphics999[] = {
    {-1, kClassStatic, "Off", kVis, 84, 4, 22, 9},
    {-1, kClassStatic, "On", kVis, 110, 4, 22, 9},
    {-1, kClassStatic, "Auto", kVis, 136, 4, 22, 9},
    {-1, kClassStatic, "Grass Texture", kVis, 6, 17, 76, 9},
    {402, kClassButton, "", kTab | BS_AUTORADIOBUTTON | WS_GROUP, 86, 16, 14, 10},
    {403, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 112, 16, 14, 10},
    {404, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 138, 16, 14, 10},
    {-1, kClassStatic, "Asphalt Texture", kVis, 6, 29, 76, 9},
    {405, kClassButton, "", kTab | BS_AUTORADIOBUTTON | WS_GROUP, 86, 28, 14, 10},
    {406, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 112, 28, 14, 10},
    {407, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 138, 28, 14, 10},
    {-1, kClassStatic, "Objects", kVis, 6, 41, 76, 9},
    {408, kClassButton, "", kTab | BS_AUTORADIOBUTTON | WS_GROUP, 86, 40, 14, 10},
    {409, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 112, 40, 14, 10},
    {410, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 138, 40, 14, 10},
    {-1, kClassStatic, "Object Textures", kVis, 6, 53, 76, 9},
    {411, kClassButton, "", kTab | BS_AUTORADIOBUTTON | WS_GROUP, 86, 52, 14, 10},
    {412, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 112, 52, 14, 10},
    {413, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 138, 52, 14, 10},
    {-1, kClassStatic, "Grandstand Textures", kVis, 6, 65, 76, 9},
    {414, kClassButton, "", kTab | BS_AUTORADIOBUTTON | WS_GROUP, 86, 64, 14, 10},
    {415, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 112, 64, 14, 10},
    {416, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 138, 64, 14, 10},
    {-1, kClassStatic, "Wall Texture", kVis, 6, 77, 76, 9},
    {417, kClassButton, "", kTab | BS_AUTORADIOBUTTON | WS_GROUP, 86, 76, 14, 10},
    {418, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 112, 76, 14, 10},
    {419, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 138, 76, 14, 10},
    {-1, kClassStatic, "Horizon Texture", kVis, 6, 89, 76, 9},
    {420, kClassButton, "", kTab | BS_AUTORADIOBUTTON | WS_GROUP, 86, 88, 14, 10},
    {421, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 112, 88, 14, 10},
    {422, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 138, 88, 14, 10},
    {-1, kClassStatic, "Car Texture", kVis, 6, 101, 76, 9},
    {423, kClassButton, "", kTab | BS_AUTORADIOBUTTON | WS_GROUP, 86, 100, 14, 10},
    {424, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 112, 100, 14, 10},
    {425, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 138, 100, 14, 10},
    {-1, kClassStatic, "Smoke/Dirt", kVis, 6, 113, 76, 9},
    {426, kClassButton, "", kTab | BS_AUTORADIOBUTTON | WS_GROUP, 86, 112, 14, 10},
    {427, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 112, 112, 14, 10},
    {428, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 138, 112, 14, 10},
    {-1, kClassStatic, "Skids/Paint", kVis, 6, 125, 76, 9},
    {429, kClassButton, "", kTab | BS_AUTORADIOBUTTON | WS_GROUP, 86, 124, 14, 10},
    {430, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 112, 124, 14, 10},
    {431, kClassButton, "", kTab | BS_AUTORADIOBUTTON, 138, 124, 14, 10},
    {-1, kClassButton, "Opponents Drawn", kGroup, 6, 140, 152, 28},
    {-1, kClassStatic, "Ahead", kVis, 12, 153, 26, 9},
    {432, "SpinControl", "", kTab | WS_GROUP, 40, 151, 34, 12},
    {-1, kClassStatic, "Behind", kVis, 82, 153, 30, 9},
    {433, "SpinControl", "", kTab, 114, 151, 34, 12},
    {-1, kClassButton, "Resolution", kGroup, 166, 140, 170, 28},
    {435, kClassButton, "&320 x 200", kTab | BS_AUTORADIOBUTTON | WS_GROUP, 172, 153, 52, 10},
    {436, kClassButton, "&640 x 400", kTab | BS_AUTORADIOBUTTON, 226, 153, 52, 10},
    {437, kClassButton, "640 x 4&80", kTab | BS_AUTORADIOBUTTON, 280, 153, 52, 10},
    {438, kClassButton, "Show &frame rate", kCheck | WS_GROUP, 6, 174, 100, 10},
    {439, kClassStatic, "", kVis, 166, 8, 170, 128},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 110, 188, 50, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 166, 188, 50, 14},
    {401, kClassButton, "Advanced", kTab, 222, 188, 50, 14},
    {9, kClassButton, "Help", kTab, 278, 188, 50, 14},
};
// Radio button 402 goes from 86, 16, 14 x 10 to 68, 12, 11 x 8, and the preview place 439 from
// 166, 8, 170 x 128 to 132, 6, 136 x 102. Controls keep their ids, so code that finds them by id
// needs no knowledge of the layout. The radio groups survive as well, because WS_GROUP is copied
// with the style.
constexpr auto kGraphics666 = layout666(kGraphics999);

// Advanced Graphics Options (22008, either layout): the replay slider goes
// inside frame 5900, the replay length it holds in 23002.
constexpr DialogItem kAdvGraphics[] = {
    {-1, kClassButton, "Replay Memory", kGroup, 6, 4, 106, 160},
    {5900, kClassStatic, "", kVis, 12, 16, 94, 116},
    {-1, kClassStatic, "Avg Length of Replay", kVis | SS_CENTER, 10, 136, 98, 9},
    {23002, kClassStatic, "0:00:00.00", kVis | SS_CENTER, 12, 146, 94, 9},
    {-1, kClassButton, "Auto Detail Priority", kGroup, 118, 4, 126, 110},
    {501, "DragDropControl", "", kTab | WS_GROUP, 124, 16, 114, 76},
    {502, kClassButton, "Re&store Default Order", kTab, 124, 96, 90, 14},
    {-1, kClassStatic, "Frame Rate", kVis, 118, 117, 60, 9},
    {503, "SlideControl", "", kTab, 118, 126, 126, 30},
    {442, kClassButton, "Use &Direct Draw", kCheck, 118, 158, 100, 10},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 44, 172, 50, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 100, 172, 50, 14},
    {9, kClassButton, "Help", kTab, 156, 172, 50, 14},
};

// Realism options (22012 in layout 999, 22013 in layout 666).
constexpr DialogItem kRealism999[] = {
    {-1, kClassButton, "Race", kGroup, 6, 4, 130, 60},
    {-1, kClassStatic, "Race Length (%)", kVis, 12, 18, 70, 9},
    {212, "SpinControl", "", kTab | WS_GROUP, 86, 16, 40, 12},
    {205, kClassButton, "Yellow Flags", kCheck, 12, 32, 110, 10},
    {206, kClassButton, "Pace Lap", kCheck, 12, 46, 110, 10},
    {-1, kClassButton, "Driving Aids", kGroup, 6, 68, 130, 56},
    {201, kClassButton, "Automatic Shifting", kCheck | WS_GROUP, 12, 80, 118, 10},
    {202, kClassButton, "Braking Assistance", kCheck, 12, 94, 118, 10},
    {215, kClassButton, "Spin Recovery", kCheck, 12, 108, 118, 10},
    {-1, kClassButton, "Car", kGroup, 6, 128, 130, 46},
    {203, kClassButton, "Random Breakdowns", kCheck | WS_GROUP, 12, 140, 118, 10},
    {-1, kClassStatic, "Car Damage", kVis, 12, 157, 50, 9},
    {204, kClassComboBox, "", kCombo, 64, 155, 66, 48},
    {-1, kClassButton, "Weather", kGroup, 142, 4, 140, 110},
    {-1, kClassStatic, "Weather Type", kVis, 148, 18, 56, 9},
    {213, kClassComboBox, "", kCombo | WS_GROUP, 206, 16, 70, 40},
    {-1, kClassStatic, "Temperature (deg)", kVis, 148, 36, 70, 9},
    {211, "SpinControl", "", kTab, 236, 34, 40, 12},
    {-1, kClassStatic, "Wind Speed (MPH)", kVis, 148, 54, 70, 9},
    {208, "SpinControl", "", kTab, 236, 52, 40, 12},
    {-1, kClassStatic, "Wind Direction", kVis, 148, 76, 56, 9},
    {207, "KnobControl", "", kTab, 226, 68, 40, 40},
    {214, kClassButton, "Raining", kCheck & ~WS_VISIBLE, 148, 96, 60, 10},
    {-1, kClassButton, "Opponents", kGroup, 142, 118, 140, 56},
    {-1, kClassStatic, "Number", kVis, 148, 134, 60, 9},
    {209, "SpinControl", "", kTab | WS_GROUP, 236, 132, 40, 12},
    {-1, kClassStatic, "Strength (%)", kVis, 148, 154, 60, 9},
    {210, "SpinControl", "", kTab, 236, 152, 40, 12},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 50, 182, 50, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 118, 182, 50, 14},
    {9, kClassButton, "Help", kTab, 186, 182, 50, 14},
};
// The wind direction knob 207 is square at 40 x 40 and stays square at 32 x 32, because both sides
// pass through the same rounding. Damage box 204 goes from 64, 155, 66 x 48 to 51, 124, 52 x 38,
// its drop-down room shrinking with it. The hidden "Raining" box stays hidden, as its style is
// copied unchanged.
constexpr auto kRealism666 = layout666(kRealism999);

// Sound mixer (22011 in layout 999, 22050 in layout 666): each column's
// level above its inverted slider, its name below.
constexpr uint32_t kVolumeSlider = kTab | TBS_VERT;
// Seven columns of width 34, with column k at x = 6 + 38 * k, from 6 to 234. Slider ids are 621 +
// k and level ids 628 + k, so a level is its slider's id plus 7: slider 624 belongs to level 631.
// A new column has to keep that distance or the pairing by arithmetic is lost. The "Master Volume"
// caption has id 9998, unlike the other captions, so it can be addressed on its own.
constexpr DialogItem kSound999[] = {
    {628, kClassStatic, "", kVis | SS_CENTER, 6, 6, 34, 9},
    {621, kClassSlider, "", kVolumeSlider | WS_GROUP, 6, 20, 34, 92},
    {9998, kClassStatic, "Master Volume", kVis | SS_CENTER, 6, 116, 34, 18},
    {629, kClassStatic, "", kVis | SS_CENTER, 44, 6, 34, 9},
    {622, kClassSlider, "", kVolumeSlider, 44, 20, 34, 92},
    {-1, kClassStatic, "Music", kVis | SS_CENTER, 44, 116, 34, 18},
    {630, kClassStatic, "", kVis | SS_CENTER, 82, 6, 34, 9},
    {623, kClassSlider, "", kVolumeSlider, 82, 20, 34, 92},
    {-1, kClassStatic, "Skidding", kVis | SS_CENTER, 82, 116, 34, 18},
    {631, kClassStatic, "", kVis | SS_CENTER, 120, 6, 34, 9},
    {624, kClassSlider, "", kVolumeSlider, 120, 20, 34, 92},
    {-1, kClassStatic, "Sounds", kVis | SS_CENTER, 120, 116, 34, 18},
    {632, kClassStatic, "", kVis | SS_CENTER, 158, 6, 34, 9},
    {625, kClassSlider, "", kVolumeSlider, 158, 20, 34, 92},
    {-1, kClassStatic, "Announcer", kVis | SS_CENTER, 158, 116, 34, 18},
    {633, kClassStatic, "", kVis | SS_CENTER, 196, 6, 34, 9},
    {626, kClassSlider, "", kVolumeSlider, 196, 20, 34, 92},
    {-1, kClassStatic, "Engine", kVis | SS_CENTER, 196, 116, 34, 18},
    {634, kClassStatic, "", kVis | SS_CENTER, 234, 6, 34, 9},
    {627, kClassSlider, "", kVolumeSlider, 234, 20, 34, 92},
    {-1, kClassStatic, "Opponents", kVis | SS_CENTER, 234, 116, 34, 18},
    {-1, kClassStatic, "Opponent &Engines", kVis, 6, 142, 70, 9},
    {-1, kClassStatic, "Heard:", kVis, 78, 142, 26, 9},
    {635, kClassEdit, "", kTab | WS_GROUP, 106, 140, 24, 12},
    {636, kClassButton, "&Direct Sound", kCheck | WS_GROUP, 150, 141, 100, 10},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 76, 160, 50, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 140, 160, 50, 14},
};
// The even step of 38 units becomes an uneven one through rounding: the columns start at 4, 35,
// 65, 96, 126, 156 and 187, so steps of 30 and 31 mix. With a scaled width of 27, a gap of at
// least 3 units remains between neighbours. The ids, and with them the distance of 7 between
// slider and level, are unchanged.
constexpr auto kSound666 = layout666(kSound999);

// About (22034). Static 22001 holds "Version" for the set-up to complete.
constexpr DialogItem kAbout[] = {
    {22001, kClassStatic, "Version", kVis | SS_CENTER, 10, 12, 180, 10},
    {-1, kClassStatic, "ZOLT Zaruzu for Windows", kVis | SS_CENTER, 10, 26, 180, 10},
    {22002, kClassStatic, "", kVis | SS_CENTER, 10, 44, 180, 20},
    {22003, kClassStatic, "", kVis | SS_CENTER, 10, 66, 180, 10},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 40, 86, 50, 14},
    {22004, kClassButton, "Credits", kTab, 110, 86, 50, 14},
};

// Credits (22056 in layout 999, 22055 in layout 666): frame 531 is where the
// scrolling text window goes, as large as the flag picture behind it.
constexpr DialogItem kCredits999[] = {
    {531, kClassStatic, "", kVis, 6, 6, 240, 150},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 101, 162, 50, 14},
};
// Frame 531 scales without loss of size, from 240 x 150 to 192 x 120. In pixels both are the same:
// 240 * 8 / 4 and 192 * 10 / 4 are 480 wide, 150 * 16 / 8 and 120 * 20 / 8 are 300 high. If the
// frame's size in the larger table changes, multiples of 5 keep this match exact.
constexpr auto kCredits666 = layout666(kCredits999);
// Set Controls (22014): one line per control with its binding text and a
// Modify button, the linear-steering box, the file buttons.
constexpr DialogItem kSetControls[] = {
    {-1, kClassStatic, "Steering", kVis, 8, 10, 52, 9},
    {102, kClassStatic, "", kVis, 62, 10, 112, 9},
    {108, kClassButton, "Modify...", kTab | WS_GROUP, 180, 8, 50, 13},
    {-1, kClassStatic, "Acceleration", kVis, 8, 26, 52, 9},
    {103, kClassStatic, "", kVis, 62, 26, 112, 9},
    {109, kClassButton, "Modify...", kTab, 180, 24, 50, 13},
    {-1, kClassStatic, "Braking", kVis, 8, 42, 52, 9},
    {104, kClassStatic, "", kVis, 62, 42, 112, 9},
    {110, kClassButton, "Modify...", kTab, 180, 40, 50, 13},
    {-1, kClassStatic, "Shift Up", kVis, 8, 58, 52, 9},
    {105, kClassStatic, "", kVis, 62, 58, 112, 9},
    {111, kClassButton, "Modify...", kTab, 180, 56, 50, 13},
    {-1, kClassStatic, "Shift Down", kVis, 8, 74, 52, 9},
    {106, kClassStatic, "", kVis, 62, 74, 112, 9},
    {112, kClassButton, "Modify...", kTab, 180, 72, 50, 13},
    {-1, kClassStatic, "Reverse", kVis, 8, 90, 52, 9},
    {107, kClassStatic, "", kVis, 62, 90, 112, 9},
    {113, kClassButton, "Modify...", kTab, 180, 88, 50, 13},
    {101, kClassButton, "Linear Steering", kCheck | WS_GROUP, 8, 108, 100, 10},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 8, 126, 40, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 52, 126, 40, 14},
    {115, kClassButton, "&Load...", kTab, 96, 126, 44, 14},
    {114, kClassButton, "Sa&ve As...", kTab, 144, 126, 44, 14},
    {9, kClassButton, "Help", kTab, 192, 126, 38, 14},
};

// Save Settings (22016): the name of a new control settings file.
constexpr DialogItem kSaveSetting[] = {
    {-1, kClassStatic, "Settings name:", kVis, 8, 8, 120, 9},
    {646, kClassEdit, "", kTab, 8, 20, 120, 12},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 8, 38, 56, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 72, 38, 56, 14},
};

// Load Control Settings (22021): the control settings files of the home folder.
constexpr DialogItem kLoadSettings[] = {
    {1003, kClassListBox, "", kTab | WS_VSCROLL, 8, 8, 120, 80},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 8, 94, 56, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 72, 94, 56, 14},
};

// The prompt for one control (22028): its text while the input is detected.
constexpr DialogItem kPromptControl[] = {
    {101, kClassStatic, "", kVis | SS_CENTER, 8, 12, 144, 10},
};

// Calibrating joystick %d (5463): one label per axis with room for its
// slider below it; the sliders are made for the axes the joystick has.
constexpr DialogItem kCalibrate[] = {
    {5464, kClassStatic, "X Axis", kVis, 6, 4, 60, 9},
    {5465, kClassStatic, "Y Axis", kVis, 6, 30, 60, 9},
    {5466, kClassStatic, "Z Axis", kVis, 6, 56, 60, 9},
    {5467, kClassStatic, "R Axis", kVis, 6, 82, 60, 9},
    {5468, kClassStatic, "U Axis", kVis, 6, 108, 60, 9},
    {5469, kClassStatic, "V Axis", kVis, 6, 134, 60, 9},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 40, 162, 50, 14},
    {9, kClassButton, "Help", kTab, 110, 162, 50, 14},
};
// The race result (22031 in layout 999, 22051 in layout 666): the table
// goes where the frame 531 lies, its headings above and the summary below.
constexpr DialogItem kRaceResult999[] = {
    {531, kClassStatic, "", kVis, 10, 40, 280, 110},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 180, 200, 50, 14},
    {9, kClassButton, "Help", kTab, 240, 200, 50, 14},
};
// Serves two dialogs, the single race result 22051 and the season's 22052, as the larger table
// serves 22031 and 22032, so a change here reaches them all. The frame's numbers are multiples of
// 5 and scale exactly, from 10, 40, 280 x 110 to 8, 32, 224 x 88. Its id 531 recurs in other
// dialogs, which is harmless because a control id needs to be unique only within its dialog.
constexpr auto kRaceResult666 = layout666(kRaceResult999);

// The season standings (22033 in layout 999, 22053 in layout 666): the
// table where the frame 531 lies, its headings above it.
constexpr DialogItem kSeasonStandings999[] = {
    {531, kClassStatic, "", kVis, 10, 40, 280, 150},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 180, 200, 50, 14},
    {9, kClassButton, "Help", kTab, 240, 200, 50, 14},
};
// The frame goes from 10, 40, 280 x 150 to 8, 32, 224 x 120. It is taller than the race result's,
// having no summary below it: it ends at 152, and the buttons start at 160. A taller table would
// have to move the buttons and enlarge the size given in kDialogs as well.
constexpr auto kSeasonStandings666 = layout666(kSeasonStandings999);

// The season's race schedule (22030): one line per race of the calendar,
// its columns at the list's tab stops.
constexpr DialogItem kSeasonSchedule[] = {
    {-1, kClassStatic, "Date", kVis, 8, 6, 100, 9},
    {-1, kClassStatic, "Track", kVis, 124, 6, 70, 9},
    {-1, kClassStatic, "Winner", kVis, 197, 6, 100, 9},
    {521, kClassListBox, "", kTab | WS_VSCROLL | WS_GROUP, 6, 16, 300, 132},
    {IDOK, kClassButton, "&Next Race", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 30, 154, 56, 14},
    {898, kClassButton, "&Standings", kTab, 96, 154, 56, 14},
    {524, kClassButton, "&Race Result", kTab, 162, 154, 56, 14},
    {9, kClassButton, "Help", kTab, 228, 154, 56, 14},
};


// Garage (22004 in layout 999, 22005 in layout 666): four corner columns
// (right front, right rear, left rear, left front), then the car's settings
// and the place of the 3D car view (347) on the right.
constexpr DialogItem kGarage999[] = {
    {-1, kClassButton, "Tyres and Suspension", kGroup, 6, 4, 262, 118},
    {-1, kClassStatic, "Right Front", kVis, 66, 16, 44, 9},
    {-1, kClassStatic, "Right Rear", kVis, 116, 16, 44, 9},
    {-1, kClassStatic, "Left Rear", kVis, 166, 16, 44, 9},
    {-1, kClassStatic, "Left Front", kVis, 216, 16, 44, 9},
    {-1, kClassStatic, "Compound", kVis, 12, 30, 50, 9},
    {-1, kClassStatic, "Cold (psi)", kVis, 12, 46, 50, 9},
    {-1, kClassStatic, "Hot (psi)", kVis, 12, 60, 50, 9},
    {-1, kClassStatic, "Temp O M I", kVis, 12, 74, 50, 9},
    {-1, kClassStatic, "Shocks", kVis, 12, 90, 50, 9},
    {-1, kClassStatic, "Camber", kVis, 12, 106, 50, 9},
    {308, kClassComboBox, "", kCombo | WS_GROUP, 66, 28, 44, 48},
    {303, "SpinControl", "", kTab, 66, 44, 44, 12},
    {331, kClassStatic, "", kVis | SS_RIGHT, 66, 60, 20, 9},
    {335, kClassStatic, "", kVis | SS_RIGHT, 66, 74, 13, 9},
    {339, kClassStatic, "", kVis | SS_RIGHT, 81, 74, 13, 9},
    {343, kClassStatic, "", kVis | SS_RIGHT, 96, 74, 13, 9},
    {312, "SpinControl", "", kTab, 66, 88, 44, 12},
    {316, "SpinControl", "", kTab, 66, 104, 44, 12},
    {309, kClassComboBox, "", kCombo | WS_GROUP, 116, 28, 44, 48},
    {304, "SpinControl", "", kTab, 116, 44, 44, 12},
    {332, kClassStatic, "", kVis | SS_RIGHT, 116, 60, 20, 9},
    {336, kClassStatic, "", kVis | SS_RIGHT, 116, 74, 13, 9},
    {340, kClassStatic, "", kVis | SS_RIGHT, 131, 74, 13, 9},
    {344, kClassStatic, "", kVis | SS_RIGHT, 146, 74, 13, 9},
    {313, "SpinControl", "", kTab, 116, 88, 44, 12},
    {317, "SpinControl", "", kTab, 116, 104, 44, 12},
    {310, kClassComboBox, "", kCombo | WS_GROUP, 166, 28, 44, 48},
    {305, "SpinControl", "", kTab, 166, 44, 44, 12},
    {333, kClassStatic, "", kVis | SS_RIGHT, 166, 60, 20, 9},
    {337, kClassStatic, "", kVis | SS_RIGHT, 166, 74, 13, 9},
    {341, kClassStatic, "", kVis | SS_RIGHT, 181, 74, 13, 9},
    {345, kClassStatic, "", kVis | SS_RIGHT, 196, 74, 13, 9},
    {314, "SpinControl", "", kTab, 166, 88, 44, 12},
    {318, "SpinControl", "", kTab, 166, 104, 44, 12},
    {311, kClassComboBox, "", kCombo | WS_GROUP, 216, 28, 44, 48},
    {306, "SpinControl", "", kTab, 216, 44, 44, 12},
    {334, kClassStatic, "", kVis | SS_RIGHT, 216, 60, 20, 9},
    {338, kClassStatic, "", kVis | SS_RIGHT, 216, 74, 13, 9},
    {342, kClassStatic, "", kVis | SS_RIGHT, 231, 74, 13, 9},
    {346, kClassStatic, "", kVis | SS_RIGHT, 246, 74, 13, 9},
    {315, "SpinControl", "", kTab, 216, 88, 44, 12},
    {319, "SpinControl", "", kTab, 216, 104, 44, 12},
    {-1, kClassButton, "Car", kGroup, 274, 4, 120, 118},
    {-1, kClassStatic, "Stagger (in)", kVis, 280, 18, 56, 9},
    {307, "SpinControl", "", kTab | WS_GROUP, 340, 16, 48, 12},
    {-1, kClassStatic, "Steering Lock", kVis, 280, 34, 56, 9},
    {320, "SpinControl", "", kTab, 340, 32, 48, 12},
    {-1, kClassStatic, "Front Wing", kVis, 280, 50, 56, 9},
    {321, "SpinControl", "", kTab, 340, 48, 48, 12},
    {-1, kClassStatic, "Rear Wing", kVis, 280, 66, 56, 9},
    {322, "SpinControl", "", kTab, 340, 64, 48, 12},
    {-1, kClassStatic, "Fuel (x 100)", kVis, 280, 82, 56, 9},
    {323, "SpinControl", "", kTab, 340, 80, 48, 12},
    {-1, kClassButton, "Gear Ratios", kGroup, 6, 126, 388, 34},
    {324, "SpinControl", "", kTab | WS_GROUP, 12, 140, 56, 12},
    {325, "SpinControl", "", kTab, 76, 140, 56, 12},
    {326, "SpinControl", "", kTab, 140, 140, 56, 12},
    {327, "SpinControl", "", kTab, 204, 140, 56, 12},
    {328, "SpinControl", "", kTab, 268, 140, 56, 12},
    {329, "SpinControl", "", kTab, 332, 140, 56, 12},
    {-1, kClassStatic, "Comment", kVis, 6, 168, 40, 9},
    {330, kClassEdit, "", kTab, 48, 166, 346, 12},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 60, 186, 56, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 132, 186, 56, 14},
    {301, kClassButton, "&Load", kTab, 212, 186, 56, 14},
    {302, kClassButton, "&Save as", kTab, 284, 186, 56, 14},
    {9, kClassButton, "Help", kTab, 356, 186, 56, 14},
    {347, kClassStatic, "", kVis, 400, 8, 170, 152},
};
// The corner columns at 66, 116, 166 and 216 move to 52, 92, 132 and 172, still evenly spaced. The
// ids count across the corners within each row: compound 308-311, cold pressure 303-306, hot
// pressure 331-334, shocks 312-315, camber 316-319. Tab order runs down a corner instead, since
// the rows of the table are listed corner by corner. The three temperature fields of a corner, 13
// wide and 15 apart, become 10 wide and 12 apart, so they do not overlap.
constexpr auto kGarage666 = layout666(kGarage999);

// Select Car Set (22015): the sets, the chosen one's description and its
// read-only mark; Duplicate copies it.
constexpr DialogItem kCarSets[] = {
    {-1, kClassStatic, "Car Set &Name:", kVis, 8, 6, 90, 9},
    {612, kClassListBox, "", kTab | WS_VSCROLL | WS_GROUP, 8, 16, 90, 96},
    {-1, kClassStatic, "Car Set D&escription:", kVis, 106, 6, 150, 9},
    {611, kClassEdit, "", kTab | WS_GROUP, 106, 16, 150, 80},
    {23001, kClassButton, "&Read Only", kCheck | WS_GROUP, 106, 102, 80, 10},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 8, 120, 56, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 72, 120, 56, 14},
    {9190, kClassButton, "&Duplicate", kTab, 136, 120, 56, 14},
    {9, kClassButton, "Help", kTab, 200, 120, 56, 14},
};

// Duplicate (22037): the name of the copy of the current car set.
constexpr DialogItem kDuplicateCarSet[] = {
    {-1, kClassStatic, "&Duplicate current car set as:", kVis, 8, 8, 150, 9},
    {99, kClassEdit, "", kTab, 8, 20, 150, 12},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 8, 40, 46, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 60, 40, 46, 14},
    {9, kClassButton, "Help", kTab, 112, 40, 46, 14},
};

// Driver Information (22009 in layout 999, 22010 in layout 666): the
// player's entry above the other drivers, the car's preview in frame 787
// between the lists and the buttons, the entry's texts and makers below.
constexpr DialogItem kDriverInfo999[] = {
    {-1, kClassStatic, "Player", kVis, 6, 4, 150, 9},
    {11, kClassListBox, "", kTab | WS_GROUP, 6, 14, 150, 14},
    {-1, kClassStatic, "Other Drivers", kVis, 6, 32, 150, 9},
    {601, kClassListBox, "", kTab | WS_VSCROLL, 6, 42, 150, 100},
    {-1, kClassStatic, "Name", kVis, 6, 152, 44, 9},
    {602, kClassEdit, "", kTab, 52, 150, 116, 12},
    {-1, kClassStatic, "Team", kVis, 176, 152, 50, 9},
    {603, kClassEdit, "", kTab, 228, 150, 126, 12},
    {-1, kClassStatic, "Nickname", kVis, 6, 168, 44, 9},
    {604, kClassEdit, "", kTab, 52, 166, 116, 12},
    {-1, kClassStatic, "Hometown", kVis, 176, 168, 50, 9},
    {605, kClassEdit, "", kTab, 228, 166, 126, 12},
    {-1, kClassStatic, "Chassis", kVis, 6, 184, 44, 9},
    {607, kClassComboBox, "", kCombo, 52, 182, 116, 80},
    {-1, kClassStatic, "Tires", kVis, 176, 184, 50, 9},
    {606, kClassComboBox, "", kCombo, 228, 182, 126, 80},
    {-1, kClassStatic, "Engine", kVis, 6, 200, 44, 9},
    {608, kClassComboBox, "", kCombo, 52, 198, 116, 80},
    {116, kClassButton, "&Save Car", kTab | WS_GROUP, 222, 198, 42, 14},
    {115, kClassButton, "&Load Car", kTab, 267, 198, 42, 14},
    {609, kClassButton, "&Pintora", kTab, 312, 198, 42, 14},
    {7898, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 364, 14, 50, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 364, 32, 50, 14},
    {9, kClassButton, "Help", kTab, 364, 50, 50, 14},
    {787, kClassStatic, "", kVis, 160, 14, 198, 114},
};
// The preview frame 787 goes from 160, 14, 198 x 114 to 128, 11, 158 x 91. The row of three small
// buttons at 222, 267 and 312 moves to 177, 213 and 249 with a width of 33, which leaves 3 units
// between them. The button labelled OK has id 7898 in both layouts, not IDOK, so code waiting for
// IDOK would not see it pressed.
constexpr auto kDriverInfo666 = layout666(kDriverInfo999);

// Browse Tracks (22002 in layout 999, 22003 in layout 666): the circuits
// beside frame 632 for the circuit's picture and frame 633 for its panel.
constexpr DialogItem kBrowseTracks999[] = {
    {-1, kClassStatic, "Track Name:", kVis, 6, 4, 90, 9},
    {631, kClassListBox, "", kTab | WS_VSCROLL | WS_GROUP, 6, 14, 90, 178},
    {632, kClassStatic, "", kVis, 102, 6, 220, 106},
    {633, kClassStatic, "", kVis, 102, 116, 220, 76},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 102, 200, 50, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 158, 200, 50, 14},
    {9, kClassButton, "Help", kTab, 214, 200, 50, 14},
};
// Picture frame 632 becomes 81, 4, 176 x 84 and panel frame 633 becomes 81, 92, 176 x 60, still
// flush on both sides with 4 units between them. The list and the panel both end at 192 in the
// larger layout; here the list ends at 11 + 142 = 153 and the panel at 92 + 60 = 152, a difference
// that comes from rounding position and height separately.
constexpr auto kBrowseTracks666 = layout666(kBrowseTracks999);
// Open / Save As of saved games (22036 in layout 999, 22001 in layout 666):
// the file name and the files of the folder, the folder (13) and its
// folders, the file types and drives, and the selected file's description.
constexpr DialogItem kOpenSave999[] = {
    {-1, kClassStatic, "File &Name:", kVis, 6, 6, 90, 9},
    {16, kClassComboBox, "", kTab | CBS_DROPDOWN | WS_VSCROLL | WS_GROUP, 6, 16, 90, 60},
    {19, kClassListBox, "", kTab | WS_VSCROLL, 6, 32, 90, 98},
    {-1, kClassStatic, "&Directories:", kVis, 102, 6, 92, 9},
    {13, kClassStatic, "", kVis, 102, 18, 92, 9},
    {17, kClassListBox, "", kTab | WS_VSCROLL, 102, 32, 92, 98},
    {-1, kClassStatic, "List Files of &Type:", kVis, 6, 136, 90, 9},
    {15, kClassComboBox, "", kCombo, 6, 146, 90, 40},
    {-1, kClassStatic, "Dri&ves:", kVis, 102, 136, 92, 9},
    {14, kClassComboBox, "", kCombo, 102, 146, 92, 60},
    {21, kClassButton, "Description", kGroup, 200, 4, 200, 158},
    {18, kClassEdit, "", kTab | ES_READONLY | WS_VSCROLL, 206, 16, 188, 140},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 408, 6, 50, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 408, 24, 50, 14},
    {9, kClassButton, "Help", kTab, 408, 46, 50, 14},
};
// The description box 18 goes from 206, 16, 188 x 140 to 164, 12, 150 x 112. The buttons move from
// x 408 to 326 and end at 366, within the scaled dialog width of 371. This dialog's id, 22001, is
// also the id of a label in the About box; the two do not clash, because dialogs and controls are
// looked up separately.
constexpr auto kOpenSave666 = layout666(kOpenSave999);
// Multiplayer Race (22017): sponsor or join a race.
constexpr DialogItem kMultiplayer[] = {
    {1032, kClassButton, "&Sponsor a race", kTab | BS_AUTORADIOBUTTON | WS_GROUP, 14, 12, 100, 12},
    {1033, kClassButton, "&Join a race", kTab | BS_AUTORADIOBUTTON, 14, 28, 100, 12},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 8, 52, 50, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 64, 52, 50, 14},
    {9, kClassButton, "Help", kTab, 120, 52, 50, 14},
};
// Connection status (22027): what the connection is doing, and Cancel.
constexpr DialogItem kConnStatus[] = {
    {501, kClassStatic, "", kVis | SS_CENTER, 8, 8, 144, 18},
    {IDCANCEL, kClassButton, "Cancel", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 55, 30, 50, 14},
};
// Online Chat (22026): the message typed, Send, the transcript.
constexpr DialogItem kChat[] = {
    {-1, kClassStatic, "&Message:", kVis, 6, 4, 60, 9},
    {701, kClassEdit, "", kTab | WS_VSCROLL | WS_GROUP, 6, 14, 200, 28},
    {704, kClassButton, "&Send", kTab | WS_GROUP, 212, 14, 44, 14},
    {-1, kClassStatic, "&Transcript:", kVis, 6, 48, 60, 9},
    {702, kClassEdit, "", kTab | WS_VSCROLL | ES_READONLY | WS_GROUP, 6, 58, 250, 110},
};

// Communication Options (22022): the line settings, the method, the number
// to dial and the modem models; labels 1012 and 1018 are hidden with the
// modem controls they name. The network controls are not kept: no
// connection kind that reaches this dialog could fill them.
constexpr DialogItem kCommOptions[] = {
    {-1, kClassStatic, "Connection &for:", kVis, 8, 8, 70, 9},
    {1001, kClassComboBox, "", kCombo | WS_GROUP, 80, 6, 120, 80},
    {-1, kClassStatic, "Connect &via:", kVis, 8, 24, 70, 9},
    {1011, kClassComboBox, "", kCombo, 80, 22, 120, 40},
    {-1, kClassStatic, "&Port:", kVis, 8, 40, 40, 9},
    {681, kClassComboBox, "", kCombo, 50, 38, 50, 70},
    {-1, kClassStatic, "&Speed:", kVis, 108, 40, 40, 9},
    {1010, kClassComboBox, "", kCombo, 150, 38, 50, 80},
    {-1, kClassStatic, "&Data Bits:", kVis, 8, 56, 40, 9},
    {1009, kClassComboBox, "", kCombo, 50, 54, 50, 70},
    {-1, kClassStatic, "S&top Bits:", kVis, 108, 56, 40, 9},
    {1008, kClassComboBox, "", kCombo, 150, 54, 50, 60},
    {-1, kClassStatic, "Pa&rity:", kVis, 8, 72, 40, 9},
    {1007, kClassComboBox, "", kCombo, 50, 70, 50, 70},
    {-1, kClassStatic, "&Handshake:", kVis, 108, 72, 40, 9},
    {1006, kClassComboBox, "", kCombo, 150, 70, 50, 50},
    {-1, kClassStatic, "&Method:", kVis, 8, 88, 40, 9},
    {1013, kClassComboBox, "", kCombo, 50, 86, 80, 50},
    {1018, kClassStatic, "Ph&one Number:", kVis, 8, 106, 60, 9},
    {1017, kClassEdit, "", kTab | WS_GROUP, 70, 104, 130, 12},
    {1012, kClassStatic, "&Choose a modem:", kVis, 8, 122, 80, 9},
    {1037, kClassListBox, "", kTab | WS_VSCROLL | WS_GROUP, 8, 132, 140, 60},
    {1014, kClassButton, "&Add...", kTab, 154, 132, 46, 14},
    {1015, kClassButton, "&Edit...", kTab, 154, 150, 46, 14},
    {1016, kClassButton, "De&lete", kTab, 154, 168, 46, 14},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 208, 6, 50, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 208, 24, 50, 14},
    {9, kClassButton, "Help", kTab, 208, 42, 50, 14},
};
// Modem Definition (22018): one modem model's command texts.
constexpr DialogItem kModemDefinition[] = {
    {-1, kClassStatic, "&Definition for:", kVis, 8, 8, 60, 9},
    {1023, kClassEdit, "", kTab | WS_GROUP, 70, 6, 130, 12},
    {-1, kClassButton, "Setup:", kGroup, 6, 22, 198, 46},
    {-1, kClassStatic, "&Initialization:", kVis, 12, 34, 56, 9},
    {1022, kClassEdit, "", kTab | WS_GROUP, 70, 32, 128, 12},
    {-1, kClassStatic, "&Suffix:", kVis, 12, 50, 56, 9},
    {678, kClassEdit, "", kTab | WS_GROUP, 70, 48, 128, 12},
    {-1, kClassButton, "Usage:", kGroup, 6, 72, 198, 62},
    {-1, kClassStatic, "Dia&l:", kVis, 12, 84, 56, 9},
    {1021, kClassEdit, "", kTab | WS_GROUP, 70, 82, 128, 12},
    {-1, kClassStatic, "&Answer:", kVis, 12, 100, 56, 9},
    {1019, kClassEdit, "", kTab | WS_GROUP, 70, 98, 128, 12},
    {-1, kClassStatic, "&Hang up:", kVis, 12, 116, 56, 9},
    {1020, kClassEdit, "", kTab | WS_GROUP, 70, 114, 128, 12},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 26, 142, 50, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 82, 142, 50, 14},
    {9, kClassButton, "Help", kTab, 138, 142, 50, 14},
};
// New Connection (22019): the name of a new connection entry.
constexpr DialogItem kPhoneNew[] = {
    {-1, kClassStatic, "&Create a new connection for:", kVis, 8, 8, 150, 9},
    {1004, kClassEdit, "", kTab | WS_GROUP, 8, 20, 150, 12},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 8, 40, 46, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 60, 40, 46, 14},
    {9, kClassButton, "Help", kTab, 112, 40, 46, 14},
};
// Delete Connection (22020): the entry to delete.
constexpr DialogItem kPhoneDelete[] = {
    {-1, kClassStatic, "&Delete connection for:", kVis, 8, 8, 150, 9},
    {1003, kClassListBox, "", kTab | WS_VSCROLL | WS_GROUP, 8, 20, 150, 70},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 8, 96, 46, 14},
    {IDCANCEL, kClassButton, "Cancel", kTab, 60, 96, 46, 14},
    {9, kClassButton, "Help", kTab, 112, 96, 46, 14},
};

// Each row gives id, title, style, position, size and controls. The order is free, since resDialog
// searches by id, but an id must not repeat, because the first match wins. For a scaled dialog the
// size goes through fifths like its controls, so 342 x 208 becomes 273 x 166, while the scaled
// position is written out, 20 as 16. Size and control table have to come from the same layout:
// scaled controls in an unscaled dialog would leave its right and bottom edges empty.
constexpr DialogTemplate kDialogs[] = {
    {5463, "Calibrating joystick %d", kVis, 20, 20, 200, 182, kCalibrate},
    {22006, "Graphics Options", kVis, 20, 20, 342, 208, kGraphics999},
    {22007, "Graphics Options", kVis, 16, 16, fifths(342), fifths(208), kGraphics666},
    {22008, "Advanced Graphics Options", kVis, 30, 20, 250, 190, kAdvGraphics},
    {22004, "Garage", kVis, 10, 10, 576, 206, kGarage999},
    {22005, "Garage", kVis, 8, 8, fifths(576), fifths(206), kGarage666},
    {22009, "Driver Information", kVis, 20, 20, 420, 218, kDriverInfo999},
    {22010, "Driver Information", kVis, 16, 16, fifths(420), fifths(218), kDriverInfo666},
    {22012, "Realism Options", kVis, 20, 20, 288, 202, kRealism999},
    {22013, "Realism Options", kVis, 16, 16, fifths(288), fifths(202), kRealism666},
    {22011, "Sound Mixer", kVis, 20, 20, 276, 180, kSound999},
    {22050, "Sound Mixer", kVis, 16, 16, fifths(276), fifths(180), kSound666},
    {22034, "About ZOLT Zaruzu", kVis, 40, 40, 200, 108, kAbout},
    {22055, "ZOLT Zaruzu Credits", kVis, 16, 16, fifths(252), fifths(182), kCredits666},
    {22056, "ZOLT Zaruzu Credits", kVis, 20, 20, 252, 182, kCredits999},
    {22014, "Set Controls", kVis, 20, 20, 238, 148, kSetControls},
    {22015, "Select Car Set", kVis, 20, 20, 264, 142, kCarSets},
    {22037, "Duplicate ", kVis, 30, 30, 166, 62, kDuplicateCarSet},
    {22016, "Save Settings", kVis, 30, 30, 136, 60, kSaveSetting},
    {22021, "Load Control Settings", kVis, 30, 30, 136, 116, kLoadSettings},
    {22028, "Set Control", kVis, 40, 40, 160, 34, kPromptControl},
    {22031, "Race Results", kVis, 20, 10, 300, 220, kRaceResult999},
    {22051, "Race Results", kVis, 16, 8, fifths(300), fifths(220), kRaceResult666},
    {22032, "Season Race Results", kVis, 20, 10, 300, 220, kRaceResult999},
    {22052, "Season Race Results", kVis, 16, 8, fifths(300), fifths(220), kRaceResult666},
    {22033, "Season Standings", kVis, 20, 10, 300, 220, kSeasonStandings999},
    {22053, "Season Standings", kVis, 16, 8, fifths(300), fifths(220), kSeasonStandings666},
    {22030, "Championship Season Race Schedule", kVis, 20, 20, 312, 174, kSeasonSchedule},
    {22002, "Browse Tracks", kVis, 20, 20, 328, 220, kBrowseTracks999},
    {22003, "Browse Tracks", kVis, 16, 16, fifths(328), fifths(220), kBrowseTracks666},
    {22017, "Multiplayer Race", kVis, 40, 40, 178, 74, kMultiplayer},
    {22026, "ZOLT Zaruzu Online Chat", kVis, 30, 30, 262, 174, kChat},
    {22027, "ZOLT Zaruzu Multiplayer", kVis, 60, 60, 160, 50, kConnStatus},
    {22036, "Open", kVis, 20, 20, 464, 168, kOpenSave999},
    {22001, "Open", kVis, 16, 16, fifths(464), fifths(168), kOpenSave666},
    {22022, "Communication Options", kVis, 30, 20, 266, 198, kCommOptions},
    {22018, "Modem Definition", kVis, 40, 30, 210, 162, kModemDefinition},
    {22019, "New Connection", kVis, 40, 40, 166, 62, kPhoneNew},
    {22020, "Delete Connection", kVis, 40, 40, 166, 118, kPhoneDelete},
};

// The id for layout 999 comes first, the one for layout 666 second. The order is not numeric: the
// credits are 22056 and then 22055, the open dialog 22036 and then 22001. Both ids of a pair need
// a row in kDialogs, or resDialog returns null for that layout. A dialog missing here, such as
// 22008 or 22014, has one template that serves either layout.
constexpr DialogPair kPairs[] = {
    {22006, 22007},
    {22004, 22005},
    {22009, 22010},
    {22012, 22013},
    {22011, 22050},
    {22056, 22055},
    {22031, 22051},
    {22032, 22052},
    {22033, 22053},
    {22002, 22003},
    {22036, 22001},
};

} // namespace

// Finds a template by its exact id and makes no choice of layout: 22006 gives the larger Graphics
// Options even when layout 666 is in use. Callers with a pair go through resDialogForLayout first.
// The result points into the constant table, so it stays valid and must not be freed.
const DialogTemplate* resDialog(int id) {
    // A linear search is enough for a table this short, and it lets the rows stay grouped by
    // subject instead of sorted.
    auto it = std::find_if(std::begin(kDialogs), std::end(kDialogs),
                           [id](const DialogTemplate& d) { return d.id == id; });
    // An unknown id gives null, which the caller has to test before use; the dereference happens
    // only after a match.
    return it == std::end(kDialogs) ? nullptr : &*it;
}

// A view of the whole table, both layouts included, for callers that walk through the dialogs.
// Nothing is copied, and the view stays valid because the table is static. A walk meets a paired
// dialog twice, once under each id.
std::span<const DialogTemplate> resDialogs() {
    return kDialogs;
}

// Lists just the dialogs that exist in two sizes. A caller searching it for an id must be ready to
// find nothing, and then use that id as it is.
std::span<const DialogPair> resDialogPairs() {
    return kPairs;
}

// Turns a pair and a layout number into the id to pass to resDialog. For the pair 22006 and 22007,
// layout 999 gives 22006 and layout 666 gives 22007.
int resDialogForLayout(const DialogPair& pair, int layout) {
    // Only 999 is tested, so any other number, 0 included, selects the smaller layout instead of
    // failing.
    return layout == 999 ? pair.layout999 : pair.layout666;
}
