// Pictures of the text editor in the light and dark themes: a focused field
// with a selection, an unfocused empty field with its placeholder and a
// focused password field with its caret, on the colours the preset dialogs
// give them. Tolerance: a channel may differ by 2 and 0.5 % of the pixels
// (anti-aliasing), so a lost selection, caret, outline or shadow fails.
// Also the caret's blink, read from the pixels.
#include "GoldenImage.h"
#include "KelLookAndFeel.h"
#include "KelTextEditor.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};
constexpr uint32_t lightPanel = 0xffeceae6, darkPanel = 0xff23262b;
constexpr int fieldWidth = 192, fieldHeight = 26, rowHeight = 34, sheetWidth = 208, sheetHeight = 3 * rowHeight;
// The dialogs' field background and placeholder colours.
constexpr int dialogFieldColourId = 0x3000002, dialogPlaceholderColourId = 0x3000004;

std::unique_ptr<KelTextEditor> dialogField(const juce::String& text)
{
    auto field = std::make_unique<KelTextEditor>();
    field->setBounds(0, 0, fieldWidth, fieldHeight);
    field->scaffold->setColour(KelTextEditor::backgroundColourId, field->scaffold->findColour(dialogFieldColourId));
    field->setTextStyle(KelTextStyle(0, 0xffffffffu, 0, 0xff111111u, 0, 18));
    field->setText(text);
    return field;
}

std::vector<uint32_t> paintSheet(int theme)
{
    KelLookAndFeelWrapper::getInstance()->mLookAndFeel.setTheme(theme);
    std::vector<std::unique_ptr<KelTextEditor>> fields;
    fields.push_back(dialogField("Warm vocal chain"));
    fields.back()->setHighlightedRegion({5, 10});
    fields.back()->scaffold->focusState = 1;
    fields.push_back(dialogField(""));
    fields.back()->setPlaceholder("Preset Name", fields.back()->scaffold->findColour(dialogPlaceholderColourId));
    fields.push_back(dialogField("secret"));
    fields.back()->setPasswordMode(true);
    fields.back()->moveCaretTo(6, false);
    fields.back()->scaffold->focusState = 1;

    std::vector<uint32_t> pixels(size_t(sheetWidth * sheetHeight));
    const auto info = SkImageInfo::Make(sheetWidth, sheetHeight, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    auto canvas = SkCanvas::MakeRasterDirect(info, pixels.data(), size_t(sheetWidth) * 4);
    canvas->drawColor(theme == 1 ? darkPanel : lightPanel);
    for (size_t i = 0; i < fields.size(); ++i)
    {
        fields[i]->refresh(true);
        canvas->save();
        canvas->translate(8, float(int(i) * rowHeight + 4));
        fields[i]->painter().paint(canvas.get());
        canvas->restore();
    }
    KelLookAndFeelWrapper::getInstance()->mLookAndFeel.setTheme(0);
    return pixels;
}
} // namespace

class TextEditorGoldens : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // Held for the whole test: the shared look and feel (and its theme) lives only while someone holds it.
    const std::shared_ptr<KelLookAndFeelWrapper> lookAndFeel = KelLookAndFeelWrapper::getInstance();
};

TEST_F(TextEditorGoldens, SelectionPlaceholderAndPasswordLightAndDark)
{
    for (int theme : {0, 1})
    {
        const auto pixels = paintSheet(theme);
        EXPECT_MATCHES_GOLDEN(theme == 1 ? "text_editor_dark" : "text_editor_light", pixels.data(), sheetWidth,
                              sheetHeight, size_t(sheetWidth) * 4, mrvtest::PixelOrder::BGRA, tolerance);
    }
}

TEST_F(TextEditorGoldens, TheCaretBlinksEverySixtySixRedrawsWhileFocused)
{
    auto field = dialogField("ab");
    field->moveCaretTo(2, false);
    field->refresh(true);

    std::vector<uint32_t> pixels(size_t(fieldWidth * fieldHeight));
    const auto info = SkImageInfo::Make(fieldWidth, fieldHeight, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    auto caretShown = [&] {
        std::fill(pixels.begin(), pixels.end(), 0u);
        field->painter().paint(SkCanvas::MakeRasterDirect(info, pixels.data(), size_t(fieldWidth) * 4).get());
        // A pixel inside the 2-pixel caret bar, clear of the glyphs' anti-aliasing.
        const auto caret = field->getCaretRectangleForCharIndex(field->getCaretPosition());
        const int x = int(field->caretX(field->getCaretPosition()) + field->textOffset().x) + 1;
        return pixels[size_t(caret.getCentreY() * fieldWidth + x)] == 0xffffffffu;
    };

    EXPECT_FALSE(caretShown()) << "no caret without the keyboard focus";
    field->scaffold->focusState = 1;
    std::vector<bool> shown;
    for (int frame = 0; frame < 141; ++frame)
        shown.push_back(caretShown());
    // Shown for the first half of each 66-redraw period, from the reset on.
    for (int frame : {0, 20, 70, 90, 140})
        EXPECT_TRUE(shown[size_t(frame)]) << frame;
    for (int frame : {40, 60, 110, 125})
        EXPECT_FALSE(shown[size_t(frame)]) << frame;
    // Any change shows the caret at once.
    field->moveCaretTo(1, false);
    field->refresh(false);
    EXPECT_TRUE(caretShown());
    // With a selection there is no caret.
    field->moveCaretTo(2, true);
    field->refresh(false);
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_FALSE(caretShown()) << frame;
}
