/*
 * Receives shaped runs from the shaper and writes them straight into blob storage. For each run
 * the shaper asks for a buffer, fills it, then commits it, and the members carry the run's details
 * from the first step to the last.
 */
#include "KelSkTextBlobBuilderRunHandler.h"

#include "core/SkFontMetrics.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
int32_t limitedToInt32(size_t n)
{
    return int32_t(std::min<size_t>(n, size_t(std::numeric_limits<int32_t>::max())));
}
} // namespace

void KelSkTextBlobBuilderRunHandler::beginLine()
{
    mPen = {0, 0};
    mLargestCapHeight = 0;
}

void KelSkTextBlobBuilderRunHandler::runInfo(const RunInfo& info)
{
    SkFontMetrics metrics;
    info.fFont.getMetrics(&metrics);
    mLargestCapHeight = std::max(mLargestCapHeight, metrics.fCapHeight);
}

SkShaper::RunHandler::Buffer KelSkTextBlobBuilderRunHandler::runBuffer(const RunInfo& info)
{
    const int32_t glyphCount = limitedToInt32(info.glyphCount);
    const int32_t textBytes = limitedToInt32(info.utf8Range.size());
    const SkTextBlobBuilder::RunBuffer& run = mBuilder.allocRunTextPos(info.fFont, glyphCount, textBytes);
    if (run.utf8text != nullptr && mUtf8Text != nullptr)
        std::memcpy(run.utf8text, mUtf8Text + info.utf8Range.begin(), size_t(textBytes));
    // Kept for commitRunBuffer, because the shaper fills the clusters only after this call
    // returns.
    mClusters = run.clusters;
    mGlyphCount = glyphCount;
    mClusterOffset = limitedToInt32(info.utf8Range.begin());
    return {run.glyphs, run.points(), nullptr, run.clusters, mPen};
}

void KelSkTextBlobBuilderRunHandler::commitRunBuffer(const RunInfo& info)
{
    // The blob's clusters count from the run's own text, not the whole line's.
    if (mClusters != nullptr)
        for (int32_t i = 0; i < mGlyphCount; ++i)
            mClusters[i] -= uint32_t(mClusterOffset);
    // Moves the pen past this run so the next buffer starts where it ended.
    mPen.fX += info.fAdvance.fX;
    mPen.fY += info.fAdvance.fY;
}
