// Raster pictures of each element kind, light and dark, at 100 % and 200 %,
// drawn the way the scene prepares an element's canvas: the element's layout
// rectangle scaled to device pixels, the element drawing in layout units.
#include "GoldenImage.h"
#include "MRVFreqResp.h"
#include "MRVIRMeter.h"
#include "MRVLevelMeter.h"
#include "PeakLevels.h"
#include "SharedMeterTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Antialiasing may move an edge by a level or two between library versions.
constexpr mrvtest::Tolerance tolerance{2, 0.002};

struct Picture
{
    Picture(const MRVSketch& element, float scale)
        : width(int(std::ceil(element.spec->width * scale))),
          height(int(std::ceil(element.spec->height * scale))),
          pixels(size_t(width * height * 4), 0),
          surface(SkSurface::MakeRasterDirect(
              SkImageInfo::Make(width, height, kRGBA_8888_SkColorType, kPremul_SkAlphaType), pixels.data(),
              size_t(width) * 4))
    {
        // An opaque backdrop of the theme, so the picture reads as it will on screen.
        surface->getCanvas()->scale(scale, scale);
    }
    void backdrop(bool dark)
    {
        surface->getCanvas()->drawColor(dark ? SkColorSetRGB(0x1E, 0x1F, 0x22) : SkColorSetRGB(0xF4, 0xF4, 0xF2));
    }
    // The sidebar's tile, on which its element always draws its light variant.
    void sidebarTile() { surface->getCanvas()->drawColor(SkColorSetRGB(0x2C, 0x3A, 0x4A)); }
    ::testing::AssertionResult matches(const std::string& name)
    {
        return mrvtest::matchesGolden(name, pixels.data(), width, height, size_t(width) * 4, mrvtest::PixelOrder::RGBA,
                                      tolerance);
    }
    int width, height;
    std::vector<uint8_t> pixels;
    sk_sp<SkSurface> surface;
};

struct Variant
{
    bool dark;
    float scale;
    std::string suffix() const { return std::string(dark ? "_dark" : "_light") + (scale == 1 ? "_100" : "_200"); }
};
const Variant variants[] = {{false, 1}, {true, 1}, {false, 2}, {true, 2}};

// Draws an element over its theme's backdrop and compares it. The panel never
// gives the sidebar element dark mode, so it has one variant per scale.
void expectElement(MRVSketch& element, const std::string& name, const Variant& v)
{
    Picture picture(element, v.scale);
    if (element.inSidebar)
        picture.sidebarTile();
    else
        picture.backdrop(v.dark);
    element.darkMode = v.dark && !element.inSidebar;
    element.redrawAll = true;
    element.drawLayers(picture.surface->getCanvas(), false);
    const std::string suffix = element.inSidebar ? (v.scale == 1 ? "_100" : "_200") : v.suffix();
    EXPECT_TRUE(picture.matches(name + suffix));
}

TEST(ElementGoldenTest, ResponseThumbnailWithGrid)
{
    for (const Variant& v : {variants[0], variants[2]})
    {
        MRVFreqResp curve(4, {10, 24000}, 2.0f);
        curve.showGridLines = true;
        std::vector<float> db(curve.pointCount());
        for (unsigned i = 0; i < curve.pointCount(); ++i)
        {
            // A bass shelf down, a treble lift and an air bump, like a typical setting.
            const float octaves = std::log2(curve.frequencies()[i] / 1000.0f);
            db[i] = -4.5f / (1 + std::exp(2.5f * (octaves + 2.5f))) + 6.0f / (1 + std::exp(-2.0f * (octaves - 2.0f))) +
                    3.0f * std::exp(-std::pow(octaves - 4.0f, 2.0f));
        }
        curve.setCurve(db.data());
        expectElement(curve, "freqresp", v);
    }
}

TEST(ElementGoldenTest, OutputMeterNearClippingAndAnIndicatorBelowTheMiddle)
{
    for (const Variant& v : variants)
    {
        MRVLevelMeter output(3, MRVLevelMeter::monochrome);
        std::vector<float> left(32, 0.0f), right(32, 0.0f);
        left[5] = 0.9f;
        const float* block[] = {left.data(), right.data()};
        SharedMeterTypes::PeakLevels peaks(2);
        peaks.fold(block, 2, 32);
        output.receive(peaks);
        output.smoothing = false;
        output.clipLight = 0.6f;
        output.advance(1.0f / 60);
        expectElement(output, "levelmeter_output", v);

        MRVLevelMeter indicator(0, MRVLevelMeter::monochrome);
        indicator.targetIsNormalised = true;
        indicator.clampLevel = false;
        indicator.smoothing = false;
        indicator.offsetY = 44.5f;
        indicator.thickness = 4;
        indicator.lightLow = indicator.lightHigh = SketchColour::fromSpec(indicator.spec->colour1, 0.8f);
        indicator.darkLow = indicator.darkHigh = SketchColour::fromSpec(indicator.spec->colour2, 0.8f);
        indicator.target = -0.3f;
        indicator.advance(1.0f / 60);
        expectElement(indicator, "levelmeter_indicator", v);
    }
}

TEST(ElementGoldenTest, ImpulseResponseInHq)
{
    for (const Variant& v : variants)
    {
        MRVIRMeter impulse(5);
        SharedMeterTypes::DataArray<double> minimum(64), linear(64);
        const double minimumTaps[] = {0.8, 0.45, -0.2, -0.15, 0.08, 0.05, -0.02};
        minimum.assign(minimumTaps, 7);
        double linearTaps[64] = {};
        for (int k = 0; k < 64; ++k)
            linearTaps[k] = (k == 32 ? 1.0 : std::sin(1.3 * (k - 32)) / (1.3 * (k - 32))) * std::exp(-0.02 * (k - 32) * (k - 32));
        linear.assign(linearTaps, 64);
        impulse.receiveMinimumPhase(minimum);
        impulse.receiveLinearPhase(linear);
        impulse.receiveHqFlag(SharedMeterTypes::DataPoint<bool>(true));
        impulse.advance(1.0f / 60);
        expectElement(impulse, "irmeter", v);
    }
}

TEST(ElementGoldenTest, DimmedElementIsDrawnAtFortyPercent)
{
    MRVFreqResp curve(4, {10, 24000}, 2.0f);
    std::vector<float> db(curve.pointCount(), 3.0f);
    curve.setCurve(db.data());
    curve.setDimmed(true);
    expectElement(curve, "freqresp_dimmed", variants[0]);
}
} // namespace
