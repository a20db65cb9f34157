/*
 * Shapes a paragraph once, lays it out at a given width, then paints it and answers questions
 * about positions. Shaping splits the text at hard breaks into segments, picks fonts and turns
 * glyph runs into clusters in text order; layout breaks the clusters into lines, orders them
 * visually and aligns them. Painting, boxes, hit tests and line numbers read the placed lines, so
 * they need a layout first. Offsets are UTF-8 inside and UTF-16 for callers. State is filled in
 * without a lock, so one thread at a time.
 */
#include "paragraph/ParagraphImpl.h"

#include "core/SkCanvas.h"
#include "core/SkFontMgr.h"
#include "core/SkPaint.h"
#include "modules/skshaper/SkShaper.h"
#include "paragraph/EmojiSequences.h"
#include "paragraph/LineBreaker.h"
#include "paragraph/TextBreaks.h"
#include "text/TypefaceImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skia::textlayout {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Runs of values precomputed over the text: (end offset, value) pairs in order.
template <typename Base, typename Value>
class PrecomputedRuns : public Base {
public:
    explicit PrecomputedRuns(std::vector<std::pair<size_t, Value>> runs) : fRuns(std::move(runs)) {}
    void consume() override { ++fIndex; }
    size_t endOfCurrentRun() const override { return fIndex < 0 ? 0 : fRuns[fIndex].first; }
    // True on the last run, not past it: with two runs it is false at index 0 and true at index 1.
    // The cast keeps the comparison signed, as the index may be -1.
    bool atEnd() const override { return fIndex + 1 >= static_cast<long>(fRuns.size()); }

protected:
    // The clamp lets a run be read before the first consume(); the list must not be empty.
    const Value& current() const { return fRuns[std::max(fIndex, 0L)].second; }

private:
    std::vector<std::pair<size_t, Value>> fRuns;
    // Starts before the first run, because the shaper consumes once before it reads.
    long fIndex = -1;
};

class FontRuns final : public PrecomputedRuns<SkShaper::FontRunIterator, SkFont> {
public:
    using PrecomputedRuns::PrecomputedRuns;
    const SkFont& currentFont() const override { return current(); }
};

class LanguageRuns final : public PrecomputedRuns<SkShaper::LanguageRunIterator, std::string> {
public:
    using PrecomputedRuns::PrecomputedRuns;
    const char* currentLanguage() const override { return current().c_str(); }
};

// The name must have four characters; shapeRuns checks this before calling.
SkFourByteTag featureTag(const SkString& name) {
    return SkSetFourByteTag(name[0], name[1], name[2], name[3]);
}

}  // namespace

ParagraphImpl::ParagraphImpl(ParagraphStyle style, std::vector<StyleBlock> blocks, TextIndex text,
                             sk_sp<FontCollection> fonts)
    : fStyle(std::move(style)), fBlocks(std::move(blocks)), fText(std::move(text)), fFonts(std::move(fonts)) {}

// Binary search for the first block that ends after the offset, which needs the blocks in text
// order. With ends 3 and 8, offset 3 gives block 1. Offsets past the last end give the last block,
// and without blocks the answer is 0, which styleOf turns into the paragraph's own style.
size_t ParagraphImpl::blockAt(size_t utf8) const {
    const auto it = std::upper_bound(fBlocks.begin(), fBlocks.end(), utf8,
                                     [](size_t offset, const StyleBlock& block) { return offset < block.end; });
    if (it == fBlocks.end()) {
        return fBlocks.empty() ? 0 : fBlocks.size() - 1;
    }
    return static_cast<size_t>(it - fBlocks.begin());
}

const TextStyle& ParagraphImpl::styleOf(size_t block) const {
    return block < fBlocks.size() ? fBlocks[block].style : fStyle.getTextStyle();
}

// The same font measures and paints a run. With hinting off and subpixel positions on, advances
// follow the font size instead of snapping to whole pixels.
SkFont ParagraphImpl::fontFor(const TextStyle& style, sk_sp<SkTypeface> typeface) const {
    SkFont font(std::move(typeface), style.getFontSize());
    font.setEdging(SkFont::Edging::kAntiAlias);
    font.setHinting(SkFontHinting::kNone);
    font.setSubpixel(true);
    return font;
}

// The first of the faces that has c, else the collection's fallback for it.
sk_sp<SkTypeface> ParagraphImpl::textFace(SkUnichar c, const std::vector<sk_sp<SkTypeface>>& faces,
                                          const TextStyle& style) {
    for (const auto& face : faces) {
        if (face->unicharToGlyph(c) != 0) {
            return face;
        }
    }
    return fFonts->defaultFallback(c, style.getFontStyle(), style.getLocale());
}

// A colour emoji face that has c, when fallback is on and one is installed.
sk_sp<SkTypeface> ParagraphImpl::colourEmojiFace(SkUnichar c) const {
    const sk_sp<SkFontMgr> manager = fFonts->fontFallbackEnabled() ? fFonts->getFallbackManager() : nullptr;
    sk_sp<SkTypeface> face = manager ? manager->matchFamilyStyleCharacter("emoji", SkFontStyle(), nullptr, 0, c) : nullptr;
    // The manager may answer with a face that has no colour bitmaps; refusing it sends the
    // sequence to the replacement mark.
    return face && mrv::skia::text::hasColourBitmaps(*face) ? face : nullptr;
}

