// CPU per frame of each display element on the render thread, at 100 % and
// 200 % (argument: scale in percent): the element's frame work (new data,
// advance) and the redraw of its dirty layers composited onto its canvas, as
// the scene's compositing does each frame the element asks for it. Also the
// scene's own per-frame work: the mirrored values with a change in flight;
// the product display's whole frame against the 60 fps budget (a gain
// dragged, audio blocks through the DSP host's meter hub, every element
// drawn); and the response model.

#include "KelSketchAbstract.h"
#include "MRV0417KelSketch.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"
#include "MRVPublicDSP.h"
#include "MRVFreqResp.h"
#include "MRVIRMeter.h"
#include "MRVLevelMeter.h"
#include "PeakLevels.h"
#include "SharedMeterTypes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// The element's canvas as the scene prepares it: its rectangle in device pixels, drawing in layout units.
struct ElementCanvas
{
    ElementCanvas(const MRVSketch& element, float scale)
        : width(int(std::ceil(element.spec->width * scale))),
          height(int(std::ceil(element.spec->height * scale))),
          pixels(size_t(width * height * 4)),
          surface(SkSurface::MakeRasterDirect(
              SkImageInfo::Make(width, height, kRGBA_8888_SkColorType, kPremul_SkAlphaType), pixels.data(),
              size_t(width) * 4))
    {
        surface->getCanvas()->scale(scale, scale);
    }
    void draw(MRVSketch& element)
    {
        SkCanvas* canvas = surface->getCanvas();
        canvas->drawColor(SK_ColorTRANSPARENT, SkBlendMode::kSrc);
        element.drawLayers(canvas, false);
    }
    int width, height;
    std::vector<uint8_t> pixels;
    sk_sp<SkSurface> surface;
};

float scaleOf(const benchmark::State& state) { return float(state.range(0)) / 100.0f; }

// A new curve every frame: the owner's model moved (a control is being dragged).
void frequencyResponseFrame(benchmark::State& state)
{
    MRVFreqResp curve(4, {10, 24000}, 2.0f);
    curve.showGridLines = true;
    ElementCanvas canvas(curve, scaleOf(state));
    std::vector<float> db(curve.pointCount());
    int frame = 0;
    for (auto _ : state)
    {
        const float gain = 6.0f * std::sin(0.05f * float(frame++));
        for (unsigned i = 0; i < curve.pointCount(); ++i)
            db[i] = gain / (1 + std::exp(-(std::log2(curve.frequencies()[i]) - 10.0f)));
        curve.setCurve(db.data());
        curve.advance(1.0f / 60);
        canvas.draw(curve);
    }
}
BENCHMARK(frequencyResponseFrame)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// The output meter: the peaks of one 512-sample stereo block per frame, then
// advance and draw.
void levelMeterFrame(benchmark::State& state)
{
    MRVLevelMeter meter(3, MRVLevelMeter::monochrome);
    ElementCanvas canvas(meter, scaleOf(state));
    SharedMeterTypes::PeakLevels peaks(2);
    std::vector<float> left(512, 0.0f), right(512, 0.0f);
    const float* block[] = {left.data(), right.data()};
    int frame = 0;
    for (auto _ : state)
    {
        const float peak = 0.5f + 0.45f * std::sin(0.1f * float(frame++));
        left[100] = peak;
        right[300] = -peak;
        peaks.clear();
        peaks.fold(block, 2, 512);
        meter.receive(peaks);
        meter.advance(1.0f / 60);
        canvas.draw(meter);
    }
}
BENCHMARK(levelMeterFrame)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// The impulse view in HQ with its glide running: a new kernel arrives every
// 16 frames, so nearly every frame redraws.
void impulseResponseFrame(benchmark::State& state)
{
    MRVIRMeter impulse(5);
    ElementCanvas canvas(impulse, scaleOf(state));
    SharedMeterTypes::DataArray<double> minimum(64), linear(64);
    std::vector<double> taps(64);
    for (int k = 0; k < 64; ++k)
        taps[size_t(k)] = k == 32 ? 1.0 : std::sin(1.3 * (k - 32)) / (1.3 * (k - 32));
    linear.assign(taps.data(), 64);
    impulse.receiveLinearPhase(linear);
    impulse.receiveHqFlag(SharedMeterTypes::DataPoint<bool>(true));
    int frame = 0;
    for (auto _ : state)
    {
        if (frame++ % 16 == 0)
        {
            const double sign = (frame / 16) % 2 == 0 ? 1.0 : -1.0;
            const double kernel[] = {sign, 0.5, -0.25, 0.1};
            minimum.assign(kernel, 4);
            impulse.receiveMinimumPhase(minimum);
        }
        impulse.advance(1.0f / 60);
        canvas.draw(impulse);
    }
}
BENCHMARK(impulseResponseFrame)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// The scene's frame without drawing: a value change in flight, the drawn set, three elements advanced.
void sceneFrame(benchmark::State& state)
{
    KelSketchAbstract scene{SketchConfig{}};
    scene.addElement(std::make_shared<MRVFreqResp>(4, MRVRange<float>{10, 24000}, 2.0f));
    scene.addElement(std::make_shared<MRVLevelMeter>(3, MRVLevelMeter::monochrome));
    scene.addElement(std::make_shared<MRVIRMeter>(5));
    ParameterPairs pairs;
    for (auto& pair : pairs)
        pair = packValuePair({0.5f, 0.5f});
    int frame = 0;
    for (auto _ : state)
    {
        const float value = float(frame++ % 100) / 100.0f;
        pairs[5] = packValuePair({value, value});
        scene.updateParameterValues(true, pairs);
        scene.renderFrame(false);
        scene.advanceTransition();
    }
}
BENCHMARK(sceneFrame)->Unit(benchmark::kMicrosecond);

