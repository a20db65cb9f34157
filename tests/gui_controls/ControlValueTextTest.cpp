// The value text a control builds: value, a quarter-size space and the unit
// at 60 % alpha; half alpha for a value the parameter does not allow; the
// typed text with its sign and caret; the accent colour hidden under a modal
// view; the painter's dimming of a disabled control's text.
#include "ControlFixture.h"
#include "GuiTextHelpers.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "TestControlKind.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <vector>

using namespace ParameterIndex;

class ControlValueText : public ControlFixture
{
protected:
    std::unique_ptr<TestControlKind> control(unsigned index, float plain)
    {
        processor.parameter(int(index)).setValueNotifyingHost(plainToNormalised(int(index), plain));
        auto c = makeControl<TestControlKind>(index, TestControlKind::slider(index));
        c->setLanguage(0, 0, true);
        return c;
    }

    static std::vector<std::string> texts(const ControlTextBlock& block)
    {
        std::vector<std::string> t;
        for (const TextData& run : block.runs)
            t.push_back(run.text);
        return t;
    }
    static uint32_t alphaOf(const TextData& run) { return run.style.fillColour >> 24; }
};

TEST_F(ControlValueText, ValueThenQuarterSpaceThenDimmedUnit)
{
    auto gain = control(bassGain, -3);
    const juce::Rectangle<float> bounds = gain->updateValueText();
    const auto& text = gain->painter().staging.text;
    ASSERT_NE(text, nullptr);
    const ControlTextBlock& block = text->first;
    EXPECT_TRUE(block.visible.load());
    EXPECT_FALSE(text->second.visible.load());
    // The unit goes through the symbol font's unit glyphs.
    EXPECT_EQ(texts(block), (std::vector<std::string>{"-3.0", " ", unitToSymbolText("dB", 0).toStdString()}));
    EXPECT_EQ(block.runs[0].style.fillColour, 0xffffffffu);
    EXPECT_FLOAT_EQ(block.runs[1].style.size, 0.25f * block.runs[0].style.size);
    EXPECT_EQ(block.runs[2].style.fontId, 4);
    EXPECT_EQ(alphaOf(block.runs[2]), 153u);
    EXPECT_GT(block.runs[2].bounds.left(), block.runs[0].bounds.right()); // left to right
    EXPECT_FLOAT_EQ(block.width, block.runs[0].bounds.width() + block.runs[1].bounds.width() + block.runs[2].bounds.width());
    EXPECT_GT(bounds.getWidth(), 0.0f);
    EXPECT_EQ(block.justification, 0);

    // A value the parameter excludes is drawn at half alpha.
    processor.parameter(bassGain).mExcludedValues.insert(-3.0f);
    gain->updateValueText();
    const ControlTextBlock& excluded = gain->painter().staging.text->first;
    EXPECT_EQ(alphaOf(excluded.runs[0]), 128u);
    EXPECT_EQ(alphaOf(excluded.runs[2]), 77u);

    EXPECT_EQ(control(postprocessOutputGain, 0)->updateValueText().isEmpty(), false);
}

TEST_F(ControlValueText, TypedTextWithSignAndCaret)
{
    auto frequency = control(bassFreq, 200);
    for (const char c : std::string("a#3"))
        frequency->typeCharacter(juce::juce_wchar(c));
    frequency->updateValueText();
    const ControlTextBlock& block = frequency->painter().staging.text->first;
    ASSERT_EQ(block.runs.size(), 2u); // no unit while typing
    EXPECT_EQ(juce::String::fromUTF8(block.runs[0].text.c_str()), juce::String("A") + juce::String::charToString(0x266F) + "3");
    EXPECT_EQ(block.runs[1].text, "|");

    // The caret blinks: visible for half of its 66-rebuild cycle.
    int visible = 0;
    for (int rebuild = 0; rebuild < 66; ++rebuild)
    {
        frequency->updateValueText();
        visible += alphaOf(frequency->painter().staging.text->first.runs[1]) != 0;
    }
    EXPECT_NEAR(visible, 33, 1);
}

TEST_F(ControlValueText, AccentTextHidesUnderAModalView)
{
    auto frequency = control(lowCutFreq, 100); // a number control in an accent style
    frequency->setLanguage(0, 1, true);
    frequency->updateValueText();
    EXPECT_EQ(frequency->painter().staging.text->first.runs[0].style.fillColour, accentArgb(frequency->traits(), 1));
    frequency->setAccentHidden(true);
    frequency->updateValueText();
    EXPECT_EQ(alphaOf(frequency->painter().staging.text->first.runs[0]), 0u);
}

TEST_F(ControlValueText, PainterDimsADisabledControlsText)
{
    auto frequency = control(lowCutFreq, 100);
    frequency->setSwitchedOff(lowCutOn, true);
    frequency->updateDisabledState();
    frequency->refresh(true);
    frequency->updateValueText();
    std::vector<uint32_t> pixels(size_t(137 * 70));
    auto canvas = SkCanvas::MakeRasterDirect(SkImageInfo::Make(137, 70, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                             pixels.data(), 137 * 4);
    frequency->painter().paint(canvas.get());
    EXPECT_FLOAT_EQ(frequency->painter().staging.text->first.opacity, 0.75f);
}
