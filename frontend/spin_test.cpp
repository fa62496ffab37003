/*
 * Drives a spin control inside a listening host with mouse presses and typed keys, then compares
 * its value, its text and the notifications heard. Message boxes are read back from a log. The
 * repeat test sets the clock by hand and calls EvTimer itself, so its steps do not depend on real
 * time.
 */
#include "frontend/spin.h"
#include "frontend/frontend_testing.h"

#include "platform/win/clock.h"
#include "platform/win/msgbox.h"
#include "platform/win/registry.h"
#include "platform/win/strings.h"
#include "resources/strings.h"

#include <QLineEdit>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr int kSpin = 320;

uint32_t manualNow = 0;
uint32_t manualClock() { return manualNow; }

class SpinTest : public ControlTest {
  protected:
    SpinTest() {
        winRegisterStringTable(resStringLookup);
        winResetMessageBoxes();
        spin->MoveWindow(10, 10, 60, 20);
        host.Listen(kSpin, kNotifyChange);
        host.Create();
        edit = spin->findChild<PSpinEdit*>();
        for (SButton* b : spin->findChildren<SButton*>()) (b->GetId() == SpinControl::kUpId ? up : down) = b;
        field = qobject_cast<QLineEdit*>(edit->Inner());
    }
    // The clock and the system root are global, so they are put back here, which happens even when
    // an ASSERT leaves a test early.
    ~SpinTest() override {
        winSetClock(nullptr);
        winSetSystemRoot("");
    }
    // The point lies inside an arrow, which is 12 by 10 in a control of 60 by 20.
    void click(SButton* b) {
        press(b, {5, 4});
        release(b, {5, 4});
    }
    // Must stay above spin: members are initialised in the order declared, and spin takes host as
    // its parent.
    NotifyHost host;
    SpinControl* spin = new SpinControl(&host, kSpin);
    PSpinEdit* edit = nullptr;
    SButton* up = nullptr;
    SButton* down = nullptr;
    QLineEdit* field = nullptr;
};

} // namespace

TEST_F(SpinTest, RangesValuesAndFormats) {
    // The arguments are max, min, value, step. The two refused calls after it must leave the 10 in
    // place.
    EXPECT_TRUE(spin->SetRange(100, 1, 10, 1));
    EXPECT_FALSE(spin->SetRange(10, 10, 10, 1)) << "min + step above max";
    EXPECT_FALSE(spin->SetRange(100, 1, 101, 1));
    EXPECT_EQ(field->text(), "10");
    EXPECT_FALSE(spin->SetValue(0));
    EXPECT_TRUE(spin->SetValue(5));
    EXPECT_DOUBLE_EQ(spin->GetValue(), 5.0000001);
    EXPECT_EQ(static_cast<int>(spin->GetValue()), 5);
    // Eleven characters, one over the limit; the next two are short enough but do not convert a
    // double.
    EXPECT_FALSE(spin->SetFormat("%.0f laps!!"));
    EXPECT_FALSE(spin->SetFormat("%s"));
    EXPECT_FALSE(spin->SetFormat("%d"));
    EXPECT_TRUE(spin->SetFormat("%.2f"));
    EXPECT_EQ(field->text(), "5.00");
    ASSERT_TRUE(spin->SetRange(3.0, -3.0, -0.1, 0.1));
    EXPECT_DOUBLE_EQ(spin->GetValue(), -0.1000001);
    EXPECT_TRUE(host.heard.empty()) << "the program's changes are not notified";
}

TEST_F(SpinTest, ArrowsStepWithinTheRangeAndNotify) {
    // The first click up would give 104 and is clipped to 100. The second changes nothing but
    // still notifies.
    ASSERT_TRUE(spin->SetRange(100, 0, 99, 5));
    struct Step {
        SButton* button;
        double value;
    } steps[] = {{up, 100}, {up, 100}, {down, 95}, {down, 90}};
    size_t n = 0;
    for (const Step& s : steps) {
        click(s.button);
        EXPECT_EQ(static_cast<int>(spin->GetValue()), s.value);
        EXPECT_EQ(host.heard.size(), ++n) << "one step and one notification a click";
    }
    EXPECT_EQ(field->text(), "90");
}

