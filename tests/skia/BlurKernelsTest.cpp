// The Gaussian blur of coverage masks: energy, width against sigma, shape,
// symmetry, the bytes it may touch, and sizes that must not crash.
#include "effects/BlurKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A width x height mask with rowBytes of stride; padding bytes hold a sentinel.
struct Mask {
    int width, height, rowBytes;
    std::vector<uint8_t> bytes;

    Mask(int w, int h, int stride = -1)
        : width(w), height(h), rowBytes(stride < 0 ? w : stride), bytes(size_t(rowBytes) * h, 0) {}
    uint8_t& at(int x, int y) { return bytes[size_t(y) * rowBytes + x]; }
    void fill(int x0, int y0, int x1, int y1, uint8_t value) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) at(x, y) = value;
    }
    double sum() {
        double total = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) total += at(x, y);
        return total;
    }
    void blur(float sigmaX, float sigmaY) { blurAlphaMask(bytes.data(), width, height, rowBytes, sigmaX, sigmaY); }
};

int padFor(float sigma) { return int(std::ceil(3 * sigma)); }

class BlurBySigma : public ::testing::TestWithParam<float> {};

TEST_P(BlurBySigma, KeepsTheMaskEnergyAwayFromTheEdges) {
    const float sigma = GetParam();
    const int pad = padFor(sigma) + 2;
    // A shape of about the blur's size: much smaller ones spread into tails
    // under half a level, which an 8-bit mask cannot hold.
    const int w = std::max(40, int(4 * sigma)), h = w * 3 / 4;
    Mask mask(w + 2 * pad, h + 2 * pad);
    mask.fill(pad, pad, pad + w, pad + h, 255);
    // A soft-edged part too, as anti-aliased coverage has.
    mask.fill(pad, pad + 10, pad + w, pad + 11, 77);
    const double before = mask.sum();
    mask.blur(sigma, sigma);
    EXPECT_NEAR(mask.sum() / before, 1.0, 0.005);
}

// The variance across a blurred vertical band grows by exactly sigma^2.
TEST_P(BlurBySigma, WidensALineBySigmaSquared) {
    const float sigma = GetParam();
    // Wide enough bands that 8-bit rounding keeps the far tails.
    const int band = sigma < 5 ? 1 : int(sigma);
    const int pad = padFor(sigma) + 4;
    Mask mask(band + 2 * pad, 5);
    mask.fill(pad, 0, pad + band, 5, 255);
    mask.blur(sigma, 0);
    double total = 0, first = 0, second = 0;
    for (int x = 0; x < mask.width; ++x) {
        const double v = mask.at(x, 2);
        total += v;
        first += v * x;
    }
    const double mean = first / total;
    for (int x = 0; x < mask.width; ++x) second += mask.at(x, 2) * (x - mean) * (x - mean);
    const double bandVariance = (double(band) * band - 1) / 12;
    EXPECT_NEAR(second / total - bandVariance, double(sigma) * sigma, 0.03 * sigma * sigma);
    EXPECT_NEAR(mean, pad + (band - 1) / 2.0, 0.05);
}

// Small sigmas use the sampled Gaussian itself; larger ones three box passes,
// whose sum is piecewise quadratic and stays within 7 % of the Gaussian's peak.
TEST_P(BlurBySigma, FollowsTheGaussianProfile) {
    const float sigma = GetParam();
    const int pad = padFor(sigma) + 4;
    const int band = sigma < 5 ? 1 : int(sigma);
    Mask mask(band + 2 * pad, 1);
    mask.fill(pad, 0, pad + band, 1, 255);
    mask.blur(sigma, 0);
    std::vector<double> taps;
    double total = 0;
    for (int k = -pad; k <= pad; ++k) {
        taps.push_back(std::exp(-0.5 * k * k / (double(sigma) * sigma)));
        total += taps.back();
    }
    double peak = 0, worst = 0;
    std::vector<double> expected(mask.width, 0.0);
    for (int x = 0; x < mask.width; ++x) {
        for (int b = pad; b < pad + band; ++b)
            if (std::abs(x - b) <= pad) expected[x] += 255 * taps[size_t(x - b + pad)] / total;
        peak = std::max(peak, expected[x]);
    }
    for (int x = 0; x < mask.width; ++x) worst = std::max(worst, std::fabs(mask.at(x, 0) - expected[x]));
    // Below a pixel the taps are widened to keep the variance, so they part
    // from the plain samples.
    const double allowed = sigma < 1 ? 0.05 : sigma < 2 ? 0.5 / peak + 0.01 : 0.07;
    EXPECT_LE(worst / peak, allowed) << "worst difference " << worst << " of peak " << peak;
}

