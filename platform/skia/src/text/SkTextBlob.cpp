/*
 * Builds blobs of positioned glyph runs and lets them be read back. The builder hands out buffers
 * that point straight into a new run's arrays; the caller fills them, then make() turns each run's
 * positions into full points, joins the bounds and moves the runs into the blob. Glyphs and
 * positions must therefore be written before make(), which reads them. Iterators later expose
 * pointers into the blob's own arrays, so they are valid while the blob lives.
 */
#include "core/SkTextBlob.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "core/SkFontMetrics.h"

struct SkTextBlob::GlyphRun {
    enum Positioning { kDefault, kHorizontal, kFull };

    SkFont font;
    Positioning positioning = kFull;
    // Start of a kDefault run, or the baseline of a kHorizontal one. It is folded into points and
    // reset by settle().
    SkPoint offset{0, 0};
    std::vector<SkGlyphID> glyphs;
    std::vector<SkScalar> xs;       // kHorizontal, until make()
    std::vector<SkPoint> points;    // every run's glyph positions after make()
    std::vector<char> utf8;
    std::vector<uint32_t> clusters;
    // Set when the caller supplied bounds, which are then used as given instead of being computed.
    bool hasBounds = false;
    SkRect bounds = SkRect::MakeEmpty();
};

namespace {

// The first blob gets id 1. Relaxed ordering is enough because ids need only differ; they do not
// guard other data.
std::atomic<uint32_t> nextBlobId{1};

void join(SkRect* into, const SkRect& box) {
    if (box.isEmpty()) return;
    if (into->isEmpty()) {
        *into = box;
        return;
    }
    *into = SkRect::MakeLTRB(std::min(into->fLeft, box.fLeft), std::min(into->fTop, box.fTop),
                             std::max(into->fRight, box.fRight), std::max(into->fBottom, box.fBottom));
}

// Turns any run kind into full positions and returns its ink bounds.
SkRect settle(SkTextBlob::GlyphRun& run) {
    const size_t n = run.glyphs.size();
    if (run.positioning == SkTextBlob::GlyphRun::kDefault) {
        run.points.resize(n);
        // Default runs store no positions, so they are laid out here from the glyph widths. This
        // is why the glyph ids must be in place by now.
        run.font.getPos(run.glyphs.data(), int(n), run.points.data(), run.offset);
    } else if (run.positioning == SkTextBlob::GlyphRun::kHorizontal) {
        run.points.resize(n);
        // An x of 3 in a run with baseline 20 becomes the point (3, 20).
        for (size_t i = 0; i < n; ++i) run.points[i] = {run.xs[i] + run.offset.fX, run.offset.fY};
        run.xs.clear();
    }
    run.positioning = SkTextBlob::GlyphRun::kFull;
    run.offset = {0, 0};
    if (run.hasBounds) return run.bounds;
    // Conservative, as cheap as the positions: the font's box around every
    // glyph origin (measuring each glyph's ink costs more than shaping).
    SkFontMetrics metrics;
    run.font.getMetrics(&metrics);
    // With no font box or a zero size the run adds nothing to the blob's bounds.
    if (!metrics.hasBounds() || run.font.getSize() <= 0) return SkRect::MakeEmpty();
    // Skew shifts a point sideways in proportion to its height. With skew -0.25, top -16 and
    // bottom 4 the reach is 0.25 * 16 = 4, added on both sides so the direction of the slant does
    // not matter.
    const float skewReach = std::abs(run.font.getSkewX()) * std::max(-metrics.fTop, metrics.fBottom);
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const SkPoint& p : run.points) {
        // One infinite or NaN position would spoil the whole box, so it is left out. If none is
        // finite, minX stays above maxX and the result is empty.
        if (!std::isfinite(p.fX) || !std::isfinite(p.fY)) continue;
        minX = std::min(minX, p.fX), maxX = std::max(maxX, p.fX);
        minY = std::min(minY, p.fY), maxY = std::max(maxY, p.fY);
    }
    if (minX > maxX) return SkRect::MakeEmpty();
    // Origins from x 10 to 50 on baseline 30, with a font box of -2 to 18 by -16 to 4 and no skew,
    // give left 8, top 14, right 68, bottom 34.
    return SkRect::MakeLTRB(minX + std::min(metrics.fXMin, 0.0f) - skewReach, minY + metrics.fTop,
                            maxX + metrics.fXMax + skewReach, maxY + metrics.fBottom);
}

}  // namespace

SkTextBlob::SkTextBlob(std::vector<std::unique_ptr<GlyphRun>> runs, const SkRect& bounds)
    : fRuns(std::move(runs)), fBounds(bounds), fUniqueID(nextBlobId.fetch_add(1, std::memory_order_relaxed)) {}

SkTextBlob::~SkTextBlob() = default;

sk_sp<SkTextBlob> SkTextBlob::MakeFromText(const void* text, size_t byteLength, const SkFont& font,
                                           SkTextEncoding encoding) {
    const int count = font.countText(text, byteLength, encoding);
    if (count <= 0) return nullptr;
    SkTextBlobBuilder builder;
    const auto& run = builder.allocRun(font, count, 0, 0);
    // Writes straight into the run's glyph array, which was sized by the same count. Positions
    // follow in make().
    font.textToGlyphs(text, byteLength, encoding, run.glyphs, count);
    return builder.make();
}

