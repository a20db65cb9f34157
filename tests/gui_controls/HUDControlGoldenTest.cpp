// Pictures of the HUD on the side column in both themes: the faint rounded panel with its soft
// inner edge, the button's drop-shadowed background and the mode's white
// short name, dim for "Stereo" and bright for the other modes. Tolerance as
// for the text buttons: a channel may differ by 2 and 0.5 % of the pixels.
#include "GoldenImage.h"
#include "KelHUDControl.h"
#include "KelLookAndFeel.h"
#include "ParameterIndex.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ParameterIndex;

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};
// The HUD sits in the side column, dark in both themes.
constexpr uint32_t lightPanel = 0xff3e444e, darkPanel = 0xff161719;
constexpr int width = 46, height = 26;

std::vector<uint32_t> paintHud(float normalised, int theme)
{
    KelLookAndFeelWrapper::getInstance()->mLookAndFeel.setTheme(theme);
    KelHUDControl hud(hudLayout);
    hud.setBounds(498, 130, width, height);
    hud.scaffold->bounds = hud.getLocalBounds();
    hud.loadDrawings(0);
    hud.updateFromParameter(processingMode, normalised);
    KelTextButton& button = *hud.buttons().at(0);
    for (int frame = 0; frame < 100 && button.painter().flash().active.load(); ++frame)
        button.painter().flash().advance();

    std::vector<uint32_t> pixels(size_t(width * height));
    const auto info = SkImageInfo::Make(width, height, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    auto canvas = SkCanvas::MakeRasterDirect(info, pixels.data(), size_t(width) * 4);
    canvas->drawColor(theme == 1 ? darkPanel : lightPanel);
    hud.scaffold->painter.load()->paint(canvas.get());
    button.painter().paint(canvas.get());
    KelLookAndFeelWrapper::getInstance()->mLookAndFeel.setTheme(0);
    return pixels;
}
} // namespace

class HUDControlGoldens : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const std::shared_ptr<KelLookAndFeelWrapper> lookAndFeel = KelLookAndFeelWrapper::getInstance();
};

TEST_F(HUDControlGoldens, StereoDimAndAnotherModeBrightOnBothPanels)
{
    struct Case
    {
        const char* name;
        float normalised;
    };
    for (const Case& c : {Case{"stereo", 0.0f}, Case{"left-only", 0.25f}})
        for (int theme : {0, 1})
        {
            const std::string name = std::string("hud-") + c.name + (theme == 1 ? "-dark" : "-light");
            SCOPED_TRACE(name);
            const auto pixels = paintHud(c.normalised, theme);
            EXPECT_MATCHES_GOLDEN(name, pixels.data(), width, height, size_t(width) * 4, mrvtest::PixelOrder::BGRA,
                                  tolerance);
        }
}
