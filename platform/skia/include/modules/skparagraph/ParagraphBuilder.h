// Collects a paragraph's text and styles: a stack of text styles, each piece
// of added text taking the style on top (the paragraph style's text style when
// the stack is empty). One thread at a time; the builder holds a reference to
// the font collection and hands it to each paragraph it builds.
#pragma once

#include "core/SkRefCnt.h"
#include "modules/skparagraph/FontCollection.h"
#include "modules/skparagraph/Paragraph.h"
#include "modules/skparagraph/ParagraphStyle.h"
#include "modules/skparagraph/TextStyle.h"

#include <memory>
#include <string>
#include <vector>

namespace skia::textlayout {

class ParagraphBuilder {
public:
    // A null collection gets one on the default font manager.
    static std::unique_ptr<ParagraphBuilder> make(const ParagraphStyle& style,
                                                  sk_sp<FontCollection> fontCollection);

    void pushStyle(const TextStyle& style);
    // Pops the last pushed style; popping an empty stack does nothing.
    void pop();
    TextStyle peekStyle() const;

    // Invalid UTF-8 and unpaired surrogates are added as U+FFFD; a null
    // pointer adds nothing.
    void addText(const char* utf8, size_t byteLength);
    void addText(const char* utf8);
    void addText(const std::u16string& utf16);

    // A paragraph of all text added so far. The builder keeps its text and
    // may build again.
    std::unique_ptr<Paragraph> Build();
    // Forgets the text and the style stack.
    void Reset();

    ParagraphBuilder(const ParagraphStyle& style, sk_sp<FontCollection> fontCollection);

private:
    void appendText(std::string utf8);

    ParagraphStyle fParagraphStyle;
    sk_sp<FontCollection> fFontCollection;
    std::vector<TextStyle> fStyleStack;
    std::string fUtf8;
    struct Block {
        size_t start;
        size_t end;
        TextStyle style;
    };
    std::vector<Block> fBlocks;
};

}  // namespace skia::textlayout
