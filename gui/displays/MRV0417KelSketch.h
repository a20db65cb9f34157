#pragma once
// The product's display scene: the bass, treble and air indicators over the
// gain controls, the output meter over "Master Gain", the response thumbnail
// in the sidebar and the impulse view in the advanced pane. Each frame it
// turns the smoothed parameter values into the indicators' bars and, when a
// value moved, into the thumbnail's response curve (the display's own model,
// ResponseCurveModel). The output meter and the impulse view are fed by the
// DSP's meter hub, to which the constructor subscribes them.
//
// Threads: construction, update and the hub's callbacks on the render thread;
// the callbacks also on the message thread between frames, while the editor
// keeps frames out.
// The display panel owns the scene; the hub's callbacks hold their elements
// through shared pointers until the hub drops them.

#include "KelSketchAbstract.h"
#include "MRVFreqResp.h"
#include "MRVIRMeter.h"
#include "MRVLevelMeter.h"
#include "MeterMessaging.h"
#include "ResponseCurveModel.h"

#include <cstdint>
#include <memory>

// What the display needs of the processor's set-up record.
struct DisplaySetup
{
    double sampleRate = 48000.0;
    int channels = 2;
};

class MRV0417KelSketch : public KelSketchAbstract
{
public:
    // Throws std::out_of_range "map::at:  key not found" for an element id the
    // display element table lacks, std::bad_alloc without memory. A null hub
    // leaves the meter at rest and the impulse view at its zero response.
    MRV0417KelSketch(SketchConfig sketchConfig, const DisplaySetup& setup, MeterMessaging* hub);
    ~MRV0417KelSketch() override;

    void update(float seconds) override;

    // The model at one frequency for 24 plain values; any thread.
    static float filterMagnitudeDb(const float* values, float frequency) { return ::filterMagnitudeDb(values, frequency); }

    std::shared_ptr<MRVLevelMeter> outputMeter, bassIndicator, trebleIndicator, airIndicator;
    std::shared_ptr<MRVFreqResp> responseThumbnail;
    std::shared_ptr<MRVIRMeter> impulseView;
    float sampleRate;
    uint32_t curvePoints;
    MRVArray<float> curveDb, scratchCurve, highCutCurve;
    std::unique_ptr<ResponseCurveModel> curveModel;

private:
    void configureIndicator(const std::shared_ptr<MRVLevelMeter>& indicator, int elementId, unsigned parameter);
    void subscribe(MeterMessaging& hub, const DisplaySetup& setup);
};
