// The controls and their options:
//   212 race length %        option 17, equal
//   201, 202, 215            options 11, 12, 51 (driving aids), checked = non-zero
//   205, 206, 203            options 23, 22, 18 (yellow flags, pace lap, breakdowns)
//   213 weather type         option 33: "Variable" 1, "Constant" 0
//   211 temperature (deg)    option 35 = shown x 10
//   208 wind speed (MPH)     option 37 = shown x 10
//   207 wind direction knob  option 36, a binary angle (realismWindShown)
//   209 opponents            option 20 = shown + 1
//   210 strength %           option 16, equal
//   204 car damage           option 21 = the index
// With variable weather the temperature and the wind are disabled.
#include "frontend/realismdlg.h"

#include "frontend/gamehelp.h"
#include "frontend/knob.h"
#include "frontend/spin.h"
#include "platform/ui/controls.h"
#include "resources/dialogs.h"
#include "resources/strings.h"
#include "sim/options.h"
#include "sim/weather.h"

namespace {

enum : int {
    idAutoShift = 201,
    idBrakingAssist = 202,
    idBreakdowns = 203,
    idDamage = 204,
    idYellowFlags = 205,
    idPaceLap = 206,
    idWindDirection = 207,
    idWindSpeed = 208,
    idOpponents = 209,
    idStrength = 210,
    idTemperature = 211,
    idRaceLength = 212,
    idWeatherType = 213,
    idSpinRecovery = 215,
};

struct CheckOption {
    int id;
    int32_t option;
    // Set for the rows that SetupWindow disables when the race conditions are locked; the driving
    // aids have false and stay editable.
    bool raceCondition;
};
constexpr CheckOption kChecks[] = {
    {idAutoShift, 11, false}, {idBrakingAssist, 12, false}, {idSpinRecovery, 51, false},
    {idYellowFlags, 23, true}, {idPaceLap, 18, true},        {idBreakdowns, 22, true},
};

// The list order is the reverse of the option: index 0 is stored as 1 and index 1 as 0, so the
// value has to be translated both ways.
constexpr int kVariable = 0; // combo index of "Variable"; "Constant" is 1
// 2^32 / 360 is about 11930464.7, so the largest binary angle divides to 360 and not to 359.
constexpr uint32_t kDegreeUnits = 11930464; // binary-angle units per degree, rounded down

int32_t opt(int32_t id) { return getOption(0, id); }
void put(int32_t id, int32_t value) { setOption(0, id, value); }

// An id without a string gives an empty text.
QString text(int id) {
    const char* s = resStringLookup(id);
    return s ? QString::fromLatin1(s) : QString();
}

} // namespace

// Mirrors the stored angle, which grows as the knob angle falls. Up to 90 degrees the result is 90
// - d; beyond that 450 - d keeps it from going negative, so 91 shows as 359 and 360 as 90.
int32_t realismWindShown(uint32_t option) {
    const int32_t d = int32_t(option / kDegreeUnits);
    return d > 90 ? 450 - d : 90 - d;
}

// Undoes realismWindShown for knob angles of 0 to 359. b mirrors the angle and e adds a quarter
// turn, wrapped to stay below 360: knob 10 gives b = 350 and e = 350 - 270 = 80. The division
// drops a fraction, so that 80 reads back as 79 and the knob then shows 11.
uint32_t realismWindStored(int32_t knobDegrees) {
    const uint32_t b = knobDegrees == 0 ? 0 : uint32_t(360 - knobDegrees);
    const uint32_t e = b + 90 < 360 ? b + 90 : b - 270;
    // Multiplying before dividing keeps the precision; with e at most 359 the quotient stays below
    // 65536 and fits the upper 16 bits.
    return (e * 32768u / 180u) << 16;
}

bool realismLocked(bool joiner, int32_t phase, bool championship) {
    return joiner || (phase != 0 && phase != 9) || championship;
}