// Per character: the first of the style's faces that has it, else the
// collection's fallback, else the face already in use. Spaces and marks stay
// in the current face when it has them, so runs do not split around them.
// An emoji sequence goes whole to one face: a colour emoji face when it asks
// for emoji presentation, else the face its first character finds; when no
// face draws it, it is shown as one replacement mark (fReplaced) in a face
// that has U+FFFD, never as a box per character.
std::vector<std::pair<size_t, SkFont>> ParagraphImpl::resolveFonts(size_t start, size_t end) {
    std::vector<std::pair<size_t, SkFont>> runs;
    const std::string& text = fText.utf8();
    // No block has this index, so the first character loads its faces and opens a run.
    size_t currentBlock = std::numeric_limits<size_t>::max();
    std::vector<sk_sp<SkTypeface>> faces;
    sk_sp<SkTypeface> current;
    size_t i = start;
    while (i < end) {
        const size_t at = i;
        SkUnichar c = nextUtf8(text, i);
        if (c == '\t') {
            c = ' ';  // shaped as a space: fonts rarely map a tab
        }
        const size_t block = blockAt(at);
        const TextStyle& style = styleOf(block);
        // The lookup is made once per block, not per character. currentBlock changes at the end of
        // the loop, so the tests below still see the previous character's block.
        if (block != currentBlock) {
            faces = fFonts->findTypefaces(style.getFontFamilies(), style.getFontStyle());
        }
        sk_sp<SkTypeface> chosen;
        // The sequence must also end within its style block, since a run takes its font and colour
        // from one block.
        const std::optional<EmojiSequence> emoji = emojiSequenceAt(text, at, std::min(end, fBlocks.empty() ? end : fBlocks[block].end));
        if (emoji) {
            chosen = emoji->emojiPresentation ? colourEmojiFace(c) : textFace(c, faces, style);
            if (!chosen) {
                // Offsets in the whole text; markReplaced uses them after shaping to swap the
                // sequence's glyphs for one mark.
                fReplaced.emplace_back(at, emoji->end);
                chosen = textFace(kReplacementCharacter, faces, style);
            }
            i = emoji->end;
        } else {
            // A space after an emoji takes the text's face, not the emoji font's.
            const bool sticky = isBreakingSpace(c) || isCombiningMark(c) || c == 0xFE0F;
            if (sticky && current && !mrv::skia::text::hasColourBitmaps(*current) && block == currentBlock &&
                current->unicharToGlyph(c) != 0) {
                chosen = current;
            }
            if (!chosen) {
                chosen = textFace(c, faces, style);
            }
        }
        if (!chosen) {
            // No face has the character. Staying in the current face avoids a split, but not
            // across blocks, where the new style's first face takes over.
            chosen = current && block == currentBlock ? current : (faces.empty() ? nullptr : faces.front());
        }
        // A block change starts a run even in the same face, because the size may differ and
        // painting takes the colour from the run's block.
        if (runs.empty() || block != currentBlock || chosen.get() != current.get()) {
            if (!runs.empty()) {
                // A run is opened with the segment's end and cut back when the next one starts.
                // Ends count from the segment's start: for a segment [10, 20) with a change at 14
                // they are 4 and 10.
                runs.back().first = at - start;
            }
            runs.emplace_back(end - start, fontFor(style, chosen));
        }
        current = chosen;
        currentBlock = block;
    }
    if (!runs.empty()) {
        runs.back().first = end - start;
    }
    return runs;
}

namespace {

// Collects the shaper's runs with their glyphs, clusters made absolute.
template <typename Run>
class RunCollector final : public SkShaper::RunHandler {
public:
    RunCollector(std::vector<Run>& runs, size_t base) : fRuns(runs), fBase(base) {}
    void beginLine() override {}
    void runInfo(const RunInfo&) override {}
    void commitRunInfo() override {}
    // The shaper writes straight into the run's vectors, so they get their full size here and must
    // not be resized before commitRunBuffer. The zero origin makes positions count from the run's
    // own start.
    Buffer runBuffer(const RunInfo& info) override {
        Run& run = fRuns.emplace_back();
        run.font = info.fFont;
        run.level = info.fBidiLevel;
        run.textStart = fBase + info.utf8Range.begin();
        run.textEnd = fBase + info.utf8Range.end();
        run.advance = info.fAdvance.fX;
        run.glyphs.assign(info.glyphCount, 0);
        run.positions.assign(info.glyphCount, SkPoint{0, 0});
        run.clusters.assign(info.glyphCount, 0);
        return {run.glyphs.data(), run.positions.data(), nullptr, run.clusters.data(), {0, 0}};
    }
    // Clusters can be adjusted only now that the shaper has filled them: with base 100, cluster 3
    // becomes 103. The metrics are kept for line heights and tight boxes.
    void commitRunBuffer(const RunInfo&) override {
        Run& run = fRuns.back();
        for (auto& cluster : run.clusters) {
            cluster += static_cast<uint32_t>(fBase);
        }
        run.font.getMetrics(&run.metrics);
    }
    void commitLine() override {}

private:
    std::vector<Run>& fRuns;
    size_t fBase;
};

}  // namespace

