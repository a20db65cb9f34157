/*
 * Turns font ids into typefaces and gathers them for paragraph layout. An id is first brought into
 * range, then served by the variable file at fixed axis positions, by embedded bytes, or by the
 * second file as stored. typefaceForFontId caches the result per slot, and fontCollection builds
 * on that cache, while the make functions create a new typeface on each call.
 */
#include "KelFonts.h"

#include <BinaryData.h>
#include <ProductConstants.h>

#include "core/SkData.h"
#include "core/SkFontMgr.h"
#include "core/SkString.h"
#include "modules/skparagraph/TypefaceFontProvider.h"

#include <array>
#include <atomic>
#include <mutex>

namespace
{
constexpr KelFontId kFontIdCount = 14;

// Id 14 and above become 0, which also keeps the slot index in typefaceForFontId within its array.
KelFontId knownId(KelFontId id) { return id < kFontIdCount ? id : 0; }

// Where each id of the variable text font sits on its axes.
struct VariableInstance
{
    float wght, wdth, slnt;
};

std::optional<VariableInstance> variableInstance(KelFontId id)
{
    // An id without an entry is not an error: nullopt sends makeTypefaceForFontId on to its
    // embedded and second-file cases.
    switch (id)
    {
        case 0: return VariableInstance{600, 90, 0};
        case 1: return VariableInstance{500, 90, -10};
        case 2: return VariableInstance{800, 100, 0};
        case 7: return VariableInstance{800, 60, 0};
        case 8: return VariableInstance{800, 50, 0};
        case 9: return VariableInstance{500, 50, -10};
        case 10: return VariableInstance{550, 80, 0};
        case 11: return VariableInstance{700, 50, 0};
        default: return std::nullopt;
    }
}

// -1: the real system decides; 0 or 1: a test's answer.
std::atomic<int> forcedIgnoresVariations{-1};
} // namespace

bool systemIgnoresFontVariations(juce::SystemStats::OperatingSystemType system)
{
    // Relies on the framework numbering its macOS versions in ascending order; other systems'
    // values lie outside the range.
    return system >= juce::SystemStats::MacOSX_10_7 && system <= juce::SystemStats::MacOSX_10_14;
}

bool systemIgnoresFontVariations()
{
    // Read once, so the test and the answer below use the same value even if another thread
    // changes it meanwhile.
    const int forced = forcedIgnoresVariations.load();
    if (forced >= 0)
        return forced == 1;
    return systemIgnoresFontVariations(juce::SystemStats::getOperatingSystemType());
}

void forceSystemIgnoresFontVariations(std::optional<bool> ignores)
{
    forcedIgnoresVariations.store(ignores ? int(*ignores) : -1);
}

sk_sp<SkTypeface> applyVariations(sk_sp<SkTypeface> typeface,
                                  const SkFontArguments::VariationPosition::Coordinate* coordinates, int count)
{
    if (!typeface || count <= 0 || coordinates == nullptr || systemIgnoresFontVariations())
        return typeface;
    SkFontArguments arguments;
    arguments.setCollectionIndex(0);
    arguments.setVariationDesignPosition({coordinates, count});
    // A failed clone falls back to the typeface as given, so null comes out only when null went
    // in.
    if (sk_sp<SkTypeface> clone = typeface->makeClone(arguments))
        return clone;
    return typeface;
}

sk_sp<SkTypeface> makeVariableTypeface(const std::string& path, float wght, float wdth, float slnt)
{
    if (path.empty())
        return nullptr;
    const SkFontArguments::VariationPosition::Coordinate coordinates[] = {
        {SkSetFourByteTag('w', 'g', 'h', 't'), wght},
        {SkSetFourByteTag('w', 'd', 't', 'h'), wdth},
        {SkSetFourByteTag('s', 'l', 'n', 't'), slnt},
    };
    return applyVariations(SkTypeface::MakeFromFile(path.c_str(), 0), coordinates, 3);
}

