// Dialog templates. Rectangles are dialog units; controls are listed in tab
// order. Static labels have id -1.
#include "resources/dialogs.h"

#include <algorithm>
#include <array>

using namespace ui;

namespace {

constexpr uint32_t kVis = WS_VISIBLE;
constexpr uint32_t kTab = WS_VISIBLE | WS_TABSTOP;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;
constexpr uint32_t kCombo = kTab | CBS_DROPDOWNLIST | WS_VSCROLL;
constexpr uint32_t kGroup = kVis | BS_GROUPBOX;

// The 666 layout of a dialog drawn for the 999 layout: every rectangle at
// four fifths, so that with the larger base units of that layout (10 x 20)
// the dialog covers the pixels the 999 layout covers with 8 x 16.
constexpr int16_t fifths(int16_t v) {
    return static_cast<int16_t>(v * 4 / 5);
}

template <size_t N> constexpr std::array<DialogItem, N> layout666(const DialogItem (&items)[N]) {
    std::array<DialogItem, N> out{};
    for (size_t i = 0; i < N; ++i) {
        out[i] = items[i];
        out[i].x = fifths(items[i].x);
        out[i].y = fifths(items[i].y);
        out[i].cx = fifths(items[i].cx);
        out[i].cy = fifths(items[i].cy);
    }
    return out;
}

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
constexpr auto kRealism666 = layout666(kRealism999);

// Garage (22004 in layout 999, 22005 in layout 666): four corner columns
// (right front, right rear, left rear, left front), then the car's settings.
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
};
constexpr auto kGarage666 = layout666(kGarage999);

constexpr DialogTemplate kDialogs[] = {
    {22004, "Garage", kVis, 10, 10, 400, 206, kGarage999},
    {22005, "Garage", kVis, 8, 8, fifths(400), fifths(206), kGarage666},
    {22012, "Realism Options", kVis, 20, 20, 288, 202, kRealism999},
    {22013, "Realism Options", kVis, 16, 16, fifths(288), fifths(202), kRealism666},
};

constexpr DialogPair kPairs[] = {
    {22004, 22005},
    {22012, 22013},
};

} // namespace

const DialogTemplate* resDialog(int id) {
    auto it = std::find_if(std::begin(kDialogs), std::end(kDialogs),
                           [id](const DialogTemplate& d) { return d.id == id; });
    return it == std::end(kDialogs) ? nullptr : &*it;
}

std::span<const DialogTemplate> resDialogs() {
    return kDialogs;
}

std::span<const DialogPair> resDialogPairs() {
    return kPairs;
}

int resDialogForLayout(const DialogPair& pair, int layout) {
    return layout == 999 ? pair.layout999 : pair.layout666;
}
