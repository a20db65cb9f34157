// Shaping: turns UTF-8 text into lines of positioned glyph runs (HarfBuzz),
// split by bidirectional level (FriBidi), script, language and font (with
// fallback through a font manager), and hands them to a RunHandler.
//
// Threads: a shaper and its iterators belong to the thread that made them;
// several threads may each shape with their own (the editor shapes on the
// message thread and the render thread). The shaping caches behind them are
// shared and locked; PurgeCaches may be called from any thread at any time.
// None of this is for the audio thread: it allocates and locks.
#pragma once

#include <memory>
#include <string>

#include "core/SkFont.h"
#include "core/SkFontMgr.h"
#include "core/SkFontStyle.h"
#include "core/SkPoint.h"
#include "core/SkRefCnt.h"
#include "core/SkTypes.h"

class SkTextBlob;
class SkTextBlobBuilder;

class SkShaper {
public:
    // Shapes, then breaks lines at the width and orders each line's runs
    // visually. fontMgr is the fallback for the simple shape overload (null:
    // no fallback); the iterator overloads take fallback from their font
    // iterator.
    static std::unique_ptr<SkShaper> Make(sk_sp<SkFontMgr> fontMgr = nullptr);
    static std::unique_ptr<SkShaper> MakeShapeThenWrap(sk_sp<SkFontMgr> fontMgr = nullptr);
    // One line whatever the width, runs in logical (text) order.
    static std::unique_ptr<SkShaper> MakeShapeDontWrapOrReorder(sk_sp<SkFontMgr> fontMgr = nullptr);
    // Drops the shaper's cached HarfBuzz fonts (one per typeface); the next
    // shaping builds them again. Cheap: each typeface keeps its parsed face,
    // and font managers keep their own lookups.
    static void PurgeCaches();
    static void PurgeHarfBuzzCache() { PurgeCaches(); }

    SkShaper() = default;
    virtual ~SkShaper() = default;

    // Iterators split the text into runs: before the first consume() the
    // current run ends at 0; each consume() moves to the next run;
    // endOfCurrentRun() is a byte offset into the text.
    class RunIterator {
    public:
        virtual ~RunIterator() = default;
        virtual void consume() = 0;
        virtual size_t endOfCurrentRun() const = 0;
        virtual bool atEnd() const = 0;
    };
    class FontRunIterator : public RunIterator {
    public:
        virtual const SkFont& currentFont() const = 0;
    };
    class BiDiRunIterator : public RunIterator {
    public:
        // Even: left to right; odd: right to left.
        virtual uint8_t currentLevel() const = 0;
    };
    class ScriptRunIterator : public RunIterator {
    public:
        // An ISO 15924 tag such as 'Latn', 'Arab', 'Hani'.
        virtual SkFourByteTag currentScript() const = 0;
    };
    class LanguageRunIterator : public RunIterator {
    public:
        // A BCP 47 tag.
        virtual const char* currentLanguage() const = 0;
    };

    // One run over the whole text.
    template <typename RunIteratorSubclass>
    class TrivialRunIterator : public RunIteratorSubclass {
    public:
        explicit TrivialRunIterator(size_t utf8Bytes) : fEnd(utf8Bytes), fAtEnd(fEnd == 0) {}
        void consume() override { fAtEnd = true; }
        size_t endOfCurrentRun() const override { return fAtEnd ? fEnd : 0; }
        bool atEnd() const override { return fAtEnd; }

    private:
        size_t fEnd;
        bool fAtEnd;
    };

    // Splits where the font must change: characters the font lacks take a
    // face from fallback that has them (asked for requestName and
    // requestStyle and the language of language, when given); characters no
    // face has stay in the current font. A null font typeface means the
    // default face; a null fallback means no fallback. Null only when utf8 is
    // null with a non-zero length.
    static std::unique_ptr<FontRunIterator> MakeFontMgrRunIterator(const char* utf8, size_t utf8Bytes,
                                                                   const SkFont& font, sk_sp<SkFontMgr> fallback);
    static std::unique_ptr<FontRunIterator> MakeFontMgrRunIterator(const char* utf8, size_t utf8Bytes,
                                                                   const SkFont& font, sk_sp<SkFontMgr> fallback,
                                                                   const char* requestName,
                                                                   SkFontStyle requestStyle,
                                                                   const LanguageRunIterator* language);
    class TrivialFontRunIterator : public TrivialRunIterator<FontRunIterator> {
    public:
        TrivialFontRunIterator(const SkFont& font, size_t utf8Bytes)
            : TrivialRunIterator(utf8Bytes), fFont(font) {}
        const SkFont& currentFont() const override { return fFont; }

    private:
        SkFont fFont;
    };

    // Runs of equal embedding level by the Unicode bidirectional algorithm.
    // bidiLevel gives the paragraph direction: even left to right, odd right
    // to left, 0xFE from the first strong character (else left to right),
    // 0xFF likewise (else right to left). Null for invalid UTF-8, a null
    // text with a non-zero length, or a level above 125 other than 0xFE/0xFF.
    static std::unique_ptr<BiDiRunIterator> MakeBiDiRunIterator(const char* utf8, size_t utf8Bytes,
                                                                uint8_t bidiLevel);
    class TrivialBiDiRunIterator : public TrivialRunIterator<BiDiRunIterator> {
    public:
        TrivialBiDiRunIterator(uint8_t bidiLevel, size_t utf8Bytes)
            : TrivialRunIterator(utf8Bytes), fBidiLevel(bidiLevel) {}
        uint8_t currentLevel() const override { return fBidiLevel; }

    private:
        uint8_t fBidiLevel;
    };

