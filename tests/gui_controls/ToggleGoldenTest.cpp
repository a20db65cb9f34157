// Pictures of the on/off switch on both panels: the accent knob on the "I"
// bar with a half-strength "O" ring when on; when off, a washed-out knob with
// the ring punched through it so the panel shows. Tolerance as for the other
// control pictures: a channel may differ by 2 and 0.5 % of the pixels may
// differ, so a missing mark, a wrong colour or an unpunched ring fails.
#include "ControlFixture.h"
#include "ControlPicture.h"
#include "GoldenImage.h"
#include "KelToggle.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"

#include <juce_graphics/juce_graphics.h>

using namespace ParameterIndex;

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};
constexpr uint32_t lightPanel = 0xffeceae6, darkPanel = 0xff23262b;

// Un-premultiplied colour of a picture word.
juce::Colour colourOf(uint32_t bgra)
{
    const uint32_t a = bgra >> 24;
    auto channel = [&](int shift) { return uint8_t(a == 0 ? 0 : (bgra >> shift & 0xff) * 255 / a); };
    return juce::Colour(channel(16), channel(8), channel(0), uint8_t(a));
}
} // namespace

class ToggleGoldens : public ControlFixture
{
protected:
    std::unique_ptr<KelToggle> bassSwitch(float plain, int theme)
    {
        processor.parameter(bassOn).setValueNotifyingHost(plainToNormalised(bassOn, plain));
        auto t = makeControl<KelToggle>(bassOn, parameterSpec(bassOn).valueRects);
        t->setLanguage(0, theme, true);
        t->refresh(true);
        return t;
    }

    void expectGolden(const char* name, KelToggle& t, int theme)
    {
        const mrvtest::ControlPicture p = mrvtest::paintSettled(t).over(theme == 1 ? darkPanel : lightPanel);
        EXPECT_MATCHES_GOLDEN(name, p.pixels.data(), p.width, p.height, size_t(p.width) * 4,
                              mrvtest::PixelOrder::BGRA, tolerance);
    }
};

TEST_F(ToggleGoldens, OnAndOffInLightAndDark)
{
    expectGolden("toggle-bass-on-light", *bassSwitch(1, 0), 0);
    expectGolden("toggle-bass-off-light", *bassSwitch(0, 0), 0);
    expectGolden("toggle-bass-on-dark", *bassSwitch(1, 1), 1);
    expectGolden("toggle-bass-off-dark", *bassSwitch(0, 1), 1);
}

TEST_F(ToggleGoldens, TheOffKnobIsWashedOutAndItsRingPunchedThrough)
{
    // The off knob is centred at (10.5, 25) with radius 6.25; the ring has radius 4.25.
    for (int theme : {0, 1})
    {
        SCOPED_TRACE(theme);
        const juce::Colour accent(accentArgb(controlTraits(bassOn), theme));
        const mrvtest::ControlPicture off = mrvtest::paintSettled(*bassSwitch(0, theme));
        const juce::Colour knob = colourOf(off.at(7, 25));
        EXPECT_EQ(knob.getAlpha(), 255);
        EXPECT_LE(knob.getSaturation(), 0.2f * accent.getSaturation() + 0.02f);
        EXPECT_NEAR(knob.getBrightness(), theme == 1 ? 0.25f : 0.8f, 0.01f);
        // On the ring the knob is cleared: little of it is left.
        EXPECT_LT(off.at(14, 24) >> 24, 160u);

        const mrvtest::ControlPicture on = mrvtest::paintSettled(*bassSwitch(1, theme));
        // The on knob is the opaque accent.
        EXPECT_EQ(colourOf(on.at(7, 12)).getARGB(), accent.getARGB());
    }
}
