// The slider on the real parameters: where the thumb sits for a value (and
// its tilt on horizontal tracks), what a press does on the thumb, on a scale
// tick's band and on the bare track, plain, coarse and fine drags with their
// way back to the press value, and the glide that restarts toward a new
// value; each action reaches the host as one gesture.
#include "ControlFixture.h"
#include "HostGestureSpy.h"
#include "KelSlider.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <cmath>
#include <vector>

using namespace ParameterIndex;

namespace
{
constexpr int command = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;
} // namespace

class SliderTest : public ControlFixture
{
protected:
    std::unique_ptr<KelSlider> slider(unsigned index, float plain)
    {
        processor.parameter(int(index)).setValueNotifyingHost(plainToNormalised(int(index), plain));
        auto s = makeControl<KelSlider>(index, 0, unsigned(parameterSpec(int(index)).controlExtent));
        settle(*s);
        return s;
    }

    // Render frames and editor updates until the glide has ended.
    void settle(KelSlider& s)
    {
        for (int i = 0; i < 30; ++i)
            frame(s);
    }
    void frame(KelSlider& s)
    {
        const int w = int(std::ceil(s.traits().bounds.width)), h = int(std::ceil(s.traits().bounds.height));
        const auto info = SkImageInfo::Make(w, h, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
        std::vector<uint32_t> pixels(size_t(w * h));
        s.painter().paint(SkCanvas::MakeRasterDirect(info, pixels.data(), size_t(w) * 4).get());
        s.setNormalisedValue(processor.parameter(int(s.parameterIndex())).getValue());
        s.refresh(true);
    }

    static juce::Point<float> centreInControl(const KelSlider& s)
    {
        return s.getThumbCentreInParent() - s.getPosition().toFloat();
    }

    static void press(KelControl& c, juce::Point<float> at, int keys = 0)
    {
        c.mouseDown(mouseEvent(c, at, leftButton(keys), 1, 10'000));
    }
    static void drag(KelControl& c, juce::Point<float> to, int keys = 0)
    {
        c.mouseDrag(mouseEvent(c, to, leftButton(keys), 1, 10'020, true));
    }
    static void release(KelControl& c, juce::Point<float> at)
    {
        c.mouseUp(mouseEvent(c, at, {}, 1, 10'050, true));
    }
};

TEST_F(SliderTest, ThumbPlacementAndTilt)
{
    struct Case
    {
        unsigned index;
        float plain;
        juce::Point<float> centre;
        float width;
    };
    // Bass Gain: vertical, value area y 18, height 89, centred on x 35.
    // Bass Freq: horizontal, value area x 25, width 125, centred on y 30.
    const Case cases[] = {
        {bassGain, -15, {35, 107}, 51},
        {bassGain, 15, {35, 18}, 51},
        {bassGain, 0, {35, 62.5f}, 51},
        {bassFreq, 20, {25, 30}, 47},
        {bassFreq, 2000, {150, 30}, 47},
        {masterMix, 0, {36, 62.5f}, 45},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << " at " << c.plain);
        auto s = slider(c.index, c.plain);
        const juce::Point<float> centre = centreInControl(*s);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-3f);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-3f);
        EXPECT_EQ(s->thumbRect().width(), c.width);
        EXPECT_EQ(s->thumbRect().height(), 20.0f);

        const SkMatrix m = s->getThumbTransform(true);
        const float degrees = std::atan2(m.getSkewY(), m.getScaleX()) * 180.0f / float(M_PI);
        EXPECT_NEAR(degrees, parameterSpec(int(c.index)).horizontal ? -44.0f : 0.0f, 1e-3f);
        // The focus ring follows the thumb in the thumb's frame.
        EXPECT_EQ(s->focusData->width, c.width);
        EXPECT_EQ(s->focusData->y, s->thumbRect().y());
        EXPECT_FLOAT_EQ(s->focusData->transform.mat02, m.getTranslateX());
    }
}

TEST_F(SliderTest, TheHitAreaIsTheTiltedThumb)
{
    auto s = slider(bassFreq, 200); // centre x 25 + 125 * n
    const juce::Point<float> c = centreInControl(*s);
    const float a = -44.0f * float(M_PI) / 180.0f;
    struct Case
    {
        juce::Point<float> offset;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, true},
        {{20 * std::cos(a), 20 * std::sin(a)}, true},    // along the tilted thumb
        {{20, 0}, false},                                 // inside an upright thumb only
        {{-20 * std::cos(a), -20 * std::sin(a)}, true},
        {{0, 14}, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.offset.x << ", " << k.offset.y);
        EXPECT_EQ(s->containsValuePoint(c + k.offset), k.inside);
    }
}

TEST_F(SliderTest, PressesOnTheThumbTicksAndTrack)
{
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        int keys;
        float expected, within;
    };
    // Bass Gain at +12 dB: the thumb spans y 16.9 to 36.9; the 0 dB tick band is 54.5 < y < 70.5.
    const Case cases[] = {
        {"on the thumb nothing changes", {35, 27}, 0, 12, 0},
        {"inside the 0 dB band", {35, 60}, 0, 0, 0},
        {"inside the band, near its edge", {35, 54.6f}, 0, 0, 0},
        {"on the band's edge the track jumps", {35, 54.5f}, 0, 2.7f, 0.3f},
        {"Command skips the bands: a fine jump", {35, 60}, command, 0.8f, 0.05f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto s = slider(bassGain, 12);
        HostGestureSpy spy(processor.parameter(bassGain));
        press(*s, c.at, c.keys);
        release(*s, c.at);
        EXPECT_NEAR(plainOf(bassGain), c.expected, c.within);
        EXPECT_EQ(spy.pattern(), c.within == 0 && c.expected == 12 ? "" : "[v]");
    }
}

TEST_F(SliderTest, PlainAndCoarseDragsFollowTheTravelAndReturnWithIt)
{
    // A track press on Bass Freq jumps, the drag follows, and back at the press point the jump's value returns.
    auto s = slider(bassFreq, 200);
    HostGestureSpy spy(processor.parameter(bassFreq));
    const juce::Point<float> at{40, 30};
    press(*s, at);
    const float jumped = plainOf(bassFreq);
    EXPECT_LT(jumped, 200.0f);
    drag(*s, at + juce::Point<float>(30, 5));
    EXPECT_GT(plainOf(bassFreq), jumped);
    drag(*s, at);
    EXPECT_EQ(plainOf(bassFreq), jumped);
    release(*s, at);
    EXPECT_TRUE(spy.isOneGestureWithValues()) << spy.pattern();

    // Shift drags in coarse steps (3 dB on Bass Gain).
    auto gain = slider(bassGain, 0);
    const juce::Point<float> thumb{35, 62.5f};
    press(*gain, thumb, shift);
    drag(*gain, thumb + juce::Point<float>(0, -20), shift);
    EXPECT_EQ(plainOf(bassGain), 6.0f);
    drag(*gain, thumb + juce::Point<float>(0, 12), shift);
    EXPECT_EQ(plainOf(bassGain), -3.0f);
    release(*gain, thumb);
}

TEST_F(SliderTest, FineDragsMoveWholeStepsWithAtLeastOnePixelEach)
{
    // Bass Gain: a 0.1 dB step spans 0.3 px of 89, so the one-pixel minimum applies.
    auto gain = slider(bassGain, 0);
    HostGestureSpy spy(processor.parameter(bassGain));
    const juce::Point<float> thumb{35, 62}; // whole pixels, as the pointer reports them
    press(*gain, thumb, command);
    drag(*gain, thumb + juce::Point<float>(0, -5), command);
    EXPECT_NEAR(plainOf(bassGain), 0.5f, 1e-4f);
    drag(*gain, thumb + juce::Point<float>(0, -3), command);
    EXPECT_NEAR(plainOf(bassGain), 0.3f, 1e-4f);
    release(*gain, thumb);
    EXPECT_EQ(spy.pattern(), "[vv]");

    // Bass Slope: a 1 % step spans 1.25 px of 125, so it takes more than 1.25 px of travel.
    auto slope = slider(bassSlope, 50);
    const juce::Point<float> centre = centreInControl(*slope);
    press(*slope, centre, command);
    drag(*slope, centre + juce::Point<float>(1, 0), command);
    EXPECT_EQ(plainOf(bassSlope), 50.0f);
    drag(*slope, centre + juce::Point<float>(2, 0), command);
    EXPECT_EQ(plainOf(bassSlope), 51.0f);
    drag(*slope, centre + juce::Point<float>(3, 0), command); // 1 px past the new anchor
    EXPECT_EQ(plainOf(bassSlope), 51.0f);
    drag(*slope, centre + juce::Point<float>(-1, 0), command);
    EXPECT_EQ(plainOf(bassSlope), 49.0f);
    release(*slope, centre);
}

TEST_F(SliderTest, ADragWithoutAPressIsRefused)
{
    auto s = slider(bassGain, 0);
    s->mouseDown(mouseEvent(*s, {35, 62.5f}, leftButton(), 1, 10'000));
    s->mouseUp(mouseEvent(*s, {35, 62.5f}, {}, 1, 10'010));
    // After the release the drag is ignored, not read from a stale anchor.
    drag(*s, {35, 40});
    EXPECT_EQ(plainOf(bassGain), 0.0f);
}

TEST_F(SliderTest, TheGlideRestartsTowardANewValueFromWhereTheThumbIs)
{
    auto s = slider(bassGain, -15);
    processor.parameter(bassGain).setValueNotifyingHost(plainToNormalised(bassGain, 15));
    tick(*s);
    s->refresh(true);
    frame(*s);
    const float midway = s->thumbRect().centerY();
    EXPECT_LT(midway, 107.0f);
    EXPECT_GT(midway, 18.0f);

    processor.parameter(bassGain).setValueNotifyingHost(plainToNormalised(bassGain, 0));
    frame(*s);
    const float turned = s->thumbRect().centerY();
    EXPECT_GT(turned, midway) << "heads down toward 62.5 from where it was";
    EXPECT_LT(turned, 62.5f);
    settle(*s);
    EXPECT_NEAR(s->thumbRect().centerY(), 62.5f, 1e-4f);
}
