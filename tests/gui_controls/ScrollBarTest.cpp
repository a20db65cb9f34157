// The scroll bar: thumb size and place, when it shows, constraining moves and
// announcing only real ones, paging clicks, thumb drags, wheel steps, and the
// painter's thumb colour with and without hover.
#include "KelScrollBar.h"
#include "ScrollEvents.h"

#include <KelSignals.h>

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using scrolltest::at;
using scrolltest::wheel;

namespace
{
// Records every rangeMoved emission.
struct RangeSpy : KelSignals::Trackable
{
    // Keeps only the start, so the list shows both how many announcements came and where each one
    // left the view.
    void moved(KelScrollBar*, double start) { starts.push_back(start); }
    std::vector<double> starts;
};

// A vertical bar 8 wide and `length` long over a total of 1000 with 100 in view.
struct VerticalBar
{
    explicit VerticalBar(int length = 200)
    {
        bar.setBounds(0, 0, 8, length);
        bar.setRangeMaximum(1000);
        bar.setCurrentRange(0, 100);
        bar.setVisible(true);
        // Connected last, so the calls above are not recorded and each test begins with an empty
        // list.
        bar.rangeMoved.connect(&RangeSpy::moved, &spy);
    }
    // x is 4, the middle of the 8-pixel width; only the place along the bar varies.
    juce::Point<int> along(int y) { return {4, y}; }

    KelScrollBar bar{KelScrollBar::vertical};
    RangeSpy spy;
};
} // namespace

class ScrollBarTest : public ::testing::Test
{
protected:
    // Made anew for each test and destroyed after the test body, so the bars, which are locals of
    // the tests, live entirely within it.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
};

// The start is a share of the travel left over by the thumb. For 450 of 1000 with 100 in view that
// is 450 / 900 of 200 - 20, which gives 90. With 10 in view the plain size would be 2 and is
// raised to 16; the start at 990 is then 990 / 990 of 184. A start taken from the whole length
// would be 198, and the thumb would run past the end.
TEST_F(ScrollBarTest, ThumbSizeAndStartFollowTheRanges)
{
    struct Case
    {
        int length;
        double total, start, visible;
        int thumbStart, thumbSize;
    };
    const Case cases[] = {
        {200, 1000, 0, 100, 0, 20},      // size V x A / T
        {200, 1000, 450, 100, 90, 20},   // start in proportion to the travel left
        {200, 1000, 900, 100, 180, 20},  // at the end the thumb touches the end
        {200, 1000, 0, 10, 0, 16},       // below twice the thickness: enlarged
        {200, 1000, 990, 10, 184, 16},   // the enlarged thumb still reaches the end
        {200, 100, 0, 100, 0, 200},      // everything in view: the whole area
        {200, 0, 0, 0, 0, 200},          // nothing to scroll
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "total " << c.total << " start " << c.start << " visible " << c.visible);
        KelScrollBar bar(KelScrollBar::vertical);
        bar.setBounds(0, 0, 8, c.length);
        // The total goes first because a range is clamped to the total in force when it is set.
        bar.setRangeMaximum(c.total);
        bar.setCurrentRange(c.start, c.start + c.visible);
        EXPECT_EQ(bar.thumbStart(), c.thumbStart);
        EXPECT_EQ(bar.thumbSize(), c.thumbSize);
        // The painter holds its own copy of the geometry, which has to follow the bar. Twice the
        // thickness of 8 is 16, the smallest thumb.
        const auto g = bar.painter().geometry.load();
        EXPECT_EQ(g.thumbStart, c.thumbStart);
        EXPECT_EQ(g.thumbSize, c.thumbSize);
        EXPECT_EQ(g.thumbAreaLength, c.length);
        EXPECT_EQ(g.twiceThickness, 16);
    }
}

// setVisible records a wish, and isVisible tells whether the wish and the need to scroll are both
// there.
TEST_F(ScrollBarTest, ShowsOnlyWhenWantedAndThereIsSomethingToScroll)
{
    KelScrollBar bar(KelScrollBar::horizontal);
    bar.setBounds(0, 0, 200, 8);
    bar.setRangeMaximum(1000);
    bar.setCurrentRange(0, 100);
    EXPECT_FALSE(bar.isVisible()) << "not wanted yet";
    bar.setVisible(true);
    EXPECT_TRUE(bar.isVisible());
    bar.setCurrentRange(0, 1000);
    EXPECT_FALSE(bar.isVisible()) << "all in view";
    bar.setCurrentRange(0, 0);
    EXPECT_FALSE(bar.isVisible()) << "nothing in view";
    // The bar returns without another setVisible(true): hiding for lack of anything to scroll does
    // not cancel the wish.
    bar.setCurrentRange(0, 300);
    EXPECT_TRUE(bar.isVisible());
    bar.setVisible(false);
    EXPECT_FALSE(bar.isVisible());
}

