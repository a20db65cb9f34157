#pragma once
// The product's identity, its installed files, the editor's fixed layout, the
// display elements and the channel-layout table. Defined once, read-only.

#include "ParameterSpec.h"
#include "ProductRelease.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// ---- Identity ----
// The version, the page address and the slug come from ProductRelease.h.
inline constexpr const char* productName = "Plinthwave";
inline constexpr const char* productNumber = "0417";
inline constexpr const char* pluginCode = "PW3X";
inline constexpr const char* makerName = "Mervane";
// The preset the store reports as current when the saved state names none.
inline constexpr const char* defaultPresetId = "6b0e7c1a-3f52-4d8e-9a47-2c5d81f0b934";

// Longest first; the first is the plug-in's display name.
inline constexpr std::array<const char*, 9> alternateDisplayNames{
    "Mrv Plinthwave 3", "Plinthwave 3", "Plinthwave 3", "Plinthwv 3", "Plnthw 3", "PW 3", "PW3", "PW", "P"};

// Clipboard texts containing one of these are offered as preset URLs.
inline constexpr std::array<const char*, 1> acceptedUrlSlugs{productSlug};

// The same constants under the names the processor and the editor use.
inline const std::string kProductVersion = productVersion;
inline const std::string kPluginCode = pluginCode;
inline const std::string kLegacyProductKey = productNumber;
inline const std::string kProductUUID = defaultPresetId;
inline constexpr const auto& kAlternateDisplayNames = alternateDisplayNames;
inline constexpr const auto& presetUrlMarkers = acceptedUrlSlugs;

struct ProductConstants
{
    const char* name;
    const char* version;
    const char* slug;
    const char* number;
    const char* pageUrl;
    const char* manualUrl;
    const char* presetUuid;
};
inline constexpr ProductConstants productConstants{productName,    productVersion, productSlug,    productNumber,
                                                   productPageUrl, manualUrl,      defaultPresetId};

// ---- Installed files ----
// Shared support files, looked up under the XDG data folders (findSharedDataFile);
// the translations are in ProductRelease.h.
inline constexpr const char* textFontRelativePath = "Mervane/.assets/.textv.1";
inline constexpr const char* textItalicFontRelativePath = "Mervane/.assets/.textvi.1";
inline constexpr const char* text2FontRelativePath = "Mervane/.assets/.text2v.1";
// The user preset file, relative to the user's music folder.
inline constexpr const char* userPresetsRelativePath = "Mervane/MrvUserPresets.json";
// The factory preset file, relative to the root of each plug-in bundle.
inline constexpr const char* factoryPresetsRelativePath = "Contents/Resources/KePresets.json";

// The first of $XDG_DATA_HOME (default ~/.local/share) and each folder of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share) that holds the file
// at relativePath; empty when none does.
std::string findSharedDataFile(const std::string& relativePath);

// ---- Languages ----
// Language index: 0 en, 1 ko, 2 ja, 3 pt, 4 fr, 5 it, 6 es, 7 ar, 8 zh-Hans,
// 9 zh-Hant, 10 zxx, 11 he, 12 none. Any other index gives the empty code.
const char* languageCode(int language);
// Arabic and Hebrew: their labels read from the right, so the controls whose
// label sits beside a switch are mirrored.
constexpr bool languageRunsRightToLeft(int language) { return language == 7 || language == 11; }
inline constexpr std::array<int32_t, 10> languageMenuOrder{0, 6, 3, 4, 5, 7, 1, 2, 8, 9};
inline constexpr std::array<int32_t, 13> languageMatchOrder{0, 6, 3, 4, 5, 1, 2, 7, 11, 8, 9, 10, 12};
inline constexpr const auto& availableLanguages = languageMenuOrder;

// ---- Display elements ----
struct DisplayElementSpec
{
    int32_t id = 0;
    int32_t overlayParameter = 0; // the parameter whose control the element lies over
    bool overlaysControl = false;
    const char* name = nullptr;
    const char* compactName = nullptr;
    const char* auxText = "";
    float x = 0, y = 0, width = 0, height = 0;
    bool meterLayer = false;
    ColourSpec colour1;
    ColourSpec colour2;
    bool inAdvancedPane = false;
    int32_t paneKind = 0;
    const char* auxText2 = "";
    std::vector<int32_t> sketchControlParameters;
    int32_t auxIndex = -1;
    std::map<std::string, int32_t> auxMap;
    int32_t bindingParameter = 0; // the parameter the element stands for in focus traversal
    bool hasBinding = true;

    RectSpec bounds() const { return {x, y, width, height}; }
};

extern const std::map<int32_t, DisplayElementSpec> displayElementSpecs;
inline const auto& displayDescriptors = displayElementSpecs;
using DisplayDescriptor = DisplayElementSpec;

// Throws std::out_of_range "map::at:  key not found" for an unknown id.
const DisplayElementSpec& getDisplayElement(int id);

// ---- Editor layout (editor pixels at scale 1; the editor is 722 x 404) ----
inline constexpr float editorWidth = 722, editorHeight = 404;
inline constexpr RectSpec mainAreaBounds{0, 0, 490, 352};
inline constexpr RectSpec advancedPaneBounds{552, 0, 170, 404};
inline constexpr RectSpec sidebarBounds{490, 0, 62, 404};
inline constexpr RectSpec mainPaneBounds{0, 0, 490, 352};
inline constexpr RectSpec mainToolbarBounds{0, 352, 490, 30};
inline constexpr RectSpec bannerToolbarBounds{0, 382, 490, 22};
inline constexpr RectSpec cornerBounds{660, 382, 62, 22};
inline constexpr RectSpec bottomEdge{0, 404, 0, 0};

struct HudButtonSpec
{
    float value = 0;
    int32_t auxInt = 0;
    const char* label = nullptr;
};

// One row of text buttons that sets a parameter.
struct HudControlSpec
{
    uint8_t flag = 0;
    int32_t parameterIndex = 0;
    RectSpec bounds;
    std::vector<HudButtonSpec> buttons;
};
using HudRowSpec = HudControlSpec;

struct HudLayout
{
    RectSpec bounds;
    std::vector<HudControlSpec> rows;
};
extern const HudLayout hudLayout;

struct TaskButtonSpec
{
    int32_t id = 0;
    RectSpec bounds;
    int32_t glyphSize = 0;
    int32_t toolbar = 0; // 0 sidebar column, 1 main toolbar, 2 banner toolbar
};
extern const std::map<int32_t, TaskButtonSpec> taskButtonLayout;

// ---- Channel layouts ----
// Layout code -> number of channels; -1 stands for no layout.
extern const std::map<int32_t, int32_t> channelCountByLayout;
inline const auto& layoutChannelCounts = channelCountByLayout;

// Throws std::out_of_range "map::at:  key not found" for a code not in the table.
int32_t channelCountForLayout(int32_t layoutCode);