// The product display at 60 fps against its 16.7 ms budget: "Bass Gain"
// dragged, and the DSP host fed 800 samples of a sine per frame (1/60 s at
// 48 kHz) so its own meter hub carries fresh audio blocks and, as the bass
// shelf moves, new kernels for the impulse view. Counted: the hub's delivery,
// the curve model, every element advanced and every drawn element redrawn
// onto its canvas; the DSP's processing is not the display's and is left out.
void productDisplayFrame(benchmark::State& state)
{
    constexpr unsigned block = 400, blocksPerFrame = 2;
    MRVAbstractDSP::HostConfig config;
    config.maxBlockSize = int(block);
    config.sampleRate = 48000.0;
    config.numInputChannels = config.numOutputChannels = 2;
    MRVPublicDSP host(config, false);
    MeterMessaging& hub = *host.getActiveChain()->getMeterHub();
    MRV0417KelSketch sketch(SketchConfig{722, 404, false}, DisplaySetup{48000.0, 2}, &hub);
    hub.open();
    sketch.advancedPaneOpen = true;
    ParameterPairs pairs;
    std::vector<float> plain(24);
    for (int i = 0; i < 24; ++i)
    {
        plain[size_t(i)] = parameterTable[size_t(i)].defaultValue;
        const float n = plainToNormalised(i, plain[size_t(i)]);
        pairs[size_t(i)] = packValuePair({n, n});
    }
    sketch.updateParameterValues(true, pairs);
    sketch.renderFrame(false);
    std::vector<std::unique_ptr<ElementCanvas>> canvases;
    for (const auto& element : sketch.drawList)
        canvases.push_back(std::make_unique<ElementCanvas>(*element, scaleOf(state)));

    std::vector<float> in(block), outL(block), outR(block);
    MRVChannelBuffer<float> input(2), output(2);
    uint64_t phase = 0;
    int frame = 0;
    for (auto _ : state)
    {
        const float value = 0.5f + 0.4f * std::sin(0.05f * float(frame++));
        state.PauseTiming();
        plain[ParameterIndex::bassGain] = normalisedToPlain(ParameterIndex::bassGain, value);
        for (unsigned b = 0; b < blocksPerFrame; ++b)
        {
            for (unsigned i = 0; i < block; ++i)
                in[i] = 0.3f * std::sin(0.13f * float(phase++));
            input.mChannels = {in.data(), in.data()};
            output.mChannels = {outL.data(), outR.data()};
            for (unsigned p = 0; p < 24; ++p)
                host.setParameter(p, plain[p], false);
            host.processBlock(input, output, block);
        }
        state.ResumeTiming();
        hub.deliverPending();
        pairs[ParameterIndex::bassGain] = packValuePair({value, value});
        sketch.updateParameterValues(true, pairs);
        sketch.renderFrame(false);
        for (size_t e = 0; e < canvases.size(); ++e)
            canvases[e]->draw(*sketch.drawList[e]);
        sketch.advanceTransition();
    }
    state.counters["budget_ms"] = 1000.0 / 60.0;
}
BENCHMARK(productDisplayFrame)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// The thumbnail's 109-point curve with both cuts at fractional slopes while a
// shelf control is dragged, so every evaluation designs the chain's kernels:
// at 48 kHz, and at 96 kHz in "HQ Mode" with a linear-phase share (two 8192-tap
// kernels), the costliest case.
void responseCurve(benchmark::State& state)
{
    const float rate = float(state.range(0));
    MRVFreqResp thumbnail(4, {10, 24000}, 2.0f);
    ResponseCurveModel model(thumbnail.frequencies().data(), thumbnail.pointCount(), rate);
    std::vector<float> values(24), curve(thumbnail.pointCount()), scratch(curve.size()), highCut(curve.size());
    for (int i = 0; i < 24; ++i)
        values[size_t(i)] = parameterTable[size_t(i)].defaultValue;
    values[ParameterIndex::lowCutOn] = values[ParameterIndex::highCutOn] = 1;
    values[ParameterIndex::lowCutSlope] = values[ParameterIndex::highCutSlope] = 27;
    values[ParameterIndex::masterAir] = 40;
    values[ParameterIndex::hqMode] = float(state.range(1));
    values[ParameterIndex::linearPhase] = state.range(1) != 0 ? 50.0f : 0.0f;
    int frame = 0;
    for (auto _ : state)
    {
        values[ParameterIndex::bassFreq] = 150.0f + 50.0f * std::sin(0.05f * float(frame++));
        benchmark::DoNotOptimize(model.evaluate(values.data(), curve.data(), scratch.data(), highCut.data()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(responseCurve)->Args({48000, 0})->Args({96000, 1})->Unit(benchmark::kMicrosecond);

// A host's response-curve query: the kernels of one setting designed once
// (96 kHz), then one frequency of it, both cuts on.
void hostCurveSetting(benchmark::State& state)
{
    std::vector<float> values(24);
    for (int i = 0; i < 24; ++i)
        values[size_t(i)] = parameterTable[size_t(i)].defaultValue;
    values[ParameterIndex::lowCutOn] = values[ParameterIndex::highCutOn] = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(SettingResponse(values.data(), SettingResponse::defaultRate));
}
BENCHMARK(hostCurveSetting)->Unit(benchmark::kMicrosecond);

void hostCurvePoint(benchmark::State& state)
{
    std::vector<float> values(24);
    for (int i = 0; i < 24; ++i)
        values[size_t(i)] = parameterTable[size_t(i)].defaultValue;
    values[ParameterIndex::lowCutOn] = values[ParameterIndex::highCutOn] = 1;
    const SettingResponse response(values.data(), SettingResponse::defaultRate);
    float hz = 20;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(response.db(hz));
        hz = hz > 20000 ? 20 : hz * 1.01f;
    }
}
BENCHMARK(hostCurvePoint);
} // namespace
