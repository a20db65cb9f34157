// Text in each language the editor shows, drawn as the controls and menus
// draw it: a bold label line, the language's name as a menu shows it and a
// paragraph, compared with goldens in tests/gui_core/goldens/. Tolerance: a
// channel may differ by 2 and 0.5 % of the pixels may differ (anti-aliasing
// rounding), so a missing glyph, a wrong face or a reversed run fails.
// Before the pictures, every character of each language must find a face.
#include "InstalledTextFonts.h"
#include "KelParagraph.h"
#include "TextCanvas.h"
#include "TextData.h"

#include "GoldenImage.h"

#include "core/SkString.h"
#include "core/SkTextBlob.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
using textcanvas::TextCanvas;

constexpr mrvtest::Tolerance tolerance{2, 0.005};

struct Language
{
    const char* code;
    const char* label;     // a control's label
    const char* menuName;  // the language's own name in the language menu
    const char* paragraph; // a note as a dialog shows it
    bool rightToLeft;
    const char* fallbackFamily; // the face the line takes for what the text font lacks
};

const Language kEnglish{"en", "Low Cut", "English", "Bass shelf 120 Hz, treble 8.0 kHz. The air lift opens the top.",
                        false, nullptr};
const Language kKorean{"ko", "저역 차단", "한국어", "저음 셸프 120 Hz, 고음 8.0 kHz. 에어가 고역을 엽니다.", false, "NanumGothic"};
const Language kJapanese{"ja", "ローカット", "日本語", "低音シェルフ 120 Hz、高音 8.0 kHz。エアが高域を開きます。", false, "Droid Sans Fallback"};
const Language kArabic{"ar", "قطع منخفض", "العَرَبِيَّة", "رف الجهير 120 Hz، الحدة 8.0 kHz. الهواء يفتح الأعلى.", true, "DejaVu Sans"};
const Language kHebrew{"he", "חיתוך נמוך", "עברית", "מדף בס 120 Hz, טרבל 8.0 kHz. האוויר פותח את העליון.", true, "DejaVu Sans"};
const Language kSimplified{"zh-Hans", "低切", "简体中文", "低音搁架 120 Hz，高音 8.0 kHz。空气提升打开高频。", false, "Droid Sans Fallback"};
const Language kTraditional{"zh-Hant", "低切", "繁體中文", "低音擱架 120 Hz，高音 8.0 kHz。空氣提升打開高頻。", false, "Droid Sans Fallback"};

const Language* const kLanguages[] = {&kEnglish,  &kKorean,     &kJapanese,    &kArabic,
                                      &kHebrew,   &kSimplified, &kTraditional};

// The glyphs a character no face had (glyph 0) and the families of the faces
// other than the style's own.
struct LineFaces
{
    int missingGlyphs = 0;
    std::set<std::string> fallbackFamilies;
};

LineFaces facesOf(const std::string& text, int32_t fontId)
{
    TextData line;
    line.shape(text, KelTextStyle(fontId, 0xFF000000, 0, 0xFF000000, 0, 16), {0, 0});
    LineFaces faces;
    if (!line.blob)
        return faces;
    SkTextBlob::Iter it(*line.blob);
    SkTextBlob::Iter::ExperimentalRun run;
    while (it.experimentalNext(&run))
    {
        for (int i = 0; i < run.count; ++i)
            faces.missingGlyphs += run.glyphs[i] == 0 ? 1 : 0;
        if (run.font.getTypeface() != line.style.font.getTypeface())
        {
            SkString family;
            run.font.getTypeface()->getFamilyName(&family);
            faces.fallbackFamilies.insert(family.c_str());
        }
    }
    return faces;
}


void drawLanguage(const Language& language, float scale)
{
    const int width = 360, height = 112;
    TextCanvas target(int(width * scale), int(height * scale));
    SkCanvas* canvas = target.canvas();
    ASSERT_NE(canvas, nullptr);
    canvas->clear(0xFFF3F1EC);
    canvas->scale(scale, scale);
    const int32_t side = language.rightToLeft ? 2 : 0;

    TextData label;
    label.shape(language.label, KelTextStyle(2, 0xFF1E2A33, side, 0xFF111111, 0, 18), {0, 0});
    label.draw(canvas, {0, 0}, SkRect::MakeLTRB(10, 6, 350, 30));
    drawTextInArea(canvas, language.menuName, KelTextStyle(0, 0xFF7A3E12, side, 0xFF111111, 0, 15), 1,
                   SkRect::MakeLTRB(10, 30, 350, 52));

    KelParagraph note;
    note.reset(false);
    note.addText(language.paragraph, KelTextStyle(0, 0xFF303030, side, 0xFF111111, 0, 14));
    note.layout(340);
    note.paint(canvas, side, 0, SkRect::MakeLTRB(10, 56, 350, 108));

    const std::string name = std::string("text_") + language.code + (scale == 1 ? "_100" : "_200");
    EXPECT_MATCHES_GOLDEN(name, target.pixels.data(), target.width, target.height, size_t(target.width) * 4,
                          mrvtest::PixelOrder::BGRA, tolerance);
}

// Fallback faces come from Debian's fonts-dejavu-core (Arabic, Hebrew),
// fonts-droid-fallback (Chinese, Japanese) and fonts-nanum (Korean); Han
// characters and kana must not come from the Korean face.
TEST(LanguageText, EveryCharacterFindsTheLanguagesFace)
{
    for (const Language* language : kLanguages)
        for (const char* text : {language->label, language->menuName, language->paragraph})
            for (int32_t fontId : {0, 2})
            {
                SCOPED_TRACE(testing::Message() << language->code << " in font " << fontId << ": " << text);
                const LineFaces faces = facesOf(text, fontId);
                EXPECT_EQ(faces.missingGlyphs, 0);
                const std::set<std::string> expected =
                    language->fallbackFamily ? std::set<std::string>{language->fallbackFamily} : std::set<std::string>{};
                EXPECT_EQ(faces.fallbackFamilies, expected);
            }
}

TEST(LanguageText, Pictures)
{
    for (const Language* language : kLanguages)
        for (float scale : {1.0f, 2.0f})
            drawLanguage(*language, scale);
}
} // namespace
