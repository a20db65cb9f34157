/*
 * Builds the constant tables for the editor's layout and the channel counts at static
 * initialisation, and answers lookups by element id, layout code, language index or relative path.
 * The make functions fill local maps that become const globals, so later readers need no lock. An
 * unknown element id or layout code throws, while an unknown language or a file that is not found
 * gives an empty text. The file search reads the environment and the disk on every call, so its
 * answer can change while the program runs.
 */
#include "ProductConstants.h"

#include "ParameterIndex.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace
{
using namespace ParameterIndex;

// Dividing by a float keeps the fraction: 255 gives exactly 1 and 84 about 0.329, where an integer
// division would give 0.
constexpr ColourSpec rgb8(int red, int green, int blue) { return {red / 255.0f, green / 255.0f, blue / 255.0f}; }

DisplayElementSpec element(int32_t id, const char* name, const char* compactName, bool overlaysControl,
                           int32_t overlayParameter, RectSpec r, bool meterLayer, ColourSpec colour1,
                           ColourSpec colour2, bool inAdvancedPane, int32_t paneKind, int32_t auxIndex,
                           int32_t bindingParameter)
{
    // Fields without an argument here keep their defaults: both aux texts, the sketch list and the
    // aux map stay empty, and hasBinding stays true.
    DisplayElementSpec e;
    e.id = id;
    e.overlayParameter = overlayParameter;
    e.overlaysControl = overlaysControl;
    e.name = name;
    e.compactName = compactName;
    e.x = r.x;
    e.y = r.y;
    e.width = r.width;
    e.height = r.height;
    e.meterLayer = meterLayer;
    e.colour1 = colour1;
    e.colour2 = colour2;
    e.inAdvancedPane = inAdvancedPane;
    e.paneKind = paneKind;
    e.auxIndex = auxIndex;
    e.bindingParameter = bindingParameter;
    return e;
}

std::map<int32_t, DisplayElementSpec> makeDisplayElements()
{
    const ColourSpec blue = rgb8(31, 107, 180), blueLight = rgb8(44, 133, 218);
    const ColourSpec sky = rgb8(10, 134, 253), skyLight = rgb8(111, 184, 254);
    const ColourSpec grey = rgb8(84, 84, 84), greyLight = rgb8(110, 110, 110);
    const ColourSpec white = rgb8(255, 255, 255), impulse = rgb8(85, 171, 254);
    // Each key repeats the id passed to element(), and the two must stay equal because lookups go
    // by the key.
    std::map<int32_t, DisplayElementSpec> m;
    // The three indicators and the meter lie exactly over the sliders they show.
    m[0] = element(0, "Bass Indicator", "BassIndicator", true, bassGain, {175, 36, 70, 140}, false, blue, blueLight, false, 0, -1, bassGain);
    m[1] = element(1, "Treble Indicator", "TrebleIndicator", true, trebleGain, {245, 36, 70, 140}, false, sky, skyLight, false, 0, -1, trebleGain);
    m[2] = element(2, "Air Indicator", "AirIndicator", true, masterAir, {137, 212, 72, 140}, false, grey, greyLight, false, 0, -1, masterAir);
    m[3] = element(3, "Output Meter", "OutputMeter", true, masterGain, {281, 212, 72, 140}, true, grey, greyLight, false, 0, -1, masterGain);
    // Centred in the sidebar: 494 to 548 leaves 4 pixels on either side within 490 to 552. It
    // overlays no control, so its overlay parameter 0 does not name one.
    m[4] = element(4, "Sidebar", "Sidebar", false, 0, {494, 64, 54, 54}, false, white, white, false, 1, -1, 0);
    // 48 high, not 60: the strip under it keeps a line for the captions of the gain fields below.
    m[5] = element(5, "Impulse Response", "ImpulseResponse", false, 0, {552, 322, 170, 48}, false, impulse, impulse, true, 2, 0, linearPhase);
    return m;
}

HudLayout makeHudLayout()
{
    const RectSpec bounds{498, 130, 46, 26};
    // The single row fills the whole HUD rectangle. The first number of each button is the
    // processingMode value it stands for, so the order of the labels must follow that parameter's
    // values.
    HudControlSpec row{0, processingMode, bounds, {{0, 0, "Stereo"}, {1, 0, "Left Only"}, {2, 0, "Right Only"}, {3, 0, "Mid Only"}, {4, 0, "Side Only"}}};
    return {bounds, {row}};
}

std::map<int32_t, TaskButtonSpec> makeTaskButtons()
{
    // Ids are keys, not positions: there is no id 1, 16 lies between 14 and 15 on screen, and 17
    // lies to the right of 18. Neighbours touch where one's x plus width is the next one's x, as
    // in 5 + 25 = 30, so a changed width means moving those after it.
    const std::initializer_list<TaskButtonSpec> buttons{
        {0, {501, 282, 40, 40}, 26, 0},  {2, {494, 364, 54, 38}, 46, 0}, {3, {490, 0, 62, 62}, 62, 0},
        {4, {5, 352, 25, 30}, 13, 1},    {5, {30, 352, 25, 30}, 13, 1},  {6, {60, 352, 25, 30}, 15, 1},
        {7, {85, 352, 316, 30}, 13, 1},  {8, {401, 352, 25, 30}, 15, 1}, {9, {430, 355, 21, 24}, 15, 1},
        {10, {451, 355, 14, 24}, 15, 1}, {11, {465, 355, 21, 24}, 15, 1}, {12, {86, 382, 19, 22}, 14, 2},
        {13, {105, 382, 19, 22}, 14, 2}, {14, {124, 382, 19, 22}, 14, 2}, {15, {162, 382, 19, 22}, 14, 2},
        {16, {143, 382, 19, 22}, 14, 2}, {17, {462, 382, 24, 22}, 14, 2}, {18, {438, 382, 24, 22}, 14, 2},
        {19, {181, 382, 19, 22}, 14, 2}};
    std::map<int32_t, TaskButtonSpec> m;
    // A repeated id would silently replace the earlier button.
    for (const TaskButtonSpec& b : buttons)
        m[b.id] = b;
    return m;
}

std::string environmentOr(const char* name, const std::string& fallback)
{
    // A variable set to an empty text counts as unset. The value is copied at once because later
    // changes to the environment may invalidate the pointer.
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}
} // namespace

