/*
 * Checks the palette in its themes, the lifetime of the shared look and feel, colour overrides on
 * single components, parameter accents and the button font. The wrapper is handed out as a shared
 * pointer: its first holder creates the look and feel and makes it JUCE's default, and when the
 * last one lets go it is removed. A component's Scaffold is such a holder, which is why the
 * lifetime tests follow the wrapper through a weak pointer. Colour lookups on a Scaffold try its
 * own overrides first and then the palette.
 */
#include "KelComponent.h"
#include "KelLookAndFeel.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages); // JUCE's Linux message loop
}

namespace
{
// One expected palette row, with colours as 0xAARRGGBB. Where both values are equal the colour
// does not follow the theme.
struct ThemeColour
{
    int id;
    uint32_t light;
    uint32_t dark;
};

// The whole palette: nine fixed colours, fourteen that follow the theme.
const ThemeColour kPalette[] = {
    {ownColourId(1), 0xff55acff, 0xff55acff},
    {ownColourId(2), 0xff2a70b2, 0xff2a70b2},
    {ownColourId(3), 0xf2ffffff, 0xf2ffffff},
    {ownColourId(4), 0xbfffffff, 0xbfffffff},
    {0x01006502, 0xffffffff, 0xffffffff},
    {0x01000205, 0xff77bcff, 0xff77bcff},
    {0x01000206, 0xffffffff, 0xffffffff},
    {0x01000201, 0xffffffff, 0xffffffff},
    {0x01000202, 0x6642a1c7, 0x6642a1c7},
    {ownColourId(5), 0xd9000000, 0xd9ffffff},
    {ownColourId(6), 0xfff2f2f2, 0xff0d0d0d},
    {ownColourId(11), 0xfff7f7f7, 0xff1a1a1a},
    {ownColourId(7), 0x8c99cdff, 0x8c339cff},
    {ownColourId(8), 0xfff2f2f2, 0xff393939},
    {ownColourId(9), 0xfff2f2f2, 0xff2a2a2a},
    {0x01000600, 0xd9000000, 0xd9ffffff},
    {0x01000800, 0xd9000000, 0xd9ffffff},
    {0x01000900, 0x4c3388ff, 0xa6408fff},
    {0x01000700, 0xfff2f2f2, 0xff2a2a2a},
    {0x01001b00, 0xfff2f2f2, 0xff383838},
    {0x01001c00, 0xd9000000, 0xd9ffffff},
    {0x01000401, 0x26000000, 0x26ffffff},
    {0x01000400, 0xff737373, 0xffa6a6a6},
};

class LookAndFeelTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    // Holding the wrapper keeps the look and feel installed for the whole test.
    std::shared_ptr<KelLookAndFeelWrapper> wrapper = KelLookAndFeelWrapper::getInstance();
    KelLookAndFeel& lookAndFeel = wrapper->mLookAndFeel;
};

// The colours are the table's in both the palette and the framework's colour
// system, for every theme value (only 1 is dark), and come back after a switch.
TEST_F(LookAndFeelTest, EveryThemeGivesThePaletteTableInBothLookups)
{
    // Together with the lookups below, this shows that the palette has no ids beyond the table.
    EXPECT_EQ(lookAndFeel.palette().size(), std::size(kPalette));
    // Goes into and out of the dark theme twice, so values left over from the previous theme would
    // show. 7 is not a known theme and counts as light.
    for (int theme : {2, 1, 0, 1, 2, 7})
    {
        lookAndFeel.setTheme(theme);
        for (const ThemeColour& c : kPalette)
        {
            const uint32_t expected = theme == 1 ? c.dark : c.light;
            SCOPED_TRACE(testing::Message() << "theme " << theme << " id 0x" << std::hex << c.id);
            EXPECT_EQ(lookAndFeel.palette().colourFor(c.id), expected);
            EXPECT_EQ(lookAndFeel.findColour(c.id).getARGB(), expected);
        }
    }
}

