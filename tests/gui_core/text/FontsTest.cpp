// Font ids to typefaces, the installed and embedded sources, the early-macOS
// branch, text styles and the paragraphs' font collection.
#include "InstalledTextFonts.h"
#include "KelFonts.h"
#include "KelTextStyle.h"
#include "TextCanvas.h"
#include "TextData.h"

#include "GoldenImage.h"

#include <BinaryData.h>

#include "core/SkFontMgr.h"
#include "core/SkString.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr SkFourByteTag kWght = SkSetFourByteTag('w', 'g', 'h', 't');
constexpr SkFourByteTag kSlnt = SkSetFourByteTag('s', 'l', 'n', 't');
constexpr SkFourByteTag kWdth = SkSetFourByteTag('w', 'd', 't', 'h');

// The name comes from the font itself, so it differs from fontFamilyName(), which gives the name
// used for lookup: id 0 is "Inter" here and "KelTextRegular" there. The typeface must not be null.
std::string familyOf(const sk_sp<SkTypeface>& typeface)
{
    SkString name;
    typeface->getFamilyName(&name);
    return name.c_str();
}

// The typeface's place on its axes, by tag.
std::map<SkFourByteTag, float> axesOf(const SkTypeface& typeface)
{
    SkFontArguments::VariationPosition::Coordinate coordinates[8];
    // A font without axes gives a count of 0 and Skia reports failure as -1; both leave the map
    // empty, which is how the tests recognise a face that is not variable.
    const int count = typeface.getVariationDesignPosition(coordinates, 8);
    std::map<SkFourByteTag, float> axes;
    for (int i = 0; i < count && i < 8; ++i)
        axes[coordinates[i].axis] = coordinates[i].value;
    return axes;
}

// The length passed is in bytes, as UTF-8 needs, not in characters. The result is in the units of
// the style's size, so only advances at equal sizes compare directly.
float advanceOf(const KelTextStyle& style, const std::string& text)
{
    return style.font.measureText(text.data(), text.size(), SkTextEncoding::kUTF8);
}

// Forces the early-macOS answer for one test and restores the real one.
struct ForcedVariationSupport
{
    // The destructor clears the forced answer instead of putting back an earlier one, so these
    // objects may follow one another but must not be nested. Being a scope guard, it also cleans
    // up when an ASSERT leaves the test early.
    explicit ForcedVariationSupport(bool ignores) { forceSystemIgnoresFontVariations(ignores); }
    ~ForcedVariationSupport() { forceSystemIgnoresFontVariations(std::nullopt); }
};

TEST(FontIds, EachIdHasItsSourceAndItsPlaceOnTheAxes)
{
    // Ids 4 and 5 are left out because they share the object of id 3, which
    // SharedIdsAndIdsOutsideTheTable checks.
    const struct
    {
        KelFontId id;
        const char* family;
        float wght, wdth, slnt; // NAN: not a variable instance
    } table[] = {
        {0, "Inter", 600, 90, 0},          {1, "Inter", 500, 90, -10},        {2, "Inter", 800, 100, 0},
        {3, "DejaVu Sans", NAN, NAN, NAN}, {6, "DejaVu Sans", NAN, NAN, NAN}, {7, "Inter", 800, 60, 0},
        {8, "Inter", 800, 50, 0},          {9, "Inter", 500, 50, -10},        {10, "Inter", 550, 80, 0},
        {11, "Inter", 700, 50, 0},         {12, "DejaVu Sans", NAN, NAN, NAN}, {13, "DejaVu Sans", NAN, NAN, NAN},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.id);
        const sk_sp<SkTypeface> typeface = typefaceForFontId(row.id);
        ASSERT_TRUE(typeface);
        EXPECT_EQ(familyOf(typeface), row.family);
        const auto axes = axesOf(*typeface);
        // NAN never equals itself, so the marker has to be found with isnan. Such a row must have
        // no axes at all, and at() below would throw on it.
        if (std::isnan(row.wght))
        {
            EXPECT_TRUE(axes.empty());
            continue;
        }
        EXPECT_FLOAT_EQ(axes.at(kWght), row.wght);
        EXPECT_FLOAT_EQ(axes.at(kWdth), row.wdth);
        EXPECT_FLOAT_EQ(axes.at(kSlnt), row.slnt);
    }
    // Same weight, half the width: id 8 sets "H" half as wide as id 2.
    const float wide = KelTextStyle(2, 0, 0, 0, 0, 40).font.measureText("H", 1, SkTextEncoding::kUTF8);
    const float narrow = KelTextStyle(8, 0, 0, 0, 0, 40).font.measureText("H", 1, SkTextEncoding::kUTF8);
    // Id 2 stands at width 100 and id 8 at width 50, both with weight 800 and slant 0, so width is
    // the only axis that can account for the difference.
    EXPECT_NEAR(narrow, wide / 2, 0.05);
}

