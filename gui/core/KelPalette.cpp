/*
 * Builds the colour pairs for the interface and stores them so that they can be looked up and
 * replaced by id. The constructor sorts the ids into one vector and keeps each colour at the same
 * index in another. Lookups and replacements both go through find, a binary search, and no id is
 * added later.
 */
#include "KelPalette.h"

#include "core/SkColor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace
{
uint32_t hsb(float hue, float saturation, float brightness, uint8_t alpha)
{
    // JUCE takes hue as a fraction of a full turn, which is why callers divide degrees by 360.
    return juce::Colour(hue, saturation, brightness, alpha).getARGB();
}

uint32_t grey(float value)
{
    return hsb(0.0f, 0.0f, value, 255);
}
} // namespace

// The two kinds of result share no id, so a caller can join them without one overriding the other.
KelColourPairs makePalette(std::optional<int> theme)
{
    if (!theme)
        return {{ownColourId(1), 0xFF55ACFFu},
                {ownColourId(2), 0xFF2A70B2u},
                {ownColourId(3), SkColorSetA(0xFFFFFFFFu, 0xF2)},
                {ownColourId(4), SkColorSetA(0xFFFFFFFFu, 0xBF)},
                {juce::ToggleButton::tickColourId, 0xFFFFFFFFu},
                {juce::TextEditor::outlineColourId, 0xFF77BCFFu},
                {juce::TextEditor::focusedOutlineColourId, 0xFFFFFFFFu},
                {juce::TextEditor::textColourId, 0xFFFFFFFFu},
                {juce::TextEditor::highlightColourId, hsb(197.0f / 360.0f, 0.67f, 0.78f, 102)}};

    const bool dark = *theme == 1;
    const uint32_t base = dark ? 0xFFFFFFFFu : 0xFF000000u;
    const juce::Colour accent(dark ? 0xFF0C7AE2u : 0xFF55ACFFu);
    // Caps the accent's saturation for own colour 7: the dark accent falls from about 0.95 to 0.8,
    // the light one from about 0.67 to 0.4.
    const float cap = dark ? 0.8f : 0.4f;
    const float menuHighlightHue = 215.0f / 360.0f;
    // Both themes must keep listing the same ids, because KelPalette::store ignores an id the
    // palette was not built with.
    return {{ownColourId(5), SkColorSetA(base, 0xD9)},
            {ownColourId(6), grey(dark ? 0.05f : 0.95f)},
            {ownColourId(11), dark ? 0xFF1A1A1Au : 0xFFF7F7F7u},
            {ownColourId(7), hsb(accent.getHue(), std::min(accent.getSaturation(), cap), 1.0f, 140)},
            {ownColourId(8), grey(dark ? 0.225f : 0.95f)},
            {ownColourId(9), grey(dark ? 0.165f : 0.95f)},
            {juce::PopupMenu::textColourId, SkColorSetA(base, 0xD9)},
            {juce::PopupMenu::highlightedTextColourId, SkColorSetA(base, 0xD9)},
            {juce::PopupMenu::highlightedBackgroundColourId,
             dark ? hsb(menuHighlightHue, 0.75f, 1.0f, 166) : hsb(menuHighlightHue, 0.8f, 1.0f, 76)},
            {juce::PopupMenu::backgroundColourId, grey(dark ? 0.165f : 0.95f)},
            {juce::TooltipWindow::backgroundColourId, grey(dark ? 0.22f : 0.95f)},
            {juce::TooltipWindow::textColourId, SkColorSetA(base, 0xD9)},
            {juce::ScrollBar::trackColourId, SkColorSetA(base, 0x26)},
            {juce::ScrollBar::thumbColourId, grey(dark ? 0.65f : 0.45f)}};
}

KelPalette::KelPalette(const KelColourPairs& pairs) : mColours(0)
{
    mIds.reserve(pairs.size());
    for (const auto& pair : pairs)
        mIds.push_back(pair.first);
    // Sorting brings equal ids together for unique and gives find the order it needs.
    std::sort(mIds.begin(), mIds.end());
    mIds.erase(std::unique(mIds.begin(), mIds.end()), mIds.end());
    // Atomics can be neither copied nor moved, so the vector is created at its final size and
    // moved in whole.
    mColours = std::vector<std::atomic<uint32_t>>(mIds.size());
    for (auto& colour : mColours)
        colour.store(0, std::memory_order_relaxed);
    // Runs in the given order, so a later duplicate overwrites an earlier one. Every id was
    // inserted above, so find cannot return -1 here.
    for (const auto& [id, argb] : pairs)
        mColours[size_t(find(id))].store(argb, std::memory_order_relaxed);
}

std::ptrdiff_t KelPalette::find(int id) const
{
    const auto at = std::lower_bound(mIds.begin(), mIds.end(), id);
    // lower_bound stops at the first id not below the wanted one, so equality must still be
    // checked: among 5 and 9, a search for 7 stops at 9 and returns -1.
    return at != mIds.end() && *at == id ? at - mIds.begin() : -1;
}

std::optional<uint32_t> KelPalette::lookup(int id) const
{
    const std::ptrdiff_t i = find(id);
    if (i < 0)
        return std::nullopt;
    return mColours[size_t(i)].load(std::memory_order_acquire);
}

bool KelPalette::store(int id, uint32_t argb)
{
    const std::ptrdiff_t i = find(id);
    if (i < 0)
        return false;
    // The release pairs with the acquire in lookup and pairs.
    mColours[size_t(i)].store(argb, std::memory_order_release);
    return true;
}

KelColourPairs KelPalette::pairs() const
{
    KelColourPairs result;
    result.reserve(mIds.size());
    // Each colour is loaded separately, so a concurrent series of stores may show up only in part.
    for (size_t i = 0; i < mIds.size(); ++i)
        result.emplace_back(mIds[i], mColours[i].load(std::memory_order_acquire));
    return result;
}
