#include "effects/BlurKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Lines filtered side by side: along x, this many rows; along y, this many
// columns. Each step of a running sum then works on a whole block of floats,
// which the compiler turns into vector code.
constexpr int kLanes = 16;

// One box of a three-box Gaussian: taps of weight 1 out to radius, one more
// tap of weight endWeight on each side, normalised.
struct Box {
    int radius = 0;
    float endWeight = 0;
    float scale = 1;
    int reach() const { return radius + 1; }
};

// The box whose variance is sigma^2 / 3, so that three passes give sigma^2.
// A box of radius r has variance r(r+1)/3; the end taps make up the rest.
Box boxForSigma(float sigma) {
    const double variance = double(sigma) * double(sigma) / 3.0;
    int r = int(std::floor((std::sqrt(1.0 + 12.0 * variance) - 1.0) / 2.0));
    while (r > 0 && r * (r + 1.0) / 3.0 > variance) --r;
    while ((r + 1.0) * (r + 2.0) / 3.0 <= variance) ++r;
    const double rest = variance - r * (r + 1.0) / 3.0;
    const double endWeight = (2.0 * r + 1.0) * rest / (2.0 * ((r + 1.0) * (r + 1.0) - variance));
    Box box;
    box.radius = r;
    box.endWeight = float(endWeight);
    box.scale = float(1.0 / (2.0 * r + 1.0 + 2.0 * endWeight));
    return box;
}

// One box pass over lanes-wide samples: dst[i] for i in [lo, hi) from src,
// which must hold valid samples (zero where the signal is zero) over
// [lo - reach, hi + reach). Pointers point at sample 0.
void boxPass(const float* src, float* dst, int lo, int hi, const Box& box) {
    const int r = box.radius;
    float sum[kLanes] = {};
    for (int j = lo - r; j <= lo + r; ++j) {
        const float* x = src + ptrdiff_t(j) * kLanes;
        for (int l = 0; l < kLanes; ++l) sum[l] += x[l];
    }
    const float w = box.endWeight;
    const float scale = box.scale;
    for (int i = lo; i < hi; ++i) {
        const float* before = src + ptrdiff_t(i - r - 1) * kLanes;
        const float* first = src + ptrdiff_t(i - r) * kLanes;
        const float* after = src + ptrdiff_t(i + r + 1) * kLanes;
        float* out = dst + ptrdiff_t(i) * kLanes;
        for (int l = 0; l < kLanes; ++l) {
            out[l] = (sum[l] + w * (before[l] + after[l])) * scale;
            sum[l] += after[l] - first[l];
        }
    }
}

// Blurs lines of n samples, kLanes at a time, through two scratch buffers that
// hold each line with four reaches of zeros on either side: every pass widens
// the signal by one reach, so nothing is cut before the last pass.
class LineBlur {
public:
    LineBlur(int n, float sigma) : fLength(n), fBox(boxForSigma(sigma)) {
        fMargin = 4 * fBox.reach();
        const size_t samples = size_t(n + 2 * fMargin) * kLanes;
        fA.assign(samples, 0.0f);
        fB.assign(samples, 0.0f);
    }

    // The line buffer to fill over [0, n); the rest is zeroed here.
    float* input() {
        float* a = fA.data();
        std::fill(a, a + size_t(fMargin) * kLanes, 0.0f);
        std::fill(a + size_t(fMargin + fLength) * kLanes, a + fA.size(), 0.0f);
        return a + size_t(fMargin) * kLanes;
    }

    // Runs the three passes; returns the result over [0, n).
    const float* run() {
        float* a = fA.data() + size_t(fMargin) * kLanes;
        float* b = fB.data() + size_t(fMargin) * kLanes;
        const int reach = fBox.reach();
        boxPass(a, b, -reach, fLength + reach, fBox);
        boxPass(b, a, -2 * reach, fLength + 2 * reach, fBox);
        boxPass(a, b, 0, fLength, fBox);
        return b;
    }

private:
    int fLength;
    Box fBox;
    int fMargin = 0;
    std::vector<float> fA, fB;
};