TEST_F(LookAndFeelTest, ANewLookAndFeelIsLightAndTheFrameworkDefault)
{
    // The initial value is 2, not 0, although both give the light colours.
    EXPECT_EQ(lookAndFeel.getTheme(), 2);
    EXPECT_EQ(lookAndFeel.mScalePercent.load(), 100);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &lookAndFeel);
    // Framework ids the palette does not name keep the framework's colours.
    juce::LookAndFeel_V4 plain;
    EXPECT_EQ(lookAndFeel.findColour(juce::Slider::thumbColourId), plain.findColour(juce::Slider::thumbColourId));
}

TEST(LookAndFeelLifetime, TheLastHolderRemovesItAndTheNextHolderGetsAFreshLightOne)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::weak_ptr<KelLookAndFeelWrapper> first;
    {
        auto a = KelLookAndFeelWrapper::getInstance();
        auto b = KelLookAndFeelWrapper::getInstance();
        EXPECT_EQ(a, b);
        // Leaves a mark on this instance: if any of its state survived, the later instance would
        // not start at theme 2.
        a->mLookAndFeel.setTheme(1);
        first = a;
        {
            // A component's Scaffold holds it too.
            juce::KelComponent component;
            // From here on the component's Scaffold is the only holder.
            a.reset();
            b.reset();
            EXPECT_FALSE(first.expired());
        }
    }
    EXPECT_TRUE(first.expired());
    // With ours gone, JUCE returns a default look and feel of its own.
    EXPECT_EQ(dynamic_cast<KelLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    auto again = KelLookAndFeelWrapper::getInstance();
    EXPECT_EQ(again->mLookAndFeel.getTheme(), 2);
    EXPECT_EQ(again->mLookAndFeel.palette().colourFor(0x01000700), 0xfff2f2f2u);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &again->mLookAndFeel);
}

