// Painted paragraphs: each style's colour lands on its own text, and a
// multi-script paragraph (Latin, Arabic, Hebrew, Chinese, Japanese)
// matches its golden pictures at 100 % and 200 %.
#include "ParagraphTestFonts.h"

#include "GoldenImage.h"
#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"
#include "core/SkPaint.h"
#include "core/SkSurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace skia::textlayout;
using mrv::test::makeTestFontCollection;
using mrv::test::testTextStyle;

namespace {

// Premultiplied BGRA pixels, cleared to transparent, with a canvas over them.
struct Raster {
    int width, height;
    // The surface draws straight into this memory without owning it. The vector must not be
    // resized, and it is declared before the surface so that it is destroyed after it. A copied
    // Raster would still draw into the original's pixels.
    std::vector<uint32_t> pixels;
    sk_sp<SkSurface> surface;

    Raster(int w, int h) : width(w), height(h), pixels(size_t(w) * h, 0) {
        const auto info = SkImageInfo::Make(w, h, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
        surface = SkSurface::MakeRasterDirect(info, pixels.data(), size_t(w) * 4, nullptr);
    }
    // Null when the surface could not be made, so tests assert on it before drawing.
    SkCanvas* canvas() { return surface ? surface->getCanvas() : nullptr; }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    // Pixels in the rect whose strongest channel is the given one (0 blue, 1 green, 2 red).
    int countDominant(const SkRect& r, int channel) const {
        int n = 0;
        // The rect is clamped to the raster, as at() does no bounds check. Fractional edges are
        // cut down to whole pixels.
        for (int y = std::max(0, int(r.fTop)); y < std::min(height, int(r.fBottom)); ++y) {
            for (int x = std::max(0, int(r.fLeft)); x < std::min(width, int(r.fRight)); ++x) {
                const uint32_t p = at(x, y);
                // Read as a 32-bit value on a little-endian machine, BGRA has blue in the lowest
                // byte, which gives the channel order 0, 1, 2.
                const int c[3] = {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)};
                // The channel must be above 64 and more than twice each of the others. The red
                // text colour, 0xC0, 0x20, 0x20, passes with 192 against 64, while black or grey
                // pixels never pass because their channels are equal.
                if (c[channel] > 64 && c[channel] > 2 * c[(channel + 1) % 3] && c[channel] > 2 * c[(channel + 2) % 3]) {
                    ++n;
                }
            }
        }
        return n;
    }
};

std::unique_ptr<Paragraph> multiScript(float width) {
    ParagraphStyle paragraphStyle;
    // Text added while no style is pushed takes this one, so the Latin and Hebrew parts stay black
    // between the coloured runs.
    paragraphStyle.setTextStyle(testTextStyle(18));
    auto builder = ParagraphBuilder::make(paragraphStyle, makeTestFontCollection());
    auto red = testTextStyle(18);
    red.setColor(0xFFC02020);
    auto blue = testTextStyle(18);
    blue.setColor(0xFF2040C0);
    builder->addText("Low cut ");
    builder->pushStyle(red);
    builder->addText("مرشح القطع");
    builder->pop();
    builder->addText(" מסנן 24 dB ");
    builder->pushStyle(blue);
    builder->addText("低切滤波器 日本語");
    builder->pop();
    auto paragraph = builder->Build();
    paragraph->layout(width);
    return paragraph;
}

}  // namespace

TEST(ParagraphPaint, EachStyleColoursItsOwnText) {
    auto p = multiScript(400);
    // The height is cut to a whole number, so two extra rows keep the bottom of the text on the
    // raster.
    Raster raster(400, int(p->getHeight()) + 2);
    ASSERT_NE(raster.canvas(), nullptr);
    p->paint(raster.canvas(), 0, 0);
    // "Low cut " fills offsets 0 to 7 and the Arabic run is ten units long, so it is [8, 18).
    // These numbers must follow the strings in multiScript.
    const auto arabic = p->getRectsForRange(8, 18, RectHeightStyle::kMax, RectWidthStyle::kTight);
    const auto latin = p->getRectsForRange(0, 7, RectHeightStyle::kMax, RectWidthStyle::kTight);
    ASSERT_FALSE(arabic.empty());
    ASSERT_FALSE(latin.empty());
    EXPECT_GT(raster.countDominant(arabic[0].rect, 2), 20);
    // Black text has no dominant channel, so any red found here would have come from the
    // neighbouring style.
    EXPECT_EQ(raster.countDominant(latin[0].rect, 2), 0);
    EXPECT_EQ(raster.countDominant(arabic[0].rect, 0), 0);
    // The paint origin moves everything.
    Raster moved(400, int(p->getHeight()) + 42);
    p->paint(moved.canvas(), 0, 40);
    // With the origin 40 lower, the place where the text was before must be empty, and the same
    // rect moved down by 40 must hold the red pixels.
    EXPECT_EQ(moved.countDominant(arabic[0].rect, 2), 0);
    EXPECT_GT(moved.countDominant(arabic[0].rect.makeOffset(0, 40), 2), 20);
}

