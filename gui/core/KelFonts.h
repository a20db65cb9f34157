#pragma once
// The editor's fonts: a font id (KelFontId, GuiStaticTables.h) becomes a
// typeface of the 2D layer, and the paragraph layout gets one font collection
// in which those typefaces are known by their family names.
//
// Sources: the installed variable text font ".textv.1" (ids 0-2 and 7-11,
// each at its own place on the 'wght', 'wdth' and 'slnt' axes), the second
// installed face ".text2v.1" (id 13), both found under the XDG data folders,
// and the three embedded fonts (ids 3-5 share one typeface, 6 and 12).
// A missing or unreadable source gives an empty typeface, which styles draw
// in the system's default face; nothing is reported.
//
// Threads: the message thread and the render thread both build text styles,
// so every function here may be called from any thread. Each id's typeface is
// made once on first request (a second caller waits) and kept for the life of
// the process; the font collection likewise. Typefaces are immutable.

#include "GuiStaticTables.h"

#include "core/SkFontArguments.h"
#include "core/SkRefCnt.h"
#include "core/SkTypeface.h"
#include "modules/skparagraph/FontCollection.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// The typeface of a font id, made on first request; ids outside 0..13 give
// id 0's. Null when the id's source is missing or not a font (cached too).
sk_sp<SkTypeface> typefaceForFontId(KelFontId id);

// Where the installed fonts are, for building typefaces without the cache.
struct KelInstalledFontFiles
{
    std::string textVariable; // ".textv.1"; empty when not installed
    std::string text2;        // ".text2v.1"
};

// The installed font files as found now under the XDG data folders.
KelInstalledFontFiles findInstalledFontFiles();

// A new typeface for a font id from the given files and the embedded fonts,
// uncached: what typefaceForFontId makes once per id.
sk_sp<SkTypeface> makeTypefaceForFontId(KelFontId id, const KelInstalledFontFiles& files);

// The variable text font at (wght, wdth, slnt); the plain file where the
// system applies no variations; null when the file is missing.
sk_sp<SkTypeface> makeVariableTypeface(float wght, float wdth, float slnt);
sk_sp<SkTypeface> makeVariableTypeface(const std::string& path, float wght, float wdth, float slnt);

// A typeface over a copy of embedded font bytes; null when they are no font.
sk_sp<SkTypeface> makeEmbeddedTypeface(const void* bytes, size_t byteCount);

// The typeface cloned at the given coordinates (collection index 0), unless
// it is null, there are no coordinates or the system applies no variations.
sk_sp<SkTypeface> applyVariations(sk_sp<SkTypeface> typeface,
                                  const SkFontArguments::VariationPosition::Coordinate* coordinates, int count);

// Early macOS releases (10.7 to 10.14) draw variable fonts at their default
// instance, so no coordinates are applied there. Never true on Linux unless a
// test forces it; std::nullopt returns to the real system's answer.
bool systemIgnoresFontVariations();
bool systemIgnoresFontVariations(juce::SystemStats::OperatingSystemType system);
void forceSystemIgnoresFontVariations(std::optional<bool> ignores);

// The paragraphs' font collection: the typefaces of ids 0, 2, 1, 3, 4, 5, 6,
// 7, 8, 9, 13, 11 under their family names (10 and 12 are left to fallback),
// the system's fonts as default manager, fallback on. Built on first call.
sk_sp<skia::textlayout::FontCollection> fontCollection();
// The same, built anew from these typefaces (what fontCollection builds once).
sk_sp<skia::textlayout::FontCollection> buildFontCollection(sk_sp<SkTypeface> (*typefaceOf)(KelFontId));
