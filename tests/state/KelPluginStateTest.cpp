/*
 * Tests the plug-in state through its XML copy and its typed accessors. Setters write attributes
 * into one XML element, getters read them back, and a restore swaps the whole element and signals
 * mStateChanged. The last test shares one instance between two threads without a lock of its own,
 * so the state has to serialise its users itself.
 */
#include "KelPluginState.h"
#include "ProductConstants.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
TEST(KelPluginState, StartsWithTheFreshInstanceAttributesInOrder)
{
    KelPluginState state;
    const auto copy = state.copyState();
    EXPECT_EQ(copy.getTagName(), "PluginState");
    ASSERT_EQ(copy.getNumAttributes(), 3);
    EXPECT_EQ(copy.getAttributeName(0), "LastPresetRecorded");
    EXPECT_EQ(copy.getAttributeValue(0), "");
    EXPECT_EQ(copy.getAttributeName(1), "InstantiationVersion");
    EXPECT_EQ(copy.getAttributeValue(1), juce::String(productVersion));
    EXPECT_EQ(copy.getAttributeName(2), "ParameterLockStates");
    EXPECT_EQ(state.getParameterLockStates(), ParameterLocks{});
    EXPECT_TRUE(state.getMidiMap().empty());
    // The empty map comes from a missing attribute; setMidiMap is what first writes MidiMap.
    EXPECT_FALSE(copy.hasAttribute("MidiMap"));
}

TEST(KelPluginState, WritesAppendNewAttributesAndKeepThePlaceOfExistingOnes)
{
    KelPluginState state;
    state.setMidiMap({{{midiController, 74}, 13u}});
    state.setAttribute("AdvancedPaneOpen", "1");
    // This attribute already exists. A write that removed it and added it again would move it
    // behind MidiMap and fail the order check below.
    state.setLastPresetRecorded("abc");
    ParameterLocks locks{};
    locks[0] = locks[10] = true;
    state.setParameterLockStates(locks);

    const auto copy = state.copyState();
    const char* names[] = {"LastPresetRecorded", "InstantiationVersion", "ParameterLockStates", "MidiMap",
                           "AdvancedPaneOpen"};
    ASSERT_EQ(copy.getNumAttributes(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(copy.getAttributeName(i), names[i]);
    // An entry is [[kind, number], parameter]; midiController is written as 1.
    EXPECT_EQ(copy.getStringAttribute("MidiMap"), "[[[1,74],13]]");
    EXPECT_EQ(state.getLastPresetRecorded(), "abc");
    EXPECT_EQ(state.getParameterLockStates(), locks);
}

TEST(KelPluginState, RestoreReplacesTheElementEmptiesTheCacheAndSignalsOnce)
{
    struct Listener : KelSignals::Trackable
    {
        KelPluginState* state = nullptr;
        int calls = 0;
        MidiMap seen;
        void changed()
        {
            ++calls;
            // This would deadlock if restore signalled while holding a non-recursive lock, and
            // would return the old map if the cache were emptied only after the signal.
            seen = state->getMidiMap(); // the slot may read the state again
        }
    } listener;
    KelPluginState state;
    listener.state = &state;
    state.mStateChanged.connect(&Listener::changed, &listener);
    // Gives the restore an old map to displace. The listener is already connected, so the count of
    // 1 below also shows that setMidiMap does not raise mStateChanged.
    state.setMidiMap({{{midiController, 1}, 2u}});

    auto restored = std::make_unique<juce::XmlElement>("PluginState");
    restored->setAttribute("MidiMap", "[[[2,60],4]]");
    restored->createNewChildElement("Child");
    state.restore(std::move(restored));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.seen, (MidiMap{{{midiNote, 60}, 4u}}));
    const auto copy = state.copyState();
    EXPECT_EQ(copy.getNumAttributes(), 1);
    EXPECT_EQ(copy.getNumChildElements(), 1);
    EXPECT_EQ(state.getParameterLockStates(), ParameterLocks{}); // absent: all unlocked
    EXPECT_EQ(state.getLastPresetRecorded(), "");

    state.restore(std::make_unique<juce::XmlElement>("PluginState"));
    EXPECT_TRUE(state.getMidiMap().empty());
    EXPECT_EQ(listener.calls, 2);
    // A null element is ignored and raises no signal.
    state.restore(nullptr);
    EXPECT_EQ(listener.calls, 2);
}

// A host restoring on its own thread while the message thread edits the state.
TEST(KelPluginState, RestoreOffTheMessageThreadIsSerialisedWithOtherUsers)
{
    KelPluginState state;
    std::atomic<bool> stop{false};
    std::thread restorer([&] {
        for (int i = 0; i < 2000; ++i)
        {
            auto element = std::make_unique<juce::XmlElement>("PluginState");
            element->setAttribute("MidiMap", "[[[1," + juce::String(i % 128) + "],3]]");
            state.restore(std::move(element));
        }
        stop = true;
    });
    ParameterLocks locks{};
    int rounds = 0;
    // At least ten rounds run even if the restorer finishes first.
    while (!stop || rounds < 10)
    {
        locks[size_t(rounds % 24)] = !locks[size_t(rounds % 24)];
        state.setParameterLockStates(locks);
        const auto map = state.getMidiMap();
        // The map is empty before the first restore and has one entry after each.
        EXPECT_LE(map.size(), 1u);
        state.setLastPresetRecorded(juce::String(rounds));
        EXPECT_EQ(state.copyState().getTagName(), "PluginState");
        ++rounds;
    }
    restorer.join();
}
} // namespace
