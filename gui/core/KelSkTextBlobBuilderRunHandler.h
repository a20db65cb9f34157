#pragma once
// Collects one shaped line into a text blob for TextData: glyph origins are
// relative to the pen start (0, 0) on the baseline, runs follow each other
// along the pen, and the largest cap height of the line's fonts is kept so
// the line can be aligned by its cap-height box. Lines are not stacked: a
// second line would start again at the pen start.
//
// Threads: one shaping at a time, on the thread that shapes.
// Ownership: the shaped UTF-8 text and the run's cluster array belong to the
// caller and the blob builder; the handler only points at them.

#include "core/SkPoint.h"
#include "core/SkRefCnt.h"
#include "core/SkTextBlob.h"
#include "modules/skshaper/SkShaper.h"

#include <cstdint>

class KelSkTextBlobBuilderRunHandler final : public SkShaper::RunHandler
{
public:
    explicit KelSkTextBlobBuilderRunHandler(const char* utf8Text) : mUtf8Text(utf8Text) {}

    void beginLine() override;
    void runInfo(const RunInfo& info) override;
    void commitRunInfo() override {}
    Buffer runBuffer(const RunInfo& info) override;
    void commitRunBuffer(const RunInfo& info) override;
    void commitLine() override {}

    // The blob of everything shaped so far (null when nothing was); the
    // builder starts empty again.
    sk_sp<SkTextBlob> make() { return mBuilder.make(); }
    SkPoint pen() const { return mPen; }
    float largestCapHeight() const { return mLargestCapHeight; }

private:
    SkPoint mPen{0, 0};
    float mLargestCapHeight = 0;
    SkTextBlobBuilder mBuilder;
    const char* mUtf8Text;
    uint32_t* mClusters = nullptr;
    int32_t mClusterOffset = 0;
    int32_t mGlyphCount = 0;
};