// Shapes size bytes that stand at offset base in the text. Font ends count from the piece's start,
// while the offsets in the returned runs have base added. No shaper, no text or no fonts gives no
// runs.
std::vector<ParagraphImpl::Run> ParagraphImpl::shapeRuns(const char* utf8, size_t size, size_t base,
                                                         uint8_t bidiLevel,
                                                         const std::vector<std::pair<size_t, SkFont>>& fonts) const {
    std::vector<Run> runs;
    auto shaper = SkShaper::MakeShapeDontWrapOrReorder();
    if (!shaper || size == 0 || fonts.empty()) {
        return runs;
    }
    FontRuns fontRuns(fonts);
    std::unique_ptr<SkShaper::BiDiRunIterator> bidi = SkShaper::MakeBiDiRunIterator(utf8, size, bidiLevel);
    // When an iterator cannot be made, one run covers the piece: the given level for direction,
    // and below it the common script Zyyy.
    if (!bidi) {
        bidi = std::make_unique<SkShaper::TrivialBiDiRunIterator>(bidiLevel, size);
    }
    std::unique_ptr<SkShaper::ScriptRunIterator> script =
        SkShaper::MakeScriptRunIterator(utf8, size, SkSetFourByteTag('Z', 'y', 'y', 'y'));
    if (!script) {
        script = std::make_unique<SkShaper::TrivialScriptRunIterator>(SkSetFourByteTag('Z', 'y', 'y', 'y'), size);
    }
    // Languages and features follow the style blocks.
    std::vector<std::pair<size_t, std::string>> languages;
    std::vector<SkShaper::Feature> features;
    for (const auto& block : fBlocks) {
        // The part of the block inside this piece. With base 10 and size 20, the block [5, 15) is
        // cut to [10, 15) and its language run ends at 5; a block outside the piece gives s >= e.
        const size_t s = std::max(block.start, base), e = std::min(block.end, base + size);
        if (s >= e) {
            continue;
        }
        const char* locale = block.style.getLocale().c_str();
        languages.emplace_back(e - base, *locale ? locale : "und");
        for (const auto& feature : block.style.getFontFeatures()) {
            // An OpenType feature tag has four characters, so other names are skipped. Negative
            // values become 0 because the shaper takes an unsigned one.
            if (feature.fName.size() == 4) {
                features.push_back({featureTag(feature.fName), static_cast<uint32_t>(std::max(feature.fValue, 0)),
                                    s - base, e - base});
            }
        }
    }
    if (languages.empty()) {
        languages.emplace_back(size, "und");
    }
    // The language runs have to reach the end of the piece even when the blocks stop short of it.
    languages.back().first = size;
    LanguageRuns language(std::move(languages));
    RunCollector<Run> collector(runs, base);
    // The width is infinite because layout does the line breaking; the shaped runs then serve any
    // width.
    shaper->shape(utf8, size, fontRuns, *bidi, *script, language, features.data(), features.size(), kInfinity,
                  &collector);
    // Line breaking walks the clusters in text order, so the runs they are made from must be in
    // that order too.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.textStart < b.textStart; });
    return runs;
}

// Turns a run's glyphs into clusters, the units lines are made of, and appends them in text order
// so that they cover the run's text without gaps. breaks is indexed by UTF-8 offset and needs an
// entry for the text's end as well.
void ParagraphImpl::addClusters(const Run& run, size_t runIndex, const std::vector<bool>& breaks) {
    const std::string& text = fText.utf8();
    const size_t n = run.glyphs.size();
    // Glyph groups sharing a cluster value, in visual order.
    std::vector<Cluster> groups;
    for (size_t g = 0; g < n; ++g) {
        // A glyph's advance is the distance to the next position, and the last one takes the rest
        // of the run: positions 0, 7 and 12 in a run of 20 give 7, 5 and 8.
        const float next = g + 1 < n ? run.positions[g + 1].fX : run.advance;
        const float advance = next - run.positions[g].fX;
        // Clamped so that no cluster starts outside its run.
        const size_t value = std::clamp<size_t>(run.clusters[g], run.textStart, run.textEnd);
        if (!groups.empty() && groups.back().textStart == value) {
            groups.back().glyphEnd = g + 1;
            groups.back().advance += advance;
        } else {
            groups.push_back({runIndex, g, g + 1, value, value, advance, false, false});
        }
    }
    // In a right-to-left run the visual order has falling offsets, such as 6, 3, 0; reversed they
    // rise like the text.
    if (run.rtl()) {
        std::reverse(groups.begin(), groups.end());
    }
    // Logical order; a group whose text does not advance joins the one before.
    std::vector<Cluster> logical;
    for (auto& group : groups) {
        if (!logical.empty() && group.textStart <= logical.back().textStart) {
            Cluster& last = logical.back();
            // Min and max, because in a right-to-left run the joined group's glyphs stand before
            // those already there.
            last.glyphStart = std::min(last.glyphStart, group.glyphStart);
            last.glyphEnd = std::max(last.glyphEnd, group.glyphEnd);
            last.advance += group.advance;
        } else {
            logical.push_back(group);
        }
    }
    if (logical.empty()) {
        return;
    }
    // Text before the first cluster value would otherwise belong to no cluster.
    logical.front().textStart = run.textStart;
    for (size_t k = 0; k < logical.size(); ++k) {
        Cluster& c = logical[k];
        // A cluster ends where the next one starts: starts 0, 3 and 4 in a run ending at 6 give
        // [0, 3), [3, 4) and [4, 6).
        c.textEnd = k + 1 < logical.size() ? logical[k + 1].textStart : run.textEnd;
        // One other character makes the whole cluster visible, and so does an empty range.
        bool allSpaces = c.textEnd > c.textStart;
        for (size_t i = c.textStart; i < c.textEnd && allSpaces;) {
            allSpaces = isBreakingSpace(nextUtf8(text, i));
        }
        c.whitespace = allSpaces;
        c.breakAfter = breaks[c.textEnd];
        fClusters.push_back(c);
    }
}

// Puts one U+FFFD glyph in place of a replaced sequence's glyphs and moves the following ones to
// fit. It has to run before addClusters, which takes its advances from these positions.
void ParagraphImpl::markReplaced(Run& run) const {
    for (const auto& [start, end] : fReplaced) {
        if (end <= run.textStart || start >= run.textEnd) {
            continue;
        }
        const SkGlyphID mark = run.font.unicharToGlyph(kReplacementCharacter);
        float markAdvance = 0;
        run.font.getWidths(&mark, 1, &markAdvance);
        std::vector<SkGlyphID> glyphs;
        std::vector<SkPoint> positions;
        std::vector<uint32_t> clusters;
        float shift = 0;
        bool marked = false;
        for (size_t g = 0; g < run.glyphs.size(); ++g) {
            const float advance = (g + 1 < run.glyphs.size() ? run.positions[g + 1].fX : run.advance) - run.positions[g].fX;
            if (run.clusters[g] < start || run.clusters[g] >= end) {
                glyphs.push_back(run.glyphs[g]);
                positions.push_back({run.positions[g].fX + shift, run.positions[g].fY});
                clusters.push_back(run.clusters[g]);
            } else if (!marked) {
                glyphs.push_back(mark);
                positions.push_back({run.positions[g].fX + shift, 0});
                // A single glyph with a single offset, so addClusters makes one cluster of it.
                clusters.push_back(static_cast<uint32_t>(start));
                // shift carries the change in width so far. A mark of 10 in place of glyphs of 6
                // and 8 gives +4 at the first and -4 after the second, and the run's advance
                // changes by the same -4.
                shift += markAdvance - advance;
                marked = true;
            } else {
                shift -= advance;
            }
        }
        run.glyphs = std::move(glyphs);
        run.positions = std::move(positions);
        run.clusters = std::move(clusters);
        run.advance += shift;
    }
}

