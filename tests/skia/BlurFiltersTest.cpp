// The blur mask filter's factory and sigma, the radius conversion, and the
// drop shadow on a premultiplied layer.
#include "core/SkMaskFilter.h"
#include "core/SkMatrix.h"
#include "effects/BlurKernels.h"
#include "effects/SkBlurMask.h"
#include "effects/SkImageFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST(BlurMaskFilter, RefusesSigmasThatBlurNothingAndStylesItCannotDraw) {
    struct Case {
        SkBlurStyle style;
        float sigma;
    };
    const Case refused[] = {{kNormal_SkBlurStyle, 0},        {kNormal_SkBlurStyle, -1},
                            {kNormal_SkBlurStyle, NAN},      {kNormal_SkBlurStyle, INFINITY},
                            {kNormal_SkBlurStyle, -0.0f},    {kSolid_SkBlurStyle, 2},
                            {kOuter_SkBlurStyle, 2},         {kInner_SkBlurStyle, 2}};
    for (const Case& c : refused) EXPECT_EQ(SkMaskFilter::MakeBlur(c.style, c.sigma), nullptr) << c.style << " " << c.sigma;
    // A very small positive sigma is still accepted and stored unchanged. The third argument turns
    // respectCTM off; the next test shows that it is on when left out.
    const sk_sp<SkMaskFilter> blur = SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, 1e-3f, false);
    ASSERT_NE(blur, nullptr);
    EXPECT_FLOAT_EQ(blur->sigma(), 1e-3f);
    EXPECT_FALSE(blur->respectCTM());
    EXPECT_EQ(blur->blurStyle(), kNormal_SkBlurStyle);
}

TEST(BlurMaskFilter, SigmaGrowsWithTheTransformOnlyWhenAskedTo) {
    const sk_sp<SkMaskFilter> local = SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, 3);
    const sk_sp<SkMaskFilter> device = SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, 3, false);
    ASSERT_TRUE(local && device);
    EXPECT_TRUE(local->respectCTM());
    struct Case {
        SkMatrix ctm;
        float localSigma;
    };
    // The expected sigmas fit 3 times the square root of the determinant's magnitude. Scale(4, 1)
    // gives 3 * sqrt(4) = 6, the mirrored Scale(-2, 2) also gives 6, and turns and shifts leave 3
    // as it is.
    const Case cases[] = {{SkMatrix::I(), 3},
                          {SkMatrix::Scale(2, 2), 6},
                          {SkMatrix::Scale(-2, 2), 6},
                          {SkMatrix::RotateDeg(30), 3},
                          {SkMatrix::Translate(40, -7), 3},
                          {SkMatrix::Concat(SkMatrix::RotateDeg(45), SkMatrix::Scale(1.5f, 1.5f)), 4.5f},
                          {SkMatrix::Scale(4, 1), 6}};
    for (const Case& c : cases) {
        EXPECT_NEAR(local->deviceSigma(c.ctm), c.localSigma, 1e-4);
        EXPECT_FLOAT_EQ(device->deviceSigma(c.ctm), 3);
    }
}

TEST(BlurMask, ConvertsARadiusToSigma) {
    struct Case {
        float radius, sigma;
    };
    // Positive radii follow 0.57735 * radius + 0.5, so 10 gives 6.2735. Zero, negative and NaN
    // radii give 0 and not the 0.5 that the formula would leave.
    const Case cases[] = {{0, 0}, {-1, 0}, {NAN, 0}, {1, 1.07735f}, {5, 3.3867502f}, {10, 6.2735f}, {0.5f, 0.788675f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(SkBlurMask::ConvertRadiusToSigma(c.radius), c.sigma) << c.radius;
}

// ---- drop shadow

// A premultiplied layer of native-endian 0xAARRGGBB words.
struct Layer {
    int width, height;
    std::vector<uint32_t> pixels;
    // Pixels start at zero, which is fully transparent, so whatever a test does not fill counts as
    // empty layer.
    Layer(int w, int h) : width(w), height(h), pixels(size_t(w) * h, 0) {}
    uint32_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    // Fills the half-open box from (x0, y0) up to but not including (x1, y1). The value is stored
    // as given, so it must already be premultiplied.
    void fill(int x0, int y0, int x1, int y1, uint32_t premul) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) at(x, y) = premul;
    }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(pixels.data()); }
    // Rows are packed without padding, hence a stride of width * 4. Unlike the values given to
    // fill, the colour here is not premultiplied.
    void shadow(float dx, float dy, float sigmaX, float sigmaY, SkColor color) {
        applyDropShadow(bytes(), width, height, width * 4, dx, dy, sigmaX, sigmaY, color);
    }
};

