#include "effects/BlurKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Lines filtered side by side: along x, this many rows; along y, this many
// columns (a cache line of coverage bytes). Each step of a running sum then
// works on a whole block of floats, which the compiler turns into vector code.
constexpr int kRowLanes = 16;
constexpr int kColumnLanes = 64;

// Below this sigma the kernel is short enough to apply directly, and three
// boxes would be a poor match for a Gaussian only a pixel or two wide.
constexpr float kDirectKernelSigma = 2.0f;

// The passes are built twice, for AVX2 and for the x86-64 baseline; the
// loader picks one for the machine once. Not under ThreadSanitizer, whose
// runtime is not ready when the loader runs the picking function.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define MRV_BLUR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define MRV_BLUR_CLONES
#endif

// One box of a three-box Gaussian: taps of weight 1 out to radius, one more
// tap of weight endWeight on each side, normalised.
struct Box {
    int radius = 0;
    float endWeight = 0;
    float scale = 1;
};

// The box whose variance is sigma^2 / 3, so that three passes give sigma^2.
// A box of radius r has variance r(r+1)/3; the end taps make up the rest.
Box boxForSigma(float sigma) {
    const double variance = double(sigma) * double(sigma) / 3.0;
    int r = std::max(0, int(std::floor((std::sqrt(1.0 + 12.0 * variance) - 1.0) / 2.0)));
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
// [lo - radius - 1, hi + radius + 1). Pointers point at sample 0.
template <int kLanes>
MRV_BLUR_CLONES
void boxPass(const float* __restrict src, float* __restrict dst, int lo, int hi, const Box& box) {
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

// dst[i] = sum of taps[k] * src[i + k - radius] for i in [0, n), the taps
// symmetric. One sweep per tap pair over the whole line, so every sweep is a
// plain vector loop.
template <int kLanes>
MRV_BLUR_CLONES
void kernelPass(const float* __restrict src, float* __restrict dst, int n, const std::vector<float>& taps) {
    const int radius = int(taps.size() / 2);
    const ptrdiff_t count = ptrdiff_t(n) * kLanes;
    const float centre = taps[size_t(radius)];
    for (ptrdiff_t i = 0; i < count; ++i) dst[i] = centre * src[i];
    for (int k = 1; k <= radius; ++k) {
        const float t = taps[size_t(radius + k)];
        const float* before = src - ptrdiff_t(k) * kLanes;
        const float* after = src + ptrdiff_t(k) * kLanes;
        for (ptrdiff_t i = 0; i < count; ++i) dst[i] += t * (before[i] + after[i]);
    }
}

// Normalised taps out to 3 sigma whose variance is sigma^2. Sampling the
// Gaussian at whole pixels gives less variance when sigma is below a pixel or
// so; the sampling width is widened until the taps' variance is right.
std::vector<float> gaussianTaps(float sigma) {
    const int radius = int(std::ceil(3 * sigma));
    std::vector<double> taps(size_t(2 * radius + 1));
    const auto sample = [&](double width) {
        double total = 0, second = 0;
        for (int k = -radius; k <= radius; ++k) {
            const double t = std::exp(-0.5 * k * k / (width * width));
            taps[size_t(k + radius)] = t;
            total += t;
            second += t * k * k;
        }
        for (double& t : taps) t /= total;
        return second / total;
    };
    double lo = sigma, hi = 2.0 * sigma;
    for (int i = 0; i < 40; ++i) {
        const double mid = 0.5 * (lo + hi);
        (sample(mid) < double(sigma) * sigma ? lo : hi) = mid;
    }
    sample(0.5 * (lo + hi));
    return std::vector<float>(taps.begin(), taps.end());
}

// Blurs lines of n samples, kLanes at a time, through two scratch buffers that
// hold each line with a margin of zeros either side wide enough that nothing
// is cut before the last pass: every box pass widens the signal by its reach.
template <int kLanes>
class LineBlur {
public:
    LineBlur(int n, float sigma) : fLength(n) {
        if (sigma < kDirectKernelSigma) {
            fTaps = gaussianTaps(sigma);
            fMargin = int(fTaps.size() / 2);
        } else {
            fBox = boxForSigma(sigma);
            fMargin = 2 * (fBox.radius + 1);
        }
        const size_t samples = size_t(n + 2 * fMargin) * kLanes;
        fA.assign(samples, 0.0f);
        fB.assign(samples, 0.0f);
    }

    // The line buffer to fill over [0, n); the margins are zeroed here.
    float* input() {
        float* a = fA.data();
        std::fill(a, a + size_t(fMargin) * kLanes, 0.0f);
        std::fill(a + size_t(fMargin + fLength) * kLanes, a + fA.size(), 0.0f);
        return a + size_t(fMargin) * kLanes;
    }

    // Runs the passes; returns the result over [0, n).
    const float* run() {
        float* a = fA.data() + size_t(fMargin) * kLanes;
        float* b = fB.data() + size_t(fMargin) * kLanes;
        if (!fTaps.empty()) {
            kernelPass<kLanes>(a, b, fLength, fTaps);
            return b;
        }
        const int reach = fBox.radius + 1;
        // Each pass's result reaches one reach further than its input; the
        // last two need only what the pass after them reads.
        boxPass<kLanes>(a, b, -reach, fLength + reach, fBox);
        boxPass<kLanes>(b, a, -reach, fLength + reach, fBox);
        boxPass<kLanes>(a, b, 0, fLength, fBox);
        return b;
    }

private:
    int fLength;
    Box fBox;
    std::vector<float> fTaps;
    int fMargin = 0;
    std::vector<float> fA, fB;
};

// Samples are coverage bytes, or 16-bit coverage with 8 fractional bits kept
// between the two axes so that rounding twice neither loses faint tails nor
// makes x and y differ. The conversions are written so that they vectorise.
constexpr float kFraction = 256.0f;
inline float toSample(uint8_t v) { return float(v); }
inline float toSample(uint16_t v) { return float(v) * (1.0f / kFraction); }
// Rounded, then clamped as integers: float comparisons would keep the
// compiler from vectorising (it must honour NaN and signed zeros).
inline int clampLevel(int v, int top) {
    v = v < 0 ? 0 : v;
    return v > top ? top : v;
}
inline void fromSample(float v, uint8_t* out) { *out = uint8_t(clampLevel(int(v + 0.5f), 255)); }
inline void fromSample(float v, uint16_t* out) {
    *out = uint16_t(clampLevel(int(v * kFraction + 0.5f), 255 * int(kFraction)));
}

bool usableSigma(float sigma) { return std::isfinite(sigma) && sigma > 0.0f; }

// Rows are moved in and out of the lane layout (sample x of row l at
// x * kLanes + l) a square block at a time, so the scattered side stays in
// the first-level cache.
constexpr int kTile = kRowLanes;

// Row strides are in elements.
template <typename Src, typename Dst>
void blurRows(const Src* src, size_t srcStride, Dst* dst, size_t dstStride, int width, int height, float sigma) {
    constexpr int kLanes = kRowLanes;
    LineBlur<kLanes> line(width, sigma);
    for (int y0 = 0; y0 < height; y0 += kLanes) {
        const int rows = std::min(kLanes, height - y0);
        float* in = line.input();
        if (rows < kLanes) std::fill(in, in + size_t(width) * kLanes, 0.0f);
        for (int x0 = 0; x0 < width; x0 += kTile) {
            const int columns = std::min(kTile, width - x0);
            for (int l = 0; l < rows; ++l) {
                const Src* row = src + size_t(y0 + l) * srcStride + x0;
                float* sample = in + size_t(x0) * kLanes + l;
                for (int x = 0; x < columns; ++x) sample[size_t(x) * kLanes] = toSample(row[x]);
            }
        }
        const float* out = line.run();
        for (int x0 = 0; x0 < width; x0 += kTile) {
            const int columns = std::min(kTile, width - x0);
            for (int l = 0; l < rows; ++l) {
                Dst* row = dst + size_t(y0 + l) * dstStride + x0;
                const float* sample = out + size_t(x0) * kLanes + l;
                for (int x = 0; x < columns; ++x) fromSample(sample[size_t(x) * kLanes], &row[x]);
            }
        }
    }
}

template <typename Src, typename Dst>
void blurColumns(const Src* src, size_t srcStride, Dst* dst, size_t dstStride, int width, int height,
                 float sigma) {
    constexpr int kLanes = kColumnLanes;
    LineBlur<kLanes> line(height, sigma);
    for (int x0 = 0; x0 < width; x0 += kLanes) {
        const int columns = std::min(kLanes, width - x0);
        float* in = line.input();
        if (columns < kLanes) std::fill(in, in + size_t(height) * kLanes, 0.0f);
        for (int y = 0; y < height; ++y) {
            const Src* row = src + size_t(y) * srcStride + x0;
            float* sample = in + size_t(y) * kLanes;
            if (columns == kLanes) {
                for (int l = 0; l < kLanes; ++l) sample[l] = toSample(row[l]);
            } else {
                for (int l = 0; l < columns; ++l) sample[l] = toSample(row[l]);
            }
        }
        const float* out = line.run();
        for (int y = 0; y < height; ++y) {
            Dst* row = dst + size_t(y) * dstStride + x0;
            const float* sample = out + size_t(y) * kLanes;
            if (columns == kLanes) {
                for (int l = 0; l < kLanes; ++l) fromSample(sample[l], &row[l]);
            } else {
                for (int l = 0; l < columns; ++l) fromSample(sample[l], &row[l]);
            }
        }
    }
}

// Where alpha sits in a native-endian 0xAARRGGBB word.
constexpr size_t kAlphaByte = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 3 : 0;

bool usableSize(const uint8_t* pixels, int width, int height, int rowBytes, int bytesPerPixel) {
    return pixels && width > 0 && height > 0 && rowBytes / bytesPerPixel >= width;
}

} // namespace

void blurAlphaMask(uint8_t* a8, int width, int height, int rowBytes, float sigmaX, float sigmaY) {
    if (!usableSize(a8, width, height, rowBytes, 1)) return;
    const bool alongX = usableSigma(sigmaX), alongY = usableSigma(sigmaY);
    sigmaX = std::min(sigmaX, kMaxBlurSigma);
    sigmaY = std::min(sigmaY, kMaxBlurSigma);
    const size_t stride = size_t(rowBytes);
    if (alongX && alongY) {
        std::vector<uint16_t> between(size_t(width) * size_t(height));
        blurColumns(a8, stride, between.data(), size_t(width), width, height, sigmaY);
        blurRows(between.data(), size_t(width), a8, stride, width, height, sigmaX);
    } else if (alongX) {
        blurRows(a8, stride, a8, stride, width, height, sigmaX);
    } else if (alongY) {
        blurColumns(a8, stride, a8, stride, width, height, sigmaY);
    }
}

void applyDropShadow(uint8_t* premul32, int width, int height, int rowBytes, float dx, float dy,
                     float sigmaX, float sigmaY, SkColor color) {
    if (!usableSize(premul32, width, height, rowBytes, 4)) return;
    if (!std::isfinite(dx) || !std::isfinite(dy) || SkColorGetA(color) == 0) return;
    // Offsets of a whole layer or more leave no shadow inside it.
    if (std::fabs(dx) >= float(width) + 0.5f || std::fabs(dy) >= float(height) + 0.5f) return;
    const int offsetX = int(std::lround(dx));
    const int offsetY = int(std::lround(dy));

    // Layers are often much larger than what is drawn in them: only the
    // drawn part, grown by the blur's reach, can cast a shadow.
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = premul32 + size_t(y) * rowBytes;
        // Most rows of a large layer are empty: a branch-free test first.
        unsigned any = 0;
        for (int x = 0; x < width; ++x) any |= row[size_t(x) * 4 + kAlphaByte];
        if (any == 0) continue;
        int first = 0, last = width - 1;
        while (row[size_t(first) * 4 + kAlphaByte] == 0) ++first;
        while (row[size_t(last) * 4 + kAlphaByte] == 0) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0) return;
    const auto reach = [](float sigma) {
        return std::isfinite(sigma) && sigma > 0 ? int(std::ceil(3 * std::min(sigma, kMaxBlurSigma))) + 3 : 0;
    };
    // The blurred area may pass the layer's edges: the offset can bring that
    // part of the shadow back into the layer.
    const int drawnLeft = left, drawnTop = top, drawnRight = right, drawnBottom = bottom;
    left -= reach(sigmaX);
    right += reach(sigmaX);
    top -= reach(sigmaY);
    bottom += reach(sigmaY);
    const int areaWidth = right - left + 1, areaHeight = bottom - top + 1;

    std::vector<uint8_t> shadow(size_t(areaWidth) * size_t(areaHeight), 0);
    for (int y = drawnTop; y <= drawnBottom; ++y) {
        const uint8_t* row = premul32 + size_t(y) * rowBytes;
        uint8_t* out = shadow.data() + size_t(y - top) * areaWidth - left;
        for (int x = drawnLeft; x <= drawnRight; ++x) out[x] = row[size_t(x) * 4 + kAlphaByte];
    }
    blurAlphaMask(shadow.data(), areaWidth, areaHeight, areaWidth, sigmaX, sigmaY);

    // Shadow channel c at coverage m is c * m * colourAlpha / 255^2 (premultiplied);
    // source over it keeps (255 - source alpha) / 255 of it.
    const float tint = float(SkColorGetA(color)) / (255.0f * 255.0f * 255.0f);
    const float channel[4] = {float(SkColorGetB(color)), float(SkColorGetG(color)),
                              float(SkColorGetR(color)), 255.0f};
    const int yBegin = std::max(0, top + offsetY), yEnd = std::min(height, bottom + 1 + offsetY);
    const int xBegin = std::max(0, left + offsetX), xEnd = std::min(width, right + 1 + offsetX);
    for (int y = yBegin; y < yEnd; ++y) {
        uint8_t* row = premul32 + size_t(y) * rowBytes;
        const uint8_t* coverage = shadow.data() + size_t(y - offsetY - top) * areaWidth;
        for (int x = xBegin; x < xEnd; ++x) {
            const int m = coverage[x - offsetX - left];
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
