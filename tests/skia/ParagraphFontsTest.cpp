// Where paragraphs find faces: the typeface provider's families and styles,
// the font collection's manager order, default family and fallback, and one
// collection shared by paragraphs on two threads.
#include "ParagraphTestFonts.h"

#include "core/SkString.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace skia::textlayout;

namespace {

// A second face beside kTestSansPath, so that lookups by style have two candidates. The tests tell
// the faces apart by pointer, not by name.
const char* kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::string familyOf(const sk_sp<SkTypeface>& face) {
    SkString name;
    // A null face leaves the name empty, so a comparison fails with a readable message instead of
    // a crash.
    if (face) face->getFamilyName(&name);
    return name.c_str();
}

}  // namespace

TEST(ParagraphFonts, ProviderFindsRegisteredFamiliesByNameAndStyle) {
    auto provider = sk_make_sp<TypefaceFontProvider>();
    auto regular = SkTypeface::MakeFromFile(mrv::test::kTestSansPath);
    auto bold = SkTypeface::MakeFromFile(kSansBold);
    ASSERT_TRUE(regular && bold);
    // The result is the number of families after the call, not the number of faces: a second face
    // under a known name leaves it at 1, and a null face adds nothing.
    EXPECT_EQ(provider->registerTypeface(regular, SkString("Label Face")), 1u);
    EXPECT_EQ(provider->registerTypeface(bold, SkString("label face")), 1u);  // same family, any case
    EXPECT_EQ(provider->registerTypeface(regular), 2u);                       // under its own name
    EXPECT_EQ(provider->registerTypeface(nullptr, SkString("Nothing")), 2u);
    EXPECT_EQ(provider->countFamilies(), 2);

    EXPECT_EQ(provider->matchFamilyStyle("LABEL FACE", SkFontStyle::Bold()).get(), bold.get());
    EXPECT_EQ(provider->matchFamilyStyle("Label Face", SkFontStyle::Normal()).get(), regular.get());
    // Only the regular face is registered under its own name, so a request for bold gets the
    // nearest style that family has.
    EXPECT_EQ(provider->matchFamilyStyle("DejaVu Sans", SkFontStyle::Bold()).get(), regular.get());
    EXPECT_EQ(provider->matchFamilyStyle("Unknown", SkFontStyle()), nullptr);
    EXPECT_EQ(provider->matchFamilyStyle(nullptr, SkFontStyle()), nullptr);
    EXPECT_EQ(provider->matchFamily("Label Face")->count(), 2);
    // An unknown family gives an empty set, not null, so count() can be called on the result
    // directly.
    EXPECT_EQ(provider->matchFamily("Unknown")->count(), 0);
    // No fallback of its own: only the family asked, only when it has the character.
    EXPECT_EQ(provider->matchFamilyStyleCharacter("Label Face", SkFontStyle(), nullptr, 0, 'A').get(), regular.get());
    EXPECT_EQ(provider->matchFamilyStyleCharacter("Label Face", SkFontStyle(), nullptr, 0, 0x65E5), nullptr);
}

