/*
 * Stores FIR taps as they arrive, turns them into target heights and lets the stems glide there.
 * The receive methods only store; advance builds targetY from the taps, and draw moves shownY
 * towards it, so a glide progresses only on drawn frames. wantsFrame compares these arrays, and
 * the inputs advance last worked from, to decide whether another frame is needed.
 */
#include "MRVIRMeter.h"

#include "Accelerate.h"
#include "SharedMeterTypes.h"
#include "SketchColour.h"

#include <algorithm>

MRVIRMeter::MRVIRMeter(int elementId)
    : MRVSketch(elementId),
      minimumPhaseTaps(tapCount, true),
      linearPhaseTaps(tapCount, true),
      stemX(tapCount, true),
      targetY(tapCount, true),
      shownY(tapCount, true),
      mConvolutionOut(convolutionLength, true),
      mConvolutionIn(convolutionLength, true),
      mAdvancedMinimumPhase(tapCount, true),
      mAdvancedLinearPhase(tapCount, true)
{
    // Stems from 2 % to 98 % of the width, moved in where the outer dots
    // (radius 0.45 of the spacing) would come closer to the edges than the clearance.
    const float width = spec->width, radiusPerSpacing = 0.5f * 0.9f;
    // The radius is k * (width - 2 * edge); solving edge - radius = dotClearance gives the second
    // term below. At width 100 that is about 3.12 against 2, so the spacing is 3.61, the radius
    // 1.62 and the gap 1.5.
    const float k = radiusPerSpacing / float(tapCount - 1);
    const float edge = std::max(0.02f * width, (k * width + dotClearance) / (1 + 2 * k));
    const float spacing = (width - 2 * edge) / float(tapCount - 1);
    vDSP_vramp(&edge, &spacing, stemX.data(), 1, tapCount);
    dotRadius = spacing * radiusPerSpacing;
    stemReach = std::max(0.0f, std::min(0.9f * spec->height / 2, spec->height / 2 - dotRadius - dotClearance));
    transition.animate = true;
    transition.jumpRequested = true;
    transition.setDurationMs(150.0f);
    transition.setDurationMs(250.0f);
    setLayerContent(0, [this](SkCanvas* c) { draw(c); });
}

MRVIRMeter::~MRVIRMeter() = default;

void MRVIRMeter::receiveMinimumPhase(const MeterData& data)
{
    const auto& kernel = dynamic_cast<const SharedMeterTypes::DataArray<double>&>(data);
    // The kernel's first tap goes to the centre stem, so at most 14 fit, at 13 to 26. A shorter
    // kernel leaves the later taps as they were.
    const unsigned count = std::min({kernel.size, kernel.capacity, tapCount - centreTap});
    vDSP_vdpsp(kernel.data.get(), 1, minimumPhaseTaps.data() + centreTap, 1, count);
}

void MRVIRMeter::receiveLinearPhase(const MeterData& data)
{
    const auto& kernel = dynamic_cast<const SharedMeterTypes::DataArray<double>&>(data);
    const unsigned count = std::min(kernel.size, kernel.capacity);
    // Shorter kernels have no centre 13 taps from their start; the chain always
    // sends MRV0417MeterChannels::kernelLength.
    if (count < 2 * centreTap)
        return;
    // Puts the kernel's middle at tap 13: of 64 values, 19 to 45 are taken, with 32 in the centre.
    // Of 26 values all are copied and the last tap keeps its old value.
    const unsigned first = count / 2 - centreTap;
    vDSP_vdpsp(kernel.data.get() + first, 1, linearPhaseTaps.data(), 1, std::min(first + tapCount, count) - first);
}

void MRVIRMeter::receiveHqFlag(const MeterData& data)
{
    hqActive = dynamic_cast<const SharedMeterTypes::DataPoint<bool>&>(data).value;
}