TEST(ParagraphPaint, MultiScriptParagraphMatchesGoldens) {
    auto p = multiScript(170);
    // The narrow width has to wrap the text, so that the pictures also cover line breaks between
    // scripts.
    ASSERT_GE(p->lineNumber(), 3u);
    for (int scale : {1, 2}) {
        // 180 is the layout width of 170 with a margin of 5 on both sides, and the height gets the
        // same margins. It is rounded up before scaling, so the second picture is exactly twice
        // the first.
        Raster raster(180 * scale, int(std::ceil(p->getHeight() + 10)) * scale);
        ASSERT_NE(raster.canvas(), nullptr);
        raster.canvas()->clear(0xFFFFFFFF);
        // The paragraph is laid out once and only the canvas is scaled. Line breaks are therefore
        // the same in both pictures, and the offset of 5 becomes 10 pixels at scale 2.
        raster.canvas()->scale(float(scale), float(scale));
        p->paint(raster.canvas(), 5, 5);
        EXPECT_MATCHES_GOLDEN("paragraph_multiscript_" + std::to_string(scale) + "x", raster.pixels.data(),
                              raster.width, raster.height, size_t(raster.width) * 4, mrvtest::PixelOrder::BGRA,
                              mrvtest::Tolerance{24, 0.01});
    }
}

TEST(ParagraphPaint, EllipsisAlignmentAndDirectionMatchGolden) {
    struct Case {
        const char* text;
        TextDirection direction;
        TextAlign align;
        bool ellipsis;
        float width;
    } cases[] = {
        {"Low cut filter slope and more", TextDirection::kLtr, TextAlign::kLeft, true, 150},
        {"מסנן חיתוך נמוך ועוד מילים", TextDirection::kRtl, TextAlign::kStart, true, 150},
        {"مرشح القطع المنخفض وكلمات أخرى", TextDirection::kRtl, TextAlign::kStart, true, 150},
        {"abc مرشح القطع def", TextDirection::kLtr, TextAlign::kCenter, false, 250},
        {"one two three four five six seven eight nine", TextDirection::kLtr, TextAlign::kJustify, false, 250},
    };
    // The widest cases are 250, which with a margin of 5 on each side makes 260.
    Raster raster(260, 170);
    ASSERT_NE(raster.canvas(), nullptr);
    raster.canvas()->clear(0xFFFFFFFF);
    // Each paragraph's box shows its width under the text.
    SkPaint box;
    box.setAntiAlias(true);
    box.setColor(0xFFF0E4D8);
    float y = 5;
    for (const auto& c : cases) {
        ParagraphStyle style;
        style.setTextDirection(c.direction);
        style.setTextAlign(c.align);
        // No line limit is set, so these cases become one cut line, while the justified case is
        // free to wrap.
        if (c.ellipsis) style.setEllipsis(u"\u2026");
        auto p = mrv::test::makeParagraph(c.text, c.width, style, testTextStyle(16));
        // The box is drawn before the text so that it stays behind it.
        raster.canvas()->drawRect(SkRect{5, y, 5 + c.width, y + p->getHeight()}, box);
        p->paint(raster.canvas(), 5, y);
        // Each paragraph starts 6 below the one before. All cases share one golden, so a change in
        // one paragraph's height also moves those under it.
        y += p->getHeight() + 6;
    }
    EXPECT_MATCHES_GOLDEN("paragraph_ellipsis_alignment", raster.pixels.data(), raster.width, raster.height,
                          size_t(raster.width) * 4, mrvtest::PixelOrder::BGRA, mrvtest::Tolerance{24, 0.01});
}
