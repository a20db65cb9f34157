/*
 * Shapes a paragraph on the first request and returns the kept one afterwards. The queue holds the
 * same keys as the map, in order of insertion.
 */
#include "KelTextCache.h"

#include <tuple>

namespace
{
constexpr float cachedLayoutWidth = 300.0f;
}

bool TextCacheKey::operator<(const TextCacheKey& other) const
{
    const auto fields = [](const TextCacheKey& k) {
        return std::tie(k.text, k.style.fontId, k.style.size, k.style.fillColour, k.style.justification);
    };
    return fields(*this) < fields(other);
}

KelTextStyle menuTextStyle(uint32_t fillColour, bool header)
{
    return KelTextStyle(header ? 2 : 0, fillColour, 0, 0xFF111111, 0, 14.0f);
}

bool TextCache::contains(const std::string& text, const KelTextStyle& style) const
{
    return mEntries.count(TextCacheKey{text, style}) != 0;
}

KelParagraph& TextCache::get(const std::string& text, const KelTextStyle& style)
{
    TextCacheKey key{text, style};
    if (auto hit = mEntries.find(key); hit != mEntries.end())
        return hit->second;
    // Evicting comes before inserting: with a capacity of 2 and A, B held, asking for C drops A
    // first.
    while (mOrder.size() >= mCapacity)
    {
        mEntries.erase(mOrder.front());
        mOrder.pop_front();
    }
    KelParagraph& paragraph = mEntries[key];
    // The map has copied the key by now, so it can be moved from.
    mOrder.push_back(std::move(key));
    paragraph.reset(false);
    paragraph.addText(text, style);
    paragraph.layout(cachedLayoutWidth);
    return paragraph;
}