// New linear-phase taps count only while hqActive is set, since otherwise they do not reach the
// picture.
bool MRVIRMeter::wantsFrame(float seconds)
{
    if (MRVSketch::wantsFrame(seconds))
        return true;
    if (!canvas || !canvas->isUsable())
        return false;
    // A glide under way, or taps its target was not made from.
    return !mAdvanced || !std::equal(targetY.begin(), targetY.end(), shownY.begin()) || hqActive != mAdvancedHq
           || !std::equal(minimumPhaseTaps.begin(), minimumPhaseTaps.end(), mAdvancedMinimumPhase.begin())
           || (hqActive && !std::equal(linearPhaseTaps.begin(), linearPhaseTaps.end(), mAdvancedLinearPhase.begin()));
}

void MRVIRMeter::advance(float)
{
    std::copy(minimumPhaseTaps.begin(), minimumPhaseTaps.end(), mAdvancedMinimumPhase.data());
    std::copy(linearPhaseTaps.begin(), linearPhaseTaps.end(), mAdvancedLinearPhase.data());
    mAdvancedHq = hqActive;
    mAdvanced = true;
    const float* source = minimumPhaseTaps.data();
    if (hqActive)
    {
        // The input holds 79 values: the 27 taps between two margins of 26, which are not written
        // here and must stay zero for the 53 results to be a full convolution.
        std::copy(minimumPhaseTaps.begin(), minimumPhaseTaps.end(), mConvolutionIn.data() + (tapCount - 1));
        // A negative filter stride from the last tap makes the correlation a convolution.
        vDSP_conv(mConvolutionIn.data(), 1, linearPhaseTaps.data() + (tapCount - 1), -1, mConvolutionOut.data(), 1,
                  2 * tapCount - 1, tapCount);
        // Both kernels are centred on tap 13, so their convolution is centred on 26; starting at
        // 13 brings that back to stem 13.
        source = mConvolutionOut.data() + centreTap;
    }
    std::copy(source, source + tapCount, targetY.data());

    float peak = 0;
    vDSP_maxmgv(targetY.data(), 1, &peak, tapCount);
    // An all-zero response has no peak to divide by and stays flat on the axis. The scale is
    // negative because y grows downwards: at height 100, reach 45 and peak 0.5, a tap of 0.5 lands
    // at 5.
    const float gain = peak > 0 ? 1.0f / peak : 1.0f;
    const float scale = -gain * stemReach, offset = spec->height / 2;
    vDSP_vsmsa(targetY.data(), 1, &scale, &offset, targetY.data(), 1, tapCount);

    if (!std::equal(targetY.begin(), targetY.end(), shownY.begin()))
    {
        // A glide already under way is not restarted; it carries on towards the new target.
        if (!transition.active.load())
            transition.start();
        markDirty(0);
    }
    if (transition.active.load())
    {
        if (transition.emitSettled.exchange(false))
            settledSignal.emit();
        transition.jumpRequested = false;
    }
}

void MRVIRMeter::draw(SkCanvas* canvas)
{
    if (transition.active.load() && transition.progress.load() < 1.0f)
    {
        // The coefficient is the share of the distance kept: target 10, shown 50 and 0.75 give 40.
        // The exact copy in the other branch is what makes shownY equal targetY, as wantsFrame
        // tests.
        const float c = transition.coefficient.load();
        vDSP_vintb(targetY.data(), 1, shownY.data(), 1, &c, shownY.data(), 1, tapCount);
    }
    else
        std::copy(targetY.begin(), targetY.end(), shownY.data());

    const float middle = spec->height / 2;
    SkPaint axis;
    axis.setAntiAlias(true);
    axis.setStyle(SkPaint::kStroke_Style);
    axis.setStrokeWidth(1.0f);
    axis.setColor(SkColor4f{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 0.25f});
    canvas->drawLine(0, middle, spec->width, middle, axis);

    SkPaint stem = axis;
    stem.setColor(SketchColour::fromSpec(spec->colour1, 1.0f).toSk());
    for (unsigned i = 0; i < tapCount; ++i)
        canvas->drawLine(stemX[i], middle, stemX[i], shownY[i], stem);
    SkPaint dot = stem;
    dot.setStyle(SkPaint::kFill_Style);
    for (unsigned i = 0; i < tapCount; ++i)
        canvas->drawCircle(stemX[i], shownY[i], dotRadius, dot);

    transition.advance();
}
