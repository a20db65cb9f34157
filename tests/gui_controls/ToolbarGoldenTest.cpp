// Pictures of both toolbars in the light and dark themes, drawn button by
// button at their places: undo available and redo not, the preset name
// upright, A active, the zoom buttons at 100 % (both active) and the
// Preferences menu open, the banner on its dark strip. Tolerance as for the other control pictures.
#include "GoldenImage.h"
#include "KelLookAndFeel.h"
#include "KelToolbar.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"
#include "core/SkPaint.h"
#include "core/SkRect.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};
constexpr uint32_t lightPanel = 0xffeceae6, darkPanel = 0xff23262b;
constexpr int sheetWidth = 490, sheetHeight = 52;

void settle(KelTextButton& button)
{
    auto& flash = button.painter().flash();
    for (int frame = 0; frame < 100 && flash.active.load(); ++frame)
    {
        flash.advance();
        button.refresh(false);
    }
}

void paintToolbar(KelToolbar& toolbar, SkCanvas* canvas, int top)
{
    for (auto& [id, button] : toolbar.buttons)
    {
        settle(*button);
        canvas->save();
        canvas->translate(float(button->getX()), float(top + button->getY()));
        button->painter().paint(canvas);
        canvas->restore();
    }
}
} // namespace

class ToolbarGoldens : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // Held for the whole test: the shared look and feel (and its theme) lives only while someone holds it.
    const std::shared_ptr<KelLookAndFeelWrapper> lookAndFeel = KelLookAndFeelWrapper::getInstance();
};

TEST_F(ToolbarGoldens, LightAndDark)
{
    for (int theme : {0, 1})
    {
        KelLookAndFeelWrapper::getInstance()->mLookAndFeel.setTheme(theme);
        KelMainToolbar main(false);
        KelBannerToolbar banner;
        main.setBounds(0, 352, 490, 30);
        banner.setBounds(0, 382, 490, 22);
        main.setUndoRedoState(true, false);
        main.setPresetModified(false);
        main.setPresetName("Warm Tape", false);
        banner.updateWindowSizeButtons(100, 100, 2000, 552);
        banner.buttons.at(TaskButton::preferences)->setSelectedIndex(1, false);

        std::vector<uint32_t> pixels(size_t(sheetWidth * sheetHeight));
        const auto info = SkImageInfo::Make(sheetWidth, sheetHeight, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
        auto canvas = SkCanvas::MakeRasterDirect(info, pixels.data(), size_t(sheetWidth) * 4);
        canvas->drawColor(theme == 1 ? darkPanel : lightPanel);
        paintToolbar(main, canvas.get(), 0);
        // The banner's white glyphs sit on the window's dark banner strip.
        SkPaint strip;
        strip.setColor(0xff303236);
        canvas->drawRect(SkRect::MakeXYWH(0, 30, sheetWidth, 22), strip);
        paintToolbar(banner, canvas.get(), 30);
        EXPECT_MATCHES_GOLDEN(theme == 1 ? "toolbars_dark" : "toolbars_light", pixels.data(), sheetWidth,
                              sheetHeight, size_t(sheetWidth) * 4, mrvtest::PixelOrder::BGRA, tolerance);
    }
    KelLookAndFeelWrapper::getInstance()->mLookAndFeel.setTheme(0);
}