TEST(LookAndFeelLifetime, AScaffoldLetGoOnTheRenderThreadReleasesItOnTheMessageThread)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::weak_ptr<KelLookAndFeelWrapper> watch;
    std::shared_ptr<KelSkiaComponent::Scaffold> scaffold;
    {
        juce::KelComponent component;
        // Taken out of the component so that the Scaffold outlives it and becomes the wrapper's
        // last holder.
        scaffold = component.scaffold;
        watch = KelLookAndFeelWrapper::getInstance();
    }
    // The move matters: a copy left in the test would keep the Scaffold alive, and the last
    // release would not happen on the other thread.
    std::thread([held = std::move(scaffold)]() mutable { held.reset(); }).join();
    // The thread has finished, yet the wrapper still exists, because its release waits for the
    // message thread, which has not dispatched anything since.
    EXPECT_FALSE(watch.expired());
    EXPECT_NE(dynamic_cast<KelLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Pumps one message at a time on this thread, sleeping when none is pending. The two-second
    // limit turns a release that never arrives into a failure instead of a hang.
    while (!watch.expired() && std::chrono::steady_clock::now() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(dynamic_cast<KelLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST(Palette, LooksUpOnlyItsOwnIds)
{
    KelPalette palette({{30, 3}, {10, 1}, {20, 2}});
    // The pairs went in unordered and come out sorted by id.
    EXPECT_EQ(palette.pairs(), (KelColourPairs{{10, 1}, {20, 2}, {30, 3}}));
    EXPECT_EQ(palette.colourFor(20), 2u);
    // colourFor answers 0 for an unknown id, which looks the same as transparent black; lookup
    // tells the two apart.
    EXPECT_EQ(palette.colourFor(15), 0u);
    EXPECT_FALSE(palette.lookup(31).has_value());
    EXPECT_FALSE(palette.lookup(0).has_value());
    EXPECT_TRUE(palette.store(30, 33));
    // store only replaces. An unknown id is refused and the pairs stay as they were.
    EXPECT_FALSE(palette.store(25, 99));
    EXPECT_EQ(palette.pairs(), (KelColourPairs{{10, 1}, {20, 2}, {30, 33}}));
    EXPECT_EQ(KelPalette({}).colourFor(10), 0u);
}

TEST_F(LookAndFeelTest, ComponentOverridesHidePaletteColoursForThatComponentOnly)
{
    lookAndFeel.setTheme(0);
    juce::KelComponent first, second;
    KelSkiaComponent::Scaffold& a = *first.scaffold;
    KelSkiaComponent::Scaffold& b = *second.scaffold;
    const int menuBackground = juce::PopupMenu::backgroundColourId;

    EXPECT_EQ(a.findColour(0x7fffffff), 0u);
    // No table exists until a colour is set, and a failed lookup does not create one.
    EXPECT_EQ(a.colours.overrides(), nullptr);

    a.setColour(menuBackground, 0xff123456);
    EXPECT_EQ(a.findColour(menuBackground), 0xff123456u);
    EXPECT_EQ(b.findColour(menuBackground), 0xfff2f2f2u);
    // The override stays while the other component's colour follows the theme.
    lookAndFeel.setTheme(1);
    EXPECT_EQ(a.findColour(menuBackground), 0xff123456u);
    EXPECT_EQ(b.findColour(menuBackground), 0xff2a2a2au);

    // The same colour again keeps the table; a changed one is stored in place.
    const auto table = a.colours.overrides();
    a.setColour(menuBackground, 0xff123456);
    a.setColour(menuBackground, 0xff654321);
    EXPECT_EQ(a.colours.overrides(), table);
    EXPECT_EQ(a.findColour(menuBackground), 0xff654321u);

    // A new id makes a new table one larger with the earlier overrides kept,
    // while a reader of the old table still sees it whole.
    a.setColour(ownColourId(42), 0xff00ff00);
    const auto grown = a.colours.overrides();
    EXPECT_NE(grown, table);
    EXPECT_EQ(grown->size(), table->size() + 1);
    EXPECT_EQ(a.findColour(menuBackground), 0xff654321u);
    EXPECT_EQ(a.findColour(ownColourId(42)), 0xff00ff00u);
    // The old table still holds its value but never gains the new id.
    EXPECT_EQ(table->colourFor(menuBackground), 0xff654321u);
    EXPECT_EQ(b.findColour(ownColourId(42)), 0u);
    lookAndFeel.setTheme(2);
}

TEST_F(LookAndFeelTest, ControlColourIsTheParameterAccentOfTheTheme)
{
    for (int index : {-1, 24, 1000})
    {
        try
        {
            lookAndFeel.accentColourOf(index);
            ADD_FAILURE() << "index " << index << " did not throw";
        }
        catch (const std::out_of_range& e)
        {
            // The message is compared word for word, so another kind of bounds check would fail
            // here even if it threw the same type.
            EXPECT_STREQ(e.what(), "array::at");
        }
    }
    for (int theme : {0, 1})
    {
        lookAndFeel.setTheme(theme);
        EXPECT_EQ(lookAndFeel.accentColourOf(0), juce::Colour(0xffffffff));
        for (int index = 0; index < numParameters; ++index)
        {
            const ColourSpec& rgb =
                theme == 1 ? parameterTable[size_t(index)].accentColour : parameterTable[size_t(index)].accentColourLight;
            const juce::Colour colour = lookAndFeel.accentColourOf(index);
            EXPECT_EQ(colour.getAlpha(), 255);
            // Channels are limited to 0 … 1 before scaling, so 1.2 would give 255 and 0.5 gives
            // round(127.5) = 128.
            EXPECT_EQ(colour.getRed(), juce::roundToInt(juce::jlimit(0.0f, 1.0f, rgb.red) * 255.0f)) << index;
            EXPECT_EQ(colour.getBlue(), juce::roundToInt(juce::jlimit(0.0f, 1.0f, rgb.blue) * 255.0f)) << index;
        }
    }
    lookAndFeel.setTheme(2);
}

TEST_F(LookAndFeelTest, TextButtonFontIsSevenTenthsOfTheButtonHeight)
{
    juce::TextButton button;
    EXPECT_FLOAT_EQ(lookAndFeel.getTextButtonFont(button, 20).getHeight(), 14.0f);
    // Shows that the font is not capped at this height.
    EXPECT_FLOAT_EQ(lookAndFeel.getTextButtonFont(button, 30).getHeight(), 21.0f);
}
} // namespace
