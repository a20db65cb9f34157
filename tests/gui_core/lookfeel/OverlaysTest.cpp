/*
 * Pins down the focus outline and the tooltip's mouse area by their numbers: path bounds, dash
 * lengths, pixels and flags. The tests build a record with ring() and hand it to the path
 * function, the painter or the parent. The painter steps its phase with each visible paint, while
 * the parent's refresh decides from the published record, the focusChanged flag and its force
 * argument whether the scaffold becomes dirty. Tests that create components declare the JUCE
 * initialiser first, so that it outlives them.
 */
#include "BgraRaster.h"
#include "KelFocusRing.h"
#include "KelLookAndFeel.h"
#include "KelTooltipWindow.h"

#include "core/SkCanvas.h"
#include "core/SkPathMeasure.h"
#include "core/SkSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Raster = mrvtest::BgraRaster;

// The target is 100 by 20 with its corner at the origin, so expected bounds can be read straight
// off the margin of 3. Colour entry 3 must be non-zero for the pixel tests to find any ink.
KelFocusRing::Data ring(int shape)
{
    KelFocusRing::Data d;
    d.visible = true;
    d.shape = shape;
    d.width = 100;
    d.height = 20;
    d.margin = 3;
    d.cornerRadius = 4;
    d.colour[0] = 1;
    d.colour[3] = 1;
    return d;
}

TEST(FocusRingGeometry, EachShapeOutlinesTheTargetAtItsMargin)
{
    const SkPath rounded = focusRingPath(ring(0));
    EXPECT_EQ(rounded.getBounds(), SkRect::MakeLTRB(-3, -3, 103, 23));
    SkPathMeasure roundedMeasure(rounded, false, 1);
    // Four straight sides of 98 and 18 (corner radius 4 at margin 3 … plus the
    // margin: radius 7) and four quarter circles of radius 7.
    const float expected = 2 * (106 - 14) + 2 * (26 - 14) + 2 * float(M_PI) * 7;
    EXPECT_NEAR(roundedMeasure.getLength(), expected, 0.5f);

    // Shape 2 grows by the margin at the top, right and bottom only; its left ends stay at x = 0.
    const SkPath bracket = focusRingPath(ring(2));
    EXPECT_EQ(bracket.getBounds(), SkRect::MakeLTRB(0, -3, 103, 23));
    SkPoint last;
    ASSERT_TRUE(bracket.getLastPt(&last));
    EXPECT_EQ(last, SkPoint::Make(0, 23)); // open on the left

    // Shape 3 is two separate contours, each 103 long: the target's width plus the margin on the
    // right. The lower bound is 25, which is 5 below the target and not the margin of 3.
    const SkPath lines = focusRingPath(ring(3));
    EXPECT_EQ(lines.getBounds(), SkRect::MakeLTRB(0, -3, 103, 25));
    SkPathMeasure first(lines, false, 1);
    EXPECT_FLOAT_EQ(first.getLength(), 103);
    EXPECT_TRUE(first.nextContour());
    EXPECT_FLOAT_EQ(first.getLength(), 103);

    // Shape 9 ignores the margin: a single line between opposite corners of the target.
    const SkPath diagonal = focusRingPath(ring(9));
    EXPECT_EQ(diagonal.getBounds(), SkRect::MakeLTRB(0, 0, 100, 20));
    EXPECT_EQ(diagonal.countVerbs(), 2); // move and line, not closed
}

TEST(FocusRingGeometry, DashesAreStretchedToAWholeNumberOfPeriods)
{
    // 100 / 7 is 14.29 periods, rounded to 14. Those cover 98, so dash and gap are both stretched
    // by 100 / 98: 4 becomes 4.0816 and 3 becomes 3.0612.
    const FittedDash d = fitDashes(100, 4, 3);
    EXPECT_EQ(d.count, 14);
    EXPECT_NEAR(d.on, 4.0816f, 1e-4f);
    EXPECT_NEAR(d.off, 3.0612f, 1e-4f);
    EXPECT_NEAR(d.count * (d.on + d.off), 100, 1e-4f);
    // 0.49999997 is added before truncation in single precision, where the
    // sum of an exact half already rounds up: 2.5 periods give 3.
    EXPECT_EQ(fitDashes(17.4f, 4, 3).count, 2);
    EXPECT_EQ(fitDashes(17.5f, 4, 3).count, 3);
    // Under half a period: no whole period fits and the outline stays solid.
    const FittedDash none = fitDashes(3.4f, 4, 3);
    // 3.4 / 7 is 0.486, which rounds to 0, and the stretch then divides by zero. The count has to
    // be looked at before the lengths are used.
    EXPECT_EQ(none.count, 0);
    EXPECT_FALSE(std::isfinite(none.on));
}

