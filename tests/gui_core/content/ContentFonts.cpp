/*
 * Builds Skia typefaces from the fonts compiled into the binary and holds the fixed lists of
 * characters to look for in them. The lists are built on first use and handed out by reference.
 */
#include "ContentFonts.h"

#include "BinaryData.h"

#include "core/SkData.h"

namespace contenttest
{
sk_sp<SkTypeface> embeddedTypeface(Font font)
{
    const char* bytes = nullptr;
    int size = 0;
    switch (font)
    {
        case Font::Numbers:
            bytes = BinaryData::MrvNumbersCompressed_ttf, size = BinaryData::MrvNumbersCompressed_ttfSize;
            break;
        case Font::Symbols:
            bytes = BinaryData::PluginSymbols_otf, size = BinaryData::PluginSymbols_otfSize;
            break;
        case Font::Embed:
            bytes = BinaryData::CustomEmbedFont_ttf, size = BinaryData::CustomEmbedFont_ttfSize;
            break;
    }
    // The data is copied, so the typeface does not depend on the array; index 0 picks the first
    // face.
    return SkTypeface::MakeFromData(SkData::MakeWithCopy(bytes, size_t(size)), 0);
}

const std::vector<SkUnichar>& iconCodePoints()
{
    // Order matters: the glyph sheet fills its cells in list order, so a change here moves cells
    // against the golden.
    static const std::vector<SkUnichar> points{
        0xE104, 0xE110, 0xE111, 0xE113, 0xE114, 0xE118, 0xE11B, 0xE11C, 0xE11D, 0xE11E, 0xE11F, 0xE120,
        0xE207, 0xE208, 0xE238, 0xE23A, 0xE23B, 0xE80A, 0xE80B, 0xE80C, 0xE80D, 0xE906, 0xE907};
    return points;
}

const std::vector<SkUnichar>& unitCodePoints()
{
    // 0xE80A to 0xE80D are in the icon list instead.
    static const std::vector<SkUnichar> points{
        0xE800, 0xE801, 0xE802, 0xE803, 0xE804, 0xE805, 0xE806, 0xE808, 0xE809,
        0xEB00, 0xEB01, 0xEB02, 0xEB03, 0xEB04, 0xEB05, 0xEB06,
        0xEC00, 0xEC01, 0xEC02, 0xEC03, 0xEC04, 0xEC05, 0xEC06};
    return points;
}

const std::vector<SkUnichar>& symbolCharacters()
{
    static const std::vector<SkUnichar> points{0x2714, 0x266F, 0x266D}; // check mark, sharp, flat
    return points;
}

sk_sp<SkTypeface> atPosition(const sk_sp<SkTypeface>& typeface,
                             const std::vector<SkFontArguments::VariationPosition::Coordinate>& coordinates)
{
    SkFontArguments arguments;
    // Holds only a pointer to the coordinates, which must outlive the makeClone call.
    arguments.setVariationDesignPosition({coordinates.data(), int(coordinates.size())});
    return typeface->makeClone(arguments);
}
} // namespace contenttest
