// Pictures of the slider thumb on both panels: the upright thumb of a
// vertical track, the thumb of a horizontal track tilted by -44 degrees with
// its text, and a value text wider than the thumb clipped to the thumb's
// rounded outline. Tolerance as for the other control pictures.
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

TEST_F(SliderGoldens, AWideValueTextIsClippedToTheThumb)
{
    auto wide = slider(masterGain, -95.5f, 0);
    EXPECT_GT(textWidth(*wide), wide->thumbRect().width()) << "the picture must show a clipped text";
    expectGolden("slider-mastergain-clipped", *wide, 0);

    // Nothing of the text is drawn outside the thumb: beside it the picture is the panel alone.
    const mrvtest::ControlPicture p = mrvtest::paintSettled(*wide);
    const SkRect thumb = wide->thumbRect();
    const float cx = wide->traits().valueArea.x + wide->traits().valueArea.width / 2;
    const int y = int(thumb.centerY());
    for (int x : {int(cx + thumb.width() / 2) + 4, int(cx - thumb.width() / 2) - 4})
        EXPECT_LT(p.at(x, y) >> 24, 0x30u) << "x " << x; // at most the faint shadow
}
