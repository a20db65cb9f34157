#pragma once
// A small bounded cache of laid-out paragraphs keyed by text and style, so a
// menu item or tooltip that is measured and then drawn is shaped once. The
// oldest inserted entry goes first when the cache is full; a hit does not
// make an entry younger. Entries are never invalidated: a new colour is a
// new key.
//
// Threads: message thread only (menus and tooltips); no lock.
// Ownership: the cache owns its paragraphs; a returned reference stays valid
// until the entry is evicted.

#include "KelParagraph.h"
#include "KelTextStyle.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>

struct TextCacheKey
{
    std::string text;
    KelTextStyle style;

    // Text (byte-wise), then font id, size, fill colour and justification;
    // outline and variation fields are not compared.
    bool operator<(const TextCacheKey& other) const;
};

// The style of menu and tooltip texts: font id 0 (2 for a header), the given
// fill, left-justified, size 14, no outline.
KelTextStyle menuTextStyle(uint32_t fillColour, bool header = false);

class TextCache
{
public:
    // A capacity of 0 is taken as 1.
    explicit TextCache(size_t capacity) : mCapacity(capacity > 0 ? capacity : 1) {}

    // The paragraph of text in style, laid out at a width of 300.
    KelParagraph& get(const std::string& text, const KelTextStyle& style);
    KelParagraph& get(const std::string& text, uint32_t colour) { return get(text, menuTextStyle(colour)); }

    size_t size() const { return mEntries.size(); }
    bool contains(const std::string& text, const KelTextStyle& style) const;

private:
    size_t mCapacity;
    std::deque<TextCacheKey> mOrder;
    std::map<TextCacheKey, KelParagraph> mEntries;
};