// These globals are initialised in the order written here, but in no fixed order relative to other
// source files, so static initialisers elsewhere must not read them.
const std::map<int32_t, DisplayElementSpec> displayElementSpecs = makeDisplayElements();
const HudLayout hudLayout = makeHudLayout();
const std::map<int32_t, TaskButtonSpec> taskButtonLayout = makeTaskButtons();
// Codes are not counts, and several share one: 3 and 4 both mean 4 channels, so a count cannot be
// turned back into a code.
const std::map<int32_t, int32_t> channelCountByLayout{
    {-1, -1}, {0, 1},   {1, 2},   {2, 3},   {3, 4},   {4, 4},   {5, 5},   {6, 6},   {7, 8},
    {8, 10},  {9, 6},   {10, 7},  {11, 7},  {12, 7},  {13, 9},  {14, 11}, {15, 13}, {16, 8},
    {17, 8},  {18, 10}, {19, 12}, {20, 14}, {21, 13}, {22, 15}, {23, 14}, {24, 16}};

const DisplayElementSpec& getDisplayElement(int id)
{
    // find() with an explicit throw keeps the message fixed, since the text of map::at differs
    // between standard libraries.
    const auto it = displayElementSpecs.find(id);
    if (it == displayElementSpecs.end())
        throw std::out_of_range("map::at:  key not found");
    // The reference stays valid until static destruction, as the map never changes.
    return it->second;
}

int32_t channelCountForLayout(int32_t layoutCode)
{
    const auto it = channelCountByLayout.find(layoutCode);
    if (it == channelCountByLayout.end())
        throw std::out_of_range("map::at:  key not found");
    // Can be -1, for code -1, so check it before using it as a size.
    return it->second;
}

const char* languageCode(int language)
{
    // The position is the language index, so entries must not be reordered. The texts have static
    // storage, so callers may keep the pointer.
    static constexpr const char* codes[] = {"en", "ko", "ja", "pt", "fr", "it", "es", "ar", "zh-Hans", "zh-Hant", "zxx", "he", "none"};
    return language >= 0 && language < int(std::size(codes)) ? codes[language] : "";
}

std::string findSharedDataFile(const std::string& relativePath)
{
    namespace fs = std::filesystem;
    const std::string home = environmentOr("HOME", "");
    // The user's folder comes first and so wins over the system ones. With neither variable set
    // this entry is empty and is skipped below.
    std::vector<std::string> folders{environmentOr("XDG_DATA_HOME", home.empty() ? std::string() : home + "/.local/share")};
    const std::string dirs = environmentOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    for (size_t start = 0; start <= dirs.size();)
    {
        // The last entry has no colon after it; npos is then cut to the text's length, which also
        // makes the next start end the loop.
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        folders.push_back(dirs.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string& folder : folders)
    {
        if (folder.empty() || folder.front() != '/') // relative entries are ignored, as XDG requires
            continue;
        // With an error code, an unreadable or missing folder counts as not found instead of
        // throwing.
        std::error_code error;
        // The path must be relative: joining an absolute one would discard the folder.
        const fs::path candidate = fs::path(folder) / relativePath;
        if (fs::is_regular_file(candidate, error))
            return candidate.string();
    }
    return {};
}