TEST_F(SpinTest, TypingTakesOnlyNumberCharactersAndRefusesOutOfRangeOnLeaving) {
    ASSERT_TRUE(spin->SetRange(31, 1, 10, 1));
    field->setFocus();
    // With the old 10 selected, the first key replaces it instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, "2x5!0");
    EXPECT_EQ(field->text(), "250") << "letters and marks are refused";
    EXPECT_EQ(static_cast<int>(spin->GetValue()), 250) << "taken while typing, checked on leaving";
    EXPECT_FALSE(host.heard.empty());
    EXPECT_FALSE(spin->Validate());
    ASSERT_EQ(winMessageBoxLog().size(), 1u);
    EXPECT_EQ(winMessageBoxLog()[0].text, "Value is invalid. Please enter a value between 1 and 31.");
    EXPECT_EQ(winMessageBoxLog()[0].caption, "Value Invalid");
    EXPECT_EQ(winMessageBoxLog()[0].icon, WinIcon::warning);
    EXPECT_EQ(field->text(), "31");
    EXPECT_EQ(static_cast<int>(spin->GetValue()), 31);

    struct Case {
        const char* typed;
        bool valid;
        int value;
    } cases[] = {
        {"-4", false, 1}, {"12", true, 12},
        {"1-2", false, 1}, // its "1" was taken while typing
        {"", false, 1},
    };
    // The value carries over from case to case. Clearing the field leaves it alone, so the empty
    // case still shows the 1 kept from "1-2".
    for (const Case& c : cases) {
        field->clear();
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(spin->Validate(), c.valid) << c.typed;
        EXPECT_EQ(static_cast<int>(spin->GetValue()), c.value) << c.typed;
    }
    // One message from the 250 above, one from "-4" and one from "1-2".
    EXPECT_EQ(winMessageBoxLog().size(), 3u) << "an empty field fails without a message";
    EXPECT_FALSE(spin->CanClose()) << "an empty field keeps the dialog open";
}

TEST_F(SpinTest, AHeldArrowRepeatsAfterTheKeyboardDelayAtTenStepsASecond) {
    // KeyboardDelay 1: the delay is 253 ms; then a step every 100 ms.
    const auto root = std::filesystem::temp_directory_path() / ("spin-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    std::ofstream(root / "WIN.INI") << "[Windows]\r\nKeyboardDelay=1\r\n";
    winSetSystemRoot(root.string());
    EXPECT_EQ(SButton::RepeatDelay(), 253);
    winSetClock(manualClock);
    ASSERT_TRUE(spin->SetRange(1000, 0, 0, 1));
    // Set before the press, which fixes the end of the delay at 5000 + 253 = 5253.
    manualNow = 5000;
    press(up, {5, 4});
    struct Tick {
        uint32_t at; // ms after the press
        int timer;
        int value;
    } ticks[] = {
        {100, SButton::kDelayTimer, 0},  // too early: waits for the rest
        {253, SButton::kDelayTimer, 0},  // the delay ends: repeating starts
        {352, SButton::kRepeatTimer, 0}, {353, SButton::kRepeatTimer, 1}, {453, SButton::kRepeatTimer, 2},
        {500, SButton::kRepeatTimer, 2}, {853, SButton::kRepeatTimer, 6}, // a late timer catches up
    };
    // At 100 the timer is set again for the remaining 153 ms. Steps then fall due at 353, 453 and
    // so on; at 500 only 47 ms have passed since the last, and at 853 four are due at once, from 2
    // to 6.
    for (const Tick& t : ticks) {
        manualNow = 5000 + t.at;
        up->EvTimer(t.timer);
        EXPECT_EQ(static_cast<int>(spin->GetValue()), t.value) << t.at;
    }
    release(up, {5, 4});
    EXPECT_EQ(static_cast<int>(spin->GetValue()), 7) << "one more step on release";
    // Ten more steps would be due by now if the release had not cleared pressed_.
    manualNow += 1000;
    up->EvTimer(SButton::kRepeatTimer);
    EXPECT_EQ(static_cast<int>(spin->GetValue()), 7) << "released: no more steps";
    std::filesystem::remove_all(root);
}