// Shapes one segment and notes the range of clusters it owns. resolveFonts comes first because it
// fills fReplaced, which markReplaced reads.
void ParagraphImpl::shapeSegment(Segment& segment, const std::vector<bool>& breaks) {
    const uint8_t level = fStyle.getTextDirection() == TextDirection::kRtl ? 1 : 0;
    const auto fonts = resolveFonts(segment.textStart, segment.textEnd);
    std::string shaped = fText.utf8().substr(segment.textStart, segment.textEnd - segment.textStart);
    // Both characters are one byte, so offsets in the copy still match the text, and the font was
    // chosen for a space as well.
    std::replace(shaped.begin(), shaped.end(), '\t', ' ');
    auto runs = shapeRuns(shaped.data(), shaped.size(), segment.textStart, level, fonts);
    segment.clusterBegin = fClusters.size();
    for (auto& run : runs) {
        run.block = blockAt(run.textStart);
        markReplaced(run);
        fRuns.push_back(std::move(run));
    }
    // runs keeps its size after its elements are moved out, so the difference is the index of this
    // segment's first run in fRuns.
    for (size_t r = fRuns.size() - runs.size(); r < fRuns.size(); ++r) {
        addClusters(fRuns[r], r, breaks);
    }
    segment.clusterEnd = fClusters.size();
}

// Does the work that does not depend on the width: segments, shaping and intrinsic widths. Later
// layouts reuse the result.
void ParagraphImpl::shapeOnce() {
    if (fShaped) {
        return;
    }
    fShaped = true;
    // Segments between hard breaks; text ending in a break ends with an empty one.
    const std::string& text = fText.utf8();
    // "a\nb\n" gives the segments "a", "b" and an empty one, and empty text gives one empty
    // segment, so there is at least one. The cluster ranges are filled in by shapeSegment.
    for (size_t i = 0, start = 0;;) {
        if (i == text.size()) {
            fSegments.push_back({start, i, i, 0, 0});
            break;
        }
        size_t next = i;
        const SkUnichar c = nextUtf8(text, next);
        if (!isHardBreak(c)) {
            i = next;
            continue;
        }
        if (c == '\r' && next < text.size() && text[next] == '\n') {
            ++next;  // CR LF is one break
        }
        // The break lies between the segment's end and nextStart, so it is never shaped but still
        // belongs to the segment's last line.
        fSegments.push_back({start, i, next, 0, 0});
        start = i = next;
    }
    const auto breaks = lineBreakOpportunities(text);
    for (auto& segment : fSegments) {
        shapeSegment(segment, breaks);
    }
    for (const auto& segment : fSegments) {
        // The minimum is the widest piece without a break, the maximum the widest segment without
        // its trailing spaces. Spaces wait in trailing until visible text follows: "ab cd " with
        // letters of 5 and spaces of 3 gives a minimum of 10 and a maximum of 10 + 3 + 10 = 23.
        float lineWidth = 0, word = 0, trailing = 0;
        for (size_t k = segment.clusterBegin; k < segment.clusterEnd; ++k) {
            const Cluster& c = fClusters[k];
            if (c.whitespace) {
                trailing += c.advance;
            } else {
                lineWidth += trailing + c.advance;
                word += c.advance;
                trailing = 0;
            }
            fMinIntrinsicWidth = std::max(fMinIntrinsicWidth, word);
            if (c.breakAfter || c.whitespace) {
                word = 0;
            }
        }
        fMaxIntrinsicWidth = std::max(fMaxIntrinsicWidth, lineWidth);
    }
}

std::optional<ParagraphImpl::Run> ParagraphImpl::shapeText(const std::string& utf8, size_t block,
                                                           uint8_t level) const {
    // The ellipsis takes the faces of the text it ends, falling back per character.
    const TextStyle& style = styleOf(block);
    const auto faces = fFonts->findTypefaces(style.getFontFamilies(), style.getFontStyle());
    std::vector<std::pair<size_t, SkFont>> fonts;  // (end, font)
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t at = i;
        const SkUnichar c = nextUtf8(utf8, i);
        sk_sp<SkTypeface> chosen;
        for (const auto& face : faces) {
            if (face->unicharToGlyph(c) != 0) {
                chosen = face;
                break;
            }
        }
        // The fallback is asked only when none of the style's faces has the character; if that
        // fails too, the first face stands in.
        if (!chosen) {
            chosen = fFonts->defaultFallback(c, style.getFontStyle(), style.getLocale());
        }
        if (!chosen && !faces.empty()) {
            chosen = faces.front();
        }
        // A new entry starts when the face changes; it runs to the end of the string until a later
        // one cuts it back.
        if (fonts.empty() || fonts.back().second.getTypeface() != chosen.get()) {
            if (!fonts.empty()) {
                fonts.back().first = at;
            }
            fonts.emplace_back(utf8.size(), fontFor(style, chosen));
        }
    }
    // Shaped apart from the text; its clusters are meaningless to callers.
    auto runs = shapeRuns(utf8.data(), utf8.size(), 0, level, fonts);
    if (runs.empty()) {
        return std::nullopt;
    }
    // An ellipsis is one character or a few in one face: its first run is all of it.
    Run merged = std::move(runs.front());
    merged.block = block;
    // The caller's level replaces the shaper's, so placeLine orders the ellipsis with the text it
    // follows.
    merged.level = level;
    return merged;
}