TEST(FocusRingPainter, DrawsOnlyAVisibleRecordAndStepsItsPhaseInsideAPeriod)
{
    juce::ScopedJuceInitialiser_GUI juce;
    KelFocusRingParent focusRing;
    KelFocusRingParent::Painter& painter = *focusRing.painter;
    EXPECT_EQ(focusRing.scaffold->painter.load(), focusRing.painter);

    for (int shape : {0, 2, 3, 9})
    {
        painter.data = ring(shape);
        painter.data.visible = false;
        Raster hidden(130, 50);
        painter.paint(hidden.canvas());
        EXPECT_FALSE(hidden.anyInk()) << shape;
        // A hidden record leaves the phase alone, so the first visible paint below starts from 0.
        EXPECT_EQ(painter.phase, 0.0f);
    }

    painter.data = ring(0);
    Raster shown(130, 50);
    painter.paint(shown.canvas());
    // One paint moves the phase back by 1/90 of a period, so 90 paints make a full cycle.
    EXPECT_FLOAT_EQ(painter.phase, -1.0f / 90);
    // The left side of the outline runs at x = 8 − 3 = 5 in the ring's
    // coordinates; nothing is drawn inside the target.
    bool leftSide = false;
    // Several rows are scanned because any single one may fall in a gap between dashes.
    for (int y = 12; y < 30; ++y)
        leftSide |= (shown.at(5, y) >> 24) != 0;
    EXPECT_TRUE(leftSide);
    EXPECT_EQ(shown.at(60, 18), 0u);
    EXPECT_EQ(shown.at(1, 1), 0u);

    float previous = painter.phase;
    // Counting starts at 2 because the paint above was the first; 200 paints pass the wrap twice,
    // near 90 and 180.
    for (int i = 2; i <= 200; ++i)
    {
        Raster frame(130, 50);
        painter.paint(frame.canvas());
        EXPECT_LE(painter.phase, 0.0f);
        EXPECT_GT(painter.phase, -1.0f);
        // At a multiple of 90 the sum lands next to -1, and rounding decides whether it wraps to
        // about 0 or stays just above -1. Only the range is checked there.
        if (i % 90 != 0)
        {
            EXPECT_NEAR(painter.phase, std::fmod(previous - 1.0f / 90, 1.0f), 1e-6f);
        }
        previous = painter.phase;
    }
}

TEST(FocusRingParent, RepaintsWhileFocusedAfterAChangeOrWhenForced)
{
    juce::ScopedJuceInitialiser_GUI juce;
    KelFocusRingParent focusRing;
    bool clicks = true, childClicks = true;
    focusRing.getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks || childClicks || focusRing.getWantsKeyboardFocus());
    focusRing.scaffold->dirty = false;
    EXPECT_FALSE(focusRing.refresh(false));
    EXPECT_FALSE(focusRing.scaffold->dirty);
    EXPECT_TRUE(focusRing.refresh(true));
    EXPECT_TRUE(focusRing.scaffold->dirty);

    focusRing.scaffold->dirty = false;
    // refresh consumes the flag: one change gives one repaint, and the next call finds nothing to
    // do.
    focusRing.focusChanged = true;
    EXPECT_TRUE(focusRing.refresh(false));
    EXPECT_FALSE(focusRing.focusChanged);
    EXPECT_FALSE(focusRing.refresh(false));

    // The record is published with an atomic store, without setting focusChanged. Being visible is
    // enough to repaint on both calls.
    std::atomic_store(&focusRing.currentData, std::make_shared<KelFocusRing::Data>(ring(0)));
    EXPECT_TRUE(focusRing.refresh(false));
    EXPECT_TRUE(focusRing.refresh(false));
}

// Each repaint marches the dashes on, so a focused outline repaints every
// tick while it shows, and one its control hides repaints only on a change.
TEST(FocusRingParent, AnOutlineItsControlHidesRepaintsOnlyOnAChange)
{
    juce::ScopedJuceInitialiser_GUI juce;
    KelFocusRingParent focusRing;
    KelFocusRing::Data hidden = ring(0);
    hidden.visible = false;
    std::atomic_store(&focusRing.currentData, std::make_shared<KelFocusRing::Data>(hidden));
    focusRing.focusChanged = true;
    focusRing.scaffold->dirty = false;
    EXPECT_TRUE(focusRing.refresh(false)) << "the change of target";
    focusRing.scaffold->dirty = false;
    EXPECT_FALSE(focusRing.refresh(false));
    EXPECT_FALSE(focusRing.scaffold->dirty);

    // This edits the published record in place, so neither the pointer nor focusChanged tells of
    // it; refresh has to read visible afresh at each call.
    std::atomic_load(&focusRing.currentData)->visible = true;
    EXPECT_TRUE(focusRing.refresh(false));
    EXPECT_TRUE(focusRing.scaffold->dirty);
}

TEST(TooltipWindow, TheOuterTwelveUnitsLetTheMouseThrough)
{
    juce::ScopedJuceInitialiser_GUI juce;
    KelTooltipWindow window;
    EXPECT_FALSE(window.isOpaque());
    window.setSize(200, 40);
    // At 200 by 40 the inner area is x from 12 to 187 and y from 12 to 27, so 187, 27 is the last
    // point inside and 188 or 28 is already out.
    const struct
    {
        int x, y;
        bool inside;
    } cases[] = {{5, 20, false}, {100, 20, true}, {12, 12, true}, {11, 20, false}, {187, 27, true},
                 {188, 20, false}, {100, 28, false}, {100, 11, false}};
    for (const auto& c : cases)
        EXPECT_EQ(window.hitTest(c.x, c.y), c.inside && window.juce::Component::hitTest(c.x, c.y))
            << c.x << ", " << c.y;
    // Without this, a base class that refused every point would let the expectations above pass
    // with nothing ever hit.
    EXPECT_TRUE(window.juce::Component::hitTest(100, 20));

    // Two borders of 12 need 24 units. At 23 in either direction no inner area is left, so no
    // point may hit.
    for (auto size : {juce::Point<int>(23, 40), juce::Point<int>(200, 23)})
    {
        window.setSize(size.x, size.y);
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                ASSERT_FALSE(window.hitTest(x, y)) << size.toString();
    }
}
} // namespace
