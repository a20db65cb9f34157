// Immutable runs of positioned glyphs, each run in one font, built with
// SkTextBlobBuilder and drawn with SkCanvas::drawTextBlob. A blob may be
// shared between threads once made; a builder belongs to one thread.
#pragma once

#include <memory>
#include <vector>

#include "core/SkFont.h"
#include "core/SkFontTypes.h"
#include "core/SkPoint.h"
#include "core/SkRect.h"
#include "core/SkRefCnt.h"
#include "core/SkTypes.h"

class SkTextBlob final : public SkNVRefCnt<SkTextBlob> {
public:
    struct GlyphRun;  // one run as stored (the layer's own)

    // Conservative bounds relative to the blob origin: the font's bounding
    // box around every glyph position (or the bounds a run was given).
    const SkRect& bounds() const { return fBounds; }
    uint32_t uniqueID() const { return fUniqueID; }

    // The text as one run by the font's character map (no shaping); null for
    // empty or malformed text.
    static sk_sp<SkTextBlob> MakeFromText(const void* text, size_t byteLength, const SkFont& font,
                                          SkTextEncoding encoding = SkTextEncoding::kUTF8);
    static sk_sp<SkTextBlob> MakeFromString(const char* string, const SkFont& font,
                                            SkTextEncoding encoding = SkTextEncoding::kUTF8);

    // Walks the runs in the order they were added.
    class Iter {
    public:
        struct Run {
            SkTypeface* fTypeface;
            int fGlyphCount;
            const SkGlyphID* fGlyphIndices;
        };
        // Positions are relative to the blob origin (a run's offset included).
        struct ExperimentalRun {
            SkFont font;
            int count;
            const SkGlyphID* glyphs;
            const SkPoint* positions;
        };

        explicit Iter(const SkTextBlob& blob) : fBlob(&blob) {}
        bool next(Run* run);
        bool experimentalNext(ExperimentalRun* run);

    private:
        const SkTextBlob* fBlob;
        size_t fIndex = 0;
    };

    ~SkTextBlob();

private:
    friend class SkTextBlobBuilder;
    friend class SkNVRefCnt<SkTextBlob>;
    SkTextBlob(std::vector<std::unique_ptr<GlyphRun>> runs, const SkRect& bounds);

    std::vector<std::unique_ptr<GlyphRun>> fRuns;
    SkRect fBounds;
    uint32_t fUniqueID;
};

// Collects runs for one blob. The buffers a run allocation returns stay valid
// until the next allocation or make(). One thread at a time.
class SkTextBlobBuilder {
public:
    struct RunBuffer {
        SkGlyphID* glyphs;
        SkScalar* pos;        // by run kind: none, one x per glyph, or x,y pairs
        char* utf8text;       // allocRunTextPos only
        uint32_t* clusters;   // allocRunTextPos only: a byte index in utf8text per glyph
        SkPoint* points() const { return reinterpret_cast<SkPoint*>(pos); }
    };

    SkTextBlobBuilder();
    ~SkTextBlobBuilder();
    SkTextBlobBuilder(const SkTextBlobBuilder&) = delete;
    SkTextBlobBuilder& operator=(const SkTextBlobBuilder&) = delete;

    // Glyphs placed one after another by their advances from (x, y).
    const RunBuffer& allocRun(const SkFont& font, int count, SkScalar x, SkScalar y,
                              const SkRect* bounds = nullptr);
    // Glyphs at the given x each, all on baseline y.
    const RunBuffer& allocRunPosH(const SkFont& font, int count, SkScalar y, const SkRect* bounds = nullptr);
    // Glyphs at the given points.
    const RunBuffer& allocRunPos(const SkFont& font, int count, const SkRect* bounds = nullptr);
    // Glyphs at the given points, with their UTF-8 text and clusters.
    // A negative count or byte count counts as 0.
    const RunBuffer& allocRunTextPos(const SkFont& font, int count, int textByteCount,
                                     const SkRect* bounds = nullptr);

    // The blob of the runs so far, null when there are no glyphs; the
    // builder is empty again afterwards.
    sk_sp<SkTextBlob> make();

private:
    const RunBuffer& allocate(const SkFont& font, int count, int textByteCount, int positioning, SkPoint offset,
                              const SkRect* bounds);

    std::vector<std::unique_ptr<SkTextBlob::GlyphRun>> fRuns;
    RunBuffer fCurrentBuffer{};
};
