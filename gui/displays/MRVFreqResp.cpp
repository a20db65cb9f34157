/*
 * Turns an array of dB values into a smoothed, stroked curve over a reference line and grid. The
 * constructor fixes the point count, frequencies, x positions and smoothing kernel, and setCurve
 * relies on those sizes. setCurve bakes dbRange into the curve's y values, while the two line
 * layers read it as they draw, so after a change of dbRange the curve keeps its old scale until
 * the next setCurve.
 */
#include "MRVFreqResp.h"

#include "Accelerate.h"
#include "effects/SkDashPathEffect.h"

#include <algorithm>
#include <cmath>

// A width of 200 at density 0.5 gives 101 points, 2 apart. The added one guarantees at least one
// point, so setCurve may read element 0.
MRVFreqResp::MRVFreqResp(int elementId, MRVRange<float> range, float density)
    : MRVSketch(elementId), mPointCount(unsigned(std::trunc(std::abs(density) * spec->width)) + 1)
{
    lightColour = SketchColour::fromSpec(spec->colour1, 1.0f);
    darkColour = SketchColour::fromSpec(spec->colour2, 1.0f);
    gridColour = {spec->colour1.red * 0.9f, spec->colour1.green * 0.9f, spec->colour1.blue * 0.9f, 0.6f};

    if (density > 0)
    {
        // The weights form a triangle summing to 1, so a flat curve keeps its level: density 1
        // gives a span of 4 and weights 1, 2, 3, 2, 1 over 9. A span of 1 makes setCurve skip the
        // smoothing.
        const long s = std::lround(2.0 * double(density));
        mKernelSpan = s != 0 ? unsigned(2 * s) : 1u;
        const unsigned h = mKernelSpan / 2;
        mKernelLength = 2 * h + 1;
        mKernel = MRVArray<float>(mKernelLength, true);
        const float norm = float((h + 1) * (h + 1));
        for (unsigned i = 0; i < mKernelLength; ++i)
            mKernel[i] = float(i < h ? i + 1 : mKernelSpan + 1 - i) / norm;
    }
    mXPositions = MRVArray<float>(mPointCount, true);
    mFrequencies = MRVArray<float>(mPointCount, true);
    // vDSP_conv reads mPointCount + mKernelLength - 1 inputs to give mPointCount results.
    mPaddedCurve = MRVArray<float>(mPointCount + mKernelLength - 1, true);
    mPathX = MRVArray<float>(mPointCount, true);
    mCurveY = MRVArray<float>(mPointCount, true);

    layers.resize(3);
    for (SkiaDrawLayer& layer : layers)
        layer.meterLayer = spec->meterLayer;
    setLayerContent(0, [this](SkCanvas* c) { drawReferenceLine(c); });
    setLayerContent(1, [this](SkCanvas* c) { drawGridLines(c); });
    setLayerContent(2, [this](SkCanvas* c) { drawCurve(c); });
    for (SkiaDrawLayer& layer : layers)
        layer.meterLayer = false;

    // One point has no spacing: it sits at x = 0 on the range's start.
    const double logStart = std::log(double(range.start)), logEnd = std::log(double(range.end));
    const unsigned intervals = mPointCount - 1;
    for (unsigned i = 0; i < mPointCount; ++i)
    {
        // Equal steps in the logarithm: 20 to 20000 over three points gives 20, about 632 and
        // 20000.
        const double position = intervals == 0 ? 0.0 : double(i) / double(intervals);
        const float frequency = float(std::exp(logStart + position * (logEnd - logStart)));
        mFrequencies[i] = std::max(1.0f, std::isnan(frequency) ? 1.0f : frequency);
    }
    const float start = 0, step = intervals == 0 ? 0.0f : spec->width / float(intervals);
    vDSP_vramp(&start, &step, mXPositions.data(), 1, mPointCount);
}

MRVFreqResp::~MRVFreqResp() = default;

