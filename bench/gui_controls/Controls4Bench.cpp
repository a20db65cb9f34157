// One render frame of the choice and range controls as the render thread
// paints them: the indexed controls at rest (the list kind with its two arrow
// glyphs shaped each frame) and during a step's pulse, and the range
// control's band layer.
#include "KelIndexedControl.h"
#include "KelRangeControl.h"
#include "ParameterIndex.h"
#include "ParameterTestProcessor.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace ParameterIndex;

namespace
{
struct Runtime
{
    // Declared before the processor, so JUCE is initialised before the processor is built and shut
    // down only after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    ParameterTestProcessor processor;
};

struct Raster
{
    Raster(int width, int height)
        : w(width), h(height), pixels(size_t(w * h)),
          canvas(SkCanvas::MakeRasterDirect(SkImageInfo::Make(w, h, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                            pixels.data(), size_t(w) * 4))
    {
    }
    // Declaration order matters: the size is set first, then the pixels it sizes, then the canvas,
    // which draws straight into those pixels without owning them and so must be destroyed before
    // them.
    int w, h;
    std::vector<uint32_t> pixels;
    std::unique_ptr<SkCanvas> canvas;
};

// The first argument is the parameter's index; a non-zero second one keeps the pulse running.
void indexedFrame(benchmark::State& state)
{
    Runtime runtime;
    const auto index = unsigned(state.range(0));
    const bool pulsing = state.range(1) != 0;
    KelIndexedControl control(&runtime.processor.parameter(int(index)), index);
    control.setLanguage(0, 0, true);
    control.refresh(true);
    const RectSpec& r = control.traits().bounds;
    // Rounded up so a fractional width or height still fits: 70.5 gives 71 pixels.
    Raster raster(int(std::ceil(r.width)), int(std::ceil(r.height)));
    ControlAnimation& pulse = control.painter().animation(KelIndexedControl::pulseAnimation);
    for (auto _ : state)
    {
        // A pulse ends by itself, so it is restarted inside the loop; otherwise later iterations
        // would time the control at rest.
        if (pulsing && !pulse.isRunning())
            pulse.start();
        control.painter().paint(raster.canvas.get());
        benchmark::DoNotOptimize(raster.pixels.data());
    }
    // The frame count divided by the measured CPU time: 5000 frames in 0.5 s show as 10000.
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(indexedFrame)
    ->Args({processingMode, 0})
    ->Args({processingMode, 1})
    ->Args({masterOnOff, 0})
    ->Args({hqMode, 0});

void rangeBandFrame(benchmark::State& state)
{
    Runtime runtime;
    KelRangeControl range(&runtime.processor.parameter(bassFreq), bassFreq, &runtime.processor.parameter(bassSlope),
                          bassSlope);
    // Width and height match the raster below; change them together.
    range.setBounds(0, 36, 175, 70);
    range.refresh(true);
    Raster raster(175, 70);
    for (auto _ : state)
    {
        range.painter().paint(raster.canvas.get());
        benchmark::DoNotOptimize(raster.pixels.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(rangeBandFrame);
} // namespace