TEST(FontIds, Pictures)
{
    // Every id's face on one line each: its family name and figures.
    for (float scale : {1.0f, 2.0f})
    {
        // Fourteen rows of 22 units make 308, so the image is 300 by 308 pixels at scale 1 and 600
        // by 616 at scale 2.
        textcanvas::TextCanvas target(int(300 * scale), int(14 * 22 * scale));
        target.canvas()->clear(0xFFFFFFFF);
        // Scaling the canvas keeps the layout below in the same units for both images; only the
        // pixel density changes.
        target.canvas()->scale(scale, scale);
        for (KelFontId id = 0; id < 14; ++id)
        {
            const float top = 22.0f * float(id);
            const std::string text = std::string(fontFamilyName(id)) + " 0123.45 dB";
            drawTextInArea(target.canvas(), text, KelTextStyle(int32_t(id), 0xFF1E2A33, 0, 0xFF111111, 0, 16), 1,
                           SkRect::MakeLTRB(6, top, 294, top + 22));
        }
        EXPECT_MATCHES_GOLDEN(scale == 1 ? "font_ids_100" : "font_ids_200", target.pixels.data(), target.width,
                              target.height, size_t(target.width) * 4, mrvtest::PixelOrder::BGRA,
                              mrvtest::Tolerance{2, 0.005});
    }
}

TEST(FontIds, SharedIdsAndIdsOutsideTheTable)
{
    // 3, 4 and 5 are one typeface object; every other id has its own.
    EXPECT_EQ(typefaceForFontId(4).get(), typefaceForFontId(3).get());
    // The pointers are compared, not the family names, because ids 6, 12 and 13 also report
    // "DejaVu Sans" while being objects of their own.
    EXPECT_EQ(typefaceForFontId(5).get(), typefaceForFontId(3).get());
    for (KelFontId id : {0u, 1u, 2u, 6u, 7u, 12u, 13u})
        EXPECT_NE(typefaceForFontId(id).get(), typefaceForFontId(3).get()) << id;
    // A later request returns the object made first.
    EXPECT_EQ(typefaceForFontId(7).get(), typefaceForFontId(7).get());
    // Ids outside 0..13 (a negative style id among them) are id 0.
    for (KelFontId id : {14u, 200u, 0xFFFFFFFFu})
    {
        // 0xFFFFFFFF is what -1 becomes as an unsigned 32-bit id. It must end at id 0 and never
        // index the table.
        EXPECT_EQ(typefaceForFontId(id).get(), typefaceForFontId(0).get()) << id;
        EXPECT_EQ(fontFamilyName(id), "KelTextRegular") << id;
    }
    EXPECT_EQ(KelTextStyle(-3, 0, 0, 0, 0, 12).font.getTypeface(), typefaceForFontId(0).get());
}

TEST(FontIds, MissingInstalledFilesLeaveOnlyTheEmbeddedFaces)
{
    // The paths are passed in, so missing files can be tried here without moving the installed
    // ones that other tests use.
    const KelInstalledFontFiles missing{textfonts::dataHome() + "/absent/.textv.1", ""};
    for (KelFontId id = 0; id < 14; ++id)
    {
        // Id 13 is not among these although its family is that of id 3: it is read from an
        // installed file and is null without it.
        const bool embedded = id == 3 || id == 4 || id == 5 || id == 6 || id == 12;
        EXPECT_EQ(bool(makeTypefaceForFontId(id, missing)), embedded) << id;
    }
    // A file that is not a font is no better than none.
    const std::string junkFile = textfonts::dataHome() + "/junk.textv";
    ASSERT_TRUE(juce::File(junkFile).replaceWithText("not a font"));
    // The second path names a folder, so both a file with the wrong content and a path that is no
    // file at all are tried.
    const KelInstalledFontFiles notFonts{junkFile, textfonts::dataHome()};
    EXPECT_FALSE(makeTypefaceForFontId(0, notFonts));
    EXPECT_FALSE(makeTypefaceForFontId(13, notFonts));
    const char junk[] = "not a font at all";
    // The size is right and the pointer valid here, so the refusal comes from the content. The
    // next call has a null pointer with a non-zero length, which must be refused before anything
    // is read.
    EXPECT_FALSE(makeEmbeddedTypeface(junk, sizeof junk));
    EXPECT_FALSE(makeEmbeddedTypeface(nullptr, 10));
    // No clone is attempted on an empty typeface; a font over it draws in the default face.
    const KelVariationCoordinate heavy{kWght, 900};
    EXPECT_FALSE(applyVariations(nullptr, &heavy, 1));
    EXPECT_NE(SkFont(nullptr, 12).getTypeface(), nullptr);
}

