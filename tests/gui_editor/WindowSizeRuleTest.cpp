/*
 * Pins down the arithmetic between a scale, a window size and a zoom, with tables of cases and no
 * window. windowSizeForScale chooses the size itself from the requested scale, while
 * windowSizeFollowingHost accepts a size the host gave and works out the zoom that fits it. Both
 * start from a layout 404 high and 552 wide, or 722 with the advanced pane, and both depend on the
 * host's width limits. The last test covers the rounding of percentages, including values no int
 * can hold.
 */
#include "WindowSizeRule.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST(WindowSizeRule, SizesForScalesWithinTheHostsLimits)
{
    struct Case
    {
        const char* name;
        WindowSizeRequest request;
        int width, height;
        int zoomPercent;
    };
    // The width is cut to a whole number and the height follows from that width. At 80 % basic,
    // 552 * 0.8 = 441.6 gives 441, then 441 * 404 / 552 = 322.8 gives 322; scaling 404 directly
    // would give 323. The limits apply to the width: for AAX 441 is raised to 453, and the height
    // becomes 331.
    const std::vector<Case> cases{
        {"nominal basic", {1.0f, false, false}, 552, 404, 100},
        {"nominal advanced", {1.0f, true, false}, 722, 404, 100},
        {"120 % basic", {windowScaleForPercent(120), false, false}, 662, 484, 120},
        {"200 % advanced", {windowScaleForPercent(200), true, false}, 1444, 808, 200},
        {"80 % basic", {windowScaleForPercent(80), false, false}, 441, 322, 80},
        {"a tenth: the minimum", {0.1f, false, false}, 100, 73, 18},
        {"zero", {0.0f, false, false}, 100, 73, 18},
        {"negative", {-3.0f, true, false}, 100, 55, 14},
        {"beyond the maximum", {5.0f, false, false}, 2000, 1463, 362},
        {"AAX: 80 % is below its minimum", {windowScaleForPercent(80), false, true}, 453, 331, 82},
        {"AAX: 300 % is above its maximum", {3.0f, true, true}, 1511, 845, 209},
        {"NaN counts as the minimum", {notANumber, false, false}, 100, 73, 18},
        {"AAX NaN", {notANumber, true, true}, 453, 253, 63},
        {"+infinity", {inf, false, false}, 2000, 1463, 362},
        {"-infinity", {-inf, false, false}, 100, 73, 18},
        {"largest float", {std::numeric_limits<float>::max(), true, false}, 2000, 1119, 277},
        {"smallest positive", {std::numeric_limits<float>::denorm_min(), false, false}, 100, 73, 18},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WindowSize size = windowSizeForScale(c.request);
        const int base = c.request.advancedPaneOpen ? 722 : 552;
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        EXPECT_EQ(size.baseWidth, base);
        // The zoom comes from the final whole width, not from the requested scale: 441 / 552 is
        // 0.7989, which is still reported as 80 %.
        EXPECT_FLOAT_EQ(size.zoom, float(c.width) / float(base));
        EXPECT_EQ(size.zoomPercent, c.zoomPercent);
        EXPECT_EQ(size.limits.minimum, c.request.aaxHost ? 453 : 100);
        EXPECT_EQ(size.limits.maximum, c.request.aaxHost ? 1511 : 2000);
    }
}

// A host that resizes the window (or adjusts a size asked for) is followed:
// the whole layout is shown at the largest zoom that fits, within the limits.
TEST(WindowSizeRule, TheZoomFollowsTheSizeAHostGave)
{
    struct Case
    {
        const char* name;
        WindowSizeRequest request;
        int width, height;
        float zoom;
        int zoomPercent;
    };
    // The smaller of the two ratios decides. For 900 x 700 they are 900 / 552 = 1.63 and 700 / 404
    // = 1.73, so the zoom is 1.63 and the requested 200 % no longer counts.
    const std::vector<Case> cases{
        {"200 % adjusted by the host", {windowScaleForPercent(200), false, false}, 900, 700, 900.0f / 552.0f, 163},
        {"one and a half times nominal", {1.0f, false, false}, 828, 606, 1.5f, 150},
        {"three quarters of nominal", {1.0f, false, false}, 414, 303, 0.75f, 75},
        {"advanced pane, one and a half", {1.0f, true, false}, 1083, 606, 1.5f, 150},
        {"AAX advanced nominal", {1.0f, true, true}, 722, 404, 1.0f, 100},
        {"wider than the layout: the height decides", {1.0f, false, false}, 1200, 404, 1.0f, 100},
        {"taller than the layout: the width decides", {1.0f, false, false}, 552, 900, 1.0f, 100},
        {"beyond the maximum width", {1.0f, false, false}, 4000, 3000, 2000.0f / 552.0f, 362},
        {"empty: the minimum, never zero", {1.0f, false, false}, 0, 0, 100.0f / 552.0f, 18},
        {"negative", {1.0f, true, false}, -5, -5, 100.0f / 722.0f, 14},
        {"AAX below its minimum", {1.0f, false, true}, 300, 220, 453.0f / 552.0f, 82},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WindowSize followed = windowSizeFollowingHost(c.request, c.width, c.height);
        // The host's size comes back unchanged, even 0 x 0 or 4000 x 3000; the limits act on the
        // zoom alone. 4000 wide is treated as 2000, giving 2000 / 552, and 0 as 100, giving 100 /
        // 552.
        EXPECT_EQ(followed.width, c.width);
        EXPECT_EQ(followed.height, c.height);
        EXPECT_FLOAT_EQ(followed.zoom, c.zoom);
        EXPECT_EQ(followed.zoomPercent, c.zoomPercent);
        EXPECT_EQ(followed.baseWidth, c.request.advancedPaneOpen ? 722 : 552);
        EXPECT_EQ(followed.limits.minimum, c.request.aaxHost ? 453 : 100);
    }
}

TEST(WindowSizeRule, PercentagesRoundHalfAwayFromZeroJustBelowAHalfDown)
{
    struct Case
    {
        float percent;
        int rounded;
    };
    // Converting a float outside int's range is undefined in C++, so such values must be caught
    // before the cast. Near 2^31 floats lie 128 apart, which makes INT_MAX - 127 the largest one
    // that fits, while INT_MIN is exactly a float. NaN becomes 0.
    const std::vector<Case> cases{
        {99.5f, 100},   {99.4f, 99},     {99.49f, 99},   {120.0f, 120},  {0.0f, 0},
        {-99.5f, -100}, {-99.4f, -99},   {0.4999f, 0},   {-0.4999f, 0},  {1.5f, 2},
        {notANumber, 0},       {inf, INT_MAX - 127}, {-inf, INT_MIN}, {1e20f, INT_MAX - 127}, {-1e20f, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundWindowPercent(c.percent), c.rounded) << c.percent;
}
