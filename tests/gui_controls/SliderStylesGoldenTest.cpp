// Pictures of the slider styles this product's table leaves unused, on both
// panels: on "Bass Freq" with its style replaced, the outlined thumb (a tinted
// body inside an accent outline), the pop-up's small upright thumb and its
// grown form with the value; on the vertical "Bass Gain", the edge-line
// style's value with its line along the value area's edge.
#include "ControlFixture.h"
#include "ControlPicture.h"
#include "GoldenImage.h"
#include "KelSlider.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"

#include <string>

using namespace ParameterIndex;

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};
constexpr uint32_t lightPanel = 0xffeceae6, darkPanel = 0xff23262b;
} // namespace

class SliderStyleGoldens : public ControlFixture
{
protected:
    std::unique_ptr<KelSlider> styled(unsigned index, int style, int theme, bool popUp)
    {
        processor.parameter(int(index)).setValueNotifyingHost(0.6f);
        ControlTraits traits = controlTraits(int(index));
        traits.visualStyle = style;
        // An edge line runs up to the value text, which sits at the far end.
        if (style == KelSlider::edgeLineStyle)
            traits.textJustification = 2;
        auto s = std::make_unique<KelSlider>(&processor.parameter(int(index)), traits, SliderTrack::standAlone,
                                             unsigned(parameterSpec(int(index)).controlExtent));
        const RectSpec& r = traits.bounds;
        s->setBounds(juce::Rectangle<float>(r.x, r.y, r.width, r.height).toNearestInt());
        parent.addAndMakeVisible(*s);
        s->setLanguage(0, theme, true);
        if (popUp)
            s->showPopUp();
        s->refresh(true);
        return s;
    }
};

TEST_F(SliderStyleGoldens, OutlinedPopUpAndEdgeLineInLightAndDark)
{
    struct Case
    {
        const char* name;
        unsigned index;
        int style;
        bool popUp;
    };
    const Case cases[] = {
        {"outlined", bassFreq, KelSlider::outlinedStyle, false},
        {"popup-small", bassFreq, KelSlider::popUpStyle, false},
        {"popup-shown", bassFreq, KelSlider::popUpStyle, true},
        {"edge-line", bassGain, KelSlider::edgeLineStyle, false},
    };
    for (const Case& c : cases)
        for (int theme : {0, 1})
        {
            const std::string name = std::string("slider-style-") + c.name + (theme == 1 ? "-dark" : "-light");
            SCOPED_TRACE(name);
            auto s = styled(c.index, c.style, theme, c.popUp);
            const mrvtest::ControlPicture p = mrvtest::paintSettled(*s).over(theme == 1 ? darkPanel : lightPanel);
            EXPECT_MATCHES_GOLDEN(name, p.pixels.data(), p.width, p.height, size_t(p.width) * 4,
                                  mrvtest::PixelOrder::BGRA, tolerance);
        }
}
