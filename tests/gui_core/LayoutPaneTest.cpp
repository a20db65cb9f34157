/*
 * Paints the layout pane offscreen and checks the result in three ways: whole pictures against
 * stored golden images, single pixels of a small made-up translations file, and the size and
 * change notices of the image the pane keeps. Each test builds a pane from a language, a theme and
 * an advanced flag, gives it a size, changes its data through the update helper where needed, and
 * paints. A published change is only looked for after the next paint. The fixture points the XDG
 * data folders into a temporary folder, so that files installed there are found instead of the
 * user's own.
 */
#include "UniqueTempFolder.h"
#include "GoldenImage.h"
#include "GzipFixtures.h"
#include "KelLayoutComponent.h"

#include <ProductConstants.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Pane pictures: a channel may differ by 2 and 0.02 % of the pixels may differ,
// fewer than one group label's pixels.
constexpr mrvtest::Tolerance tolerance{2, 0.0002};

class LayoutPaneTest : public ::testing::Test
{
protected:
    // Declared before root, so JUCE is initialised first and shut down last, after the other
    // members are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File root = juce::File(mrvtest::makeUniqueTempFolder("mrv-pane").string());

    // The home folder is only named here, not created. A test that skips installSquares therefore
    // runs without a translations file under it.
    void SetUp() override
    {
        ASSERT_TRUE(root.isDirectory());
        ASSERT_TRUE(root.getChildFile("dirs").createDirectory());
        ::setenv("XDG_DATA_HOME", root.getChildFile("home").getFullPathName().toRawUTF8(), 1);
        ::setenv("XDG_DATA_DIRS", root.getChildFile("dirs").getFullPathName().toRawUTF8(), 1);
    }
    void TearDown() override { root.deleteRecursively(); }

    // A translations file whose drawings are plain squares, so each rule shows in one pixel.
    void installSquares() const
    {
        // Gives one drawing entry: a 50 by 50 square with its top left corner at x, y and one fill
        // per theme. The extra text goes between the fills and the points and must bring its own
        // trailing comma. A square at 100, 0 covers 100 to 150 across, so the tests sample its
        // middle at 125, 25.
        const auto square = [](int x, int y, unsigned light, unsigned dark, const char* extra = "") {
            return juce::String::formatted(
                       R"({"default": {"fill": ["f", %u]}, "dark": {"fill": ["f", %u]}, %s
                          "sk_pts": [[%d, %d], [%d, %d], [%d, %d], [%d, %d]], "sk_verbs": [0, 1, 1, 1, 5]})",
                       light, dark, extra, x, y, x + 50, y, x + 50, y + 50, x, y + 50)
                .toStdString();
        };
        // Every key gets its own pair of colours, so a sampled pixel tells both which key was read
        // and which theme was used. The labels start at y 100, clear of the backgrounds, and are
        // sampled at 25, 125.
        const std::string file =
            R"({"bg": [)" + square(0, 0, 0xFFFF0000u, 0xFF800000u) + ", "
            + square(100, 0, 0xFF00FF00u, 0xFF008000u, R"("hideIfParametersVisible": [3],)") + R"(],
                "bg-adv": [)" + square(0, 0, 0xFFFFFF00u, 0xFF808000u) + R"(],
                "clump-labels": {"fr": [)" + square(0, 100, 0xFF0000FFu, 0xFF000080u) + R"(]},
                "clump-labels-adv": {"fr": [)" + square(0, 100, 0xFF00FFFFu, 0xFF008080u) + "]}}";
        const juce::File file2 = root.getChildFile("home").getChildFile(translationsRelativePath);
        ASSERT_TRUE(file2.getParentDirectory().createDirectory());
        const juce::MemoryBlock data = gzipfixtures::compress(file);
        ASSERT_TRUE(file2.replaceWithData(data.getData(), data.getSize()));
    }

    // Paints the pane through the framework at a scale, as the compositor does.
    static juce::Image paint(KelLayoutComponent& pane, float scale)
    {
        juce::Image image(juce::Image::ARGB, int(pane.getWidth() * scale), int(pane.getHeight() * scale), true,
                          juce::SoftwareImageType());
        juce::Graphics g(image);
        // The scale goes into the graphics context and not into the pane's size, so the pane has
        // to take it from the context it is given.
        g.addTransform(juce::AffineTransform::scale(scale));
        pane.paint(g);
        return image;
    }

    // The write access lives until this function returns, so each change is finished before the
    // test goes on to paint.
    static void update(KelLayoutComponent& pane, const std::function<void(KelLayoutComponent::Data&)>& change)
    {
        auto access = pane.dataMover.write();
        change(*access);
    }
};

