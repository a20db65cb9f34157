// The display panel's own share of the render thread: a display made anew for
// a changed set-up record (detaching and re-subscribing the meter hub, which
// the message thread's input may wait for under the panel's lock), and one
// frame's hand-over of a moved value and a changed setting without drawing.

#include "KelSketchPublic.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTestProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
KelAudioProcessor::AudioParamsForUI record(double sampleRate, const std::shared_ptr<MeterMessaging>& hub)
{
    KelAudioProcessor::AudioParamsForUI r;
    r.innerBlockSize = r.hostBlockSize = 512;
    r.innerSampleRate = r.hostSampleRate = sampleRate;
    r.numInputChannels = r.numOutputChannels = 2;
    r.inputLayout = r.outputLayout = 1;
    r.meterMessaging = hub;
    return r;
}

void displayReplacement(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ParameterTestProcessor processor;
    KelSketchPublic panel(processor.parameterList(), false);
    const auto hub = std::make_shared<MeterMessaging>(6);
    const auto a = record(48000.0, hub), b = record(44100.0, hub);
    bool flip = false;
    for (auto _ : state)
    {
        panel.setHostConfig((flip = !flip) ? a : b);
        benchmark::DoNotOptimize(panel.hasDisplay());
    }
}
BENCHMARK(displayReplacement)->Unit(benchmark::kMicrosecond);

// The editor moved a value and the language changed: the frame's settings,
// pairs and the scene's update, without GL (nothing is drawn).
void frameHandOver(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ParameterTestProcessor processor;
    KelSketchPublic panel(processor.parameterList(), false);
    panel.setHostConfig(record(48000.0, nullptr));
    panel.advancedPaneOpen.set(true);
    panel.prepareFrame(0);
    int frame = 0;
    for (auto _ : state)
    {
        const float value = 0.5f + 0.4f * std::sin(0.05f * float(frame++));
        panel.parameterPairs[ParameterIndex::bassGain].store(packValuePair({value, value}));
        panel.parametersChanged = true;
        panel.language.set(frame % 2);
        panel.prepareFrame(0);
    }
}
BENCHMARK(frameHandOver)->Unit(benchmark::kMicrosecond);
} // namespace
