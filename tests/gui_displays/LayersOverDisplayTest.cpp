// The editor composites, in order, the pane background, the display's
// elements and the controls' layers. These tests lay the three over one
// another in raster, as the frame does, for every element drawn over a
// control's value area, and look at a point of the element's bar away from
// the thumb: the bar must show there and change with the level, and the
// value area must still show its well where no bar is drawn.
#include "ControlFixture.h"
#include "ControlPicture.h"
#include "KelLayoutComponent.h"
#include "KelSlider.h"
#include "MRVLevelMeter.h"
#include "ParameterTable.h"

#include <ProductConstants.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t barColour = 0xff00c000u; // no colour of the drawings
constexpr float frame = 1.0f / 60.0f;

// A premultiplied BGRA frame of the editor's nominal size.
struct Frame
{
    int width = 722, height = 404;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(722 * 404), 0);

    uint32_t at(int x, int y) const { return pixels[size_t(y * width + x)]; }

    // Source over, premultiplied, at (left, top).
    void over(const std::vector<uint32_t>& source, int sourceWidth, int sourceHeight, int left, int top)
    {
        for (int y = 0; y < sourceHeight; ++y)
            for (int x = 0; x < sourceWidth; ++x)
            {
                const uint32_t s = source[size_t(y * sourceWidth + x)];
                uint32_t& d = pixels[size_t((top + y) * width + left + x)];
                const uint32_t inverse = 255 - (s >> 24);
                uint32_t result = 0;
                for (int shift = 0; shift < 32; shift += 8)
                {
                    const uint32_t c = (s >> shift & 0xff) + ((d >> shift & 0xff) * inverse + 127) / 255;
                    result |= std::min(c, 255u) << shift;
                }
                d = result;
            }
    }
};

class LayersOverDisplayTest : public ControlFixture
{
protected:
    // The basic pane background, painted by the framework as the compositor does.
    static Frame paneBackground()
    {
        KelLayoutComponent pane(0, 0, false);
        pane.setBounds(0, 0, 722, 404);
        juce::Image image(juce::Image::ARGB, 722, 404, true, juce::SoftwareImageType());
        {
            juce::Graphics g(image);
            pane.paint(g);
        }
        Frame f;
        const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < f.height; ++y)
            std::memcpy(&f.pixels[size_t(y * f.width)], data.getLinePointer(y), size_t(f.width) * 4);
        return f;
    }

    // One frame: pane, the element's bar at a level (normalised on the control's
    // scale, from the bottom of its value area), then the control on top.
    Frame composite(const DisplayElementSpec& element, float level)
    {
        Frame f = paneBackground();
        MRVLevelMeter meter(element.id, MRVLevelMeter::monochrome);
        meter.targetIsNormalised = true;
        meter.smoothing = false;
        meter.target = level;
        meter.advance(frame);
        const SkRect bar = meter.barRect();
        for (int y = int(std::ceil(bar.top())); y < int(bar.bottom()); ++y)
            for (int x = int(std::ceil(bar.left())); x < int(bar.right()); ++x)
                f.pixels[size_t((int(element.y) + y) * f.width + int(element.x) + x)] = barColour;

        const auto index = unsigned(element.overlayParameter);
        // The thumb at the top of the track, away from the bar's lower part.
        processor.parameter(int(index)).setValueNotifyingHost(1.0f);
        auto slider = makeControl<KelSlider>(index, 0, unsigned(parameterSpec(int(index)).controlExtent));
        slider->setLanguage(0, 0, true);
        slider->refresh(true);
        const mrvtest::ControlPicture control = mrvtest::paintSettled(*slider);
        const RectSpec& r = slider->traits().bounds;
        f.over(control.pixels, control.width, control.height, int(r.x), int(r.y));
        return f;
    }
};
} // namespace

TEST_F(LayersOverDisplayTest, BarsOverControlsShowAboveTheWellAndFollowTheLevel)
{
    int overlays = 0;
    for (const auto& [id, element] : displayElementSpecs)
    {
        if (!element.overlaysControl)
            continue;
        ++overlays;
        SCOPED_TRACE(element.name);
        const RectSpec& area = parameterSpec(element.overlayParameter).innerBounds;
        // The middle of the value area's width, 6 units above its bottom edge.
        const int x = int(element.x + area.x + area.width / 2);
        const int y = int(element.y + area.y + area.height) - 6;

        const uint32_t resting = composite(element, 0.0f).at(x, y);
        const uint32_t low = composite(element, 0.2f).at(x, y);
        const uint32_t shortBar = composite(element, 0.02f).at(x, y);
        EXPECT_EQ(low, barColour) << "the bar is covered by a layer over the display";
        EXPECT_NE(resting, barColour);
        EXPECT_EQ(shortBar, resting) << "a bar below the point leaves the well as it was";

        const uint32_t panel = paneBackground().at(int(element.x) + 2, y);
        EXPECT_NE(resting, panel) << "the value area's well is drawn under the display";
    }
    EXPECT_EQ(overlays, 4);
}
