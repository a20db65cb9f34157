#pragma once
// A response curve over a logarithmic frequency axis: the owner evaluates its
// model at frequencies() and hands one dB value per point to setCurve(); the
// element maps them to its height over dbRange, smooths them with a
// triangular kernel and draws the line over a dashed reference line and
// optional grid lines every 6 dB. Layers: 0 reference line, 1 grid, 2 curve.
//
// Threads: the render thread (Part of the display scene). All buffers are
// allocated at construction; setCurve allocates only the path.

#include "MRVChecked.h"
#include "MRVComplex.h"
#include "MRVSketch.h"
#include "SketchColour.h"
#include "core/SkPath.h"

class MRVFreqResp : public MRVSketch
{
public:
    // Throws std::bad_alloc when a buffer cannot be had, and the base's errors.
    MRVFreqResp(int elementId, MRVRange<float> range, float density);
    ~MRVFreqResp() override;

    // pointCount dB values, one per entry of frequencies().
    void setCurve(const float* dbValues);

    const MRVArray<float>& frequencies() const { return mFrequencies; }
    unsigned pointCount() const { return mPointCount; }

    MRVChecked<SkPath> curvePath;
    bool showGridLines = false;
    bool showZeroLine = true;
    SketchColour lightColour, darkColour, gridColour;
    MRVRange<float> dbRange{-12, 12}; // the owner marks layers 0 and 1 dirty after changing it
    float lineWidth = 2.0f;
    float referenceLevel = 0;

    const MRVArray<float>& curveY() const { return mCurveY; }
    const MRVArray<float>& kernel() const { return mKernel; }
    unsigned kernelSpan() const { return mKernelSpan; }
    // dB value → element y: the range's end at the top, its start at the bottom.
    float yForDb(float db) const;
    // The dB levels of the grid lines that fall inside the element, bottom up.
    std::vector<float> gridLevels() const;

private:
    void drawReferenceLine(SkCanvas* canvas);
    void drawGridLines(SkCanvas* canvas);
    void drawCurve(SkCanvas* canvas);

    unsigned mPointCount;
    MRVArray<float> mXPositions, mFrequencies, mPaddedCurve, mPathX, mCurveY, mKernel;
    unsigned mKernelLength = 1;
    unsigned mKernelSpan = 1;
};