TEST_F(ScrollBarTest, MovesAreConstrainedAndAnnouncedOnlyWhenTheyChangeSomething)
{
    VerticalBar v;
    v.bar.setCurrentRange(950, 1050);
    EXPECT_EQ(v.bar.visibleRange(), juce::Range<double>(900, 1000)) << "clamped at the end, length kept";
    // This repeats the present range, and the next call is clamped to it again, so both stay
    // silent.
    v.bar.setCurrentRange(900, 1000);
    v.bar.setCurrentRange(2000, 2100);
    v.bar.setCurrentRange(-50, 50);
    EXPECT_EQ(v.bar.visibleRange(), juce::Range<double>(0, 100));
    v.bar.setCurrentRange(0, 5000);
    EXPECT_EQ(v.bar.visibleRange(), juce::Range<double>(0, 1000)) << "longer than the total: the whole";
    // The second 0 comes from the change to 0..1000: the start is the same but the length is not,
    // and that counts as a change. Five calls give three announcements.
    EXPECT_EQ(v.spy.starts, (std::vector<double>{900, 0, 0}));

    v.spy.starts.clear();
    v.bar.setCurrentRange(800, 900);
    // The view 800..900 no longer fits under 850 and moves back by 50 with its length kept. That
    // move is announced like any other.
    v.bar.setRangeMaximum(850);
    EXPECT_EQ(v.bar.visibleRange(), juce::Range<double>(750, 850)) << "a shrinking total pushes the view back";
    v.bar.setRangeMaximum(850);
    v.bar.setRangeMaximum(2000);
    EXPECT_EQ(v.bar.visibleRange(), juce::Range<double>(750, 850));
    // Setting 850 again and raising the total to 2000 leave the view where it is, so they add
    // nothing to the list.
    EXPECT_EQ(v.spy.starts, (std::vector<double>{800, 750}));

    // Bad numbers leave everything as it was.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with every number, so clamping alone cannot be relied on to catch it.
    v.bar.setCurrentRange(nan, 10);
    v.bar.setRangeMaximum(std::numeric_limits<double>::infinity());
    EXPECT_EQ(v.bar.visibleRange(), juce::Range<double>(750, 850));
    EXPECT_EQ(v.bar.totalRange(), juce::Range<double>(0, 2000));
}

TEST_F(ScrollBarTest, ClicksBesideTheThumbPageAndTheThumbDrags)
{
    VerticalBar v;
    // 400 of the 900 units that can be scrolled, times 180 pixels of travel, gives 80.
    v.bar.setCurrentRange(400, 500); // thumb at 80..100
    ASSERT_EQ(v.bar.thumbStart(), 80);

    // A page is the length in view, here 100 units, however far from the thumb the click is.
    v.bar.mouseDown(at(v.bar, v.along(10)));
    v.bar.mouseUp(at(v.bar, v.along(10)));
    EXPECT_EQ(v.bar.visibleRange().getStart(), 300) << "before the thumb: one page back";
    // The view starts at 300 now, so the thumb covers 60..80 and this press is at 80. The thumb's
    // end does not belong to it: the press pages instead of grabbing.
    v.bar.mouseDown(at(v.bar, v.along(v.bar.thumbStart() + v.bar.thumbSize())));
    v.bar.mouseUp(at(v.bar, v.along(190)));
    EXPECT_EQ(v.bar.visibleRange().getStart(), 400) << "at the thumb's end: one page on";

    // 180 pixels of travel move 900 units: 5 per pixel.
    v.bar.mouseDown(at(v.bar, v.along(85)));
    v.bar.mouseDrag(at(v.bar, v.along(95)));
    EXPECT_EQ(v.bar.visibleRange().getStart(), 450);
    v.bar.mouseDrag(at(v.bar, v.along(500)));
    EXPECT_EQ(v.bar.visibleRange().getStart(), 900) << "clamped at the end";
    // The view is already at its end, so dragging further must leave this count alone.
    const size_t emitted = v.spy.starts.size();
    v.bar.mouseDrag(at(v.bar, v.along(600)));
    EXPECT_EQ(v.spy.starts.size(), emitted) << "no change, no announcement";
    v.bar.mouseDrag(at(v.bar, v.along(-300)));
    EXPECT_EQ(v.bar.visibleRange().getStart(), 0) << "clamped at the start";
    v.bar.mouseUp(at(v.bar, v.along(-300)));
    // If the drag were still alive, 120 would move the view well away from 0.
    v.bar.mouseDrag(at(v.bar, v.along(120)));
    EXPECT_EQ(v.bar.visibleRange().getStart(), 0) << "released: no drag";
}

