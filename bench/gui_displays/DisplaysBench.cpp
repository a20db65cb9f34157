// CPU per frame of each display element on the render thread, at 100 % and
// 200 % (argument: scale in percent): the element's frame work (new data,
// advance) and the redraw of its dirty layers composited onto its canvas, as
// the scene's compositing does each frame the element asks for it. Also the
// scene's own per-frame work: the mirrored values with a change in flight.

#include "KelSketchAbstract.h"
#include "MRVAudioBufferMeter.h"
#include "MRVFreqResp.h"
#include "MRVIRMeter.h"
#include "MRVLevelMeter.h"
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

// The output meter: one 512-sample stereo block per frame, then advance and draw.
void levelMeterFrame(benchmark::State& state)
{
    MRVLevelMeter meter(3, MRVLevelMeter::monochrome);
    ElementCanvas canvas(meter, scaleOf(state));
    SharedMeterTypes::MRVAudioBufferMeter<float> block(2, 512);
    block.numSamples = 512;
    int frame = 0;
    for (auto _ : state)
    {
        const float peak = 0.5f + 0.45f * std::sin(0.1f * float(frame++));
        block.buffer.getChannel(0)[100] = peak;
        block.buffer.getChannel(1)[300] = -peak;
        meter.receive(block);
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
} // namespace