// Breaks the shaped clusters into lines, shortens the last line if there are too many, then
// places, measures and aligns. Alignment comes last, because at an infinite width it needs the
// longest line.
void ParagraphImpl::layout(SkScalar width) {
    shapeOnce();
    fLayoutWidth = width;
    // NaN means no wrapping and a negative width counts as 0, where a line still takes at least
    // one cluster.
    const float maxWidth = std::isnan(width) ? kInfinity : std::max(width, 0.0f);
    fWidth = maxWidth;
    fLines.clear();
    fExceededMaxLines = false;
    fBlobsValid = false;
    const bool ellipsized = fStyle.ellipsized();
    // The ellipsis rule (ParagraphStyle.h): an ellipsis without a line limit means one line.
    const size_t maxLines =
        fStyle.unlimited_lines() ? (ellipsized ? 1 : std::numeric_limits<size_t>::max()) : fStyle.getMaxLines();

    std::vector<BreakUnit> units;
    for (const Segment& segment : fSegments) {
        units.clear();
        for (size_t k = segment.clusterBegin; k < segment.clusterEnd; ++k) {
            const Cluster& c = fClusters[k];
            units.push_back({c.advance, c.whitespace, c.breakAfter});
        }
        auto spans = breakLines(units, maxWidth);
        // An empty segment has no units and so no spans, but a blank line must still take up
        // height.
        if (spans.empty()) {
            spans.push_back({});
        }
        for (size_t l = 0; l < spans.size(); ++l) {
            // Tested before a line is added, so the flag means that a further line was needed:
            // three lines with a limit of three do not set it.
            if (fLines.size() == maxLines) {
                fExceededMaxLines = true;
                break;
            }
            Line line;
            line.clusterBegin = segment.clusterBegin + spans[l].begin;
            line.clusterEnd = segment.clusterBegin + spans[l].end;
            line.visibleEnd = segment.clusterBegin + spans[l].visibleEnd;
            // The first line takes the segment's start, since an empty segment has no cluster to
            // ask.
            line.textStart = l == 0 ? segment.textStart : fClusters[line.clusterBegin].textStart;
            // A segment's lines follow one another without gaps, and the last one includes the
            // hard break; getLineNumberAt relies on this.
            line.textEnd = l + 1 < spans.size() ? fClusters[line.clusterEnd].textStart : segment.nextStart;
            line.endsSegment = l + 1 == spans.size();
            line.segmentEnd = segment.clusterEnd;
            line.width = spans[l].width;
            fLines.push_back(std::move(line));
        }
        if (fExceededMaxLines) {
            break;
        }
    }
    // Done before placing, because it changes which clusters the line holds.
    if (fExceededMaxLines && ellipsized && !fLines.empty()) {
        ellipsizeLastLine(maxWidth);
    }

    const bool justify = fStyle.getTextAlign() == TextAlign::kJustify;
    float top = 0;
    fLongestLine = 0;
    for (Line& line : fLines) {
        placeLine(line, maxWidth, justify);
        // Measuring reads the clusters that placeLine has just put on the line.
        measureLine(line, top);
        top += line.height;
        fLongestLine = std::max(fLongestLine, line.visibleRight - line.visibleLeft);
    }
    fHeight = top;
    fLaidOut = true;
    alignLines();
}

// The last line shows as much of the rest of its paragraph as fits before the ellipsis.
void ParagraphImpl::ellipsizeLastLine(float maxWidth) {
    Line& line = fLines.back();
    const uint8_t baseLevel = fStyle.getTextDirection() == TextDirection::kRtl ? 1 : 0;
    // The size of fClusters stands for "no cluster"; an empty line then takes the style at its
    // text offset.
    const size_t styleCluster = line.clusterBegin < line.segmentEnd ? line.clusterBegin : fClusters.size();
    size_t block = styleCluster < fClusters.size() ? fRuns[fClusters[styleCluster].run].block : blockAt(line.textStart);
    const std::string ellipsisText(fStyle.getEllipsis().c_str(), fStyle.getEllipsis().size());
    // The room to reserve is measured in the style at the line's start, because the last cluster
    // to be kept is not known yet.
    const float probeWidth = [&] {
        auto probe = shapeText(ellipsisText, block, baseLevel);
        return probe ? probe->advance : 0.0f;
    }();
    float width = 0, pending = 0;
    size_t keep = line.clusterBegin;
    // Runs on to the segment's end, not the line's, so that part of a word that had wrapped can
    // still be shown.
    for (size_t k = line.clusterBegin; k < line.segmentEnd; ++k) {
        const Cluster& c = fClusters[k];
        if (c.whitespace) {
            // Spaces count only when visible text after them fits, so the ellipsis stands right
            // after the last visible cluster.
            pending += c.advance;
            continue;
        }
        // With 95 available, an ellipsis of 10 and clusters of 30, the sums are 40, 70 and 100, so
        // two clusters stay. The negated test also stops at NaN.
        if (!(width + pending + c.advance + probeWidth <= maxWidth)) {
            break;
        }
        width += pending + c.advance;
        pending = 0;
        keep = k + 1;
    }
    uint8_t level = baseLevel;
    // The ellipsis takes the direction and style of the text it follows; if nothing was kept, it
    // has the paragraph's direction.
    if (keep > line.clusterBegin) {
        const Run& last = fRuns[fClusters[keep - 1].run];
        level = last.level;
        block = last.block;
    }
    line.ellipsis = shapeText(ellipsisText, block, level);
    line.clusterEnd = keep;
    line.visibleEnd = keep;
    // The text cut away now lies outside the line, so getLineNumberAt finds no line for it.
    line.textEnd = keep > line.clusterBegin ? fClusters[keep - 1].textEnd : line.textStart;
    line.width = width + (line.ellipsis ? line.ellipsis->advance : 0);
}

