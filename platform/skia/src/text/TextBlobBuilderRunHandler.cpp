/*
 * Collects shaped runs into a text blob, with the shaper writing glyphs straight into the
 * builder's memory. Within a line, runInfo gathers metrics from the runs, commitRunInfo drops the
 * pen to the baseline, and each run then takes a runBuffer and commitRunBuffer pair that share the
 * saved cluster pointer, count and offset.
 */
#include <algorithm>
#include <cstring>

#include "core/SkFontMetrics.h"
#include "core/SkTextBlob.h"
#include "modules/skshaper/SkShaper.h"

// The text is not copied here and must stay alive until the last runBuffer call.
SkTextBlobBuilderRunHandler::SkTextBlobBuilderRunHandler(const char* utf8Text, SkPoint offset)
    : fBuilder(std::make_unique<SkTextBlobBuilder>()), fUtf8Text(utf8Text), fCurrentPosition(offset),
      fOffset(offset) {}

SkTextBlobBuilderRunHandler::~SkTextBlobBuilderRunHandler() = default;

sk_sp<SkTextBlob> SkTextBlobBuilderRunHandler::makeBlob() { return fBuilder->make(); }

void SkTextBlobBuilderRunHandler::beginLine() {
    fCurrentPosition = fOffset;
    fMaxRunAscent = 0;
    fMaxRunDescent = 0;
    fMaxRunLeading = 0;
}

void SkTextBlobBuilderRunHandler::runInfo(const RunInfo& info) {
    SkFontMetrics metrics;
    info.fFont.getMetrics(&metrics);
    // Ascent is negative above the baseline, so the tallest run has the smallest value. An ascent
    // of -12 later moves the pen down by 12.
    fMaxRunAscent = std::min(fMaxRunAscent, metrics.fAscent);
    fMaxRunDescent = std::max(fMaxRunDescent, metrics.fDescent);
    fMaxRunLeading = std::max(fMaxRunLeading, metrics.fLeading);
}

void SkTextBlobBuilderRunHandler::commitRunInfo() { fCurrentPosition.fY -= fMaxRunAscent; }

SkShaper::RunHandler::Buffer SkTextBlobBuilderRunHandler::runBuffer(const RunInfo& info) {
    const int glyphCount = int(std::min<size_t>(info.glyphCount, INT32_MAX));
    const int textCount = int(std::min<size_t>(info.utf8Range.size(), INT32_MAX));
    const auto& run = fBuilder->allocRunTextPos(info.fFont, glyphCount, fUtf8Text ? textCount : 0);
    if (run.utf8text && fUtf8Text) std::memcpy(run.utf8text, fUtf8Text + info.utf8Range.begin(), size_t(textCount));
    fClusters = run.clusters;
    fGlyphCount = size_t(glyphCount);
    fClusterOffset = info.utf8Range.begin();
    return {run.glyphs, run.points(), nullptr, run.clusters, fCurrentPosition};
}

void SkTextBlobBuilderRunHandler::commitRunBuffer(const RunInfo& info) {
    if (fClusters) {
        // Clusters arrive as offsets into the whole text and become relative to the run's own: 13
        // in a run starting at byte 10 becomes 3.
        for (size_t i = 0; i < fGlyphCount; ++i) fClusters[i] -= uint32_t(fClusterOffset);
    }
    fCurrentPosition += info.fAdvance;
}

void SkTextBlobBuilderRunHandler::commitLine() {
    fCurrentPosition.fY += fMaxRunDescent + fMaxRunLeading;
    fCurrentPosition.fX = fOffset.fX;
}
