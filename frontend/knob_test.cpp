/*
 * Tests the knob inside a host window that records its notifications. The tests cover the ends of
 * the angle range, the direction a drag gives, and the dial rectangle for several client shapes.
 * Each starts from a new fixture, so the angle begins at 0.
 */
#include "frontend/knob.h"
#include "frontend/frontend_testing.h"

#include <cmath>

namespace {

constexpr int kKnob = 700;

class KnobTest : public ControlTest {
  protected:
    KnobTest() {
        // Sized before Create, because set-up takes the centre from the client area: 100 x 80
        // gives (50, 40).
        knob->MoveWindow(10, 10, 100, 80);
        host.Listen(kKnob, kNotifyChange);
        host.Create();
    }
    NotifyHost host;
    // Declared after host, since members are initialised in order and the knob needs its parent.
    KnobControl* knob = new KnobControl(&host, kKnob);
};

} // namespace

TEST_F(KnobTest, AnglesBeyondTheEndsWrapAndOnlyChangesNotify) {
    struct Case {
        double set;
        double shown;
        size_t notifications; // in all, after this step
    } cases[] = {
        {-5, 359, 1}, {360, 0, 2}, {0, 0, 2}, // the same angle again: silent
        {180, 180, 3}, {359, 359, 4}, {359.5, 0, 5}, {std::nan(""), 359, 6},
    };
    // The steps build on each other: whether a value notifies depends on the angle the step before
    // left.
    for (const Case& c : cases) {
        knob->SetAngle(c.set);
        EXPECT_EQ(knob->Angle(), c.shown) << c.set;
        EXPECT_EQ(host.heard.size(), c.notifications) << c.set;
    }
    EXPECT_EQ(host.heard.front(), std::make_pair(kKnob, int(kNotifyChange)));
}

TEST_F(KnobTest, DraggingThePointerAroundTheCentreGivesItsDirection) {
    // Centre (50, 40); a pointer held 30 pixels out. A point level with the
    // centre counts one pixel below it, which tilts the sides by two degrees.
    struct Case {
        QPoint at;
        double angle;
    } cases[] = {
        {{50, 10}, 0}, {{80, 10}, 45}, {{80, 40}, 91.9}, {{50, 70}, 180}, {{20, 40}, 268.1}, {{20, 10}, 315},
    };
    press(knob, {50, 40});
    EXPECT_EQ(knob->Angle(), 0) << "the press itself moves nothing";
    for (const Case& c : cases) {
        drag(knob, c.at);
        EXPECT_NEAR(knob->Angle(), c.angle, 0.05) << c.at.x() << "," << c.at.y();
    }
    release(knob, {20, 10});
    // During a drag this point would give 91.9, so an unchanged 315 shows that the release ended
    // it.
    drag(knob, {80, 40});
    EXPECT_NEAR(knob->Angle(), 315, 0.05) << "after the release moves do nothing";
}

TEST_F(KnobTest, TheDialIsTheGivenShareOfTheShorterSideCentred) {
    struct Case {
        QSize client;
        int percent;
        QRect dial;
    } cases[] = {
        {{100, 60}, 50, QRect(35, 15, 30, 30)}, // margin 15
        {{60, 100}, 50, QRect(15, 35, 30, 30)},
        {{100, 60}, 100, QRect(20, 0, 60, 60)}, // wider than tall: inside the height
        {{80, 80}, 25, QRect(30, 30, 20, 20)},
    };
    for (const Case& c : cases) {
        knob->resize(c.client);
        // Set-up runs again because only it recomputes the centre after a resize. It also sets the
        // dial to 50 percent, so the case's own size has to follow. For 80 x 80 at 25 percent the
        // margin is 40 - 2100 / 200 = 30.
        knob->SetupWindow();
        knob->SetKnobSize(c.percent);
        EXPECT_EQ(knob->DialRect(), c.dial) << c.client.width() << "x" << c.client.height() << " " << c.percent;
    }
}