// Gives each cluster its x on the line. Neighbouring clusters of one run form a piece, the pieces
// are put into visual order by bidi level, and widths are added up from 0; alignLines later moves
// the line as a whole.
void ParagraphImpl::placeLine(Line& line, float maxWidth, bool justify) {
    struct Piece {
        size_t begin, end;  // clusters; begin == end for the ellipsis
        uint8_t level;
        bool trailing;
    };
    const uint8_t baseLevel = fStyle.getTextDirection() == TextDirection::kRtl ? 1 : 0;
    std::vector<Piece> pieces;
    for (size_t k = line.clusterBegin; k < line.clusterEnd; ++k) {
        const bool trailing = k >= line.visibleEnd;
        const Cluster& c = fClusters[k];
        // Trailing spaces take the paragraph's direction, so they hang at its end.
        const uint8_t level = trailing ? baseLevel : fRuns[c.run].level;
        // A piece also splits where trailing spaces begin, since their level can differ from the
        // rest of the run.
        if (!pieces.empty() && pieces.back().end == k && fClusters[pieces.back().begin].run == c.run &&
            pieces.back().trailing == trailing) {
            pieces.back().end = k + 1;
        } else {
            pieces.push_back({k, k + 1, level, trailing});
        }
    }
    if (line.ellipsis) {
        pieces.push_back({0, 0, line.ellipsis->level, false});
    }
    // Reverse every sequence at or above each level, from the highest down to the lowest odd one.
    uint8_t highest = 0, lowestOdd = 255;
    for (const auto& p : pieces) {
        highest = std::max(highest, p.level);
        if (p.level & 1) lowestOdd = std::min(lowestOdd, p.level);
    }
    // Pieces A, B, C and D at levels 0, 1, 2 and 1: level 2 reverses C alone, level 1 turns B C D
    // into D C B, and the line reads A D C B.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (size_t i = 0; i < pieces.size();) {
            if (pieces[i].level < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < pieces.size() && pieces[j].level >= level) ++j;
            std::reverse(pieces.begin() + i, pieces.begin() + j);
            i = j;
        }
    }

    float extra = 0;
    // A segment's last line and an ellipsized line keep their natural spacing, and an infinite
    // width leaves nothing to fill.
    if (justify && !line.endsSegment && !line.ellipsis && std::isfinite(maxWidth) && maxWidth > line.width) {
        size_t spaces = 0;
        for (size_t k = line.clusterBegin; k < line.visibleEnd; ++k) {
            spaces += fClusters[k].whitespace ? 1 : 0;
        }
        // Trailing spaces are not counted. A line of 88 in a width of 100 with three inner spaces
        // widens each by 4.
        extra = spaces > 0 ? (maxWidth - line.width) / spaces : 0;
    }

    line.placed.clear();
    float x = 0;
    for (const auto& piece : pieces) {
        if (piece.begin == piece.end) {
            // The missing cluster index is how painting and the queries recognise the ellipsis;
            // the run index 0 is a filler that runOf's callers must not use directly.
            line.placed.push_back({0, std::nullopt, 0, line.ellipsis->glyphs.size(), x, line.ellipsis->advance, false});
            x += line.ellipsis->advance;
            continue;
        }
        const bool rtl = fRuns[fClusters[piece.begin].run].rtl();
        for (size_t n = 0; n < piece.end - piece.begin; ++n) {
            // Clusters are stored in text order, so a right-to-left piece is laid out from its
            // last cluster to its first.
            const size_t k = rtl ? piece.end - 1 - n : piece.begin + n;
            const Cluster& c = fClusters[k];
            const float width = c.advance + (c.whitespace && !piece.trailing ? extra : 0);
            line.placed.push_back({c.run, k, c.glyphStart, c.glyphEnd, x, width, piece.trailing});
            x += width;
        }
    }
    // The visible extent leaves out trailing spaces. In a right-to-left paragraph they stand at
    // the left, so a trailing space of 5 makes visibleLeft 5.
    line.visibleLeft = 0;
    line.visibleRight = 0;
    bool any = false;
    for (const auto& p : line.placed) {
        if (p.trailing) continue;
        line.visibleLeft = any ? std::min(line.visibleLeft, p.x) : p.x;
        line.visibleRight = any ? std::max(line.visibleRight, p.x + p.width) : p.x + p.width;
        any = true;
    }
}

void ParagraphImpl::measureLine(Line& line, float top) {
    float ascent = 0, descent = 0, leading = 0;
    auto take = [&](const SkFontMetrics& m) {
        // Skia's ascent is negative above the baseline, hence the sign. The maxima are taken
        // separately, so one run may set the ascent and another the descent.
        ascent = std::max(ascent, -m.fAscent);
        descent = std::max(descent, m.fDescent);
        leading = std::max(leading, m.fLeading);
    };
    for (const auto& p : line.placed) {
        take(runOf(line, p).metrics);
    }
    if (line.placed.empty()) {
        // An empty line is as tall as its style's first face.
        const TextStyle& style = styleOf(blockAt(line.textStart));
        const auto faces = fFonts->findTypefaces(style.getFontFamilies(), style.getFontStyle());
        SkFontMetrics metrics;
        fontFor(style, faces.empty() ? nullptr : faces.front()).getMetrics(&metrics);
        take(metrics);
    }
    line.top = top;
    line.height = ascent + descent + leading;
    // Half of the leading goes above the text: at top 20 with ascent 12, descent 4 and leading 2,
    // the height is 18 and the baseline 33.
    line.baseline = top + leading / 2 + ascent;
}

// Sets each line's shift and leaves breaks and placement alone, so a change of alignment needs no
// new layout unless justification is involved.
void ParagraphImpl::alignLines() {
    // An infinite width has no right edge to align to, so the longest line provides one.
    const float alignWidth = std::isfinite(fWidth) ? fWidth : fLongestLine;
    TextAlign align = fStyle.effective_align();
    // placeLine has already stretched the lines that fill the width; the others go to the
    // paragraph's starting side.
    if (align == TextAlign::kJustify) {
        align = fStyle.getTextDirection() == TextDirection::kRtl ? TextAlign::kRight : TextAlign::kLeft;
    }
    for (Line& line : fLines) {
        switch (align) {
            case TextAlign::kRight:
                // For a width of 100 and visible text from 5 to 65, the shift is 35 for right, 15
                // for centre and -5 for left.
                line.shift = alignWidth - line.visibleRight;
                break;
            case TextAlign::kCenter:
                line.shift = (alignWidth - (line.visibleRight - line.visibleLeft)) / 2 - line.visibleLeft;
                break;
            default:
                line.shift = -line.visibleLeft;
                break;
        }
    }
    // The glyph positions in the blobs include the shift.
    fBlobsValid = false;
}