TEST(FontIds, TheInstalledFilesComeFromTheDataFolders)
{
    const KelInstalledFontFiles files = findInstalledFontFiles();
    EXPECT_EQ(files.textVariable, textfonts::dataHome() + "/Mervane/.assets/.textv.1");
    EXPECT_EQ(files.text2, textfonts::dataHome() + "/Mervane/.assets/.text2v.1");
    // The overload without a path finds the installed file by itself. Its arguments are weight,
    // width and slant, in that order.
    const sk_sp<SkTypeface> made = makeVariableTypeface(300, 70, -5);
    ASSERT_TRUE(made);
    EXPECT_FLOAT_EQ(axesOf(*made).at(kWght), 300);
    EXPECT_FLOAT_EQ(axesOf(*made).at(kWdth), 70);
    EXPECT_FLOAT_EQ(axesOf(*made).at(kSlnt), -5);
}

TEST(EarlyMacOS, WhichSystemsIgnoreVariations)
{
    using OS = juce::SystemStats;
    // The border lies between 10.14, the last listed system that ignores variations, and 10.15,
    // the first that honours them.
    const struct
    {
        OS::OperatingSystemType system;
        bool ignores;
    } table[] = {
        {OS::MacOSX_10_7, true}, {OS::MacOSX_10_11, true}, {OS::MacOSX_10_14, true}, {OS::MacOSX_10_15, false},
        {OS::MacOS_11, false},   {OS::Linux, false},       {OS::Windows10, false},
    };
    for (const auto& row : table)
        EXPECT_EQ(systemIgnoresFontVariations(row.system), row.ignores) << int(row.system);
    // Without an argument the forced answer would win, so this holds only while no
    // ForcedVariationSupport is alive.
    EXPECT_FALSE(systemIgnoresFontVariations()); // this machine
}

TEST(EarlyMacOS, NoCoordinatesReachTheFontThere)
{
    const std::string path = findInstalledFontFiles().textVariable;
    const std::vector<KelVariationCoordinate> light{{kWght, 200}};
    {
        ForcedVariationSupport early(true);
        // Weight 800 is asked for and 400 comes back, so the request was dropped and not merely
        // limited.
        EXPECT_FLOAT_EQ(axesOf(*makeVariableTypeface(path, 800, 100, -10)).at(kWght), 400); // the file's default
        const KelTextStyle style(2, 0, 0, 0, 0, 20, light);
        // The style asks for weight 200, yet it holds the very object shared by id 2: no varied
        // copy was made.
        EXPECT_EQ(style.font.getTypeface(), typefaceForFontId(2).get());
    }
    // The block above has ended by now, so its destructor cannot undo this setting.
    ForcedVariationSupport current(false);
    EXPECT_FLOAT_EQ(axesOf(*makeVariableTypeface(path, 800, 100, -10)).at(kWght), 800);
    const KelTextStyle style(2, 0, 0, 0, 0, 20, light);
    // The same style now gets a typeface of its own at weight 200. The shared one must stay as it
    // is, since other styles of id 2 draw with it.
    EXPECT_NE(style.font.getTypeface(), typefaceForFontId(2).get());
    EXPECT_FLOAT_EQ(axesOf(*style.font.getTypeface()).at(kWght), 200);
}

