// Painters read colours on the render thread while the message thread
// switches the theme and controls restyle: every read is one whole colour.
#include "KelComponent.h"
#include "KelLookAndFeel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
TEST(PaletteThreads, ReadersSeeWholeColoursWhileThemesAndOverridesChange)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto wrapper = KelLookAndFeelWrapper::getInstance();
    juce::KelComponent component;
    KelSkiaComponent::Scaffold& scaffold = *component.scaffold;
    const int menuBackground = juce::PopupMenu::backgroundColourId;

    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    std::thread painter([&] {
        while (!stop.load())
        {
            const uint32_t background = scaffold.findColour(menuBackground);
            if (background != 0xfff2f2f2u && background != 0xff2a2a2au)
                ++badReads;
            const uint32_t own = scaffold.findColour(ownColourId(40));
            if (own != 0u && own != 0xff000040u && own != 0xff000041u)
                ++badReads;
        }
    });
    std::thread restyler([&] {
        for (int i = 0; i < 2000; ++i)
        {
            scaffold.setColour(ownColourId(40), 0xff000040u + uint32_t(i & 1));
            scaffold.setColour(ownColourId(100 + i % 50), 0xff000000u); // grows the table now and then
        }
    });
    for (int i = 0; i < 2000; ++i)
        wrapper->mLookAndFeel.setTheme(i & 1);
    restyler.join();
    stop = true;
    painter.join();
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(scaffold.colours.overrides()->size(), 51u);
}
} // namespace
