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

// The race result (22031 in layout 999, 22051 in layout 666): the table
// goes where the frame 531 lies, its headings above and the summary below.
constexpr DialogItem kRaceResult999[] = {
    {531, kClassStatic, "", kVis, 10, 40, 280, 110},
    {IDOK, kClassButton, "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, 180, 200, 50, 14},
    {9, kClassButton, "Help", kTab, 240, 200, 50, 14},
};
constexpr auto kRaceResult666 = layout666(kRaceResult999);

constexpr DialogTemplate kDialogs[] = {
    {22012, "Realism Options", kVis, 20, 20, 288, 202, kRealism999},
    {22013, "Realism Options", kVis, 16, 16, fifths(288), fifths(202), kRealism666},
    {22031, "Race Results", kVis, 20, 10, 300, 220, kRaceResult999},
    {22051, "Race Results", kVis, 16, 8, fifths(300), fifths(220), kRaceResult666},
};

constexpr DialogPair kPairs[] = {
    {22012, 22013},
    {22031, 22051},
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
