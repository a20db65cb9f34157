// Pictures of the whole browser in the light and dark palettes: a user
// section open with the current preset selected, the default preset's star
// in an open factory section, closed sections, and a drag's drop line. Every
// layer is painted at its place as the compositor would lay it, the PNGs are
// written for a person to look at (MRV_PICTURE_DIR), and the marks are
// checked by their pixels.
#include "GoldenImage.h"
#include "KelPresetView.h"
#include "PresetBrowserFixture.h"
#include "PresetBrowserPicture.h"
#include "PresetPaletteIds.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <cstdlib>

using namespace presetbrowsertest;

namespace
{
uint32_t channelsOf(uint32_t argb, float factor)
{
    const auto c = [&](int shift) { return uint32_t(float(argb >> shift & 0xFF) * factor) << shift; };
    return 0xFF000000u | c(16) | c(8) | c(0);
}
} // namespace

class PresetBrowserPictures : public PresetBrowserFixture, public ::testing::WithParamInterface<int>
{
protected:
    ~PresetBrowserPictures() override { lookAndFeel->mLookAndFeel.setTheme(0); }

    int theme() const { return GetParam(); }
    std::string themeName() const { return theme() == 1 ? "dark" : "light"; }
    uint32_t backdrop() const { return theme() == 1 ? 0xFF23262Bu : 0xFFECEAE6u; }
    uint32_t palette(int id) const { return lookAndFeel->mLookAndFeel.palette().colourFor(id); }

    // Panel position of a row's top-left corner.
    static juce::Point<int> placeOf(KelPresetView& view, const KelPresetElement& row)
    {
        return view.getLocalPoint(&row, juce::Point<int>());
    }
};

TEST_P(PresetBrowserPictures, OpenAndClosedSectionsSelectionAndStar)
{
    lookAndFeel->mLookAndFeel.setTheme(theme());
    start();
    auto view = std::make_unique<KelPresetView>(store);
    view->setBounds(0, 0, 490, 352);
    store->loadPresetById("u-2"); // opens "User"; "Factory A" stays open from the reload
    view->rebuildList(false);

    const auto& headers = view->list()->headers();
    ASSERT_EQ(headers.size(), 4u);
    ASSERT_TRUE(headers[0]->isSectionOpen());
    ASSERT_FALSE(headers[1]->isSectionOpen());
    ASSERT_TRUE(headers[2]->isSectionOpen());
    ASSERT_FALSE(headers[3]->isSectionOpen());

    const Picture p = paintView(*view, backdrop());
    save(p, "preset-browser-" + themeName());

    // The current preset's row: its fill, and the darker bar on its left.
    const KelPresetElement& u2 = *headers[0]->rows()[1];
    const auto at = placeOf(*view, u2);
    const uint32_t selection = palette(presetpalette::kSelection);
    EXPECT_EQ(p.at(at.x + 1, at.y + u2.getHeight() / 2), channelsOf(selection, 0.8333333f));
    // The fill (translucent over the panel) spans the row; the next row has none.
    const KelPresetElement& u3 = *headers[0]->rows()[2];
    EXPECT_EQ(p.at(at.x + u2.getWidth() - 12, at.y + 1), p.at(at.x + 12, at.y + 1));
    EXPECT_NE(p.at(at.x + u2.getWidth() - 12, at.y + 1), p.at(at.x + u2.getWidth() - 12, u3.getY() + at.y - u2.getY() + 1));

    // The default preset's star, and none beside the preset before it.
    const auto f1 = placeOf(*view, *headers[2]->rows()[0]), f2 = placeOf(*view, *headers[2]->rows()[1]);
    EXPECT_GT(marksIn(p, f2.x + 4, f2.y + 2, f2.x + 27, f2.y + 16), 20);
    EXPECT_EQ(marksIn(p, f1.x + 4, f1.y + 2, f1.x + 27, f1.y + 16), 0);

    // A closed section is its strip alone: the next header starts 21 pixels below it.
    EXPECT_EQ(headers[2]->getY() - headers[1]->getY(), 21);

    // Separators: the panel colour taken 20 % towards black in the light
    // palette and towards white in the dark one, under every section but the last.
    const uint32_t panel = palette(presetpalette::kPanel);
    const auto shade = [&](int shift) {
        const float c = float(panel >> shift & 0xFF);
        return uint32_t(theme() == 1 ? 255.0f - (255.0f - c) * 0.8f : c * 0.8f) << shift;
    };
    const uint32_t separator = 0xFF000000u | shade(16) | shade(8) | shade(0);
    const auto bottomOf = [&](const KelHeaderElement& h) { return view->getLocalPoint(&h, juce::Point<int>(300, h.getHeight() - 1)); };
    EXPECT_EQ(p.at(bottomOf(*headers[1]).x, bottomOf(*headers[1]).y), separator);
    EXPECT_EQ(p.at(300, view->getLocalPoint(headers[0].get(), juce::Point<int>(0, 20)).y), separator) << "the line under an open strip";
    EXPECT_NE(p.at(bottomOf(*headers[3]).x, bottomOf(*headers[3]).y), separator) << "no separator under the last section";
}

TEST_P(PresetBrowserPictures, DropLineWhileDragging)
{
    lookAndFeel->mLookAndFeel.setTheme(theme());
    start();
    auto view = std::make_unique<KelPresetView>(store);
    view->setBounds(0, 0, 490, 352);
    store->loadPresetById("u-1");
    view->rebuildList(false);

    KelHeaderElement& user = *view->list()->headers()[0];
    KelPresetElement& first = *user.rows()[0];
    first.mouseDown(rowEvent(first, 0, left(), false));
    first.mouseDrag(rowEvent(first, float(user.rows()[1]->getY() - first.getY()), left(), true));
    ASSERT_TRUE(user.dragOverlay().mPainter->mShowLine.load());

    const Picture p = paintView(*view, backdrop());
    save(p, "preset-browser-drag-" + themeName());

    const auto line = placeOf(*view, *user.rows()[2]);
    EXPECT_EQ(p.at(line.x + 200, line.y), palette(presetpalette::kAccent) | 0xFF000000u);
    first.mouseUp(rowEvent(first, 0, juce::ModifierKeys(), true));
}

TEST_P(PresetBrowserPictures, SwitchingPalettesDrawsAsAPanelBuiltInTheNewOne)
{
    start();
    const auto build = [&] {
        auto view = std::make_unique<KelPresetView>(store);
        view->setBounds(0, 0, 490, 352);
        return view;
    };
    lookAndFeel->mLookAndFeel.setTheme(theme());
    const Picture fresh = paintView(*build(), backdrop());

    lookAndFeel->mLookAndFeel.setTheme(1 - theme());
    auto view = build();
    lookAndFeel->mLookAndFeel.setTheme(theme());
    view->lookAndFeelChanged();
    const Picture switched = paintView(*view, backdrop());
    EXPECT_TRUE(switched.pixels == fresh.pixels) << "glyphs, titles and rows take the new palette's colours";
}

INSTANTIATE_TEST_SUITE_P(Themes, PresetBrowserPictures, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "Dark" : "Light"; });