float MRVFreqResp::yForDb(float db) const
{
    const float height = spec->height;
    return (db - dbRange.start) * (-height / (dbRange.end - dbRange.start)) + height;
}

void MRVFreqResp::setCurve(const float* dbValues)
{
    if (dbValues == nullptr)
        return;
    // yForDb's mapping as one vector call: -12 to 12 over a height of 120 gives scale -5 and
    // offset 60, so 6 dB lands at 30. Nothing is clamped, so levels beyond the range fall outside
    // the element.
    const float height = spec->height;
    const float scale = -height / (dbRange.end - dbRange.start);
    const float offset = height - dbRange.start * scale;
    vDSP_vsmsa(dbValues, 1, &scale, &offset, mCurveY.data(), 1, mPointCount);

    if (mKernelSpan > 1)
    {
        // Repeating the first value ahead of the curve gives the leftmost points a full window;
        // result n weighs points n - lead to n.
        const unsigned lead = mKernelLength - 1;
        std::copy(mCurveY.begin(), mCurveY.end(), mPaddedCurve.data() + lead);
        std::fill(mPaddedCurve.data(), mPaddedCurve.data() + lead, mCurveY[0]);
        vDSP_conv(mPaddedCurve.data(), 1, mKernel.data(), 1, mCurveY.data(), 1, mPointCount, mKernelLength);
    }

    std::copy(mXPositions.begin(), mXPositions.end(), mPathX.data());
    SkPath path;
    path.moveTo(mPathX[0], mCurveY[0]);
    for (unsigned i = 1; i < mPointCount; ++i)
        path.lineTo(mPathX[i], mCurveY[i]);
    curvePath = std::move(path);
    markDirty(2);
}

std::vector<float> MRVFreqResp::gridLevels() const
{
    std::vector<float> levels;
    // k counts 6 dB steps from the reference level: -12 to 12 around 3 gives k from -2 to 1 and
    // levels -9, -3 and 9. k = 0 is left to drawReferenceLine.
    const int first = int(std::ceil((dbRange.start - referenceLevel) / 6.0f));
    const int last = int(std::floor((dbRange.end - referenceLevel) / 6.0f));
    for (int k = first; k <= last; ++k)
    {
        const float y = yForDb(6.0f * float(k) + referenceLevel);
        if (k != 0 && y >= 0 && y <= spec->height)
            levels.push_back(6.0f * float(k) + referenceLevel);
    }
    return levels;
}

void MRVFreqResp::drawReferenceLine(SkCanvas* canvas)
{
    if (!showZeroLine)
        return;
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setColor(gridColour.toSk());
    paint.setStrokeWidth(std::max(lineWidth - 0.5f, 0.5f));
    const float intervals[] = {3.0f, 1.5f};
    paint.setPathEffect(SkDashPathEffect::Make(intervals, 2, 0));
    const float height = spec->height;
    const float y = height - height * (referenceLevel - dbRange.start) / (dbRange.end - dbRange.start);
    canvas->drawLine(0, y, spec->width, y, paint);
}

void MRVFreqResp::drawGridLines(SkCanvas* canvas)
{
    if (!showGridLines)
        return;
    std::vector<SkPoint> points;
    for (float level : gridLevels())
    {
        const float y = yForDb(level);
        // kLines_PointMode joins points in pairs, so each level adds its left and right end.
        points.push_back({0, y});
        points.push_back({spec->width, y});
    }
    if (points.empty())
        return;
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(1.0f);
    paint.setColor(gridColour.toSk());
    canvas->drawPoints(SkCanvas::kLines_PointMode, points.size(), points.data(), paint);
}

void MRVFreqResp::drawCurve(SkCanvas* canvas)
{
    if (!curvePath.isValid())
        return;
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(lineWidth);
    paint.setStrokeJoin(SkPaint::kRound_Join);
    paint.setColor((darkMode ? darkColour : lightColour).toSk());
    canvas->drawPath(curvePath.get(), paint);
}
