// Pictures of the slider thumb on both panels: the upright thumb of a
// vertical track, the thumb of a horizontal track tilted by -44 degrees with
// its text, and a value text wider than the thumb set smaller to fit inside
// it, sign included. Tolerance as for the other control pictures.
#include "ControlFixture.h"
#include "ControlPicture.h"
#include "GoldenImage.h"
#include "KelSlider.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"
#include "TextBlockDrawing.h"

using namespace ParameterIndex;

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};
constexpr uint32_t lightPanel = 0xffeceae6, darkPanel = 0xff23262b;
} // namespace

class SliderGoldens : public ControlFixture
{
protected:
    std::unique_ptr<KelSlider> slider(unsigned index, float plain, int theme)
    {
        processor.parameter(int(index)).setValueNotifyingHost(plainToNormalised(int(index), plain));
        auto s = makeControl<KelSlider>(index, 0, unsigned(parameterSpec(int(index)).controlExtent));
        s->setLanguage(0, theme, true);
        s->refresh(true);
        return s;
    }

    void expectGolden(const char* name, KelSlider& s, int theme)
    {
        const mrvtest::ControlPicture p = mrvtest::paintSettled(s).over(theme == 1 ? darkPanel : lightPanel);
        EXPECT_MATCHES_GOLDEN(name, p.pixels.data(), p.width, p.height, size_t(p.width) * 4,
                              mrvtest::PixelOrder::BGRA, tolerance);
    }

    float textWidth(KelSlider& s)
    {
        mrvtest::paintSettled(s);
        const auto& text = s.painter().staging.text;
        return text == nullptr ? 0.0f : textBlockInk(text->first).width();
    }
};

TEST_F(SliderGoldens, UprightAndTiltedThumbsInLightAndDark)
{
    expectGolden("slider-bassgain-light", *slider(bassGain, 4.5f, 0), 0);
    expectGolden("slider-bassgain-dark", *slider(bassGain, 4.5f, 1), 1);
    expectGolden("slider-bassfreq-light", *slider(bassFreq, 200, 0), 0);
    expectGolden("slider-bassfreq-dark", *slider(bassFreq, 200, 1), 1);
}

// The value text's ink in an upright thumb: the first and last columns inside
// the thumb's body holding a light pixel (the value is white on the accent,
// its unit white at 60 %).
static std::pair<int, int> inkColumns(const mrvtest::ControlPicture& p, const SkRect& thumb, float left)
{
    int first = p.width, last = -1;
    for (int y = int(thumb.top()) + 4; y < int(thumb.bottom()) - 4; ++y)
        for (int x = int(left) + 1; x < int(left + thumb.width()) - 1; ++x)
        {
            const uint32_t c = p.at(x, y);
            if ((c & 0xff) > 0x98 && (c >> 8 & 0xff) > 0x98 && (c >> 16 & 0xff) > 0x98)
                first = std::min(first, x), last = std::max(last, x);
        }
    return {first, last};
}

TEST_F(SliderGoldens, AWideValueTextIsSetSmallerToFitTheThumb)
{
    auto wide = slider(masterGain, -95.5f, 0);
    EXPECT_GT(textWidth(*wide), wide->thumbRect().width()) << "the picture must show a fitted text";
    expectGolden("slider-mastergain-fitted", *wide, 0);

    // Every value reads whole, minus sign included: the ink of a text wider
    // than the thumb lies inside the thumb and spans nearly all of it.
    struct Case
    {
        unsigned index;
        float plain;
    };
    for (const Case c : {Case{bassGain, -15.0f}, Case{masterGain, -95.5f}})
    {
        SCOPED_TRACE(testing::Message() << c.index << " at " << c.plain);
        auto s = slider(c.index, c.plain, 0);
        const float width = s->thumbRect().width();
        ASSERT_GT(textWidth(*s), width);
        const float left = s->traits().valueArea.x + s->traits().valueArea.width / 2 - width / 2;
        const auto [first, last] = inkColumns(mrvtest::paintSettled(*s), s->thumbRect(), left);
        EXPECT_GT(first, left + 1) << "the text reaches the thumb's left edge: its start is cut off";
        EXPECT_LT(last, left + width - 1);
        EXPECT_GE(last - first + 1, width - 7) << "the fitted text is no smaller than it must be";
    }
}
