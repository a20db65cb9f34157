/*
 * Collects text and styles and hands them to a paragraph. Text is turned into UTF-8 and appended
 * to one buffer, with a block for each stretch of one style; the style in force is the top of the
 * stack, or the paragraph's own when the stack is empty. Build leaves the collected state in place
 * until Reset.
 */
#include "modules/skparagraph/ParagraphBuilder.h"

#include "paragraph/ParagraphImpl.h"
#include "paragraph/TextIndex.h"

#include <cstring>

namespace skia::textlayout {

std::unique_ptr<ParagraphBuilder> ParagraphBuilder::make(const ParagraphStyle& style,
                                                         sk_sp<FontCollection> fontCollection) {
    return std::make_unique<ParagraphBuilder>(style, std::move(fontCollection));
}

ParagraphBuilder::ParagraphBuilder(const ParagraphStyle& style, sk_sp<FontCollection> fontCollection)
    : fParagraphStyle(style), fFontCollection(std::move(fontCollection)) {
    if (!fFontCollection) {
        fFontCollection = sk_make_sp<FontCollection>();
        fFontCollection->setDefaultFontManager(SkFontMgr::RefDefault());
    }
}

void ParagraphBuilder::pushStyle(const TextStyle& style) { fStyleStack.push_back(style); }

// Surplus pops are ignored and leave the paragraph's own style in force.
void ParagraphBuilder::pop() {
    if (!fStyleStack.empty()) {
        fStyleStack.pop_back();
    }
}

TextStyle ParagraphBuilder::peekStyle() const {
    return fStyleStack.empty() ? fParagraphStyle.getTextStyle() : fStyleStack.back();
}

void ParagraphBuilder::addText(const char* utf8, size_t byteLength) { appendText(repairUtf8(utf8, byteLength)); }

void ParagraphBuilder::addText(const char* utf8) {
    if (utf8 != nullptr) {
        addText(utf8, std::strlen(utf8));
    }
}

void ParagraphBuilder::addText(const std::u16string& utf16) { appendText(utf16ToUtf8(utf16)); }

void ParagraphBuilder::appendText(std::string utf8) {
    if (utf8.empty()) {
        return;
    }
    // Block offsets are bytes in fUtf8, so the start is read before appending. "ab" then "cd" in
    // one style gives the block [0, 4), in two styles [0, 2) and [2, 4).
    const size_t start = fUtf8.size();
    fUtf8 += utf8;
    TextStyle style = peekStyle();
    // Neighbouring text in the same style is one block.
    if (!fBlocks.empty() && fBlocks.back().end == start && fBlocks.back().style.equals(style)) {
        fBlocks.back().end = fUtf8.size();
        return;
    }
    fBlocks.push_back({start, fUtf8.size(), std::move(style)});
}

std::unique_ptr<Paragraph> ParagraphBuilder::Build() {
    std::vector<StyleBlock> blocks;
    blocks.reserve(fBlocks.size());
    for (const auto& block : fBlocks) {
        blocks.push_back({block.start, block.end, block.style});
    }
    return std::make_unique<ParagraphImpl>(fParagraphStyle, std::move(blocks), TextIndex(fUtf8), fFontCollection);
}

// The paragraph style and the font collection are kept for the next text.
void ParagraphBuilder::Reset() {
    fStyleStack.clear();
    fUtf8.clear();
    fBlocks.clear();
}

}  // namespace skia::textlayout
