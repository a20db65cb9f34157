// One render frame of each control kind as the render thread paints it
// (backgrounds, labels and the kind's own drawing into a raster of the
// control's size), and one forced editor update of a slider's thumb.
#include "KelNumberControl.h"
#include "KelSlider.h"
#include "KelToggle.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"
#include "ParameterTestProcessor.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace ParameterIndex;

namespace
{
struct Runtime
{
    juce::ScopedJuceInitialiser_GUI juce;
    ParameterTestProcessor processor;
};

void paintFrames(benchmark::State& state, KelControl& control)
{
    const RectSpec& r = control.traits().bounds;
    const int w = int(std::ceil(r.width)), h = int(std::ceil(r.height));
    std::vector<uint32_t> pixels(size_t(w * h));
    const auto info = SkImageInfo::Make(w, h, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    auto canvas = SkCanvas::MakeRasterDirect(info, pixels.data(), size_t(w) * 4);
    for (auto _ : state)
    {
        control.painter().paint(canvas.get());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void sliderFrame(benchmark::State& state)
{
    Runtime runtime;
    const auto index = unsigned(state.range(0));
    KelSlider slider(&runtime.processor.parameter(int(index)), index, 0,
                     unsigned(parameterSpec(int(index)).controlExtent));
    slider.setLanguage(0, 0, true);
    slider.refresh(true);
    paintFrames(state, slider);
}
BENCHMARK(sliderFrame)->Arg(bassGain)->Arg(bassFreq);

void toggleFrame(benchmark::State& state)
{
    Runtime runtime;
    KelToggle toggle(&runtime.processor.parameter(bassOn), bassOn, parameterSpec(bassOn).valueRects);
    toggle.setLanguage(0, 0, true);
    toggle.refresh(true);
    paintFrames(state, toggle);
}
BENCHMARK(toggleFrame);

void numberFrame(benchmark::State& state)
{
    Runtime runtime;
    KelNumberControl field(&runtime.processor.parameter(lowCutFreq), lowCutFreq);
    field.setLanguage(0, 0, true);
    field.refresh(true);
    paintFrames(state, field);
}
BENCHMARK(numberFrame);

// The thumb target, glide and focus-ring record of one update while a value changes.
void sliderUpdate(benchmark::State& state)
{
    Runtime runtime;
    KelSlider slider(&runtime.processor.parameter(bassGain), bassGain, 0, 51);
    float v = 0;
    for (auto _ : state)
    {
        v = v > 0.99f ? 0.0f : v + 0.01f;
        slider.setNormalisedValue(v);
        benchmark::DoNotOptimize(slider.refresh(true));
    }
}
BENCHMARK(sliderUpdate);
} // namespace
