#include "ParameterTable.h"
#include "ProductConstants.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

TEST(ProductConstants, Identity)
{
    EXPECT_STREQ(productName, "Plinthwave");
    EXPECT_STREQ(productVersion, "3.15.0");
    EXPECT_STREQ(productNumber, "0417");
    EXPECT_STREQ(pluginCode, "PW3X");
    EXPECT_STREQ(productPageUrl, "https://mervane.example/plinth-wv");
    EXPECT_EQ(std::string(manualUrl), std::string(productPageUrl) + "/manual/3.15");
    EXPECT_EQ(kPluginCode, "PW3X");
    EXPECT_EQ(kLegacyProductKey, "0417");
    EXPECT_TRUE(std::regex_match(kProductUUID, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    ASSERT_EQ(alternateDisplayNames.size(), 9u);
    EXPECT_STREQ(alternateDisplayNames.front(), "Mrv Plinthwave 3");
    EXPECT_EQ(std::string(alternateDisplayNames.back()).size(), 1u);
    ASSERT_EQ(presetUrlMarkers.size(), 1u);
    EXPECT_STREQ(presetUrlMarkers[0], "plinth-wv");
}

TEST(ProductConstants, Languages)
{
    EXPECT_EQ(availableLanguages, (std::array<int32_t, 10>{0, 6, 3, 4, 5, 7, 1, 2, 8, 9}));
    EXPECT_EQ(languageMatchOrder, (std::array<int32_t, 13>{0, 6, 3, 4, 5, 1, 2, 7, 11, 8, 9, 10, 12}));
    EXPECT_STREQ(languageCode(0), "en");
    EXPECT_STREQ(languageCode(8), "zh-Hans");
    EXPECT_STREQ(languageCode(12), "none");
    EXPECT_STREQ(languageCode(13), "");
    EXPECT_STREQ(languageCode(-1), "");
}

TEST(ProductConstants, DisplayElements)
{
    ASSERT_EQ(displayElementSpecs.size(), 6u);
    for (int id = 0; id < 6; ++id)
        EXPECT_EQ(getDisplayElement(id).id, id);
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
    EXPECT_EQ(getDisplayElement(5).bindingParameter, 18);
    EXPECT_EQ(getDisplayElement(5).auxIndex, 0);
    EXPECT_TRUE(getDisplayElement(5).inAdvancedPane);
    EXPECT_EQ(getDisplayElement(4).bounds(), (RectSpec{494, 64, 54, 54}));
}

TEST(ProductConstants, LayoutAndHud)
{
    ASSERT_EQ(hudLayout.rows.size(), 1u);
    const HudControlSpec& hud = hudLayout.rows[0];
    EXPECT_EQ(hud.parameterIndex, 16);
    EXPECT_EQ(hud.bounds, (RectSpec{498, 130, 46, 26}));
    ASSERT_EQ(hud.buttons.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
    {
        EXPECT_EQ(hud.buttons[k].value, float(k));
        EXPECT_STREQ(hud.buttons[k].label, parameterTable[16].valueTexts[k]);
    }
    EXPECT_EQ(taskButtonLayout.size(), 19u);
    EXPECT_EQ(taskButtonLayout.count(1), 0u);
    EXPECT_EQ(taskButtonLayout.at(7).bounds, (RectSpec{85, 352, 316, 30}));
    EXPECT_EQ(taskButtonLayout.at(19).toolbar, 2);
    EXPECT_EQ(advancedPaneBounds, (RectSpec{552, 0, 170, 404}));
    EXPECT_EQ(mainPaneBounds, mainAreaBounds);
}

TEST(ProductConstants, ChannelCounts)
{
    EXPECT_EQ(channelCountByLayout.size(), 26u);
    EXPECT_EQ(channelCountForLayout(1), 2);
    EXPECT_EQ(channelCountForLayout(24), 16);
    EXPECT_EQ(channelCountForLayout(-1), -1);
    EXPECT_EQ(channelCountForLayout(0), 1);
    EXPECT_THROW(channelCountForLayout(25), std::out_of_range);
    EXPECT_EQ(&layoutChannelCounts, &channelCountByLayout);
}

TEST(ProductConstants, SharedDataFilesFollowTheXdgSearchOrder)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("mrv_xdg_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home/Mervane/v3.15.0");
    fs::create_directories(root / "dirA/Mervane/v3.15.0");
    std::ofstream(root / "dirA" / translationsRelativePath) << "a";
    ::setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", ("relative:" + (root / "dirA").string() + ":" + (root / "dirB").string()).c_str(), 1);
    EXPECT_EQ(findSharedDataFile(translationsRelativePath), (root / "dirA" / translationsRelativePath).string());
    std::ofstream(root / "home" / translationsRelativePath) << "h";
    EXPECT_EQ(findSharedDataFile(translationsRelativePath), (root / "home" / translationsRelativePath).string());
    EXPECT_EQ(findSharedDataFile(textFontRelativePath), "");
    fs::remove_all(root);
}