// Outside the mask counts as zero: blurring coverage that touches the border
// gives what the same coverage gives inside a larger empty mask.
TEST_P(BlurBySigma, TreatsOutsideTheMaskAsEmpty) {
    const float sigma = GetParam();
    const int w = 48, h = 36, pad = padFor(sigma) + 4;
    Mask tight(w, h), padded(w + 2 * pad, h + 2 * pad);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = uint8_t((x * 7 + y * 13) % 5 == 0 ? 90 : 255);
            tight.at(x, y) = v;
            padded.at(x + pad, y + pad) = v;
        }
    tight.blur(sigma, sigma);
    padded.blur(sigma, sigma);
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) worst = std::max(worst, std::abs(tight.at(x, y) - padded.at(x + pad, y + pad)));
    EXPECT_LE(worst, 1);
}

INSTANTIATE_TEST_SUITE_P(Sigmas, BlurBySigma, ::testing::Values(0.5f, 1.07735f, 3.3867502f, 10.0f, 50.0f));

TEST(BlurAlphaMask, BlursADotTheSameWayInEveryDirection) {
    Mask mask(61, 61);
    mask.at(30, 30) = 255;
    mask.fill(29, 30, 32, 31, 255);
    mask.fill(30, 29, 31, 32, 255);
    mask.blur(4, 4);
    for (int d = 0; d <= 15; ++d) {
        EXPECT_EQ(mask.at(30 - d, 30), mask.at(30 + d, 30)) << d;
        EXPECT_EQ(mask.at(30, 30 - d), mask.at(30, 30 + d)) << d;
        EXPECT_EQ(mask.at(30 + d, 30), mask.at(30, 30 + d)) << d;
    }
    EXPECT_GT(mask.at(30, 30), mask.at(34, 30));
    EXPECT_GT(mask.at(34, 30), 0);
}

TEST(BlurAlphaMask, LeavesAnAxisAloneWhenItsSigmaIsNotPositive) {
    for (float sigmaY : {0.0f, -3.0f, NAN, INFINITY}) {
        Mask mask(40, 9);
        mask.fill(0, 4, 40, 5, 200);
        mask.fill(18, 4, 22, 5, 0);
        mask.blur(2, sigmaY);
        for (int x = 0; x < 40; ++x) {
            EXPECT_EQ(mask.at(x, 3), 0) << sigmaY;
            EXPECT_EQ(mask.at(x, 5), 0) << sigmaY;
        }
        EXPECT_GT(mask.at(20, 4), 0) << "blurred along x";
        EXPECT_LT(mask.at(20, 4), 200);
    }
}

TEST(BlurAlphaMask, NeverWritesTheBytesPastEachRow) {
    Mask mask(37, 23, 48);
    for (int y = 0; y < mask.height; ++y)
        for (int x = mask.width; x < mask.rowBytes; ++x) mask.at(x, y) = 0xAB;
    mask.fill(0, 0, 37, 23, 255);
    mask.blur(6, 6);
    for (int y = 0; y < mask.height; ++y)
        for (int x = mask.width; x < mask.rowBytes; ++x) ASSERT_EQ(mask.at(x, y), 0xAB) << x << "," << y;
}

TEST(BlurAlphaMask, MasksOfNoOrOnePixelOrBadStridesDoNotCrash) {
    struct Case {
        int width, height, rowBytes;
        float sigma;
    };
    const Case cases[] = {{0, 0, 0, 3}, {0, 5, 0, 3}, {5, 0, 5, 3}, {1, 1, 1, 0.5f}, {1, 1, 1, 50},
                          {1, 300, 1, 10}, {300, 1, 300, 10}, {8, 8, 4, 3}, {-3, 4, 8, 2},
                          {4, -3, 8, 2}, {8, 8, -8, 2}, {16, 16, 16, 1e30f}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(size_t(std::max(1, std::abs(c.rowBytes) * std::abs(c.height))), 255);
        const std::vector<uint8_t> before = bytes;
        blurAlphaMask(bytes.data(), c.width, c.height, c.rowBytes, c.sigma, c.sigma);
        if (c.width <= 0 || c.height <= 0 || c.rowBytes < c.width) {
            EXPECT_EQ(bytes, before);
        }
    }
    blurAlphaMask(nullptr, 10, 10, 10, 3, 3);
}

TEST(BlurAlphaMask, SpreadsASinglePixelToAlmostNothing) {
    Mask mask(1, 1);
    mask.at(0, 0) = 255;
    mask.blur(10, 10);
    // 255 / (2 pi 100) rounds to zero: the energy went off the mask.
    EXPECT_EQ(mask.at(0, 0), 0);
}

} // namespace
