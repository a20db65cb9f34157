// Emoji in paragraphs, with the colour emoji font Debian ships installed:
// each sequence (a skin tone, a flag, a keycap, a joined family, a tag flag,
// a pictograph whose default is text) is one glyph of the colour face, as
// wide as one emoji, and paints in its own colours, at the paint's opacity,
// into either byte order.
#include "CoreRaster.h"
#include "ParagraphTestFonts.h"

#include "core/SkFont.h"
#include "core/SkString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace skia::textlayout;
using mrv::test::makeParagraph;
using mrv::test::testTextStyle;

namespace {

constexpr float kSize = 20;

// Opaque pixels in a colour other than the text's black: a glyph's bitmap,
// never an outline (a box, a wrong glyph) filled in the text's colour.
int bitmapPixels(const coretest::Raster& r) {
    int n = 0;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const uint32_t p = r.at(x, y);
            n += p >> 24 == 0xFF && std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 40 ? 1 : 0;
        }
    }
    return n;
}

unsigned strongestAlpha(const coretest::Raster& r) {
    unsigned a = 0;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) a = std::max(a, r.alphaAt(x, y));
    }
    return a;
}

}  // namespace

TEST(ParagraphEmoji, EachSequenceIsOneEmojiWide) {
    const sk_sp<SkTypeface> emoji = SkFontMgr::RefDefault()->matchFamilyStyle("Noto Color Emoji", SkFontStyle());
    ASSERT_NE(emoji, nullptr) << "the colour emoji font (fonts-noto-color-emoji) is not installed or not opened";
    const float oneEmoji = SkFont(emoji, kSize).measureText("\xF0\x9F\x98\x80", 4, SkTextEncoding::kUTF8);
    ASSERT_GT(oneEmoji, kSize);

    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"grinning face", "\xF0\x9F\x98\x80"},
        {"thumbs up, medium skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
        {"flag of France", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"},
        {"keycap one", "1\xEF\xB8\x8F\xE2\x83\xA3"},
        {"family, joined", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
        {"flag of Scotland, by tags",
         "\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xB3\xF3\xA0\x81\xA3\xF3\xA0\x81\xB4\xF3\xA0\x81"
         "\xBF"},
        {"control knobs (text by default, no text face has it)", "\xF0\x9F\x8E\x9B"},
        {"red heart asked in colour", "\xE2\x9D\xA4\xEF\xB8\x8F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto paragraph = makeParagraph(c.text, 1000);
        EXPECT_NEAR(paragraph->getMaxIntrinsicWidth(), oneEmoji, 0.01f);
        coretest::Raster raster(40, 40, kBGRA_8888_SkColorType);
        paragraph->paint(raster.canvas(), 4, 4);
        EXPECT_GT(bitmapPixels(raster), 100) << "not drawn from the colour face";
    }
    // Between words, a space keeps the text's width, not the emoji font's.
    const float words = makeParagraph("a b", 1000)->getMaxIntrinsicWidth();
    const float a = makeParagraph("a", 1000)->getMaxIntrinsicWidth(), b = makeParagraph("b", 1000)->getMaxIntrinsicWidth();
    EXPECT_NEAR(makeParagraph("\xF0\x9F\x98\x80 b", 1000)->getMaxIntrinsicWidth(), oneEmoji + words - a, 0.01f);
    EXPECT_NEAR(makeParagraph("a \xF0\x9F\x98\x80", 1000)->getMaxIntrinsicWidth(), oneEmoji + words - b, 0.01f);
}

TEST(ParagraphEmoji, ColourGlyphsTakeThePaintsOpacityInEitherByteOrder) {
    auto half = testTextStyle(kSize);
    half.setColor(0x80000000);
    ParagraphStyle style;
    for (SkColorType type : {kBGRA_8888_SkColorType, kRGBA_8888_SkColorType}) {
        SCOPED_TRACE(type == kBGRA_8888_SkColorType ? "BGRA" : "RGBA");
        coretest::Raster opaque(40, 40, type), faint(40, 40, type);
        makeParagraph("\xF0\x9F\x8D\x8E", 1000)->paint(opaque.canvas(), 4, 4);  // a red apple
        makeParagraph("\xF0\x9F\x8D\x8E", 1000, style, half)->paint(faint.canvas(), 4, 4);
        EXPECT_EQ(strongestAlpha(opaque), 255u);
        EXPECT_NEAR(double(strongestAlpha(faint)), 128.0, 2.0);
        // The apple is red in both orders: red is its strongest channel.
        int red = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const uint32_t p = opaque.at(x, y);
                red += (p >> 16 & 0xFF) > 2 * (p & 0xFF) + 40 && (p >> 16 & 0xFF) > 2 * (p >> 8 & 0xFF) + 40 ? 1 : 0;
            }
        }
        EXPECT_GT(red, 100);
    }
}