    // Runs of one Unicode script; common characters (spaces, digits,
    // punctuation) and marks join the run around them. A text made only of
    // common characters is one run of script. Null only when utf8 is null
    // with a non-zero length. Invalid bytes count as U+FFFD.
    static std::unique_ptr<ScriptRunIterator> MakeScriptRunIterator(const char* utf8, size_t utf8Bytes,
                                                                     SkFourByteTag script);
    class TrivialScriptRunIterator : public TrivialRunIterator<ScriptRunIterator> {
    public:
        TrivialScriptRunIterator(SkFourByteTag script, size_t utf8Bytes)
            : TrivialRunIterator(utf8Bytes), fScript(script) {}
        SkFourByteTag currentScript() const override { return fScript; }

    private:
        SkFourByteTag fScript;
    };

    // One run in the language of the process's C++ global locale (its name,
    // e.g. "C" or "de_DE.UTF-8"). Never null.
    static std::unique_ptr<LanguageRunIterator> MakeStdLanguageRunIterator(const char* utf8, size_t utf8Bytes);
    class TrivialLanguageRunIterator : public TrivialRunIterator<LanguageRunIterator> {
    public:
        TrivialLanguageRunIterator(const char* language, size_t utf8Bytes)
            : TrivialRunIterator(utf8Bytes), fLanguage(language ? language : "") {}
        const char* currentLanguage() const override { return fLanguage.c_str(); }

    private:
        std::string fLanguage;
    };

    // Receives the shaped lines. For each line, in this order: beginLine;
    // runInfo once per run; commitRunInfo; then per run runBuffer and
    // commitRunBuffer; commitLine. Runs come left to right in visual order
    // (logical order from MakeShapeDontWrapOrReorder); glyphs within a run
    // are in visual order too, so a right-to-left run's clusters descend.
    class RunHandler {
    public:
        virtual ~RunHandler() = default;

        struct Range {
            constexpr Range() = default;
            constexpr Range(size_t begin, size_t size) : fBegin(begin), fSize(size) {}
            constexpr size_t begin() const { return fBegin; }
            constexpr size_t end() const { return fBegin + fSize; }
            constexpr size_t size() const { return fSize; }

        private:
            size_t fBegin = 0;
            size_t fSize = 0;
        };

        struct RunInfo {
            const SkFont& fFont;
            uint8_t fBidiLevel;
            SkVector fAdvance;   // pen movement over the whole run
            size_t glyphCount;
            Range utf8Range;     // the run's bytes in the shaped text
        };

        // Where the shaper writes a run's glyphs: positions are point plus
        // each glyph's pen offset within the run; with offsets null the
        // glyphs' own displacements are folded into positions, else they go
        // to offsets. clusters (may be null) get the byte index in the whole
        // text of the character each glyph comes from.
        struct Buffer {
            SkGlyphID* glyphs;
            SkPoint* positions;
            SkPoint* offsets;
            uint32_t* clusters;
            SkPoint point;
        };

        virtual void beginLine() = 0;
        virtual void runInfo(const RunInfo&) = 0;
        virtual void commitRunInfo() = 0;
        virtual Buffer runBuffer(const RunInfo&) = 0;
        virtual void commitRunBuffer(const RunInfo&) = 0;
        virtual void commitLine() = 0;
    };

    struct Feature {
        SkFourByteTag tag;
        uint32_t value;   // 0 off, 1 on, or an alternate's number
        size_t start;     // byte range of the text it applies to
        size_t end;
    };

    // Empty text, a null text or invalid UTF-8 gives no callbacks at all.
    // width: lines break at spaces (or, lacking any, between characters) to
    // fit; not finite or <= 0 means one line per hard line break.
    virtual void shape(const char* utf8, size_t utf8Bytes, const SkFont& srcFont, bool leftToRight, SkScalar width,
                       RunHandler* handler) const = 0;
    virtual void shape(const char* utf8, size_t utf8Bytes, FontRunIterator& font, BiDiRunIterator& bidi,
                       ScriptRunIterator& script, LanguageRunIterator& language, SkScalar width,
                       RunHandler* handler) const = 0;
    virtual void shape(const char* utf8, size_t utf8Bytes, FontRunIterator& font, BiDiRunIterator& bidi,
                       ScriptRunIterator& script, LanguageRunIterator& language, const Feature* features,
                       size_t featuresSize, SkScalar width, RunHandler* handler) const = 0;
};

// A RunHandler that stacks the lines into one text blob: each line's
// baseline sits below the previous line by the largest ascent, descent and
// leading of its runs, starting at offset.
class SkTextBlobBuilderRunHandler final : public SkShaper::RunHandler {
public:
    // utf8Text is the shaped text (not owned), copied into the blob's runs.
    SkTextBlobBuilderRunHandler(const char* utf8Text, SkPoint offset);
    ~SkTextBlobBuilderRunHandler() override;

    sk_sp<SkTextBlob> makeBlob();
    SkPoint endPoint() const { return fCurrentPosition; }

    void beginLine() override;
    void runInfo(const RunInfo&) override;
    void commitRunInfo() override;
    Buffer runBuffer(const RunInfo&) override;
    void commitRunBuffer(const RunInfo&) override;
    void commitLine() override;

private:
    std::unique_ptr<SkTextBlobBuilder> fBuilder;
    const char* fUtf8Text;
    uint32_t* fClusters = nullptr;
    size_t fClusterOffset = 0;
    size_t fGlyphCount = 0;
    SkScalar fMaxRunAscent = 0;
    SkScalar fMaxRunDescent = 0;
    SkScalar fMaxRunLeading = 0;
    SkPoint fCurrentPosition{0, 0};
    SkPoint fOffset{0, 0};
};
