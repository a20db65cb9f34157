#pragma once
// The impulse response of the equaliser's FIR stages as 27 stems with dots
// about a centre axis: the minimum-phase kernel alone, or with "HQ Mode" its
// convolution with the central taps of the linear-phase kernel, scaled so the
// largest stem reaches 90 % of the half height. Every dot keeps dotClearance
// clear of the view's edges (the pane's divider runs along its left edge): the
// outer stems move in and the largest stem reaches less far where a dot would
// come closer. A new response is reached by a 250 ms glide from the one shown.
//
// Threads: the render thread (meter-hub callbacks, advance, drawing); between
// frames the hub's callbacks and wantsFrame also run on the message thread
// while the editor keeps frames out. All buffers are allocated at
// construction. Owned by the display scene.

#include "KelSignals.h"
#include "MRVSketch.h"
#include "MeterData.h"
#include "ValueTransition.h"

class MRVIRMeter : public MRVSketch
{
public:
    static constexpr unsigned tapCount = 27;
    static constexpr unsigned convolutionLength = 3 * tapCount - 2;
    static constexpr unsigned centreTap = tapCount / 2;
    static constexpr float dotClearance = 1.5f;

    // Throws the base's errors for an unknown element id, std::bad_alloc without memory.
    explicit MRVIRMeter(int elementId);
    ~MRVIRMeter() override;

    // Meter-hub callbacks; each throws std::bad_cast for a payload of another type.
    // The minimum-phase kernel (SharedMeterTypes::DataArray<double>).
    void receiveMinimumPhase(const MeterData& data);
    // The linear-phase kernel's central taps (DataArray<double>, at least 26 values).
    void receiveLinearPhase(const MeterData& data);
    // Whether "HQ Mode" is active (SharedMeterTypes::DataPoint<bool>).
    void receiveHqFlag(const MeterData& data);

    void advance(float seconds) override;
    // Also during a glide, and when taps or the HQ flag arrived that the
    // last frame has not seen.
    bool wantsFrame(float seconds) override;

    bool hqActive = false;
    MRVArray<float> minimumPhaseTaps, linearPhaseTaps, stemX, targetY, shownY;
    float dotRadius = 0;
    // How far the largest stem reaches from the axis.
    float stemReach = 0;
    KelSignals::Signal<void()> settledSignal;
    ValueTransition transition;

private:
    void draw(SkCanvas* canvas);

    MRVArray<float> mConvolutionOut, mConvolutionIn;
    // What the last advance worked from.
    MRVArray<float> mAdvancedMinimumPhase, mAdvancedLinearPhase;
    bool mAdvancedHq = false;
    bool mAdvanced = false;
};
