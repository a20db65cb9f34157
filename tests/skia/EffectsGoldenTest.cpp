// The effects as the canvas draws them, against golden pictures: a dashed
// stroke with a phase, the "shake" effect, a blurred rounded rect at scale 1
// and 2, and a layer with a drop shadow.
#include "GoldenImage.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"
#include "core/SkMaskFilter.h"
#include "core/SkPaint.h"
#include "core/SkPath.h"
#include "core/SkRRect.h"
#include "core/SkSurface.h"
#include "effects/SkBlurMask.h"
#include "effects/SkDashPathEffect.h"
#include "effects/SkDiscretePathEffect.h"
#include "effects/SkImageFilters.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Anti-aliased edges may land a level apart between Cairo builds; nothing else may differ.
constexpr mrvtest::Tolerance kTolerance{2, 0.002};

// A transparent BGRA picture drawn by draw at the given scale.
struct Picture {
    int width, height;
    std::vector<uint32_t> pixels;

    Picture(int w, int h, float scale, const std::function<void(SkCanvas&)>& draw)
        : width(w), height(h), pixels(size_t(w) * h, 0) {
        const SkImageInfo info = SkImageInfo::Make(w, h, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
        sk_sp<SkSurface> surface = SkSurface::MakeRasterDirect(info, pixels.data(), size_t(w) * 4, nullptr);
        EXPECT_NE(surface, nullptr);
        if (!surface) return;
        SkCanvas* canvas = surface->getCanvas();
        canvas->scale(scale, scale);
        draw(*canvas);
    }
    uint32_t alphaAt(int x, int y) const { return pixels[size_t(y) * width + x] >> 24; }
    ::testing::AssertionResult matches(const char* name) const {
        return mrvtest::matchesGolden(name, pixels.data(), width, height, size_t(width) * 4,
                                      mrvtest::PixelOrder::BGRA, kTolerance);
    }
};

SkPaint stroke(SkColor color, float width) {
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(width);
    paint.setColor(color);
    return paint;
}

TEST(EffectsGolden, DashedStrokeWithPhase) {
    const Picture picture(160, 100, 1, [](SkCanvas& canvas) {
        const float intervals[] = {12, 5, 3, 5};
        SkPaint paint = stroke(0xFF1F5FBF, 3);
        paint.setPathEffect(SkDashPathEffect::Make(intervals, 4, 7));
        canvas.drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(10, 10, 90, 90), 14, 14), paint);
        paint.setColor(0xFFBF3F1F);
        paint.setStrokeCap(SkPaint::kRound_Cap);
        canvas.drawCircle(125, 50, 25, paint);
        canvas.drawLine(100, 92, 155, 92, paint);
    });
    EXPECT_TRUE(picture.matches("effects_dashed_stroke"));
}

TEST(EffectsGolden, ShakeEffect) {
    const Picture picture(160, 100, 1, [](SkCanvas& canvas) {
        SkPaint paint = stroke(0xFF202020, 1.5f);
        paint.setPathEffect(SkDiscretePathEffect::Make(6, 2.5f, 1));
        canvas.drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(12, 12, 88, 88), 10, 10), paint);
        SkPath wave;
        wave.moveTo(100, 50).cubicTo(115, 10, 130, 90, 150, 50);
        canvas.drawPath(wave, paint);
    });
    EXPECT_TRUE(picture.matches("effects_shake"));
}

// The edge profile of a blurred shape: distance from 10 % to 90 % coverage
// along a row, in device pixels.
float edgeWidth(const Picture& picture, int row) {
    int first = -1, last = -1;
    for (int x = 0; x < picture.width / 2; ++x) {
        const uint32_t a = picture.alphaAt(x, row);
        if (first < 0 && a >= 26) first = x;
        if (last < 0 && a >= 230) last = x;
    }
    return float(last - first);
}

void drawBlurredRoundRect(SkCanvas& canvas) {
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(0xFF303848);
    paint.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(5)));
    canvas.drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(20, 20, 100, 70), 10, 10), paint);
}

TEST(EffectsGolden, BlurredRoundRectGrowsWithTheScale) {
    const Picture atScale1(120, 90, 1, drawBlurredRoundRect);
    const Picture atScale2(240, 180, 2, drawBlurredRoundRect);
    EXPECT_TRUE(atScale1.matches("effects_blurred_rrect_scale1"));
    EXPECT_TRUE(atScale2.matches("effects_blurred_rrect_scale2"));
    // Sigma 3.39 local: 10 % to 90 % of a Gaussian edge is 2.56 sigma wide.
    const float width1 = edgeWidth(atScale1, 45);
    const float width2 = edgeWidth(atScale2, 90);
    EXPECT_NEAR(width1, 2.56f * 3.387f, 1.5f);
    EXPECT_NEAR(width2 / width1, 2.0f, 0.25f);
}

TEST(EffectsGolden, LayerWithDropShadow) {
    const Picture picture(140, 100, 1, [](SkCanvas& canvas) {
        SkPaint layerPaint;
        layerPaint.setImageFilter(SkImageFilters::DropShadow(4, 5, 3, 3, 0x80000000));
        canvas.saveLayer(nullptr, &layerPaint);
        SkPaint fill;
        fill.setAntiAlias(true);
        fill.setColor(0xFFE8C040);
        canvas.drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(15, 15, 75, 75), 8, 8), fill);
        fill.setColor(0xFF40A0E8);
        canvas.drawCircle(100, 45, 22, fill);
        canvas.restore();
    });
    EXPECT_TRUE(picture.matches("effects_drop_shadow"));
    // Shadow below-right of the rect, not over it: the rect keeps its colour.
    EXPECT_EQ(picture.pixels[size_t(45) * 140 + 45], 0xFFE8C040u);
    EXPECT_GT(picture.alphaAt(77, 50), 0u);
    EXPECT_LT(picture.alphaAt(77, 50), 128u);
    EXPECT_EQ(picture.alphaAt(10, 45), 0u) << "nothing up-left of the rect";
}

} // namespace
