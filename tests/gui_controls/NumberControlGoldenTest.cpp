// Pictures of the number field on both panels: the fill bar of "Low Cut Freq"
// empty at the minimum with the largest dot, half full in the middle of the
// range with the smallest dot, its line and dot cut away around the text;
// "High Cut Freq" full at the maximum; and the text-only gain field.
// Tolerance as for the other control pictures. Also: the dot is whole at
// both ends of the range.
#include "ControlFixture.h"
#include "ControlPicture.h"
#include "GoldenImage.h"
#include "KelNumberControl.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"

#include <algorithm>

using namespace ParameterIndex;

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};
constexpr uint32_t lightPanel = 0xffeceae6, darkPanel = 0xff23262b;

// The box around a gain field's white text (the field's well under it is
// dark); right is -1 when there is no text.
struct InkBox
{
    int left, top, right, bottom;
};
InkBox whiteInk(const mrvtest::ControlPicture& p)
{
    InkBox box{p.width, p.height, -1, -1};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if ((p.at(x, y) >> 16 & 0xff) > 0x90)
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    return box;
}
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
        EXPECT_MATCHES_GOLDEN(name, p.pixels.data(), p.width, p.height, size_t(p.width) * 4, mrvtest::PixelOrder::BGRA,
                              tolerance);
    }
};

TEST_F(NumberControlGoldens, FillBarAndTextOnlyInLightAndDark)
{
    expectGolden("number-lowcutfreq-min-light", *field(lowCutFreq, 0, 0), 0);
    expectGolden("number-lowcutfreq-middle-light", *field(lowCutFreq, 0.5f, 0), 0);
    expectGolden("number-lowcutfreq-middle-dark", *field(lowCutFreq, 0.5f, 1), 1);
    expectGolden("number-highcutfreq-max-light", *field(highCutFreq, 1, 0), 0);
    expectGolden("number-highcutfreq-max-dark", *field(highCutFreq, 1, 1), 1);
    expectGolden("number-pregain-light", *field(preprocessInputGain, 0.75f, 0), 0);
    expectGolden("number-pregain-dark", *field(preprocessInputGain, 0.75f, 1), 1);
}

// The dot, largest (8 across) at both ends of the range, keeps its whole
// width inside the field: the field's rounded clip cut it in half on the edge.
TEST_F(NumberControlGoldens, TheDotIsWholeAtBothEndsOfTheRange)
{
    struct Case
    {
        unsigned index;
        float normalised;
    };
    for (const Case& c : {Case{highCutFreq, 1}, Case{highCutFreq, 0}, Case{lowCutFreq, 0}, Case{lowCutSlope, 1}})
    {
        SCOPED_TRACE(testing::Message() << c.index << " at " << c.normalised);
        auto f = field(c.index, c.normalised, 0);
        const mrvtest::ControlPicture p = mrvtest::paintSettled(*f).over(lightPanel);
        const RectSpec& a = f->traits().valueArea;
        // The dot's row through the field's middle, from the dot's end of the field: the run of pixels
        // in the accent's blue (the well is grey, the fill under the dot faint).
        const int row = int(a.y + a.height / 2);
        const int from = c.normalised > 0.5f ? int(a.x + a.width) - 1 : int(a.x);
        const int step = c.normalised > 0.5f ? -1 : 1;
        const auto blue = [&](int x) {
            const uint32_t px = p.at(x, row);
            return int(px & 0xff) - int(px >> 16 & 0xff) > 100;
        };
        int first = -1, last = -1;
        for (int x = from, n = 0; n < 20; x += step, ++n)
            if (blue(x))
            {
                if (first < 0)
                    first = x;
                last = x;
            }
            else if (first >= 0)
                break;
        ASSERT_GE(first, 0) << "no dot near the end";
        EXPECT_GE(std::abs(last - first) + 1, 7) << "the dot shows only part of its 8 units";
        // Nothing of it lies on the field's very edge, where the clip would cut it.
        EXPECT_FALSE(blue(from));
    }
}

// A gain field shows its whole value, sign included: a text wider than the
// field is set smaller toward its right edge instead of losing its left end.
TEST_F(NumberControlGoldens, AGainFieldShowsItsWholeTextSignIncluded)
{
    for (float plain : {30.0f, 15.0f, -30.0f, 0.0f})
    {
        SCOPED_TRACE(plain);
        auto f = field(preprocessInputGain, plainToNormalised(preprocessInputGain, plain), 1);
        const mrvtest::ControlPicture p = mrvtest::paintSettled(*f);
        const RectSpec& a = f->traits().valueArea;
        const auto [left, top, right, bottom] = whiteInk(p);
        ASSERT_GE(right, 0);
        EXPECT_GE(float(left), a.x + 1.5f) << "the text runs into the field's left edge";
        EXPECT_LE(float(right), a.x + a.width - 1.5f);
        // Right-justified: it ends at the field's right margin.
        EXPECT_GE(float(right), a.x + a.width - 5.0f);
    }
}

// A gain field's values all take the size the widest one needs: fitted one by
// one, "+3.0" beside "-1.5" read a size smaller, and a value being dragged
// jumped in size as its digits changed.
TEST_F(NumberControlGoldens, AGainFieldsValuesShareOneSize)
{
    // The height of the white text's ink, in pixels.
    const auto inkHeight = [&](float plain) {
        auto f = field(preprocessInputGain, plainToNormalised(preprocessInputGain, plain), 1);
        const InkBox ink = whiteInk(mrvtest::paintSettled(*f));
        return ink.bottom - ink.top + 1;
    };
    const int widest = inkHeight(-30.0f);
    for (float plain : {3.0f, -1.5f, 0.0f, 30.0f, -12.5f})
    {
        SCOPED_TRACE(plain);
        EXPECT_NEAR(inkHeight(plain), widest, 1);
    }
}
