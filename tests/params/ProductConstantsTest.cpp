/*
 * Checks the product's constants against fixed values and against each other. Version, page
 * address and paths are rebuilt from their parts, display elements and buttons are compared with
 * the parameter table, and the panes are followed edge by edge across the editor. Lookups for
 * languages, display elements and channel counts are also tried just beyond their last entry. The
 * final test builds a temporary folder tree and points the XDG variables at it to check the search
 * order for shared files.
 */
#include "ParameterIndex.h"
#include "ParameterTable.h"
#include "ProductConstants.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace
{
// Touching edges count as inside, so a rectangle contains itself, and a button may end exactly
// where its toolbar ends.
bool contains(const RectSpec& outer, const RectSpec& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}
} // namespace

TEST(ProductConstants, Identity)
{
    EXPECT_STREQ(productName, "Plinthwave");
    EXPECT_STREQ(productNumber, "0417");
    EXPECT_STREQ(pluginCode, "PW3X");
    EXPECT_EQ(kPluginCode, pluginCode);
    EXPECT_EQ(kLegacyProductKey, productNumber);
    EXPECT_EQ(kProductVersion, productVersion);
    // regex_match has to cover the whole string, so upper-case digits, braces or surrounding
    // spaces fail.
    EXPECT_TRUE(std::regex_match(kProductUUID, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    // Stops the test on a wrong size, since front() and back() below need a list that is not
    // empty.
    ASSERT_EQ(alternateDisplayNames.size(), 9u);
    EXPECT_STREQ(alternateDisplayNames.front(), "Mrv Plinthwave 3");
    // Starts at 1 because each name is measured against the one before it; equal lengths are
    // allowed.
    for (size_t k = 1; k < alternateDisplayNames.size(); ++k)
        EXPECT_LE(std::strlen(alternateDisplayNames[k]), std::strlen(alternateDisplayNames[k - 1])) << "longest first: " << k;
    EXPECT_EQ(std::strlen(alternateDisplayNames.back()), 1u);
}

// The names built from the version and the page address agree with them.
TEST(ProductConstants, VersionAndAddressNamesAgree)
{
    const std::string version = productVersion;
    EXPECT_EQ(version, std::to_string(productVersionMajor) + "." + std::to_string(productVersionMinor) + "." +
                           std::to_string(productVersionPatch));
    // The major number may not start with 0, while minor and patch may be 0: 3.0.0 passes and
    // 0.9.1 does not.
    EXPECT_TRUE(std::regex_match(version, std::regex("[1-9][0-9]*\\.[0-9]+\\.[0-9]+"))) << version;

    const std::string page = productPageUrl;
    EXPECT_TRUE(std::regex_match(page, std::regex("https://[a-z0-9.-]+(/[a-z0-9-]+)+"))) << page;
    // Whatever follows the last slash of the page address must be the slug.
    EXPECT_EQ(page.substr(page.rfind('/') + 1), productSlug);
    ASSERT_EQ(presetUrlMarkers.size(), 1u);
    EXPECT_STREQ(presetUrlMarkers[0], productSlug);
    // The manual's address carries major and minor alone, so a new patch number leaves it
    // unchanged. The translations path below holds the full version and changes with every patch.
    EXPECT_EQ(std::string(manualUrl),
              page + "/manual/" + std::to_string(productVersionMajor) + "." + std::to_string(productVersionMinor));
    EXPECT_EQ(std::string(translationsRelativePath),
              std::string(makerName) + "/v" + version + "/" + productNumber + "_i18n.gz");
}

TEST(ProductConstants, Languages)
{
    EXPECT_EQ(availableLanguages, (std::array<int32_t, 10>{0, 6, 3, 4, 5, 7, 1, 2, 8, 9}));
    // Holds every id from 0 to 12 once, the ten available languages and also 10, 11 and 12. The
    // order is part of the comparison.
    EXPECT_EQ(languageMatchOrder, (std::array<int32_t, 13>{0, 6, 3, 4, 5, 1, 2, 7, 11, 8, 9, 10, 12}));
    EXPECT_STREQ(languageCode(0), "en");
    EXPECT_STREQ(languageCode(8), "zh-Hans");
    EXPECT_STREQ(languageCode(12), "none");
    // Ids on either side of 0 to 12 give an empty string instead of an exception.
    EXPECT_STREQ(languageCode(13), "");
    EXPECT_STREQ(languageCode(-1), "");
}

TEST(ProductConstants, DisplayElements)
{
    ASSERT_EQ(displayElementSpecs.size(), 6u);
    for (int id = 0; id < 6; ++id)
        EXPECT_EQ(getDisplayElement(id).id, id);
    // EXPECT_THROW would check just the type; catching by hand lets the message be compared too,
    // including its two spaces after "at:". FAIL ends the test if nothing is thrown.
    try
    {
        getDisplayElement(6);
        FAIL();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "map::at:  key not found");
    }
    // The indicators and the meter lie exactly over the sliders they show, in their colours.
    for (int id = 0; id < 4; ++id)
    {
        const DisplayElementSpec& e = getDisplayElement(id);
        const ParameterSpec& p = parameterTable[size_t(e.overlayParameter)];
        EXPECT_TRUE(e.overlaysControl);
        EXPECT_EQ(e.bounds(), p.bounds) << id;
        EXPECT_EQ(e.colour1, p.accentColour) << id;
        EXPECT_EQ(e.colour2, p.accentColourLight) << id;
        EXPECT_EQ(e.bindingParameter, e.overlayParameter);
    }
    EXPECT_TRUE(getDisplayElement(3).meterLayer);
    EXPECT_FALSE(getDisplayElement(2).meterLayer);
    EXPECT_STREQ(getDisplayElement(5).name, "Impulse Response");
    EXPECT_EQ(getDisplayElement(5).bindingParameter, ParameterIndex::linearPhase);
    EXPECT_EQ(getDisplayElement(5).auxIndex, 0);
    EXPECT_TRUE(getDisplayElement(5).inAdvancedPane);
    EXPECT_EQ(getDisplayElement(4).bounds(), (RectSpec{494, 64, 54, 54}));
}

TEST(ProductConstants, LayoutAndHud)
{
    ASSERT_EQ(hudLayout.rows.size(), 1u);
    const HudControlSpec& hud = hudLayout.rows[0];
    EXPECT_EQ(hud.parameterIndex, ParameterIndex::processingMode);
    EXPECT_TRUE(contains(sidebarBounds, hud.bounds));
    EXPECT_EQ(hud.bounds, (RectSpec{498, 130, 46, 26}));
    ASSERT_EQ(hud.buttons.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
    {
        // Button k must set value k and carry the table's text for that value, so reordering or
        // renaming the choices in the table has to be followed in the layout.
        EXPECT_EQ(hud.buttons[k].value, float(k));
        EXPECT_STREQ(hud.buttons[k].label, parameterTable[ParameterIndex::processingMode].valueTexts[k]);
    }
    EXPECT_EQ(taskButtonLayout.size(), 19u);
    // Task button ids have gaps: 1 is not in use, so the layout is looked up by id and not by
    // position.
    EXPECT_EQ(taskButtonLayout.count(1), 0u);
    EXPECT_EQ(taskButtonLayout.at(7).bounds, (RectSpec{85, 352, 316, 30}));
    EXPECT_EQ(mainPaneBounds, mainAreaBounds);
}


// The main area, the sidebar and the advanced pane sit side by side across the
// editor; the two toolbars stack under the main area down to the bottom edge;
// every task button lies in the column or toolbar it is listed under.
TEST(ProductConstants, PanesTileTheEditor)
{
    // Every pane starts where its left neighbour ends, and the last one ends at editorWidth. The
    // three widths therefore add up to the editor's width without gap or overlap.
    EXPECT_EQ(mainAreaBounds.x, 0);
    EXPECT_EQ(sidebarBounds.x, mainAreaBounds.x + mainAreaBounds.width);
    EXPECT_EQ(advancedPaneBounds.x, sidebarBounds.x + sidebarBounds.width);
    EXPECT_EQ(advancedPaneBounds.x + advancedPaneBounds.width, editorWidth);
    EXPECT_EQ(sidebarBounds.height, editorHeight);
    EXPECT_EQ(advancedPaneBounds.height, editorHeight);

    EXPECT_EQ(mainToolbarBounds.y, mainAreaBounds.y + mainAreaBounds.height);
    EXPECT_EQ(bannerToolbarBounds.y, mainToolbarBounds.y + mainToolbarBounds.height);
    EXPECT_EQ(bannerToolbarBounds.y + bannerToolbarBounds.height, editorHeight);
    EXPECT_EQ(bottomEdge.y, editorHeight);
    for (const RectSpec& bar : {mainToolbarBounds, bannerToolbarBounds})
        EXPECT_EQ(bar.width, mainAreaBounds.width);

    // The order gives button.toolbar its meaning: 0 is the sidebar, 1 the main toolbar and 2 the
    // banner toolbar.
    const RectSpec toolbars[] = {sidebarBounds, mainToolbarBounds, bannerToolbarBounds};
    for (const auto& [id, button] : taskButtonLayout)
    {
        EXPECT_EQ(button.id, id);
        // Must be an ASSERT, because the number indexes the array in the next line.
        ASSERT_TRUE(button.toolbar >= 0 && button.toolbar < 3) << id;
        EXPECT_TRUE(contains(toolbars[button.toolbar], button.bounds)) << "task button " << id;
    }
}

TEST(ProductConstants, ChannelCounts)
{
    EXPECT_EQ(channelCountByLayout.size(), 26u);
    EXPECT_EQ(channelCountForLayout(1), 2);
    EXPECT_EQ(channelCountForLayout(24), 16);
    // Layout -1 has a result of its own, -1, and does not throw. Layouts -1 to 24 are 26 values,
    // which matches the size above.
    EXPECT_EQ(channelCountForLayout(-1), -1);
    EXPECT_EQ(channelCountForLayout(0), 1);
    EXPECT_THROW(channelCountForLayout(25), std::out_of_range);
    // Compares addresses: both names must refer to one table, not to two equal copies.
    EXPECT_EQ(&layoutChannelCounts, &channelCountByLayout);
}

TEST(ProductConstants, SharedDataFilesFollowTheXdgSearchOrder)
{
    namespace fs = std::filesystem;
    // The process id keeps test programs that run at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("mrv_xdg_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path translationsFolder = fs::path(translationsRelativePath).parent_path();
    // ofstream creates no folders, so the ones named in the relative path have to exist before the
    // files are written.
    fs::create_directories(root / "home" / translationsFolder);
    fs::create_directories(root / "dirA" / translationsFolder);
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the search runs.
    std::ofstream(root / "dirA" / translationsRelativePath) << "a";
    ::setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", ("relative:" + (root / "dirA").string() + ":" + (root / "dirB").string()).c_str(), 1);
    // The home folder is searched but holds no file yet, so the search has to go on, pass over the
    // relative entry and find the file in dirA. dirB does not exist at all.
    EXPECT_EQ(findSharedDataFile(translationsRelativePath), (root / "dirA" / translationsRelativePath).string());
    std::ofstream(root / "home" / translationsRelativePath) << "h";
    // With a copy in both places, the one under XDG_DATA_HOME wins.
    EXPECT_EQ(findSharedDataFile(translationsRelativePath), (root / "home" / translationsRelativePath).string());
    EXPECT_EQ(findSharedDataFile(textFontRelativePath), "");
    fs::remove_all(root);
}