sk_sp<SkTextBlob> SkTextBlob::MakeFromString(const char* string, const SkFont& font, SkTextEncoding encoding) {
    return string ? MakeFromText(string, std::strlen(string), font, encoding) : nullptr;
}

bool SkTextBlob::Iter::next(Run* run) {
    // A null run returns false without moving on, so no run is skipped.
    if (!run || fIndex >= fBlob->fRuns.size()) return false;
    const GlyphRun& r = *fBlob->fRuns[fIndex++];
    *run = {r.font.getTypeface(), int(r.glyphs.size()), r.glyphs.data()};
    return true;
}

// Shares its index with next(), so mixing the two walks through one sequence. Positions are full
// points for all runs, since make() has settled them.
bool SkTextBlob::Iter::experimentalNext(ExperimentalRun* run) {
    if (!run || fIndex >= fBlob->fRuns.size()) return false;
    const GlyphRun& r = *fBlob->fRuns[fIndex++];
    run->font = r.font;
    run->count = int(r.glyphs.size());
    run->glyphs = r.glyphs.data();
    run->positions = r.points.data();
    return true;
}

SkTextBlobBuilder::SkTextBlobBuilder() = default;
SkTextBlobBuilder::~SkTextBlobBuilder() = default;

// Adds a run and returns the builder's one RunBuffer, which the next allocation or make()
// overwrites. The arrays get their final size here and each run sits behind its own pointer, so
// array addresses taken from earlier buffers stay good while more runs are added.
const SkTextBlobBuilder::RunBuffer& SkTextBlobBuilder::allocate(const SkFont& font, int count, int textByteCount,
                                                                int positioning, SkPoint offset,
                                                                const SkRect* bounds) {
    auto run = std::make_unique<SkTextBlob::GlyphRun>();
    // A negative count is treated as 0, and make() drops such an empty run.
    const size_t n = count > 0 ? size_t(count) : 0;
    run->font = font;
    run->positioning = SkTextBlob::GlyphRun::Positioning(positioning);
    run->offset = offset;
    run->glyphs.assign(n, 0);
    fCurrentBuffer = {run->glyphs.data(), nullptr, nullptr, nullptr};
    if (positioning == SkTextBlob::GlyphRun::kHorizontal) {
        run->xs.assign(n, 0);
        fCurrentBuffer.pos = run->xs.data();
    } else if (positioning == SkTextBlob::GlyphRun::kFull) {
        run->points.assign(n, SkPoint{0, 0});
        // Points are exposed as a flat array of scalars: glyph i has its x at 2 * i and its y at 2
        // * i + 1.
        fCurrentBuffer.pos = reinterpret_cast<SkScalar*>(run->points.data());
    }
    // Text needs one array of bytes and one cluster entry per glyph. Without text both pointers
    // stay null.
    if (textByteCount > 0) {
        run->utf8.assign(size_t(textByteCount), 0);
        run->clusters.assign(n, 0);
        fCurrentBuffer.utf8text = run->utf8.data();
        fCurrentBuffer.clusters = run->clusters.data();
    }
    if (bounds) {
        run->hasBounds = true;
        run->bounds = *bounds;
    }
    fRuns.push_back(std::move(run));
    return fCurrentBuffer;
}

const SkTextBlobBuilder::RunBuffer& SkTextBlobBuilder::allocRun(const SkFont& font, int count, SkScalar x,
                                                                SkScalar y, const SkRect* bounds) {
    return allocate(font, count, 0, SkTextBlob::GlyphRun::kDefault, {x, y}, bounds);
}

const SkTextBlobBuilder::RunBuffer& SkTextBlobBuilder::allocRunPosH(const SkFont& font, int count, SkScalar y,
                                                                    const SkRect* bounds) {
    return allocate(font, count, 0, SkTextBlob::GlyphRun::kHorizontal, {0, y}, bounds);
}

const SkTextBlobBuilder::RunBuffer& SkTextBlobBuilder::allocRunPos(const SkFont& font, int count,
                                                                   const SkRect* bounds) {
    return allocate(font, count, 0, SkTextBlob::GlyphRun::kFull, {0, 0}, bounds);
}

const SkTextBlobBuilder::RunBuffer& SkTextBlobBuilder::allocRunTextPos(const SkFont& font, int count,
                                                                       int textByteCount, const SkRect* bounds) {
    return allocate(font, count, textByteCount, SkTextBlob::GlyphRun::kFull, {0, 0}, bounds);
}

sk_sp<SkTextBlob> SkTextBlobBuilder::make() {
    std::vector<std::unique_ptr<SkTextBlob::GlyphRun>> runs;
    // Swapping the runs out leaves the builder empty, ready to start another blob.
    runs.swap(fRuns);
    fCurrentBuffer = {};
    SkRect bounds = SkRect::MakeEmpty();
    std::vector<std::unique_ptr<SkTextBlob::GlyphRun>> kept;
    for (auto& run : runs) {
        if (run->glyphs.empty()) continue;
        // Must come before the move below, as settle() works on the run in place.
        join(&bounds, settle(*run));
        kept.push_back(std::move(run));
    }
    // No run had glyphs, so there is no blob: callers get null rather than an empty one.
    if (kept.empty()) return nullptr;
    return sk_sp<SkTextBlob>(new SkTextBlob(std::move(kept), bounds));
}
