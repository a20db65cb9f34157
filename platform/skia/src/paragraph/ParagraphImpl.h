// The paragraph behind ParagraphBuilder::Build: shapes each hard-broken
// paragraph of its text once (logical runs from the layer's shaper, fonts
// chosen per character from the style's families and the collection's
// fallback), then per layout breaks the shaped clusters into lines, orders
// each line's runs visually by their bidi levels and aligns them.
// One thread at a time (see Paragraph.h).
#pragma once

#include "core/SkFont.h"
#include "core/SkFontMetrics.h"
#include "core/SkTextBlob.h"
#include "modules/skparagraph/FontCollection.h"
#include "modules/skparagraph/Paragraph.h"
#include "paragraph/TextIndex.h"

#include <optional>
#include <vector>

namespace skia::textlayout {

// Text [start, end) in UTF-8 bytes drawn in one style; blocks cover the text in order.
struct StyleBlock {
    size_t start;
    size_t end;
    TextStyle style;
};

class ParagraphImpl final : public Paragraph {
public:
    ParagraphImpl(ParagraphStyle style, std::vector<StyleBlock> blocks, TextIndex text,
                  sk_sp<FontCollection> fonts);

    void layout(SkScalar width) override;
    void updateTextAlign(TextAlign align) override;
    SkScalar getMaxWidth() override { return fWidth; }
    SkScalar getHeight() override { return fHeight; }
    SkScalar getLongestLine() override { return fLongestLine; }
    SkScalar getMinIntrinsicWidth() override { return fMinIntrinsicWidth; }
    SkScalar getMaxIntrinsicWidth() override { return fMaxIntrinsicWidth; }
    SkScalar getAlphabeticBaseline() override;
    bool didExceedMaxLines() override { return fExceededMaxLines; }
    size_t lineNumber() override { return fLines.size(); }
    void paint(SkCanvas* canvas, SkScalar x, SkScalar y) override;
    std::vector<TextBox> getRectsForRange(unsigned start, unsigned end, RectHeightStyle heightStyle,
                                          RectWidthStyle widthStyle) override;
    PositionWithAffinity getGlyphPositionAtCoordinate(SkScalar dx, SkScalar dy) override;
    SkRange<size_t> getWordBoundary(unsigned offset) override;
    int getLineNumberAt(size_t codeUnitIndex) override;

private:
    // Glyphs of one font, one bidi level and one style block, in visual order.
    struct Run {
        SkFont font;
        SkFontMetrics metrics;
        size_t block = 0;
        uint8_t level = 0;
        size_t textStart = 0, textEnd = 0;
        float advance = 0;
        std::vector<SkGlyphID> glyphs;
        std::vector<SkPoint> positions;  // pen positions from the run's start
        std::vector<uint32_t> clusters;  // UTF-8 offset in the whole text per glyph
        bool rtl() const { return (level & 1) != 0; }
    };
    // The smallest unit a line holds: glyphs that share text, in logical order.
    struct Cluster {
        size_t run = 0;
        size_t glyphStart = 0, glyphEnd = 0;
        size_t textStart = 0, textEnd = 0;
        float advance = 0;
        bool whitespace = false;
        bool breakAfter = false;
    };
    // Text between hard line breaks, shaped on its own.
    struct Segment {
        size_t textStart = 0, textEnd = 0;  // without the hard break
        size_t nextStart = 0;               // after the hard break
        size_t clusterBegin = 0, clusterEnd = 0;
    };
    // A cluster (or the ellipsis) at its place on a line, before alignment.
    struct Placed {
        size_t run = 0;                 // into fRuns, unless the line's ellipsis
        std::optional<size_t> cluster;  // none for the ellipsis
        size_t glyphStart = 0, glyphEnd = 0;
        float x = 0, width = 0;
        bool trailing = false;  // a space hanging past the line's end
    };
    struct Line {
        size_t textStart = 0, textEnd = 0;
        size_t clusterBegin = 0, clusterEnd = 0, visibleEnd = 0;
        bool endsSegment = false;
        size_t segmentEnd = 0;  // end of the segment's clusters
        std::optional<Run> ellipsis;
        float width = 0;  // without trailing spaces
        float visibleLeft = 0, visibleRight = 0;
        float shift = 0;  // alignment
        float top = 0, height = 0, baseline = 0;
        std::vector<Placed> placed;  // left to right
    };

    static constexpr SkUnichar kReplacementCharacter = 0xFFFD;

    void shapeOnce();
    void shapeSegment(Segment& segment, const std::vector<bool>& breaks);
    std::vector<std::pair<size_t, SkFont>> resolveFonts(size_t start, size_t end);
    sk_sp<SkTypeface> textFace(SkUnichar c, const std::vector<sk_sp<SkTypeface>>& faces, const TextStyle& style);
    sk_sp<SkTypeface> colourEmojiFace(SkUnichar c) const;
    // The glyphs of each replaced sequence in the run become one replacement mark.
    void markReplaced(Run& run) const;
    std::optional<Run> shapeText(const std::string& utf8, size_t block, uint8_t level) const;
    std::vector<Run> shapeRuns(const char* utf8, size_t size, size_t base, uint8_t bidiLevel,
                               const std::vector<std::pair<size_t, SkFont>>& fonts) const;
    void addClusters(const Run& run, size_t runIndex, const std::vector<bool>& breaks);
    SkFont fontFor(const TextStyle& style, sk_sp<SkTypeface> typeface) const;
    size_t blockAt(size_t utf8) const;
    const TextStyle& styleOf(size_t block) const;

    const Run& runOf(const Line& line, const Placed& placed) const {
        return placed.cluster ? fRuns[placed.run] : *line.ellipsis;
    }
    void ellipsizeLastLine(float maxWidth);
    void placeLine(Line& line, float maxWidth, bool justify);
    void measureLine(Line& line, float top);
    void alignLines();
    float clusterStopFraction(const Cluster& cluster, size_t utf8) const;
    std::vector<size_t> caretStops(const Cluster& cluster) const;

    ParagraphStyle fStyle;
    std::vector<StyleBlock> fBlocks;
    TextIndex fText;
    sk_sp<FontCollection> fFonts;

    bool fShaped = false;
    bool fLaidOut = false;
    std::vector<Run> fRuns;
    std::vector<Cluster> fClusters;
    std::vector<Segment> fSegments;
    std::vector<std::pair<size_t, size_t>> fReplaced;  // emoji sequences no face draws, [start, end) in UTF-8
    std::vector<size_t> fWordBounds;  // UTF-16, made on first use

    std::vector<Line> fLines;
    float fLayoutWidth = 0;  // as given to layout
    float fWidth = 0;
    float fHeight = 0;
    float fLongestLine = 0;
    float fMinIntrinsicWidth = 0;
    float fMaxIntrinsicWidth = 0;
    bool fExceededMaxLines = false;

    struct Blob {
        sk_sp<SkTextBlob> blob;
        size_t block;
    };
    std::vector<Blob> fBlobs;
    bool fBlobsValid = false;
};

}  // namespace skia::textlayout