TEST_F(ScrollBarTest, ABarTooShortForAThumbPagesButNeverDrags)
{
    // One pixel under the limit of 48. The thumb area then has no length and sits at 47 / 2, cut
    // to 23, which becomes the dividing line: 40 pages on and 2 pages back.
    VerticalBar v(47); // below 2 x 8 + 32
    EXPECT_EQ(v.bar.thumbAreaLength(), 0);
    EXPECT_EQ(v.bar.thumbAreaStart(), 23);
    v.bar.mouseDown(at(v.bar, v.along(40)));
    EXPECT_EQ(v.bar.visibleRange().getStart(), 100);
    // The press at 40 paged, and moving on with the button down neither drags nor pages again.
    v.bar.mouseDrag(at(v.bar, v.along(45)));
    EXPECT_EQ(v.bar.visibleRange().getStart(), 100);
    v.bar.mouseDown(at(v.bar, v.along(2)));
    EXPECT_EQ(v.bar.visibleRange().getStart(), 0);

    // The limit itself is enough: at exactly 48 the thumb area takes the whole length.
    VerticalBar roomy(48);
    EXPECT_EQ(roomy.bar.thumbAreaLength(), 48);
}

TEST_F(ScrollBarTest, WheelMovesBySingleStepsAtLeastOne)
{
    struct Case
    {
        int orientation;
        float dx, dy;
        double start;
    };
    const Case cases[] = {
        {KelScrollBar::vertical, 0, -0.3f, 530},   // 3 steps of 10 down
        {KelScrollBar::vertical, 0, 0.02f, 490},   // a tiny notch is still one step
        {KelScrollBar::vertical, 0, -0.01f, 510},
        {KelScrollBar::vertical, 0.5f, 0, 500},    // the other axis is ignored
        {KelScrollBar::horizontal, -0.5f, 0, 550},
        {KelScrollBar::horizontal, 0, 0.5f, 500},
        {KelScrollBar::vertical, 0, -100.0f, 900}, // clamped at the end
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "orientation " << c.orientation << " dx " << c.dx << " dy " << c.dy);
        KelScrollBar bar(c.orientation);
        // The sides swap with the orientation, so the bar is 200 long and 8 thick either way.
        bar.setBounds(0, 0, c.orientation == KelScrollBar::vertical ? 8 : 200,
                      c.orientation == KelScrollBar::vertical ? 200 : 8);
        bar.setRangeMaximum(1000);
        // The start lies in the middle, which leaves room for steps in both directions.
        bar.setCurrentRange(500, 600);
        bar.setSingleStep(10);
        bar.mouseWheelMove(at(bar, {4, 4}), wheel(c.dx, c.dy));
        EXPECT_NEAR(bar.visibleRange().getStart(), c.start, 1e-4) << "wheel deltas arrive as floats";
    }
}

TEST_F(ScrollBarTest, PainterDrawsTheTrackLineAndTheThumbLighterWhileHovered)
{
    VerticalBar v;
    v.bar.setCurrentRange(450, 550); // thumb 90..110
    const int w = 8, h = 200;
    // Each call paints into a new buffer over opaque white, so a pixel the painter leaves alone
    // reads 0xFFFFFFFF, and nothing remains from the picture before.
    const auto paint = [&] {
        std::vector<uint32_t> pixels(size_t(w * h), 0);
        const auto info = SkImageInfo::Make(w, h, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
        auto canvas = SkCanvas::MakeRasterDirect(info, pixels.data(), size_t(w) * 4);
        canvas->drawColor(0xFFFFFFFF);
        v.bar.scaffold->painter.load()->paint(canvas.get());
        return pixels;
    };
    const uint32_t thumb = v.bar.scaffold->findColour(0x1000400);
    // The pixels are compared with this colour directly. A translucent thumb would mix with the
    // white below it and never match.
    ASSERT_EQ(thumb >> 24, 0xFFu);

    auto pixels = paint();
    // Pixels are indexed as row times width plus column: this is row 100, halfway along the thumb
    // at 90..110, and column 5.
    EXPECT_EQ(pixels[size_t(100 * w + 5)], thumb) << "inside the thumb";
    EXPECT_EQ(pixels[size_t(50 * w + 5)], 0xFFFFFFFFu) << "above the thumb";
    EXPECT_EQ(pixels[size_t(100 * w + 1)], 0xFFFFFFFFu) << "the thumb starts at x 2";
    EXPECT_NE(pixels[size_t(50 * w + 0)], 0xFFFFFFFFu) << "the track line runs down the left edge";

    v.bar.mouseEnter(at(v.bar, {4, 100}));
    pixels = paint();
    uint32_t lighter = 0xFF000000u;
    // Each channel keeps 0.8 of its distance from white, cut to a whole number. A channel of 64 is
    // 191 away, and 255 - 152.8 gives 102.
    for (int shift : {16, 8, 0})
        lighter |= uint32_t(255 - 0.8 * (255 - int((thumb >> shift) & 0xFF))) << shift;
    EXPECT_EQ(pixels[size_t(100 * w + 5)], lighter);
    // x 40 is outside the 8-pixel width. The hover has to end completely, with the exact first
    // colour back.
    v.bar.mouseExit(at(v.bar, {40, 100}));
    EXPECT_EQ(paint()[size_t(100 * w + 5)], thumb);
}