inline uint8_t toCoverage(float v) {
    return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

bool usableSigma(float sigma) {
    return std::isfinite(sigma) && sigma > 0.0f;
}

void blurRows(uint8_t* a8, int width, int height, int rowBytes, float sigma) {
    LineBlur line(width, sigma);
    for (int y0 = 0; y0 < height; y0 += kLanes) {
        const int rows = std::min(kLanes, height - y0);
        float* in = line.input();
        for (int l = 0; l < kLanes; ++l) {
            if (l < rows) {
                const uint8_t* row = a8 + size_t(y0 + l) * rowBytes;
                for (int x = 0; x < width; ++x) in[size_t(x) * kLanes + l] = row[x];
            } else {
                for (int x = 0; x < width; ++x) in[size_t(x) * kLanes + l] = 0.0f;
            }
        }
        const float* out = line.run();
        for (int l = 0; l < rows; ++l) {
            uint8_t* row = a8 + size_t(y0 + l) * rowBytes;
            for (int x = 0; x < width; ++x) row[x] = toCoverage(out[size_t(x) * kLanes + l]);
        }
    }
}

void blurColumns(uint8_t* a8, int width, int height, int rowBytes, float sigma) {
    LineBlur line(height, sigma);
    for (int x0 = 0; x0 < width; x0 += kLanes) {
        const int columns = std::min(kLanes, width - x0);
        float* in = line.input();
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = a8 + size_t(y) * rowBytes + x0;
            float* sample = in + size_t(y) * kLanes;
            for (int l = 0; l < columns; ++l) sample[l] = row[l];
            for (int l = columns; l < kLanes; ++l) sample[l] = 0.0f;
        }
        const float* out = line.run();
        for (int y = 0; y < height; ++y) {
            uint8_t* row = a8 + size_t(y) * rowBytes + x0;
            const float* sample = out + size_t(y) * kLanes;
            for (int l = 0; l < columns; ++l) row[l] = toCoverage(sample[l]);
        }
    }
}

bool usableSize(const uint8_t* pixels, int width, int height, int rowBytes, int bytesPerPixel) {
    return pixels && width > 0 && height > 0 && rowBytes / bytesPerPixel >= width;
}

} // namespace

void blurAlphaMask(uint8_t* a8, int width, int height, int rowBytes, float sigmaX, float sigmaY) {
    if (!usableSize(a8, width, height, rowBytes, 1)) return;
    if (usableSigma(sigmaX)) blurRows(a8, width, height, rowBytes, std::min(sigmaX, kMaxBlurSigma));
    if (usableSigma(sigmaY)) blurColumns(a8, width, height, rowBytes, std::min(sigmaY, kMaxBlurSigma));
}

void applyDropShadow(uint8_t* premul32, int width, int height, int rowBytes, float dx, float dy,
                     float sigmaX, float sigmaY, SkColor color) {
    if (!usableSize(premul32, width, height, rowBytes, 4)) return;
    if (!std::isfinite(dx) || !std::isfinite(dy) || SkColorGetA(color) == 0) return;
    // Offsets of a whole layer or more leave no shadow inside it.
    if (std::fabs(dx) >= float(width) + 0.5f || std::fabs(dy) >= float(height) + 0.5f) return;
    const int offsetX = int(std::lround(dx));
    const int offsetY = int(std::lround(dy));

    std::vector<uint8_t> shadow(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = premul32 + size_t(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, row + size_t(x) * 4, 4);
            shadow[size_t(y) * width + x] = uint8_t(pixel >> 24);
        }
    }
    blurAlphaMask(shadow.data(), width, height, width, sigmaX, sigmaY);

    // Shadow channel c at coverage m is c * m * colourAlpha / 255^2 (premultiplied);
    // source over it keeps (255 - source alpha) / 255 of it.
    const float tint = float(SkColorGetA(color)) / (255.0f * 255.0f * 255.0f);
    const float channel[4] = {float(SkColorGetB(color)), float(SkColorGetG(color)),
                              float(SkColorGetR(color)), 255.0f};
    const int yBegin = std::max(0, offsetY), yEnd = std::min(height, height + offsetY);
    const int xBegin = std::max(0, offsetX), xEnd = std::min(width, width + offsetX);
    for (int y = yBegin; y < yEnd; ++y) {
        uint8_t* row = premul32 + size_t(y) * rowBytes;
        const uint8_t* coverage = shadow.data() + size_t(y - offsetY) * width - offsetX;
        for (int x = xBegin; x < xEnd; ++x) {
            const int m = coverage[x];
            if (m == 0) continue;
            uint32_t pixel;
            std::memcpy(&pixel, row + size_t(x) * 4, 4);
            const int sourceAlpha = int(pixel >> 24);
            if (sourceAlpha == 255) continue;
            const float under = tint * float(m) * float(255 - sourceAlpha);
            uint32_t result = 0;
            for (int c = 0; c < 4; ++c) {
                const int source = int((pixel >> (8 * c)) & 0xFF);
                const int value = std::min(255, source + int(channel[c] * under + 0.5f));
                result |= uint32_t(value) << (8 * c);
            }
            std::memcpy(row + size_t(x) * 4, &result, 4);
        }
    }
}
