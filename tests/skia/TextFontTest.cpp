// Typefaces, fonts and the system font manager: loading and rejecting font
// data, variable-font clones, measuring, metrics and glyph outlines.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "SystemFonts.h"
#include "core/SkData.h"
#include "core/SkFont.h"
#include "core/SkFontMetrics.h"
#include "core/SkFontMgr.h"
#include "core/SkMatrix.h"
#include "core/SkPath.h"
#include "core/SkRect.h"
#include "core/SkString.h"

namespace
{
using Coordinate = SkFontArguments::VariationPosition::Coordinate;
// Tags of the weight and slant axes as OpenType registers them.
constexpr SkFourByteTag kWght = SkSetFourByteTag('w', 'g', 'h', 't');
constexpr SkFourByteTag kSlnt = SkSetFourByteTag('s', 'l', 'n', 't');

// Makes a clone with the given axes moved; axes that are not listed keep the value they have in
// face. The vector is taken by value, so it lives until makeClone has returned, which matters
// because the arguments hold just a pointer and a count.
sk_sp<SkTypeface> withAxes(const sk_sp<SkTypeface>& face, std::vector<Coordinate> coordinates)
{
    SkFontArguments args;
    args.setCollectionIndex(0).setVariationDesignPosition({coordinates.data(), int(coordinates.size())});
    return face->makeClone(args);
}

// Asks twice: first with no buffer to learn the number of axes, then with one of that size to get
// their values. A face without the axis gives NaN, which equals nothing, so a test that expects a
// value then fails.
float axisValue(const SkTypeface& face, SkFourByteTag tag)
{
    std::vector<Coordinate> position(size_t(face.getVariationDesignPosition(nullptr, 0)));
    face.getVariationDesignPosition(position.data(), int(position.size()));
    for (const Coordinate& c : position)
        if (c.axis == tag)
            return c.value;
    return NAN;
}

// The advance of the text, which is how far the pen moves, and not the extent of its ink.
float width(const SkFont& font, const std::string& text)
{
    return font.measureText(text.data(), text.size(), SkTextEncoding::kUTF8);
}

std::string familyOf(const SkTypeface* face)
{
    SkString name;
    face->getFamilyName(&name);
    return name.c_str();
}

// A file under the test's temporary folder holding the given bytes.
std::string writeTemporary(const std::string& name, const std::string& bytes)
{
    const auto path = std::filesystem::temp_directory_path() / ("mrv-text-" + name);
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // bytes are in the file before its path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

TEST(TypefaceLoading, FontFilesAndCopiedDataGiveTheSameFace)
{
    sk_sp<SkTypeface> fromFile = mrvtest::loadSystemFont(mrvtest::kDejaVuSans);
    ASSERT_TRUE(fromFile);
    std::ifstream in(mrvtest::kDejaVuSans.path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    sk_sp<SkTypeface> fromData = SkTypeface::MakeFromData(SkData::MakeWithCopy(bytes.data(), bytes.size()), 0);
    ASSERT_TRUE(fromData);
    EXPECT_EQ(familyOf(fromFile.get()), "DejaVu Sans");
    EXPECT_EQ(fromData->countGlyphs(), fromFile->countGlyphs());
    // The same bytes loaded twice make two typefaces with their own ids, even though names, glyph
    // counts and glyph numbers agree.
    EXPECT_NE(fromData->uniqueID(), fromFile->uniqueID());
    EXPECT_EQ(fromFile->unicharToGlyph('A'), fromData->unicharToGlyph('A'));
    // Glyph 0 stands for a missing character, so any other number means the font covers it.
    EXPECT_NE(fromFile->unicharToGlyph(0x05D0), 0) << "Hebrew alef";
    EXPECT_NE(fromFile->unicharToGlyph(0x0627), 0) << "Arabic alef";
}

TEST(TypefaceLoading, WhatIsNotAFontGivesNoTypeface)
{
    std::ifstream in(mrvtest::kDejaVuSans.path, std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as an empty string. The check makes sure that the
    // truncated case is really cut from a font.
    ASSERT_GT(font.size(), 1000u);
    const std::string garbage(4096, '\x5a');
    // A font file starts with a 12-byte header and 16-byte table records, so 64 bytes hold the
    // header and three whole records, but none of the tables they point to.
    const std::string truncated = font.substr(0, 64);
    const struct
    {
        const char* what;
        std::string path;
    } files[] = {
        {"garbage file", writeTemporary("garbage.ttf", garbage)},
        {"truncated font", writeTemporary("truncated.ttf", truncated)},
        {"empty file", writeTemporary("empty.ttf", "")},
        {"missing file", "/nonexistent/font.ttf"},
        {"a folder", "/usr/share/fonts"},
        {"empty path", ""},
    };
    // Bad content, missing files, a folder and an empty path all have the same result, a null
    // typeface.
    for (const auto& f : files)
        EXPECT_FALSE(SkTypeface::MakeFromFile(f.path.c_str())) << f.what;
    EXPECT_FALSE(SkTypeface::MakeFromFile(nullptr));
    // Here the file is good and the face index is wrong, which is refused too and not replaced by
    // face 0.
    EXPECT_FALSE(SkTypeface::MakeFromFile(mrvtest::kDejaVuSans.path, 1)) << "a single-face file has no face 1";
    EXPECT_FALSE(SkTypeface::MakeFromFile(mrvtest::kDejaVuSans.path, -1));
    // The same bytes as in the files above, now handed over in memory, so the refusal does not
    // depend on how the font is read.
    EXPECT_FALSE(SkTypeface::MakeFromData(SkData::MakeWithCopy(garbage.data(), garbage.size())));
    EXPECT_FALSE(SkTypeface::MakeFromData(SkData::MakeWithCopy(truncated.data(), truncated.size())));
    EXPECT_FALSE(SkTypeface::MakeFromData(SkData::MakeEmpty()));
    EXPECT_FALSE(SkTypeface::MakeFromData(nullptr));
}

TEST(TypefaceLoading, DamagedFontDataNeverCrashesMeasuringOrOutlines)
{
    std::ifstream in(mrvtest::kInterVariable.path, std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(font.size(), 100000u);
    // The fixed seed gives the same damage in each run with the same standard library, so a crash
    // can be repeated.
    std::mt19937 random(4711);
    int loaded = 0;
    for (int round = 0; round < 60; ++round)
    {
        std::string damaged = font;
        // Odd rounds cut the file off at a random length from 12 bytes up. Even rounds keep the
        // length and flip 16 bits among the first 4096 bytes, going twice through the bit
        // positions 0 to 7.
        if (round % 2)
        {
            damaged.resize(std::uniform_int_distribution<size_t>(12, damaged.size() - 1)(random));
        }
        else
        {
            // Table directory and headers: where lengths and offsets live.
            for (int flips = 0; flips < 16; ++flips)
                damaged[std::uniform_int_distribution<size_t>(0, 4095)(random)] ^= char(1 << (flips % 8));
        }
        sk_sp<SkTypeface> face = SkTypeface::MakeFromData(SkData::MakeWithCopy(damaged.data(), damaged.size()));
        // Refusing damaged data is a good result. A face that does load goes on to be measured,
        // outlined and cloned.
        if (!face)
            continue;
        ++loaded;
        SkFont sized(face, 18);
        // Results are ignored from here on. Damaged tables may give any numbers, and the test asks
        // only that the calls return.
        width(sized, "Gain -3 dB");
        SkFontMetrics metrics;
        sized.getMetrics(&metrics);
        SkPath path;
        for (int glyph = 0; glyph < 64; ++glyph)
            sized.getPath(SkGlyphID(glyph), &path);
        // The arguments point at this array, so it has to outlive the makeClone call.
        const Coordinate heavy[] = {{kWght, 800}};
        face->makeClone(SkFontArguments().setVariationDesignPosition({heavy, 1}));
    }
    EXPECT_GT(loaded, 0) << "some damage leaves a loadable face; the test must reach the measuring";
}

TEST(TypefaceVariations, WeightCloneWidensTextAndKeepsOtherAxes)
{
    sk_sp<SkTypeface> inter = mrvtest::loadSystemFont(mrvtest::kInterVariable);
    ASSERT_TRUE(inter);
    // Both weight and slant are moved below, so the font must have at least two axes.
    ASSERT_GE(inter->getVariationDesignPosition(nullptr, 0), 2);
    sk_sp<SkTypeface> light = withAxes(inter, {{kWght, 300}});
    sk_sp<SkTypeface> bold = withAxes(inter, {{kWght, 700}, {kSlnt, -10}});
    ASSERT_TRUE(light && bold);
    EXPECT_FLOAT_EQ(axisValue(*bold, kWght), 700);
    EXPECT_FLOAT_EQ(axisValue(*bold, kSlnt), -10);
    // The style reported by the clone has to follow its axes: weight 700 on one, and a slant of
    // -10 makes it oblique.
    EXPECT_EQ(bold->fontStyle().weight(), 700);
    EXPECT_EQ(bold->fontStyle().slant(), SkFontStyle::kOblique_Slant);

    const std::string text = "Gain 12.5 dB";
    const float lightWidth = width(SkFont(light, 20), text);
    const float boldWidth = width(SkFont(bold, 20), text);
    // The margin of 3 percent keeps rounding from passing as a real difference between the
    // weights.
    EXPECT_GT(boldWidth, lightWidth * 1.03f) << "heavier weight, wider advances";

    // A clone of a clone starts from the clone's position.
    sk_sp<SkTypeface> upright = withAxes(bold, {{kSlnt, 0}});
    // Only the slant was named for this clone, so a weight of 700 shows that it started from bold
    // and not from the font's defaults.
    EXPECT_FLOAT_EQ(axisValue(*upright, kWght), 700);
    EXPECT_FLOAT_EQ(axisValue(*upright, kSlnt), 0);
}

TEST(TypefaceVariations, OutOfRangeUnknownAndRepeatedCoordinates)
{
    sk_sp<SkTypeface> inter = mrvtest::loadSystemFont(mrvtest::kInterVariable);
    ASSERT_TRUE(inter);
    // Values outside the axis are clamped to its ends, 100 and 900. For the cases that must change
    // nothing, the expected weight is read from the font itself and not written down.
    const struct
    {
        const char* what;
        std::vector<Coordinate> coordinates;
        float expectedWeight;
    } cases[] = {
        {"above the axis", {{kWght, 5000}}, 900},
        {"below the axis", {{kWght, -50}}, 100},
        {"last repeat wins", {{kWght, 200}, {kWght, 800}}, 800},
        {"not a number ignored", {{kWght, NAN}}, axisValue(*inter, kWght)},
        {"unknown axis ignored", {{SkSetFourByteTag('x', 'x', 'x', 'x'), 3}}, axisValue(*inter, kWght)},
    };
    for (const auto& c : cases)
    {
        sk_sp<SkTypeface> clone = withAxes(inter, c.coordinates);
        ASSERT_TRUE(clone) << c.what;
        EXPECT_FLOAT_EQ(axisValue(*clone, kWght), c.expectedWeight) << c.what;
    }
    // Compares pointers: when no axis moves, no new typeface is made.
    EXPECT_EQ(withAxes(inter, {}).get(), inter.get()) << "nothing changed, same typeface";
    EXPECT_FALSE(inter->makeClone(SkFontArguments().setCollectionIndex(3))) << "no face 3";

    sk_sp<SkTypeface> dejaVu = mrvtest::loadSystemFont(mrvtest::kDejaVuSans);
    ASSERT_TRUE(dejaVu);
    // With no axes the count is 0, and asking for a weight is not an error but gives back the same
    // face.
    EXPECT_EQ(dejaVu->getVariationDesignPosition(nullptr, 0), 0);
    EXPECT_EQ(withAxes(dejaVu, {{kWght, 700}}).get(), dejaVu.get()) << "a static font has no axes to move";
}

TEST(FontSettings, AbsurdSizesMeasureAndDrawNothing)
{
    sk_sp<SkTypeface> face = mrvtest::loadSystemFont(mrvtest::kDejaVuSans);
    ASSERT_TRUE(face);
    // NaN, negative, zero, infinite and too large sizes are all stored as 0. Widths, outlines and
    // metrics then follow from that one rule, so a caller gets zeros and no NaN.
    const float sizes[] = {NAN, -12, 0, std::numeric_limits<float>::infinity(), 1e30f, SkFont::kMaxSize * 2};
    for (float size : sizes)
    {
        SkFont font(face, size);
        EXPECT_EQ(font.getSize(), 0) << size;
        EXPECT_EQ(width(font, "Hello"), 0) << size;
        SkPath path;
        EXPECT_FALSE(font.getPath(font.unicharToGlyph('H'), &path)) << size;
        // A failed getPath leaves no outline behind, as well as returning false.
        EXPECT_TRUE(path.isEmpty());
        SkFontMetrics metrics;
        font.getMetrics(&metrics);
        EXPECT_EQ(metrics.fCapHeight, 0) << size;
    }
    SkFont font(face, 12);
    // setSize follows the same rule as the constructor. The largest size itself is still accepted,
    // so the limit is inclusive.
    font.setSize(NAN);
    EXPECT_EQ(font.getSize(), 0);
    font.setSize(SkFont::kMaxSize);
    EXPECT_EQ(font.getSize(), SkFont::kMaxSize);
    EXPECT_TRUE(std::isfinite(width(font, "W")));
}

TEST(FontSettings, NullTypefaceMeansTheSystemDefault)
{
    SkFont font(nullptr, 14);
    ASSERT_NE(font.getTypeface(), nullptr);
    EXPECT_GT(font.getTypeface()->countGlyphs(), 0);
    EXPECT_GT(width(font, "Default"), 0);
    // Setting null later also brings back the default, so getTypeface gives a face to use in both
    // cases.
    font.setTypeface(nullptr);
    EXPECT_NE(font.getTypeface(), nullptr);
    // Compares pointers, so the default is one shared typeface and not a new one for each font.
    EXPECT_EQ(SkFont().getTypeface(), SkTypeface::MakeDefault().get());
}

TEST(FontMeasuring, AdvancesScaleWithSizeAndMatchPerGlyphWidths)
{
    sk_sp<SkTypeface> face = mrvtest::loadSystemFont(mrvtest::kInterVariable);
    ASSERT_TRUE(face);
    SkFont font(face, 16);
    font.setEdging(SkFont::Edging::kSubpixelAntiAlias);
    font.setHinting(SkFontHinting::kNone);
    font.setSubpixel(true);
    const std::string text = "Frequency";
    SkRect bounds;
    const float advance = font.measureText(text.data(), text.size(), SkTextEncoding::kUTF8, &bounds);
    // Twice the size gives twice the advance. This needs hinting off, since fitting to whole
    // pixels would round each size differently.
    EXPECT_NEAR(width(font.makeWithSize(32), text), 2 * advance, 1e-3f);

    std::vector<SkGlyphID> glyphs(text.size());
    // The text is ASCII, so bytes, characters and glyphs have the same count and a buffer of
    // text.size() is large enough.
    ASSERT_EQ(font.textToGlyphs(text.data(), text.size(), SkTextEncoding::kUTF8, glyphs.data(), int(glyphs.size())),
              int(text.size()));
    std::vector<float> widths(glyphs.size());
    font.getWidths(glyphs.data(), int(glyphs.size()), widths.data());
    float sum = 0;
    for (float w : widths)
        sum += w;
    // measureText adds up plain advances. Kerning, which the shaper applies, would make the sums
    // differ.
    EXPECT_NEAR(sum, advance, 1e-3f);
    // Ink of "Frequency": from near the pen start, above the baseline by the
    // cap height and below it by the descender of 'q' and 'y'.
    EXPECT_GT(bounds.fLeft, -1);
    // y grows downwards, so ink above the baseline has a negative top. A cap height of about 0.727
    // em is 11.6 at size 16, which leaves some room to -10.
    EXPECT_LT(bounds.fTop, -10);
    EXPECT_GT(bounds.fBottom, 2);
    EXPECT_NEAR(bounds.fRight, advance, 2);
    // UTF-16 and UTF-32 count the same characters.
    const std::u16string utf16 = u"Frequency";
    const std::u32string utf32 = U"Frequency";
    // The length is given in bytes in every encoding: 2 for each UTF-16 unit, 4 for each UTF-32
    // one and 2 for each glyph id.
    EXPECT_FLOAT_EQ(font.measureText(utf16.data(), utf16.size() * 2, SkTextEncoding::kUTF16), advance);
    EXPECT_FLOAT_EQ(font.measureText(utf32.data(), utf32.size() * 4, SkTextEncoding::kUTF32), advance);
    EXPECT_FLOAT_EQ(font.measureText(glyphs.data(), glyphs.size() * 2, SkTextEncoding::kGlyphID), advance);
}

TEST(FontMeasuring, MalformedOrEmptyTextMeasuresZero)
{
    SkFont font(mrvtest::loadSystemFont(mrvtest::kDejaVuSans), 16);
    // Each string is malformed UTF-8. Two of them hold good letters next to the bad byte, and
    // these do not count either: the result is 0 for the whole text, not the width of the good
    // part.
    const std::string bad[] = {"\xff", "ab\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "ok\x80ok"};
    for (const std::string& text : bad)
    {
        // The bounds start out non-empty, so finding them empty shows that measureText resets them
        // when it fails.
        SkRect bounds = SkRect::MakeLTRB(1, 2, 3, 4);
        EXPECT_EQ(font.measureText(text.data(), text.size(), SkTextEncoding::kUTF8, &bounds), 0);
        EXPECT_TRUE(bounds.isEmpty());
        EXPECT_EQ(font.countText(text.data(), text.size(), SkTextEncoding::kUTF8), 0);
    }
    const char16_t loneSurrogate[] = {u'a', char16_t(0xD800)};
    // sizeof gives the 4 bytes of both units. A surrogate without its partner is malformed, so the
    // 'a' before it counts for nothing.
    EXPECT_EQ(font.measureText(loneSurrogate, sizeof loneSurrogate, SkTextEncoding::kUTF16), 0);
    EXPECT_EQ(font.measureText("abc", 3, SkTextEncoding::kUTF16), 0) << "odd byte count";
    EXPECT_EQ(font.measureText("", 0, SkTextEncoding::kUTF8), 0);
    EXPECT_EQ(font.measureText(nullptr, 5, SkTextEncoding::kUTF8), 0);
}

TEST(FontMetrics, CapHeightAndVerticalMetricsOfInterAndDejaVu)
{
    const struct
    {
        mrvtest::SystemFont file;
        float capHeightPerEm; // from the fonts' own tables
    } fonts[] = {{mrvtest::kInterVariable, 0.727f}, {mrvtest::kDejaVuSans, 0.729f}};
    for (const auto& f : fonts)
    {
        // At size 100 a value per em is simply multiplied by 100, and the tolerance of 1 is a
        // hundredth of an em.
        SkFont font(mrvtest::loadSystemFont(f.file), 100);
        SkFontMetrics m;
        const float spacing = font.getMetrics(&m);
        EXPECT_NEAR(m.fCapHeight, f.capHeightPerEm * 100, 1.0f) << f.file.path;
        // Distances above the baseline are negative, so "higher" reads as "less than": the ascent
        // lies above the cap height, and the top at or above the ascent.
        EXPECT_LT(m.fAscent, -m.fCapHeight) << f.file.path;
        EXPECT_GT(m.fDescent, 0) << f.file.path;
        EXPECT_LE(m.fTop, m.fAscent) << f.file.path;
        EXPECT_GT(m.fXHeight, 0.4f * m.fCapHeight) << f.file.path;
        // The ascent is negative, so subtracting it adds its height. The sum is the distance from
        // one baseline to the next.
        EXPECT_FLOAT_EQ(spacing, m.fDescent - m.fAscent + m.fLeading);
        // The out pointer may be null when only the presence of the value is asked for.
        EXPECT_TRUE(m.hasUnderlineThickness(nullptr));

        // The outline of 'H' stands on the baseline and is a cap height tall.
        SkPath h;
        ASSERT_TRUE(font.getPath(font.unicharToGlyph('H'), &h));
        EXPECT_NEAR(h.getBounds().fBottom, 0, 0.5f);
        // 'H' has a flat top and foot, so its outline can be compared directly with the cap height
        // from the metrics.
        EXPECT_NEAR(-h.getBounds().fTop, m.fCapHeight, 1.0f);
    }
}

struct CollectedPaths
{
    // One entry per glyph in both vectors, in the order of the glyphs, so that an index means the
    // same glyph in each.
    std::vector<bool> hasPath;
    std::vector<SkRect> bounds;
};

TEST(FontOutlines, GetPathsGivesOneOutlineOrNullPerGlyph)
{
    SkFont font(mrvtest::loadSystemFont(mrvtest::kDejaVuSans), 40);
    const std::string text = "A b";
    std::vector<SkGlyphID> glyphs(3);
    font.textToGlyphs(text.data(), text.size(), SkTextEncoding::kUTF8, glyphs.data(), 3);
    // An id past the last glyph. It has to be reported with a null path and not left out, or the
    // results would no longer line up with the input.
    glyphs.push_back(SkGlyphID(font.getTypeface()->countGlyphs() + 5)); // beyond the font
    CollectedPaths collected;
    font.getPaths(glyphs.data(), int(glyphs.size()),
                  [](const SkPath* path, const SkMatrix& mx, void* ctx) {
                      auto* c = static_cast<CollectedPaths*>(ctx);
                      c->hasPath.push_back(path != nullptr);
                      // A glyph without an outline still adds an empty rectangle, which keeps both
                      // vectors the same length.
                      c->bounds.push_back(path ? path->makeTransform(mx).getBounds() : SkRect::MakeEmpty());
                  },
                  &collected);
    // 'A' and 'b' have outlines, while the space and the id beyond the font have none. The test
    // stops here on a mismatch because the lines below index entries 0 and 2.
    ASSERT_EQ(collected.hasPath, (std::vector<bool>{true, false, true, false}));
    // 'b' rises above 'A' (ascender) and both sit on the baseline.
    EXPECT_LT(collected.bounds[2].fTop, collected.bounds[0].fTop);
    EXPECT_NEAR(collected.bounds[0].fBottom, 0, 0.5f);

    // Scale and skew reach the outline.
    SkFont wide = font;
    // The horizontal scale acts on x alone, so the outline gets twice as wide and keeps its
    // height.
    wide.setScaleX(2);
    SkPath normal, stretched;
    font.getPath(glyphs[0], &normal);
    wide.getPath(glyphs[0], &stretched);
    EXPECT_NEAR(stretched.getBounds().width(), 2 * normal.getBounds().width(), 0.1f);
    EXPECT_FLOAT_EQ(stretched.getBounds().height(), normal.getBounds().height());
}

TEST(SystemFontManager, FamiliesByNameWithUnknownNamesRefused)
{
    sk_sp<SkFontMgr> manager = SkFontMgr::RefDefault();
    ASSERT_TRUE(manager);
    // The default manager is shared: asking again gives the same object.
    EXPECT_EQ(manager.get(), SkFontMgr::RefDefault().get());

    sk_sp<SkTypeface> dejaVuBold = manager->matchFamilyStyle("DejaVu Sans", SkFontStyle::Bold());
    ASSERT_TRUE(dejaVuBold);
    EXPECT_EQ(familyOf(dejaVuBold.get()), "DejaVu Sans");
    EXPECT_EQ(dejaVuBold->fontStyle().weight(), 700);
    // Asking again for the same style gives the same object, so faces found by name can be
    // compared by pointer.
    EXPECT_EQ(manager->matchFamilyStyle("DejaVu Sans", SkFontStyle::Bold()).get(), dejaVuBold.get())
        << "one typeface per file and face";

    // A variable family's styles are its named instances: the same file at
    // another position on its axes.
    sk_sp<SkTypeface> interRegular = manager->matchFamilyStyle("Inter", SkFontStyle());
    sk_sp<SkTypeface> interBlack =
        manager->matchFamilyStyle("Inter", SkFontStyle(900, SkFontStyle::kNormal_Width, SkFontStyle::kUpright_Slant));
    ASSERT_TRUE(interRegular && interBlack);
    EXPECT_EQ(familyOf(interBlack.get()), "Inter");
    // The regular and the black style differ by their position on the weight axis, which is read
    // back here, and the widths below show that the position also reaches the glyphs.
    EXPECT_FLOAT_EQ(axisValue(*interRegular, kWght), 400);
    EXPECT_FLOAT_EQ(axisValue(*interBlack, kWght), 900);
    EXPECT_GT(width(SkFont(interBlack, 20), "Gain"), width(SkFont(interRegular, 20), "Gain"));
    EXPECT_TRUE(manager->matchFamilyStyle("sans-serif", SkFontStyle()));
    // No name at all means the default family, whereas a name that is not known is refused.
    // legacyMakeTypeface differs in that it falls back instead of returning null.
    EXPECT_TRUE(manager->matchFamilyStyle(nullptr, SkFontStyle()));
    EXPECT_FALSE(manager->matchFamilyStyle("No Such Family 4711", SkFontStyle()));
    EXPECT_TRUE(manager->legacyMakeTypeface("No Such Family 4711", SkFontStyle())) << "falls back to the default";

    sk_sp<SkFontStyleSet> dejaVu = manager->matchFamily("DejaVu Sans");
    EXPECT_GE(dejaVu->count(), 2);
    sk_sp<SkTypeface> matched = dejaVu->matchStyle(SkFontStyle::Bold());
    ASSERT_TRUE(matched);
    EXPECT_EQ(matched->fontStyle().weight(), 700);
    // An unknown family gives an empty set and not null, so count() can be called on the result
    // directly.
    EXPECT_EQ(manager->matchFamily("No Such Family 4711")->count(), 0);
    EXPECT_GT(manager->countFamilies(), 2);

    // The empty manager has no default to fall back on, so even a null name and legacyMakeTypeface
    // give no face.
    sk_sp<SkFontMgr> empty = SkFontMgr::RefEmpty();
    EXPECT_FALSE(empty->matchFamilyStyle(nullptr, SkFontStyle()));
    EXPECT_FALSE(empty->legacyMakeTypeface("DejaVu Sans", SkFontStyle()));
}

TEST(SystemFontManager, CharacterFallbackFindsAFaceThatHasTheCharacter)
{
    sk_sp<SkFontMgr> manager = SkFontMgr::RefDefault();
    const struct
    {
        SkUnichar character;
        const char* language;
        // Null means that any face will do as long as it has the character. A name is given just
        // for the ideographs, where the choice of family is part of what is tested.
        const char* expectedFamily;
    } cases[] = {
        {0x4E2D, "zh-Hans", "Droid Sans Fallback"}, // 中
        {0x65E5, "ja", "Droid Sans Fallback"},      // 日
        {0x65E5, "und", "Droid Sans Fallback"},     // no language: ideographs prefer a Japanese face
        {0x65E5, nullptr, "Droid Sans Fallback"},
        {0xD55C, "ko", nullptr},                    // 한: any face with Hangul
        {0x05D0, nullptr, nullptr},                 // Hebrew alef: any face that has it
        {0x0645, "ar", nullptr},                    // Arabic meem
    };
    for (const auto& c : cases)
    {
        const char* languages[] = {c.language};
        // With no language the count is 0, so the null entry in the array is not to be read.
        sk_sp<SkTypeface> face = manager->matchFamilyStyleCharacter("Times", SkFontStyle::Bold(), languages,
                                                                    c.language ? 1 : 0, c.character);
        ASSERT_TRUE(face) << std::hex << c.character;
        // Checks the face itself, since a fallback that returned some default face without the
        // character would pass the check for null.
        EXPECT_NE(face->unicharToGlyph(c.character), 0) << std::hex << c.character;
        if (c.expectedFamily)
        {
            EXPECT_EQ(familyOf(face.get()), c.expectedFamily) << std::hex << c.character;
        }
    }
    // When no face has the character the answer is null and not a face that would draw a missing
    // glyph. The same goes for -1, which is no character.
    EXPECT_FALSE(manager->matchFamilyStyleCharacter(nullptr, SkFontStyle(), nullptr, 0, 0x10FFFD))
        << "a private-use plane character no face has";
    EXPECT_FALSE(manager->matchFamilyStyleCharacter(nullptr, SkFontStyle(), nullptr, 0, -1));
}

} // namespace