TEST_F(LayoutPaneTest, BasicPaneAtScaleTwoLightAndDark)
{
    for (int theme : {0, 1})
    {
        KelLayoutComponent pane(0, theme, false);
        pane.setSize(552, 404);
        juce::Image image = paint(pane, 2.0f);
        EXPECT_EQ(pane.imageSize(), juce::Point<int>(1104, 808));
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
        // The line stride is passed along because a row of the image may take more bytes than its
        // visible pixels.
        EXPECT_MATCHES_GOLDEN(theme == 1 ? "pane-basic-dark" : "pane-basic-light", pixels.data, pixels.width,
                              pixels.height, size_t(pixels.lineStride), mrvtest::PixelOrder::BGRA, tolerance);
    }
}

TEST_F(LayoutPaneTest, AdvancedPaneLight)
{
    KelLayoutComponent pane(0, 0, true);
    pane.setSize(170, 404);
    juce::Image image = paint(pane, 1.0f);
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    EXPECT_MATCHES_GOLDEN("pane-advanced-light", pixels.data, pixels.width, pixels.height, size_t(pixels.lineStride),
                          mrvtest::PixelOrder::BGRA, tolerance);
}

TEST_F(LayoutPaneTest, ImageFollowsSizeAndScaleAndAZeroSizedPaneHoldsNone)
{
    KelLayoutComponent pane(0, 0, false);
    pane.setSize(552, 404);
    paint(pane, 1.0f);
    EXPECT_EQ(pane.imageSize(), juce::Point<int>(552, 404));
    paint(pane, 1.5f);
    // 552 x 1.5 = 828 and 404 x 1.5 = 606: the kept image follows the scale even though the pane's
    // size is unchanged.
    EXPECT_EQ(pane.imageSize(), juce::Point<int>(828, 606));
    pane.setSize(170, 404);
    paint(pane, 1.5f);
    EXPECT_EQ(pane.imageSize(), juce::Point<int>(255, 606));
    pane.setSize(0, 404);
    // The paint helper would make an image of zero width here, so the pane is painted into a small
    // valid one instead.
    juce::Image image(juce::Image::ARGB, 4, 4, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    pane.paint(g);
    // The pane is still 404 high, yet both sides must read zero: one empty side means no image at
    // all.
    EXPECT_EQ(pane.imageSize(), juce::Point<int>(0, 0));
}

// The editor draws the panes through JUCE's OpenGL renderer, which keeps each
// image it has drawn as a texture until the image says its pixels changed: a
// repainted pane that did not say so showed its old language on screen.
TEST_F(LayoutPaneTest, EveryPaintTellsTheImagesWatchersItsPixelsChanged)
{
    struct ChangeCounter : juce::ImagePixelData::Listener
    {
        void imageDataChanged(juce::ImagePixelData*) override { ++changes; }
        void imageDataBeingDeleted(juce::ImagePixelData*) override {}
        int changes = 0;
    };
    KelLayoutComponent pane(0, 0, false);
    pane.setSize(552, 404);
    paint(pane, 1.0f);
    ChangeCounter counter;
    // The counter watches this one pixel object, so the test also needs the pane to reuse it while
    // size and scale stay the same. Holding the pointer keeps the object alive until the listener
    // is removed.
    juce::ImagePixelData::Ptr pixels = pane.image().getPixelData();
    ASSERT_NE(pixels, nullptr);
    pixels->listeners.add(&counter);
    for (int language : {2, 7})
    {
        // Read anew for each language, so that every repaint must send a notice of its own.
        const int before = counter.changes;
        update(pane, [&](KelLayoutComponent::Data& d) { d.language = language; });
        paint(pane, 1.0f);
        EXPECT_GT(counter.changes, before) << "language " << language;
    }
    // The counter is destroyed before the pane, whose image would otherwise still hold a pointer
    // to it.
    pixels->listeners.remove(&counter);
}

TEST_F(LayoutPaneTest, LanguageThemeAndHiddenSetReachTheNextPaint)
{
    // Installed before the pane exists, so the file is in place whenever the pane first looks for
    // it.
    installSquares();
    KelLayoutComponent pane(4, 0, false); // French: merges the file on the first paint
    pane.setSize(552, 404);

    juce::Image image = paint(pane, 1.0f);
    EXPECT_EQ(image.getPixelAt(25, 25), juce::Colour(0xFFFF0000)); // background
    EXPECT_EQ(image.getPixelAt(25, 125), juce::Colour(0xFF0000FF)); // French group label
    EXPECT_EQ(image.getPixelAt(125, 25).getAlpha(), 0);             // shown only while 3 is hidden

    // Only the language: English has no such label, the background stays.
    update(pane, [](auto& d) { d.language = 0; });
    image = paint(pane, 1.0f);
    EXPECT_EQ(image.getPixelAt(25, 25), juce::Colour(0xFFFF0000));
    // The helper returns a fresh image each time, so a label showing here could only come from
    // pixels the pane had kept from the French paint.
    EXPECT_EQ(image.getPixelAt(25, 125).getAlpha(), 0);

    // Theme and hidden set published before one paint are drawn together.
    update(pane, [](auto& d) { d.language = 4; });
    update(pane, [](auto& d) { d.theme = 1; });
    // Each of the three updates sets one field, and the paint must show them all: a later write
    // may not undo an earlier one.
    update(pane, [](auto& d) { d.hiddenParameters = {3, 9}; });
    image = paint(pane, 1.0f);
    EXPECT_EQ(image.getPixelAt(25, 25), juce::Colour(0xFF800000));
    EXPECT_EQ(image.getPixelAt(25, 125), juce::Colour(0xFF000080));
    // Parameter 3 is in the hidden set, so the second square appears, in its dark fill.
    EXPECT_EQ(image.getPixelAt(125, 25), juce::Colour(0xFF008000));

    update(pane, [](auto& d) { d.hiddenParameters.clear(); });
    image = paint(pane, 1.0f);
    EXPECT_EQ(image.getPixelAt(125, 25).getAlpha(), 0);
}

TEST_F(LayoutPaneTest, AdvancedPaneReadsItsOwnKeys)
{
    installSquares();
    KelLayoutComponent pane(4, 0, true);
    pane.setSize(170, 404);
    const juce::Image image = paint(pane, 1.0f);
    // Yellow comes from the advanced background key; red here would mean the basic key was read.
    EXPECT_EQ(image.getPixelAt(25, 25), juce::Colour(0xFFFFFF00));
    EXPECT_EQ(image.getPixelAt(25, 125), juce::Colour(0xFF00FFFF));
}

TEST_F(LayoutPaneTest, EnglishFirstPaintDoesNotMergeTranslations)
{
    // Without a file to merge, the comparison below would hold whatever the pane did.
    installSquares();
    auto document = KeDrawingJSON::getInstance();
    // Taken before the pane is built, so a merge in its constructor would show as well as one in
    // the paint.
    const auto before = document->document();
    KelLayoutComponent pane(0, 1, false);
    pane.setSize(552, 404);
    paint(pane, 1.0f);
    EXPECT_EQ(document->document(), before);
}

TEST_F(LayoutPaneTest, TakesNoInput)
{
    KelLayoutComponent pane(0, 0, false);
    // Both start as true, so the test passes only if the query really reports false for each.
    bool self = true, children = true;
    pane.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    EXPECT_FALSE(pane.getWantsKeyboardFocus());
}
} // namespace