void ParagraphImpl::updateTextAlign(TextAlign align) {
    const bool wasJustified = fStyle.getTextAlign() == TextAlign::kJustify;
    fStyle.setTextAlign(align);
    if (!fLaidOut) {
        return;
    }
    // Justified spacing is part of the cluster positions, so switching to or from it needs a full
    // layout.
    if (wasJustified || align == TextAlign::kJustify) {
        layout(fLayoutWidth);
    } else {
        alignLines();
    }
}

SkScalar ParagraphImpl::getAlphabeticBaseline() { return fLines.empty() ? 0 : fLines.front().baseline; }

// Builds the text blobs on the first call after a layout or realignment and reuses them
// afterwards. They are in paragraph coordinates; x and y are added when drawing.
void ParagraphImpl::paint(SkCanvas* canvas, SkScalar x, SkScalar y) {
    if (canvas == nullptr || !fLaidOut) {
        return;
    }
    if (!fBlobsValid) {
        fBlobs.clear();
        for (const Line& line : fLines) {
            for (size_t i = 0; i < line.placed.size();) {
                const Placed& first = line.placed[i];
                const bool ellipsis = !first.cluster;
                size_t j = i;
                size_t count = 0;
                // A blob covers neighbouring clusters of one run, which share a font and a style
                // block. The ellipsis has a run of its own and is kept apart by its missing
                // cluster.
                while (j < line.placed.size() && !line.placed[j].cluster == ellipsis &&
                       (ellipsis || line.placed[j].run == first.run)) {
                    count += line.placed[j].glyphEnd - line.placed[j].glyphStart;
                    ++j;
                }
                const Run& run = runOf(line, first);
                if (count > 0) {
                    SkTextBlobBuilder builder;
                    const auto& buffer = builder.allocRunPos(run.font, static_cast<int>(count));
                    SkPoint* points = buffer.points();
                    size_t n = 0;
                    for (size_t p = i; p < j; ++p) {
                        const Placed& placed = line.placed[p];
                        // Run positions count from the run's start, so the cluster's first one is
                        // subtracted. Glyphs at 40 and 46 in the run, placed at x 10 with shift 5,
                        // land at 15 and 21.
                        const float origin = run.positions[placed.glyphStart].fX;
                        for (size_t g = placed.glyphStart; g < placed.glyphEnd; ++g, ++n) {
                            buffer.glyphs[n] = run.glyphs[g];
                            points[n] = {placed.x + line.shift + run.positions[g].fX - origin,
                                         line.baseline + run.positions[g].fY};
                        }
                    }
                    if (auto blob = builder.make()) {
                        fBlobs.push_back({std::move(blob), run.block});
                    }
                }
                i = j;
            }
        }
        fBlobsValid = true;
    }
    for (const auto& blob : fBlobs) {
        // The colour is read at drawing time, so it is not part of the cached blobs.
        SkPaint paint = styleOf(blob.block).getForeground();
        paint.setAntiAlias(true);
        canvas->drawTextBlob(blob.blob.get(), x, y, paint);
    }
}

// Where a caret can stand in a cluster: before each character except combining marks. A ligature
// of two letters has two stops, a letter with its mark one. The list is never empty, as callers
// divide by its size.
std::vector<size_t> ParagraphImpl::caretStops(const Cluster& cluster) const {
    std::vector<size_t> stops;
    const std::string& text = fText.utf8();
    size_t i = cluster.textStart;
    while (i < cluster.textEnd) {
        const size_t at = i;
        if (!isCombiningMark(nextUtf8(text, i)) || stops.empty()) {
            stops.push_back(at);
        }
    }
    if (stops.empty()) {
        stops.push_back(cluster.textStart);
    }
    return stops;
}

// The share of the cluster's width that lies before an offset. With stops at 10 and 11 and an end
// of 12, offset 10 gives 0, 11 gives 0.5 and 12 gives 1.
float ParagraphImpl::clusterStopFraction(const Cluster& cluster, size_t utf8) const {
    if (utf8 >= cluster.textEnd) {
        return 1;
    }
    const auto stops = caretStops(cluster);
    const auto before = std::count_if(stops.begin(), stops.end(), [&](size_t s) { return s < utf8; });
    return static_cast<float>(before) / static_cast<float>(stops.size());
}