TEST(TextStyles, FieldsAndFontSettings)
{
    // Each argument has a different value, so two swapped in the constructor would show. The order
    // is id, fill colour, justification, stroke colour, stroke width and size, then optional
    // coordinates.
    const KelTextStyle style(9, 0xFF102030, 2, 0xFF405060, 3, 17.5f);
    EXPECT_EQ(style.fontId, 9);
    EXPECT_EQ(style.fillColour, 0xFF102030u);
    EXPECT_EQ(style.justification, 2);
    EXPECT_EQ(style.strokeColour, 0xFF405060u);
    EXPECT_EQ(style.strokeWidth, 3);
    EXPECT_FLOAT_EQ(style.size, 17.5f);
    EXPECT_FLOAT_EQ(style.font.getSize(), 17.5f);
    EXPECT_EQ(style.font.getTypeface(), typefaceForFontId(9).get());
    EXPECT_EQ(style.font.getEdging(), SkFont::Edging::kSubpixelAntiAlias);
    // With no hinting and subpixel positions, advances keep their fractions. The tests that expect
    // widths in exact proportion, such as half or 50 / 90, rely on this.
    EXPECT_EQ(style.font.getHinting(), SkFontHinting::kNone);
    EXPECT_TRUE(style.font.isSubpixel());
    // Copies share the typeface.
    const KelTextStyle copy = style;
    EXPECT_EQ(copy.font.getTypeface(), style.font.getTypeface());
}

TEST(TextStyles, VariationCoordinatesReachTheAdvances)
{
    const std::string text = "Treble 8.0 kHz";
    const float plain = advanceOf(KelTextStyle(0, 0, 0, 0, 0, 24), text); // 'wght' 600
    const float light = advanceOf(KelTextStyle(0, 0, 0, 0, 0, 24, {{kWght, 250}}), text);
    const float heavy = advanceOf(KelTextStyle(0, 0, 0, 0, 0, 24, {{kWght, 900}}), text);
    // The margin of one unit keeps a mere rounding difference from passing as a change of weight.
    EXPECT_LT(light, plain - 1);
    EXPECT_GT(heavy, plain + 1);
    // In the given order, the last of a repeated axis counts; other axes keep the id's place.
    const KelTextStyle twice(1, 0, 0, 0, 0, 24, {{kWght, 900}, {kWght, 250}});
    // Weight 900 is given first and 250 second, so 250 stays. Slant is not mentioned and keeps the
    // -10 of id 1.
    EXPECT_FLOAT_EQ(axesOf(*twice.font.getTypeface()).at(kWght), 250);
    EXPECT_FLOAT_EQ(axesOf(*twice.font.getTypeface()).at(kSlnt), -10);
    const float narrow = advanceOf(KelTextStyle(0, 0, 0, 0, 0, 24, {{kWdth, 45}}), text); // limited to 50
    // Id 0 stands at width 90. The requested 45 is below the axis and becomes 50, so the text
    // shrinks to 50 / 90 of its width; unlimited it would be 45 / 90.
    EXPECT_NEAR(narrow, plain * 50 / 90, 0.05);
    // An axis the font lacks changes nothing.
    EXPECT_FLOAT_EQ(advanceOf(KelTextStyle(0, 0, 0, 0, 0, 24, {{SkSetFourByteTag('o', 'p', 's', 'z'), 32}}), text), plain);
}

TEST(FontCollection, RegistersTwelveFamiliesAndLeavesTwoToFallback)
{
    const auto collection = fontCollection();
    ASSERT_TRUE(collection);
    EXPECT_EQ(fontCollection().get(), collection.get()); // built once
    for (KelFontId id : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 11u, 13u})
    {
        const auto found = collection->findTypefaces({SkString(fontFamilyName(id))}, SkFontStyle());
        ASSERT_FALSE(found.empty()) << id;
        // The same object must come back, not just an equal family, so paragraphs and directly
        // drawn text use one typeface for an id.
        EXPECT_EQ(found.front().get(), typefaceForFontId(id).get()) << id;
    }
    // 10 and 12 are not registered: the system's default family answers for them.
    const auto defaultFace = collection->findTypefaces({SkString("no such family")}, SkFontStyle());
    ASSERT_FALSE(defaultFace.empty());
    for (KelFontId id : {10u, 12u})
    {
        const auto found = collection->findTypefaces({SkString(fontFamilyName(id))}, SkFontStyle());
        ASSERT_FALSE(found.empty()) << id;
        EXPECT_NE(found.front().get(), typefaceForFontId(id).get()) << id;
        // SkTypeface::Equal compares the typefaces' unique ids, so it needs no identical pointers
        // from the two lookups.
        EXPECT_TRUE(SkTypeface::Equal(found.front().get(), defaultFace.front().get())) << id;
    }
    EXPECT_TRUE(collection->fontFallbackEnabled());
    // Characters missing from the registered faces are looked up through Skia's default font
    // manager, the same object that other callers of RefDefault get.
    EXPECT_EQ(collection->getFallbackManager().get(), SkFontMgr::RefDefault().get());
}
} // namespace