sk_sp<SkTypeface> makeVariableTypeface(float wght, float wdth, float slnt)
{
    // Looks the files up again on each call, so a font installed later is found here, though not
    // by an id already cached.
    return makeVariableTypeface(findInstalledFontFiles().textVariable, wght, wdth, slnt);
}

sk_sp<SkTypeface> makeEmbeddedTypeface(const void* bytes, size_t byteCount)
{
    if (bytes == nullptr || byteCount == 0)
        return nullptr;
    // The bytes are copied, so the typeface does not depend on how long the caller keeps its
    // buffer.
    return SkTypeface::MakeFromData(SkData::MakeWithCopy(bytes, byteCount), 0);
}

KelInstalledFontFiles findInstalledFontFiles()
{
    return {findSharedDataFile(textFontRelativePath), findSharedDataFile(text2FontRelativePath)};
}

sk_sp<SkTypeface> makeTypefaceForFontId(KelFontId id, const KelInstalledFontFiles& files)
{
    id = knownId(id);
    // Takes ids 0 to 2 and 7 to 11. With the range already enforced, 3 to 6, 12 and 13 remain for
    // the switch, so its default can only mean 13.
    if (const auto instance = variableInstance(id))
        return makeVariableTypeface(files.textVariable, instance->wght, instance->wdth, instance->slnt);
    switch (id)
    {
        case 3:
        case 4:
        case 5:
            return makeEmbeddedTypeface(BinaryData::MrvNumbersCompressed_ttf, BinaryData::MrvNumbersCompressed_ttfSize);
        case 6:
            return makeEmbeddedTypeface(BinaryData::PluginSymbols_otf, BinaryData::PluginSymbols_otfSize);
        case 12:
            return makeEmbeddedTypeface(BinaryData::CustomEmbedFont_ttf, BinaryData::CustomEmbedFont_ttfSize);
        default: // 13: the second installed face as stored, without coordinates
            return files.text2.empty() ? nullptr : SkTypeface::MakeFromFile(files.text2.c_str(), 0);
    }
}

sk_sp<SkTypeface> typefaceForFontId(KelFontId id)
{
    // Ids 3, 4 and 5 share slot 3: one typeface object for the three.
    struct Slot
    {
        std::once_flag made;
        sk_sp<SkTypeface> typeface;
    };
    static std::array<Slot, kFontIdCount> slots;
    id = knownId(id);
    Slot& slot = slots[id == 4 || id == 5 ? 3 : id];
    // Each slot has its own flag, so loading one font does not hold up requests for another. A
    // null result counts as made and is not tried again, whereas an exception leaves the flag
    // unset and the next caller retries. For the shared slot it does not matter which of 3, 4 or 5
    // comes first, since all three lead to the same bytes.
    std::call_once(slot.made, [&] { slot.typeface = makeTypefaceForFontId(id, findInstalledFontFiles()); });
    return slot.typeface;
}

sk_sp<skia::textlayout::FontCollection> buildFontCollection(sk_sp<SkTypeface> (*typefaceOf)(KelFontId))
{
    auto provider = sk_make_sp<skia::textlayout::TypefaceFontProvider>();
    for (KelFontId id : {0u, 2u, 1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 13u, 11u})
        provider->registerTypeface(typefaceOf(id), SkString(fontFamilyName(id)));
    auto collection = sk_make_sp<skia::textlayout::FontCollection>();
    collection->setDefaultFontManager(SkFontMgr::RefDefault());
    // Layout asks the asset manager before the default one, so a registered family name wins over
    // a system font of the same name.
    collection->setAssetFontManager(std::move(provider));
    return collection;
}

sk_sp<skia::textlayout::FontCollection> fontCollection()
{
    // The language runs this initialiser once and makes concurrent first callers wait. It also
    // requests all twelve registered typefaces, so the first call bears their loading.
    static const sk_sp<skia::textlayout::FontCollection> collection = buildFontCollection(&typefaceForFontId);
    return collection;
}