// Collects boxes for a UTF-16 range by walking the placed clusters from left to right. One range
// can give several boxes on a line where directions mix. The ellipsis has no text and gets no box.
std::vector<TextBox> ParagraphImpl::getRectsForRange(unsigned start, unsigned end, RectHeightStyle heightStyle,
                                                     RectWidthStyle widthStyle) {
    std::vector<TextBox> boxes;
    if (!fLaidOut || start >= end) {
        return boxes;
    }
    const size_t s8 = fText.toUtf8(start), e8 = fText.toUtf8(end);
    if (s8 >= e8) {
        return boxes;
    }
    std::vector<std::pair<size_t, size_t>> lineBoxes;  // each line's [first, last) in boxes
    for (const Line& line : fLines) {
        const size_t first = boxes.size();
        for (const Placed& p : line.placed) {
            if (!p.cluster) continue;
            const Cluster& c = fClusters[*p.cluster];
            if (c.textEnd <= s8 || c.textStart >= e8) continue;
            const Run& run = fRuns[p.run];
            const float f0 = clusterStopFraction(c, std::max(s8, c.textStart));
            const float f1 = clusterStopFraction(c, std::min(e8, c.textEnd));
            if (f1 <= f0) continue;
            const float x0 = p.x + line.shift;
            // In right-to-left text the fractions count from the right edge: the first half of a
            // cluster at 100 with width 20 is 110 to 120.
            const float left = run.rtl() ? x0 + p.width * (1 - f1) : x0 + p.width * f0;
            const float right = run.rtl() ? x0 + p.width * (1 - f0) : x0 + p.width * f1;
            const float top = heightStyle == RectHeightStyle::kTight ? line.baseline + run.metrics.fAscent : line.top;
            const float bottom =
                heightStyle == RectHeightStyle::kTight ? line.baseline + run.metrics.fDescent : line.top + line.height;
            const TextDirection direction = run.rtl() ? TextDirection::kRtl : TextDirection::kLtr;
            if (boxes.size() > first) {
                TextBox& last = boxes.back();
                // Touching boxes of one direction and height become one; the tolerance absorbs
                // rounding in the summed positions.
                if (last.direction == direction && std::fabs(last.rect.fRight - left) < 0.01f &&
                    last.rect.fTop == top && last.rect.fBottom == bottom) {
                    last.rect.fRight = right;
                    continue;
                }
            }
            boxes.emplace_back(SkRect{left, top, right, bottom}, direction);
        }
        lineBoxes.emplace_back(first, boxes.size());
    }
    if (widthStyle == RectWidthStyle::kMax && !boxes.empty()) {
        // Each line's outer box reaches as far as the widest line's.
        const bool rtl = fStyle.getTextDirection() == TextDirection::kRtl;
        float edge = rtl ? boxes.front().rect.fLeft : boxes.front().rect.fRight;
        for (const auto& box : boxes) {
            edge = rtl ? std::min(edge, box.rect.fLeft) : std::max(edge, box.rect.fRight);
        }
        for (const auto& [first, last] : lineBoxes) {
            if (first == last) continue;
            // Only the outermost box of a line is stretched, so its other boxes stay true to the
            // text. With lines ending at 80 and 120, the first line's last box is drawn out to
            // 120.
            if (rtl) {
                auto it = std::min_element(boxes.begin() + first, boxes.begin() + last,
                                           [](const TextBox& a, const TextBox& b) { return a.rect.fLeft < b.rect.fLeft; });
                it->rect.fLeft = edge;
            } else {
                auto it = std::max_element(boxes.begin() + first, boxes.begin() + last,
                                           [](const TextBox& a, const TextBox& b) { return a.rect.fRight < b.rect.fRight; });
                it->rect.fRight = edge;
            }
        }
    }
    return boxes;
}

// Finds the text position nearest to a point: first the line, then the cluster, then the caret
// stop in it. Points above the text use the first line, points below it the last.
PositionWithAffinity ParagraphImpl::getGlyphPositionAtCoordinate(SkScalar dx, SkScalar dy) {
    if (!fLaidOut || fLines.empty()) {
        return {0, Affinity::kDownstream};
    }
    const Line* line = &fLines.back();
    for (const Line& candidate : fLines) {
        if (dy < candidate.top + candidate.height) {
            line = &candidate;
            break;
        }
    }
    const Placed* hit = nullptr;
    // Stops at the first cluster whose right edge lies beyond dx; to the right of them all, the
    // last cluster stays chosen.
    for (const Placed& p : line->placed) {
        if (!p.cluster) continue;
        hit = &p;
        if (dx < p.x + line->shift + p.width) break;
    }
    // A line without text clusters still has a position, its start.
    if (hit == nullptr) {
        return {static_cast<int32_t>(fText.toUtf16(line->textStart)), Affinity::kDownstream};
    }
    const Cluster& c = fClusters[*hit->cluster];
    const float x0 = hit->x + line->shift;
    // A cluster without width has nothing to divide by, so the side of it that was hit decides.
    float visual = hit->width > 0 ? (dx - x0) / hit->width : (dx < x0 ? 0.0f : 1.0f);
    visual = std::clamp(std::isnan(visual) ? 0.0f : visual, 0.0f, 1.0f);
    const float logical = fRuns[hit->run].rtl() ? 1 - visual : visual;
    const auto stops = caretStops(c);
    const size_t k = stops.size();
    // Rounds to the nearest stop. With two stops and a width of 20, a point 13 in gives 1.3 and
    // the second stop; 16 in gives 1.6 and the cluster's end.
    const size_t j = std::min(k, static_cast<size_t>(std::lround(logical * static_cast<float>(k))));
    if (j == k) {
        // Where a line wraps, this offset is also the start of the next line; upstream keeps the
        // caret on the line that was hit.
        return {static_cast<int32_t>(fText.toUtf16(c.textEnd)), Affinity::kUpstream};
    }
    return {static_cast<int32_t>(fText.toUtf16(stops[j])), Affinity::kDownstream};
}

// Word bounds depend on the text alone, so they are computed once, in UTF-16, and need no layout.
SkRange<size_t> ParagraphImpl::getWordBoundary(unsigned offset) {
    if (fWordBounds.empty()) {
        for (size_t bound : wordBoundaries(fText.utf8())) {
            fWordBounds.push_back(fText.toUtf16(bound));
        }
    }
    size_t start = 0, end = 0;
    // Ends with the last bound at or before the offset and the one after it. For bounds 0, 5, 6
    // and 11, offset 5 gives {5, 6}, and offset 11 gives the empty range {11, 11}.
    for (size_t bound : fWordBounds) {
        if (bound <= offset) {
            start = end = bound;
        } else {
            end = bound;
            break;
        }
    }
    return {start, end};
}

// Returns -1 before a layout, past the end of the text, and for text that a line limit or ellipsis
// has cut off.
int ParagraphImpl::getLineNumberAt(size_t codeUnitIndex) {
    if (!fLaidOut || codeUnitIndex >= fText.utf16Length()) {
        return -1;
    }
    const size_t utf8 = fText.toUtf8(codeUnitIndex);
    for (size_t i = 0; i < fLines.size(); ++i) {
        // The ranges are half-open, so an offset where a line wraps belongs to the later line, and
        // a hard break to the line it ends.
        if (utf8 >= fLines[i].textStart && utf8 < fLines[i].textEnd) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace skia::textlayout