TEST(ParagraphFonts, CollectionAsksManagersInOrderThenTheDefaultFamily) {
    auto provider = sk_make_sp<TypefaceFontProvider>();
    auto bold = SkTypeface::MakeFromFile(kSansBold);
    // Bold under the generic name makes the pointer show which manager answered for "sans-serif".
    provider->registerTypeface(bold, SkString("sans-serif"));  // shadows the system's generic family
    auto fonts = sk_make_sp<FontCollection>();
    fonts->setDefaultFontManager(SkFontMgr::RefDefault());
    EXPECT_EQ(fonts->getFontManagersCount(), 1u);

    // This lookup comes before the provider is set on purpose: it fills the cache with the
    // system's answer, which the same request further down must no longer return.
    const auto systemFaces = fonts->findTypefaces({SkString("sans-serif")}, SkFontStyle());
    ASSERT_EQ(systemFaces.size(), 1u);
    EXPECT_NE(systemFaces[0].get(), bold.get());
    fonts->setAssetFontManager(provider);  // a new manager drops the cached lookups
    EXPECT_EQ(fonts->getFontManagersCount(), 2u);
    // The provider was set last and yet answers first, so the asset manager comes before the
    // default one whatever the order of the setters.
    EXPECT_EQ(fonts->findTypefaces({SkString("sans-serif")}, SkFontStyle())[0].get(), bold.get());

    // Unknown families are skipped; none known gives the default family's face.
    const auto some = fonts->findTypefaces({SkString("No Such Face"), SkString("DejaVu Sans")}, SkFontStyle());
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(familyOf(some[0]), "DejaVu Sans");
    EXPECT_EQ(fonts->findTypefaces({SkString("No Such Face")}, SkFontStyle()).size(), 1u);
    // An empty list of families is treated like a list of unknown ones and still yields one face.
    EXPECT_EQ(fonts->findTypefaces({}, SkFontStyle()).size(), 1u);
}

TEST(ParagraphFonts, FallbackFindsAFaceForTheCharacterUnlessDisabled) {
    auto fonts = sk_make_sp<FontCollection>();
    EXPECT_EQ(fonts->defaultFallback(0x65E5, SkFontStyle(), SkString()), nullptr);  // no manager yet
    fonts->setDefaultFontManager(SkFontMgr::RefDefault());
    EXPECT_TRUE(fonts->fontFallbackEnabled());
    const auto cjk = fonts->defaultFallback(0x65E5, SkFontStyle(), SkString("ja"));
    ASSERT_NE(cjk, nullptr);
    // Glyph 0 is the missing glyph, so a face alone is not enough; it must map the character. This
    // needs an installed font with kanji, and the next check one with Hebrew.
    EXPECT_NE(cjk->unicharToGlyph(0x65E5), 0);
    EXPECT_NE(fonts->defaultFallback(0x05D0, SkFontStyle(), SkString())->unicharToGlyph(0x05D0), 0);
    fonts->disableFontFallback();
    // The same character found a face a moment ago, so the switch must also hold for lookups made
    // before it was turned off.
    EXPECT_EQ(fonts->defaultFallback(0x65E5, SkFontStyle(), SkString()), nullptr);
    fonts->enableFontFallback();
    EXPECT_NE(fonts->defaultFallback(), nullptr);
}

TEST(ParagraphFonts, OneCollectionServesParagraphsOnTwoThreads) {
    auto fonts = mrv::test::makeTestFontCollection();
    const std::string text = "Gain \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE6\x97\xA5\xE6\x9C\xAC 12 dB";
    // The expected width comes from one thread before the others start. The caches are then
    // cleared so that both threads begin with nothing looked up.
    const float reference = mrv::test::makeParagraph(text, 500, {}, mrv::test::testTextStyle(), fonts)->getLongestLine();
    fonts->clearCaches();
    std::vector<float> widths[2];
    // Each thread appends to its own vector, so the collection is the only shared object that
    // changes. Checks wait until both threads are done.
    auto work = [&](std::vector<float>& out) {
        for (int i = 0; i < 40; ++i) {
            // Clears at 0, 10, 20 and 30 in both threads, so one may drop the caches while the
            // other is laying out text. The widths must not change for it.
            if (i % 10 == 0) fonts->clearCaches();
            out.push_back(mrv::test::makeParagraph(text, 500, {}, mrv::test::testTextStyle(), fonts)->getLongestLine());
        }
    };
    // std::thread copies its arguments, so std::ref is needed for the results to reach widths.
    std::thread a(work, std::ref(widths[0])), b(work, std::ref(widths[1]));
    // Both joins come before widths is read, and before the locals that the threads refer to go
    // away.
    a.join();
    b.join();
    for (const auto& list : widths) {
        ASSERT_EQ(list.size(), 40u);
        for (float w : list) EXPECT_FLOAT_EQ(w, reference);
    }
}