TEST(DropShadow, SharpShadowLandsAtTheOffsetInTheColourUnderTheSource) {
    Layer layer(40, 30);
    // The source covers pixels 10 to 19 on both axes. Moved by (6, 4), its shadow covers columns
    // 16 to 25 and rows 14 to 23, so (25, 23) is its last pixel and (26, 18) and (17, 24) lie just
    // outside.
    layer.fill(10, 10, 20, 20, 0xFFFF0000); // opaque red
    layer.shadow(6, 4, 0, 0, 0x8000FF00);   // half-transparent green
    // Green at 128/255 premultiplied: 0x80008000.
    const uint32_t shadow = 0x80008000;
    EXPECT_EQ(layer.at(15, 15), 0xFFFF0000u) << "the source stays over its shadow";
    EXPECT_EQ(layer.at(19, 19), 0xFFFF0000u);
    EXPECT_EQ(layer.at(22, 18), shadow) << "right of the source";
    EXPECT_EQ(layer.at(17, 22), shadow) << "below the source";
    EXPECT_EQ(layer.at(25, 23), shadow) << "the shadow's far corner";
    EXPECT_EQ(layer.at(26, 18), 0u) << "past the shadow";
    EXPECT_EQ(layer.at(17, 24), 0u) << "below the shadow";
    EXPECT_EQ(layer.at(15, 12), 0xFFFF0000u);
    EXPECT_EQ(layer.at(12, 9), 0u) << "no shadow above the source";
}

TEST(DropShadow, ShowsThroughTranslucentSourceOnlyAsMuchAsTheSourceLeaves) {
    Layer layer(20, 20);
    layer.fill(5, 5, 15, 15, 0x80800000); // red at alpha 128, premultiplied
    layer.shadow(0, 0, 0, 0, 0xFF0000FF); // opaque blue, straight under the source
    // The shadow is as translucent as the source (alpha 128, blue 128), and
    // the source over it lets (255 - 128) / 255 of it through: 64 added.
    EXPECT_EQ(layer.at(10, 10), 0xC0800040u);
}

TEST(DropShadow, BlurredShadowKeepsItsEnergyAndCentresOnTheOffset) {
    // Far enough apart that the blurred shadow never reaches under the source.
    Layer layer(80, 80);
    layer.fill(10, 10, 20, 20, 0xFF000000);
    // The sharp shadow would cover columns 40 to 49 and rows 30 to 39. Three sigma is 9 pixels, so
    // the blur starts near column 31 and row 21, clear of the source that ends at 19.
    layer.shadow(30, 20, 3, 3, 0xFF000000);
    double total = 0, mx = 0, my = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            // The source's own pixels are checked and left out, so that the sums below hold the
            // shadow's alpha alone.
            if (x >= 10 && x < 20 && y >= 10 && y < 20) {
                EXPECT_EQ(layer.at(x, y), 0xFF000000u);
                continue;
            }
            const double a = layer.at(x, y) >> 24;
            total += a;
            mx += a * x;
            my += a * y;
        }
    // A sharp shadow would be 100 pixels of alpha 255; blurring may move that alpha about but not
    // lose more than one percent of it.
    EXPECT_NEAR(total / (100 * 255.0), 1.0, 0.01);
    // Pixels 10 to 19 have their mean at 14.5, and the alpha-weighted mean must move by exactly
    // the offset.
    EXPECT_NEAR(mx / total, 14.5 + 30, 0.05);
    EXPECT_NEAR(my / total, 14.5 + 20, 0.05);
    EXPECT_GT(layer.at(52, 34) >> 24, 0u) << "blurred past the sharp edge";
    EXPECT_LT(layer.at(49, 34) >> 24, 255u) << "soft inside the edge";
}

// Only the drawn part of a layer casts a shadow, so empty layer around it
// changes nothing: a tight layer gives what a roomy one gives at the same place.
TEST(DropShadow, EmptyLayerAroundTheContentChangesNothing) {
    struct Case {
        float dx, dy, sigma;
    };
    for (const Case& c : {Case{0, 0, 1.1f}, Case{-7, 3, 3.4f}, Case{12, -9, 6.3f}, Case{2, 2, 0}}) {
        // The margin holds the widest shadow here: sigma 6.3 reaches about 19 pixels and the
        // offset adds 12, so 31 of the 40 are used and the roomy layer cuts nothing off.
        const int w = 36, h = 28, margin = 40;
        Layer tight(w, h), roomy(w + 2 * margin, h + 2 * margin);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A ring touching the tight layer's edges, half transparent inside.
                const bool ring = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
                // Inside the ring, one pixel in three is half transparent and the others are
                // empty, so the shadow also shows through the content.
                const uint32_t pixel = ring ? 0xFF2060A0u : (x + y) % 3 == 0 ? 0x80400000u : 0u;
                tight.at(x, y) = pixel;
                roomy.at(x + margin, y + margin) = pixel;
            }
        tight.shadow(c.dx, c.dy, c.sigma, c.sigma, 0xC0102030);
        roomy.shadow(c.dx, c.dy, c.sigma, c.sigma, 0xC0102030);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(tight.at(x, y), roomy.at(x + margin, y + margin)) << x << "," << y << " sigma " << c.sigma;
    }
}

