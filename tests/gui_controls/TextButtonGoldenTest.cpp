// Pictures of text buttons in the light and dark themes: a rounded two-state
// button off and on with its outline, a selected circle, a hovered rectangle
// and a check box off and on. Tolerance: a channel may differ by 2 and 0.5 %
// of the pixels (anti-aliasing), so a missing outline, tick, wrong blend or
// hover overlay fails.
#include "GoldenImage.h"
#include "KelLookAndFeel.h"
#include "KelTextButton.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};
constexpr uint32_t lightPanel = 0xffeceae6, darkPanel = 0xff23262b;
constexpr int sheetWidth = 6 * 64, sheetHeight = 36;

struct Look
{
    int state;
    int kind;
    bool outline;
    bool hovered;
    const char* text;
    int width, height;
};

const Look looks[] = {
    {0, 1, true, false, "Save", 56, 24}, {1, 1, true, false, "Save", 56, 24}, {1, 0, false, false, "A", 24, 24},
    {0, 3, false, true, "Load", 56, 24}, {0, 2, true, false, nullptr, 56, 24}, {1, 2, true, false, nullptr, 56, 24},
};

// Lets the flash finish so the selection shows at its end value.
void settle(KelTextButton& button)
{
    auto& flash = button.painter().flash();
    for (int frame = 0; frame < 100 && flash.active.load(); ++frame)
        flash.advance();
}

std::vector<uint32_t> paintSheet(int theme)
{
    KelLookAndFeelWrapper::getInstance()->mLookAndFeel.setTheme(theme);
    std::vector<uint32_t> pixels(size_t(sheetWidth * sheetHeight));
    const auto info = SkImageInfo::Make(sheetWidth, sheetHeight, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    auto canvas = SkCanvas::MakeRasterDirect(info, pixels.data(), size_t(sheetWidth) * 4);
    canvas->drawColor(theme == 1 ? darkPanel : lightPanel);
    const uint32_t textColour = theme == 1 ? 0xFFFFFFFF : 0xFF202020;
    for (size_t i = 0; i < std::size(looks); ++i)
    {
        const Look& look = looks[i];
        KelTextButton button(int(i), 2);
        button.setBounds(0, 0, look.width, look.height);
        button.setBackgroundKind(look.kind);
        button.setOutline(look.outline);
        button.scaffold->setColour(KelTextButton::outlineOff, 0x80808080u);
        if (look.text != nullptr)
            button.setText(look.text, KelTextStyle(0, textColour, 0, textColour, 0, 13), false);
        button.setSelectedIndex(unsigned(look.state), false);
        if (look.hovered)
            button.mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1, 1}, {},
                                               1.0f, 0, 0, 0, 0, &button, &button, juce::Time(), {1, 1},
                                               juce::Time(), 0, false));
        settle(button);
        canvas->save();
        canvas->translate(float(i * 64 + 4), 6);
        button.painter().paint(canvas.get());
        canvas->restore();
    }
    KelLookAndFeelWrapper::getInstance()->mLookAndFeel.setTheme(0);
    return pixels;
}
} // namespace

class TextButtonGoldens : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // Held for the whole test: the shared look and feel (and its theme) lives only while someone holds it.
    const std::shared_ptr<KelLookAndFeelWrapper> lookAndFeel = KelLookAndFeelWrapper::getInstance();
};

TEST_F(TextButtonGoldens, LightAndDark)
{
    for (int theme : {0, 1})
    {
        const auto pixels = paintSheet(theme);
        EXPECT_MATCHES_GOLDEN(theme == 1 ? "text_buttons_dark" : "text_buttons_light", pixels.data(), sheetWidth,
                              sheetHeight, size_t(sheetWidth) * 4, mrvtest::PixelOrder::BGRA, tolerance);
    }
}
