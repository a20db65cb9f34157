// The control work of one wheel event or key repeat (the next value in each
// step class) and of one editor tick (an idle refresh, and rebuilding the
// value text when the value changed).
#include "KelControl.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTestProcessor.h"
#include "ValueSteps.h"

#include <benchmark/benchmark.h>

using namespace ParameterIndex;

namespace
{
// Walks Bass Freq from 20 Hz to 2 kHz in one step class: about 700 normal steps.
void nextValueAcrossTheRange(benchmark::State& state)
{
    const auto stepClass = StepClass(state.range(0));
    int64_t steps = 0;
    for (auto _ : state)
    {
        for (float v = 20; v < 2000; ++steps)
        {
            const float next = nextValueUp(bassFreq, stepClass, v, false);
            if (next <= v)
                break;
            v = next;
        }
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(nextValueAcrossTheRange)->Arg(0)->Arg(1)->Arg(2);

struct Runtime
{
    juce::ScopedJuceInitialiser_GUI juce;
    ParameterTestProcessor processor;
};

class BenchControl : public KelControl
{
public:
    BenchControl(juce::KelAudioParameter* parameter, unsigned index)
        : KelControl(parameter, index, {EntryMode::number, false, true, false, false})
    {
        updateParameterState();
        refresh(true);
    }
};

void idleRefresh(benchmark::State& state)
{
    Runtime runtime;
    BenchControl control(&runtime.processor.parameter(bassGain), bassGain);
    for (auto _ : state)
        benchmark::DoNotOptimize(control.refresh(false));
}
BENCHMARK(idleRefresh);

void valueTextRebuild(benchmark::State& state)
{
    Runtime runtime;
    BenchControl control(&runtime.processor.parameter(bassFreq), bassFreq);
    control.setLanguage(0, 0, true);
    float v = 0;
    for (auto _ : state)
    {
        v = v > 0.99f ? 0.0f : v + 0.01f;
        control.setNormalisedValue(v);
        benchmark::DoNotOptimize(control.updateValueText());
    }
}
BENCHMARK(valueTextRebuild)->Unit(benchmark::kMicrosecond);
} // namespace
