#include "frontend/slide.h"
#include "frontend/frontend_testing.h"

#include <cmath>

namespace {

constexpr int kSlide = 503;

// 200 x 60: the track runs from x 20 to 180, the thumbs from y 16 to 56.
class SlideTest : public ControlTest {
  protected:
    SlideTest() {
        slide->MoveWindow(0, 0, 200, 60);
        for (int code : {kSlideThumbPosition, kSlideThumbTrack, kSlideEndScroll}) host.Listen(kSlide, code);
        host.Create();
    }
    // The pointer 3 pixels inside thumb t from the edge at its value's place.
    QPoint onThumb(int t) const {
        const QRect r = slide->ThumbRect(t);
        return {t == 1 ? r.left() + r.width() - 3 : r.left() + 3, 30};
    }
    std::vector<int> codes() const {
        std::vector<int> c;
        for (const auto& [id, code] : host.heard) c.push_back(code);
        return c;
    }
    NotifyHost host;
    SlideControl* slide = new SlideControl(&host, kSlide);
};

} // namespace

TEST_F(SlideTest, RangeIsRefusedUnlessBothValuesLieInIt) {
    EXPECT_FALSE(slide->SetRange(5, 30, 4, 16, 1, true));
    EXPECT_FALSE(slide->SetRange(5, 30, 12, 31, 1, true));
    ASSERT_TRUE(slide->SetRange(5, 30, 12, 16, 1, true));
    EXPECT_EQ(slide->Value1(), 12);
    EXPECT_EQ(slide->Value2(), 16);
    slide->SetValue(99, 2, false);
    EXPECT_EQ(slide->Value2(), 30) << "clamped to max";
}

TEST_F(SlideTest, DraggingAThumbPushesTheOtherAndTheyNeverCross) {
    ASSERT_TRUE(slide->SetRange(5, 30, 12, 16, 1, true));
    host.heard.clear();
    // Thumb 1 grabbed 3 pixels left of its edge at the value's position.
    press(slide, onThumb(1));
    EXPECT_EQ(codes(), (std::vector<int>{kSlideThumbTrack, kSlideThumbPosition}));
    struct Step {
        int x; // where the thumb's edge is taken
        double v1, v2;
    } steps[] = {
        {64, 12, 16}, {90, 16, 17}, // onto 16: 16 moves on by one step, rounded up
        {91, 16, 18},               // 17's place less than a gap away: pushed, rounded up
        {120, 21, 22}, {180, 29, 30}, // against max: thumb 1 stops a step below
        {300, 29, 30}, {40, 8, 30},
    };
    for (const Step& s : steps) {
        drag(slide, {s.x - 3, 30});
        EXPECT_EQ(slide->Value1(), s.v1) << s.x;
        EXPECT_EQ(slide->Value2(), s.v2) << s.x;
    }
    drag(slide, {180 - 3, 30});
    release(slide, {180 - 3, 30});
    EXPECT_EQ(slide->Value1(), 29);
    EXPECT_EQ(slide->Value2(), 30);
    EXPECT_EQ(codes().back(), kSlideEndScroll);

    // Thumb 2 dragged down to min pushes thumb 1 to min and stays a step above.
    press(slide, onThumb(2));
    drag(slide, {20 + 3, 30});
    EXPECT_EQ(slide->Value1(), 5);
    EXPECT_EQ(slide->Value2(), 6);
    release(slide, {20 + 3, 30});
    EXPECT_EQ(slide->Value1(), 5);
    EXPECT_EQ(slide->Value2(), 6);
}

TEST_F(SlideTest, SweepingEitherThumbKeepsThemApartWithWholeValues) {
    // With a step below 1 two thumbs a step apart may show the same number.
    for (const double step : {1.0, 0.5, 2.5}) {
        const auto apart = [step](double v1, double v2) { return step < 1 ? v1 <= v2 : v1 < v2; };
        ASSERT_TRUE(slide->SetRange(0, 40, 10, 30, step, true));
        for (int t = 1; t <= 2; ++t) {
            press(slide, onThumb(t));
            for (int x = -10; x <= 210; x += 3) {
                drag(slide, {x, 30});
                ASSERT_PRED2(apart, slide->Value1(), slide->Value2()) << step << " thumb " << t << " at " << x;
                ASSERT_LE(slide->ThumbRect(1).right(), slide->ThumbRect(2).left()) << x;
                ASSERT_EQ(std::trunc(slide->Value1()), slide->Value1()) << x;
                ASSERT_EQ(std::trunc(slide->Value2()), slide->Value2()) << x;
            }
            release(slide, {100, 30});
            ASSERT_PRED2(apart, slide->Value1(), slide->Value2()) << step << " thumb " << t;
        }
    }
}

TEST_F(SlideTest, AClickOnTheTrackBesideTheThumbsChangesNothing) {
    ASSERT_TRUE(slide->SetRange(5, 30, 12, 16, 1, true));
    host.heard.clear();
    const QRect before1 = slide->ThumbRect(1), before2 = slide->ThumbRect(2);
    for (QPoint p : {QPoint(150, 30), QPoint(25, 30), QPoint(70, 5)}) {
        press(slide, p);
        drag(slide, p + QPoint(20, 0));
        release(slide, p + QPoint(20, 0));
    }
    EXPECT_TRUE(host.heard.empty());
    EXPECT_EQ(slide->Value1(), 12);
    EXPECT_EQ(slide->Value2(), 16);
    EXPECT_EQ(slide->ThumbRect(1), before1);
    EXPECT_EQ(slide->ThumbRect(2), before2);
}
