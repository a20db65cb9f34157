// Pictures of the number field on both panels: the fill bar of "Low Cut Freq"
// empty at the minimum with the largest dot, half full in the middle of the
// range with the smallest dot, its line and dot cut away around the text; and
// the text-only gain field. Tolerance as for the other control pictures.
#include "ControlFixture.h"
#include "ControlPicture.h"
#include "GoldenImage.h"
#include "KelNumberControl.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"

using namespace ParameterIndex;

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};
constexpr uint32_t lightPanel = 0xffeceae6, darkPanel = 0xff23262b;
} // namespace

class NumberControlGoldens : public ControlFixture
{
protected:
    std::unique_ptr<KelNumberControl> field(unsigned index, float normalised, int theme)
    {
        processor.parameter(int(index)).setValueNotifyingHost(normalised);
        auto f = makeControl<KelNumberControl>(index);
        f->setLanguage(0, theme, true);
        f->refresh(true);
        return f;
    }

    void expectGolden(const char* name, KelNumberControl& f, int theme)
    {
        const mrvtest::ControlPicture p = mrvtest::paintSettled(f).over(theme == 1 ? darkPanel : lightPanel);
        EXPECT_MATCHES_GOLDEN(name, p.pixels.data(), p.width, p.height, size_t(p.width) * 4,
                              mrvtest::PixelOrder::BGRA, tolerance);
    }
};

TEST_F(NumberControlGoldens, FillBarAndTextOnlyInLightAndDark)
{
    expectGolden("number-lowcutfreq-min-light", *field(lowCutFreq, 0, 0), 0);
    expectGolden("number-lowcutfreq-middle-light", *field(lowCutFreq, 0.5f, 0), 0);
    expectGolden("number-lowcutfreq-middle-dark", *field(lowCutFreq, 0.5f, 1), 1);
    expectGolden("number-pregain-light", *field(preprocessInputGain, 0.75f, 0), 0);
    expectGolden("number-pregain-dark", *field(preprocessInputGain, 0.75f, 1), 1);
}