// dialogId must name an existing template, as the result of resDialog is dereferenced at once. The
// controls get their values later, in SetupWindow.
torvaRealismDlg::torvaRealismDlg(TWindow* parent, int dialogId, bool lockRaceConditions)
    : TDialog(parent, *resDialog(dialogId)), locked_(lockRaceConditions) {
    length_ = new SpinControl(this, idRaceLength);
    temperature_ = new SpinControl(this, idTemperature);
    windSpeed_ = new SpinControl(this, idWindSpeed);
    opponents_ = new SpinControl(this, idOpponents);
    strength_ = new SpinControl(this, idStrength);
    windDirection_ = new KnobControl(this, idWindDirection);
    weather_ = new TComboBox(this, idWeatherType);
    damage_ = new TComboBox(this, idDamage);
    // No pointers are kept for the check boxes. The other methods find them by id and cast, which
    // relies on each id in kChecks having been given a TCheckBox here.
    for (const CheckOption& c : kChecks) new TCheckBox(this, c.id);
    BindNotify(idWeatherType, kNotifySelChange, [this] { WeatherChanged(); });
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 22100); });
}

// The lists get their entries before the option values are loaded, since an entry must exist
// before it can be selected. Enabling comes last, once the weather choice is known.
void torvaRealismDlg::SetupWindow() {
    windDirection_->SetKnobSize(uiScreenLayout() == 666 ? 45 : 55);
    length_->SetRange(100, 1, 10, 1);
    temperature_->SetRange(120, 50, 60, 1);
    windSpeed_->SetRange(30, 0, 0, 1);
    opponents_->SetRange(31, 1, 10, 1);
    strength_->SetRange(120, 80, 85, 1);
    for (int i = 0; i < 3; ++i) damage_->AddString(text(idsDamageBase + i));
    weather_->AddString(text(idsWeatherTypeBase));
    weather_->AddString(text(idsWeatherTypeBase + 1));

    length_->SetValue(opt(17));
    // Tenths are dropped: a stored 705 shows as 70, and OK then writes 700.
    temperature_->SetValue(opt(35) / 10);
    windSpeed_->SetValue(opt(37) / 10);
    // The store holds signed values, so angles from 180 degrees up are negative there; the cast to
    // uint32_t restores them before the division.
    windDirection_->SetAngle(realismWindShown(uint32_t(opt(36))));
    opponents_->SetValue(opt(20) - 1);
    strength_->SetValue(opt(16));
    damage_->SetSelIndex(opt(21));
    weather_->SetSelIndex(opt(33) ? kVariable : 1);
    for (const CheckOption& c : kChecks) static_cast<TCheckBox*>(ChildWithId(c.id))->SetCheck(opt(c.option) != 0);

    WeatherChanged();
    if (locked_) {
        for (const CheckOption& c : kChecks)
            if (c.raceCondition) static_cast<TControl*>(ChildWithId(c.id))->EnableWindow(false);
        for (TControl* c : std::initializer_list<TControl*>{damage_, weather_, length_, temperature_, windSpeed_,
                                                            windDirection_, opponents_, strength_})
            c->EnableWindow(false);
    }
}

// Runs once from SetupWindow and again whenever another weather type is picked. The test of
// locked_ keeps the temperature and wind disabled whatever is selected.
void torvaRealismDlg::WeatherChanged() {
    const bool constant = weather_->GetSelIndex() != kVariable && !locked_;
    temperature_->EnableWindow(constant);
    windSpeed_->EnableWindow(constant);
    windDirection_->EnableWindow(constant);
}

// Disabled controls are written back as well, with the value they show. If CanClose refuses,
// nothing is stored and the dialog stays open.
void torvaRealismDlg::CmOk() {
    if (!CanClose()) return;
    put(17, int32_t(length_->GetValue()));
    for (const CheckOption& c : kChecks)
        put(c.option, static_cast<TCheckBox*>(ChildWithId(c.id))->GetCheck() ? 1 : 0);
    const bool variable = weather_->GetSelIndex() == kVariable;
    put(33, variable ? 1 : 0);
    put(35, int32_t(temperature_->GetValue()) * 10);
    put(37, int32_t(windSpeed_->GetValue()) * 10);
    put(36, int32_t(realismWindStored(int32_t(windDirection_->Angle()))));
    put(20, int32_t(opponents_->GetValue()) + 1);
    put(16, int32_t(strength_->GetValue()));
    // A negative index, meaning no selection, is stored as 0.
    put(21, damage_->GetSelIndex() < 0 ? 0 : damage_->GetSelIndex());
    // Has to follow the stores above, because the roll works from the fixed values in the options.
    if (!variable) weatherRoll(0);
    EndDialog(IDOK);
}
