#pragma once
// The preset GUI's tests' base: JUCE's GUI runtime and the look and feel,
// made before and gone after everything else of the fixture, and the preset
// files with a store over them (PresetFilesFixture).
// Message thread (the test's own thread).

#include "PresetStoreFixture.h"

#include <KelLookAndFeel.h>
#include <MessageLoop.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace presettest
{
struct PresetGuiRuntime
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const std::shared_ptr<KelLookAndFeelWrapper> lookAndFeel = KelLookAndFeelWrapper::getInstance();
};

// The runtime is the first base, so it outlives the store and its files.
class PresetGuiFixture : protected PresetGuiRuntime, public PresetFilesFixture
{
protected:
    using PresetFilesFixture::PresetFilesFixture;

    // Runs the message loop until every change the GUI handed the store has
    // told its result (the store makes them on its own thread).
    void settle()
    {
        ASSERT_TRUE(mrvtest::dispatchUntil([this] { return !store->changesPending(); }));
    }
};
} // namespace presettest
