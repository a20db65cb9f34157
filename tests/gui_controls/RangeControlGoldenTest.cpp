// Pictures of the range control: its own layer (the first parameter's
// background and labels, the translucent band with its edges and the
// connectors to the thumbs), with the band between the thumbs and with the
// thumbs crossed; then as the editor composites it, under the two handles'
// layers, the first thumb above the centre line and the second below it
// (these stand-in parameters' own backgrounds cover the band there).
// Tolerance as for the other control pictures.
#include "ControlFixture.h"
#include "ControlPicture.h"
#include "GoldenImage.h"
#include "KelRangeControl.h"
#include "ParameterIndex.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <string>
#include <vector>

using namespace ParameterIndex;

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};
constexpr uint32_t lightPanel = 0xffeceae6;
constexpr int width = 175, height = 70;
} // namespace

class RangeControlGoldens : public ControlFixture
{
protected:
    std::vector<uint32_t> paintRange(float first, float second, bool withHandles)
    {
        processor.parameter(bassFreq).setValueNotifyingHost(first);
        processor.parameter(bassSlope).setValueNotifyingHost(second);
        KelRangeControl r(&processor.parameter(bassFreq), bassFreq, &processor.parameter(bassSlope), bassSlope);
        r.setBounds(0, 36, width, height);
        parent.addAndMakeVisible(r);
        // Let the thumbs settle on their values, then lay the three layers over the panel.
        for (KelSlider* h : {&r.firstHandle(), &r.secondHandle()})
            mrvtest::paintSettled(*h);
        r.refresh(true);
        std::vector<uint32_t> pixels(size_t(width * height));
        const auto info = SkImageInfo::Make(width, height, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
        auto canvas = SkCanvas::MakeRasterDirect(info, pixels.data(), size_t(width) * 4);
        canvas->drawColor(lightPanel);
        r.painter().paint(canvas.get());
        if (!withHandles)
        {
            parent.removeChildComponent(&r);
            return pixels;
        }
        // Each handle's layer is clipped to its own half, as the compositor does.
        for (KelSlider* h : {&r.firstHandle(), &r.secondHandle()})
        {
            canvas->save();
            canvas->clipRect(SkRect::MakeXYWH(float(h->getX()), float(h->getY()), float(h->getWidth()),
                                              float(h->getHeight())));
            canvas->translate(float(h->getX()), float(h->getY()));
            h->painter().paint(canvas.get());
            canvas->restore();
        }
        parent.removeChildComponent(&r);
        return pixels;
    }
};

TEST_F(RangeControlGoldens, TheBandBetweenTheThumbsAndCrossedThumbs)
{
    struct Case
    {
        const char* name;
        float first, second;
    };
    for (const Case& c : {Case{"range-band-light", 0.25f, 0.75f}, Case{"range-crossed-light", 0.7f, 0.3f}})
    {
        SCOPED_TRACE(c.name);
        const auto pixels = paintRange(c.first, c.second, false);
        EXPECT_MATCHES_GOLDEN(c.name, pixels.data(), width, height, size_t(width) * 4, mrvtest::PixelOrder::BGRA,
                              tolerance);
    }
}

TEST_F(RangeControlGoldens, UnderTheHandlesEachThumbSitsInItsOwnHalf)
{
    const auto pixels = paintRange(0.25f, 0.75f, true);
    EXPECT_MATCHES_GOLDEN("range-with-handles-light", pixels.data(), width, height, size_t(width) * 4,
                          mrvtest::PixelOrder::BGRA, tolerance);
}
