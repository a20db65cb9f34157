// Blur and drop shadow on a window-sized layer (1104 x 808) at the radii the
// editor uses, one core.
#include "effects/BlurKernels.h"
#include "effects/SkBlurMask.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Times in-place blurring and shadowing of byte buffers that stand for one window-sized layer.
// Each benchmark builds a pristine source once, then in every iteration copies it over the working
// buffer with the clock stopped and runs the kernel on that copy. DoNotOptimize on the buffer
// keeps the result alive for the compiler. The benchmark argument is a radius, turned into the
// sigma that the kernels take.
constexpr int kWidth = 1104;
constexpr int kHeight = 808;

// Rounded panels and a soft edge, as a shadow mask of the editor holds.
std::vector<uint8_t> windowMask() {
    std::vector<uint8_t> mask(size_t(kWidth) * kHeight, 0);
    // A 40-pixel border stays 0; inside it, 96 x 64 cells are wholly 0 or wholly 255. At x = 40, y
    // = 40 the sum is 0, so the cell is empty; at x = 96, y = 40 it is 1, so the cell is filled.
    for (int y = 40; y < kHeight - 40; ++y)
        for (int x = 40; x < kWidth - 40; ++x)
            mask[size_t(y) * kWidth + x] = ((x / 96 + y / 64) % 3 == 0) ? 0 : 255;
    return mask;
}

void BM_BlurAlphaMask(benchmark::State& state) {
    const float sigma = SkBlurMask::ConvertRadiusToSigma(float(state.range(0)));
    const std::vector<uint8_t> source = windowMask();
    std::vector<uint8_t> mask = source;
    for (auto _ : state) {
        state.PauseTiming();
        // The kernel overwrites its input, so without this copy later iterations would blur an
        // already blurred mask.
        mask = source;
        state.ResumeTiming();
        blurAlphaMask(mask.data(), kWidth, kHeight, kWidth, sigma, sigma);
        benchmark::DoNotOptimize(mask.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BlurAlphaMask)->Arg(1)->Arg(5)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_DropShadow(benchmark::State& state) {
    const float sigma = SkBlurMask::ConvertRadiusToSigma(float(state.range(0)));
    const std::vector<uint8_t> mask = windowMask();
    std::vector<uint8_t> source(size_t(kWidth) * kHeight * 4);
    // All four bytes of a pixel take the mask value, so no colour exceeds its alpha, as
    // premultiplied pixels require.
    for (size_t i = 0; i < mask.size(); ++i)
        for (int c = 0; c < 4; ++c) source[i * 4 + c] = mask[i];
    std::vector<uint8_t> layer = source;
    for (auto _ : state) {
        state.PauseTiming();
        layer = source;
        state.ResumeTiming();
        applyDropShadow(layer.data(), kWidth, kHeight, kWidth * 4, 0, 2, sigma, sigma, 0x2b000000);
        benchmark::DoNotOptimize(layer.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_DropShadow)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// A button's content (120 x 40) in a window-sized layer: only its
// neighbourhood is blurred and composited.
void BM_DropShadowSmallContent(benchmark::State& state) {
    const float sigma = SkBlurMask::ConvertRadiusToSigma(1);
    std::vector<uint8_t> source(size_t(kWidth) * kHeight * 4, 0);
    for (int y = 400; y < 440; ++y)
        for (int x = 500; x < 620; ++x)
            for (int c = 0; c < 4; ++c) source[(size_t(y) * kWidth + x) * 4 + c] = 0xFF;
    std::vector<uint8_t> layer = source;
    for (auto _ : state) {
        state.PauseTiming();
        layer = source;
        state.ResumeTiming();
        applyDropShadow(layer.data(), kWidth, kHeight, kWidth * 4, 0, 0, sigma, sigma, 0x2b000000);
        benchmark::DoNotOptimize(layer.data());
    }
}
BENCHMARK(BM_DropShadowSmallContent)->Unit(benchmark::kMillisecond);

} // namespace
