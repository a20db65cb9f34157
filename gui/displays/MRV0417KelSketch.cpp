/*
 * Builds the display's six elements and keeps them current from two sources. Meter data comes in
 * through hub callbacks that hand it straight to the output meter and the impulse view, while
 * parameter-driven elements are recalculated in update() from the smoothed values in the mirror.
 * The constructor has to create and configure the elements before it subscribes, because the
 * callbacks take their own references to them. A display made without a hub still draws the
 * indicators and the response curve.
 */
#include "MRV0417KelSketch.h"

#include "DspParameterInfo.h"
#include "MRV0417MeterChannels.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"
#include "SharedMeterTypes.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace P = ParameterIndex;

// The three indicator ids also index displayElementSpecs in configureIndicator, so renumbering
// them changes which colours they get.
constexpr int bassIndicatorId = 0, trebleIndicatorId = 1, airIndicatorId = 2, outputMeterId = 3, thumbnailId = 4,
              impulseViewId = 5;

// Two smoothed values as the amount -0.5..0.5 one bar shows.
float indicatorValue(float mixPercent, float normalisedGain)
{
    // A gain at the middle of its range gives 0 whatever the mix, and a mix of 0 flattens every
    // bar. With mix 50 and normalised gain 0.75 the result is 0.5 * 0.25 = 0.125. The clamp
    // matters once the mix exceeds 100.
    return std::clamp(mixPercent / 100.0f * (normalisedGain - 0.5f), -0.5f, 0.5f);
}
} // namespace

MRV0417KelSketch::MRV0417KelSketch(SketchConfig sketchConfig, const DisplaySetup& setup, MeterMessaging* hub)
    : KelSketchAbstract(sketchConfig),
      outputMeter(std::make_shared<MRVLevelMeter>(outputMeterId, MRVLevelMeter::monochrome)),
      bassIndicator(std::make_shared<MRVLevelMeter>(bassIndicatorId, MRVLevelMeter::monochrome)),
      trebleIndicator(std::make_shared<MRVLevelMeter>(trebleIndicatorId, MRVLevelMeter::monochrome)),
      airIndicator(std::make_shared<MRVLevelMeter>(airIndicatorId, MRVLevelMeter::monochrome)),
      responseThumbnail(std::make_shared<MRVFreqResp>(thumbnailId, MRVRange<float>{10.0f, 24000.0f}, 2.0f)),
      impulseView(std::make_shared<MRVIRMeter>(impulseViewId)),
      sampleRate(float(setup.sampleRate)),
      curvePoints(responseThumbnail->pointCount()),
      curveDb(curvePoints, true),
      scratchCurve(curvePoints, true),
      highCutCurve(curvePoints, true)
{
    configureIndicator(bassIndicator, bassIndicatorId, P::bassGain);
    configureIndicator(trebleIndicator, trebleIndicatorId, P::trebleGain);
    configureIndicator(airIndicator, airIndicatorId, P::masterAir);
    responseThumbnail->showGridLines = true;
    addElement(outputMeter);
    addElement(impulseView);
    addElement(responseThumbnail);
    // The model is given the thumbnail's own frequencies and point count, so each value it writes
    // to curveDb lines up with a point of the drawn curve.
    curveModel = std::make_unique<ResponseCurveModel>(responseThumbnail->frequencies().data(), curvePoints, sampleRate);
    if (hub != nullptr)
        subscribe(*hub, setup);
}

MRV0417KelSketch::~MRV0417KelSketch() = default;

void MRV0417KelSketch::configureIndicator(const std::shared_ptr<MRVLevelMeter>& indicator, int elementId,
                                          unsigned parameter)
{
    indicator->clampLevel = false;
    indicator->smoothing = false;
    indicator->targetIsNormalised = true;
    const DisplayElementSpec& row = displayElementSpecs.at(elementId);
    // Low, high and clip share one colour, so a bar keeps its colour at any level.
    indicator->lightLow = indicator->lightHigh = indicator->lightClip = SketchColour::fromSpec(row.colour1, 0.5f);
    indicator->darkLow = indicator->darkHigh = indicator->darkClip = SketchColour::fromSpec(row.colour2, 0.5f);
    indicator->offsetX = 0;
    // Half the height of the parameter's inner bounds: a height of 40 gives an offset of 20.
    indicator->offsetY = parameterTable.at(parameter).innerBounds.height / 2.0f;
    addElement(indicator);
}

void MRV0417KelSketch::subscribe(MeterMessaging& hub, const DisplaySetup& setup)
{
    const auto channels = unsigned(std::max(setup.channels, 1));
    // Local copies let the callbacks capture the elements rather than this display, so a callback
    // the hub still holds keeps its element alive.
    const std::shared_ptr<MRVIRMeter> view = impulseView;
    const std::shared_ptr<MRVLevelMeter> meter = outputMeter;
    namespace Channels = MRV0417MeterChannels;
    const SharedMeterTypes::DataArray<double> kernel(Channels::kernelLength);
    hub.subscribe(Channels::minimumPhaseKernel, [view](const MeterData& d) { view->receiveMinimumPhase(d); }, kernel);
    hub.subscribe(Channels::linearPhaseKernel, [view](const MeterData& d) { view->receiveLinearPhase(d); }, kernel);
    hub.subscribe(Channels::hqFlag, [view](const MeterData& d) { view->receiveHqFlag(d); },
                  SharedMeterTypes::DataPoint<bool>());
    hub.subscribe(Channels::outputPeaks, [meter](const MeterData& d) { meter->receive(d); },
                  SharedMeterTypes::PeakLevels(channels));
}

void MRV0417KelSketch::update(float seconds)
{
    const auto& v = mirror.smoothedPlainValues;
    const auto normalised = [&](int index) {
        const auto& range = dspParameterTable[size_t(index)];
        return (v[size_t(index)] - range.minValue) / (range.maxValue - range.minValue);
    };
    const float mix = v[P::masterMix];
    bassIndicator->target = indicatorValue(mix, normalised(P::bassGain));
    trebleIndicator->target = indicatorValue(mix, normalised(P::trebleGain));
    airIndicator->target = indicatorValue(mix, normalised(P::masterAir));
    for (const auto& indicator : {bassIndicator, trebleIndicator, airIndicator})
        indicator->advance(seconds);

    // The indicators above advance on every call, but the curve is evaluated only when at least
    // one smoothed value changed.
    if (std::none_of(mirror.smoothedChanged.begin(), mirror.smoothedChanged.end(), [](bool c) { return c; }))
        return;
    const float peak = curveModel->evaluate(v.data(), curveDb.data(), scratchCurve.data(), highCutCurve.data());
    // Leaves 1.5 of headroom above the peak within fixed limits: a peak of 3 gives 7.5, 10 gives
    // 11.5 and 50 gives 40.
    const float range = std::clamp(peak + 1.5f, 7.5f, 40.0f);
    if (responseThumbnail->dbRange.start != -range || responseThumbnail->dbRange.end != range)
    {
        responseThumbnail->dbRange = {-range, range};
        // A new range also affects layers 0 and 1. Only a zero dirty value is raised to 1, so a
        // layer already marked keeps its value.
        for (unsigned layer : {0u, 1u})
            if (layer < responseThumbnail->layers.size() && responseThumbnail->layers[layer].dirty == 0)
                responseThumbnail->layers[layer].dirty = 1;
    }
    responseThumbnail->setCurve(curveDb.data());
}