TEST(DropShadow, BadLayersAndOffsetsLeaveThePixelsAlone) {
    Layer layer(16, 16);
    layer.fill(4, 4, 12, 12, 0xFF336699);
    const std::vector<uint32_t> before = layer.pixels;
    struct Case {
        int width, height, rowBytes;
        float dx, dy;
        SkColor color;
    };
    // Each case has one thing that rules a shadow out: a non-finite offset, a fully transparent
    // colour, a stride of 60 where 16 pixels need 64, an empty or negative size, or an offset that
    // carries the shadow off the layer. With dx = 40 the shadow starts at column 44 and a blur of
    // sigma 2 cannot bring it back below 16.
    const Case cases[] = {{16, 16, 64, NAN, 0, 0xFF000000}, {16, 16, 64, 0, INFINITY, 0xFF000000},
                          {16, 16, 64, 3, 3, 0x00FF0000},   {16, 16, 60, 3, 3, 0xFF000000},
                          {0, 16, 64, 3, 3, 0xFF000000},    {16, -1, 64, 3, 3, 0xFF000000},
                          {16, 16, 64, 40, 0, 0xFF000000},  {16, 16, 64, 0, -1e9f, 0xFF000000}};
    for (const Case& c : cases) {
        applyDropShadow(layer.bytes(), c.width, c.height, c.rowBytes, c.dx, c.dy, 2, 2, c.color);
        EXPECT_EQ(layer.pixels, before) << c.width << "x" << c.height << " " << c.dx << "," << c.dy;
    }
    // Null pixels must be turned away before any access; reaching the next line is the whole
    // check.
    applyDropShadow(nullptr, 16, 16, 64, 1, 1, 2, 2, 0xFF000000);
    // A boundless blur spreads the shadow to nothing, in bounded time and memory.
    applyDropShadow(layer.bytes(), 16, 16, 64, 1, 1, 1e30f, 1e30f, 0xFF000000);
    EXPECT_EQ(layer.pixels, before);
}

TEST(DropShadowFilter, RefusesNonFiniteValuesAndNegativeSigmas) {
    struct Case {
        float dx, dy, sigmaX, sigmaY;
    };
    const Case cases[] = {{NAN, 0, 1, 1}, {0, INFINITY, 1, 1}, {0, 0, -1, 1}, {0, 0, 1, -0.5f}, {0, 0, NAN, 1}, {0, 0, 1, INFINITY}};
    for (const Case& c : cases)
        EXPECT_EQ(SkImageFilters::DropShadow(c.dx, c.dy, c.sigmaX, c.sigmaY, SK_ColorBLACK), nullptr);
    // Zero sigmas are valid here, whereas MakeBlur refuses a sigma of zero.
    EXPECT_NE(SkImageFilters::DropShadow(0, 0, 0, 0, SK_ColorBLACK), nullptr) << "a sharp shadow";
}

TEST(DropShadowFilter, MapsOffsetAndSigmaThroughTheTransformAndRunsItsInputFirst) {
    const sk_sp<SkImageFilter> filter = SkImageFilters::DropShadow(3, 2, 0, 0, 0xFF0000FF);
    ASSERT_NE(filter, nullptr);
    Layer layer(30, 30);
    layer.fill(5, 5, 10, 10, 0xFFFFFFFF);
    // The source covers 5 to 9 on both axes. The scaled offset puts the shadow on columns 11 to 15
    // and rows 9 to 13; with the unscaled (3, 2) it would end at column 12 and (14, 13) would be
    // empty. The layer's own pixels are not scaled.
    filter->applyToLayer(layer.bytes(), 30, 30, 120, SkMatrix::Scale(2, 2));
    EXPECT_EQ(layer.at(14, 13), 0xFF0000FFu) << "offset (6, 4) in device pixels";
    EXPECT_EQ(layer.at(16, 13), 0u);

    // A shadow of the shadowed layer: the second shadow includes the first.
    const sk_sp<SkImageFilter> chained = SkImageFilters::DropShadow(5, 0, 0, 0, 0xFF00FF00, filter);
    Layer twice(30, 30);
    twice.fill(5, 5, 10, 10, 0xFFFFFFFF);
    // The first shadow covers columns 8 to 12 and rows 7 to 11. The second moves source and first
    // shadow together by 5, to columns 10 to 14 and 13 to 17. At (12, 8) both shadows overlap and
    // the first one wins, since it belongs to the input drawn on top.
    chained->applyToLayer(twice.bytes(), 30, 30, 120, SkMatrix::I());
    EXPECT_EQ(twice.at(12, 8), 0xFF0000FFu) << "first shadow";
    EXPECT_EQ(twice.at(13, 5), 0xFF00FF00u) << "second shadow, of the source";
    EXPECT_EQ(twice.at(16, 10), 0xFF00FF00u) << "second shadow, of the first shadow";
}

} // namespace
