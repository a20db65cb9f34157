// The processor's saved state: what getStateInformation writes, what
// setStateInformation restores from good and from damaged blocks, and the
// preset store the processor wires in.
#include "KelAudioProcessor.h"
#include "PassThroughDspHost.h"

#include "ParameterConversions.h"
#include "ParameterTable.h"
#include "SavedStateBlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
constexpr const char* kFlatUuid = "6b0e7c1a-3f52-4d8e-9a47-2c5d81f0b934"; // the factory file's favourite
// Parameter indices, which also name the values in files: index 5 is key "5" in a preset's values
// and attribute _5 in a saved block.
constexpr int bassFrequency = 4, bassGain = 5, masterAir = 13;

juce::MemoryBlock blockOf(const juce::String& xml)
{
    juce::MemoryBlock block;
    const auto element = juce::parseXML(xml);
    EXPECT_NE(element, nullptr) << xml;
    if (element != nullptr)
        juce::AudioProcessor::copyXmlToBinary(*element, block);
    return block;
}

class ProcessorState : public ::testing::Test
{
protected:
    // Declared first so that JUCE is initialised before the other members and shut down after
    // them.
    juce::ScopedJuceInitialiser_GUI juce;
    // Holds the user presets for one test and is deleted with the fixture. Processors made in the
    // same test share it.
    juce::TemporaryFile userFile{".json"};

    std::unique_ptr<KelAudioProcessor> makeProcessor(const juce::File& factory = juce::File(MRV_FACTORY_PRESETS))
    {
        return std::make_unique<KelAudioProcessor>(PassThroughDspHost::make, PresetPaths{userFile.getFile(), factory});
    }

    static juce::MemoryBlock save(KelAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        return block;
    }
    static void restore(KelAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation(block.getData(), int(block.getSize()));
    }
    static std::array<float, 24> values(const KelAudioProcessor& processor)
    {
        std::array<float, 24> result{};
        for (size_t i = 0; i < 24; ++i)
            result[i] = processor.mParameters[i]->getValue();
        return result;
    }

    // Every parameter, lock and kind of MIDI-map entry away from a fresh instance.
    static void changeEverything(KelAudioProcessor& processor)
    {
        for (int i = 0; i < 24; ++i)
        {
            auto* parameter = processor.mParameters[size_t(i)];
            // Moves to the other side of one half: index 0 goes to 0.8 or 0.1, index 23 to 0.57 or
            // 0.33. The small offset per index helps to expose a value that is restored to the
            // wrong parameter.
            parameter->setValue(parameter->getValue() < 0.5f ? 0.8f - 0.01f * float(i) : 0.1f + 0.01f * float(i));
        }
        ParameterLocks locks{};
        for (size_t i = 0; i < 24; i += 3)
            locks[i] = true;
        processor.mPluginState.setParameterLockStates(locks);
        MidiMap map{{{midiPitchBend, -1}, 15u}};
        for (int n = 0; n < 128; n += 5)
        {
            // n takes 26 values, 0 to 125, so the map ends up with 53 entries. Notes and
            // controllers with the same number go to different parameters: controller 25 gets
            // index 1 and note 25 index 8.
            map[{midiController, n}] = unsigned(n % 24);
            map[{midiNote, n}] = unsigned((n + 7) % 24);
        }
        processor.setMidiMap(map);
        processor.mPluginState.setAttribute("AdvancedPaneOpen", "1");
        processor.mPluginState.setAttribute("AdvancedPaneIsOpen", "1");
    }

    // Runs one block with a controller message; true when it moved the parameter.
    static bool controllerMoves(KelAudioProcessor& processor, int controller, int index)
    {
        // Starting from zero, the full controller value 127 has to lift the parameter if the
        // mapping is active. The earlier value is not put back.
        processor.mParameters[size_t(index)]->setValue(0.0f);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, controller, 127), 0);
        juce::AudioBuffer<float> buffer(2, 64);
        buffer.clear();
        processor.processBlock(buffer, midi);
        return processor.mParameters[size_t(index)]->getValue() != 0.0f;
    }
};

TEST_F(ProcessorState, FreshInstanceRecordsTheDefaultPresetAndTakesItsValuesAsDefaults)
{
    auto processor = makeProcessor();
    EXPECT_EQ(processor->mPluginState.getLastPresetRecorded(), kFlatUuid);
    ASSERT_FALSE(processor->mPresetController->presets.empty());
    EXPECT_EQ(processor->mPresetController->presets[processor->mPresetController->defaultIndex].uuid, kFlatUuid);

    const auto block = save(*processor);
    const auto root = readSavedStateRoot(block.getData(), int(block.getSize()));
    ASSERT_NE(root, nullptr);
    // The parameter values are the root's own attributes, _0 to _23 in index order; the rest of
    // the state is the PluginState child.
    EXPECT_EQ(root->getNumAttributes(), 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(root->getAttributeName(i), "_" + juce::String(i));
    ASSERT_NE(root->getChildByName("PluginState"), nullptr);
    EXPECT_EQ(root->getChildByName("PluginState")->getStringAttribute("LastPresetRecorded"), kFlatUuid);
}

TEST_F(ProcessorState, DefaultPresetValuesBecomeDefaultsAndFollowANewFavourite)
{
    // No favourite: the first factory preset is the default.
    juce::TemporaryFile factory(".json");
    // Preset A puts index 4 far out of range and B leaves it out, so the same parameter shows
    // clamping with A and the table default with B.
    factory.getFile().replaceWithText(R"({"PW3X": {"sections": [{"section": "S", "presets": [
          {"name": "A", "uuid": "00000000-0000-4000-8000-000000000001", "values": {"5": -6.0, "4": 1e9}},
          {"name": "B", "uuid": "00000000-0000-4000-8000-000000000002", "values": {"5": 6.0}}]}]}})");
    auto processor = makeProcessor(factory.getFile());
    auto& bass = *processor->mParameters[bassGain];
    auto& frequency = *processor->mParameters[bassFrequency];
    EXPECT_EQ(processor->mPluginState.getLastPresetRecorded(), "00000000-0000-4000-8000-000000000001");
    EXPECT_EQ(bass.mPlainValue.load(), -6.0f);
    // mPlainValue is in the parameter's own units while getDefaultValue is normalised to 0..1,
    // hence the conversion.
    EXPECT_EQ(bass.getDefaultValue(), plainToNormalised(bassGain, -6.0f));
    EXPECT_EQ(frequency.mPlainValue.load(), parameterSpec(bassFrequency).maxValue); // clamped to the range
    EXPECT_EQ(processor->mParameters[masterAir]->mPlainValue.load(), parameterSpec(masterAir).defaultValue);

    ASSERT_TRUE(processor->mPresetController->setFavoritePreset(1));
    EXPECT_EQ(bass.getDefaultValue(), plainToNormalised(bassGain, 6.0f));
    EXPECT_EQ(bass.mPlainValue.load(), -6.0f); // only the defaults change
    // B has no value for index 4, so the default falls back to the table instead of keeping A's
    // clamped maximum.
    EXPECT_EQ(frequency.getDefaultValue(), plainToNormalised(bassFrequency, parameterSpec(bassFrequency).defaultValue));

    ASSERT_TRUE(processor->mPresetController->setFavoritePreset(0));
    EXPECT_EQ(frequency.getDefaultValue(), 1.0f); // clamped as at construction
}

TEST_F(ProcessorState, WithoutPresetsEveryParameterStartsAtItsTableDefault)
{
    // A missing factory file and an unwritten user file give an empty store, which must not stop
    // construction.
    auto processor = makeProcessor(juce::File("/nonexistent/KePresets.json"));
    EXPECT_TRUE(processor->mPresetController->presets.empty());
    EXPECT_EQ(processor->mPluginState.getLastPresetRecorded(), "");
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(processor->mParameters[size_t(i)]->mPlainValue.load(), parameterSpec(i).defaultValue) << i;
}

TEST_F(ProcessorState, EveryParameterLockAndMidiMapEntryRoundTripsToIdenticalBytes)
{
    auto original = makeProcessor();
    changeEverything(*original);
    const auto saved = save(*original);

    // Built without presets, so it starts with no recorded preset and with table defaults; a value
    // the restore missed is less likely to match by chance.
    auto restored = makeProcessor(juce::File("/nonexistent/KePresets.json"));
    int mapSignals = 0;
    struct Counter : KelSignals::Trackable
    {
        int* count;
        void changed() { ++*count; }
    } counter;
    counter.count = &mapSignals;
    restored->mMidiMapChanged.connect(&Counter::changed, &counter);
    restore(*restored, saved);

    EXPECT_EQ(values(*restored), values(*original));
    EXPECT_EQ(restored->mPluginState.getParameterLockStates(), original->mPluginState.getParameterLockStates());
    EXPECT_EQ(restored->getMidiMap(), original->getMidiMap());
    const auto originalState = original->mPluginState.copyState();
    const auto restoredState = restored->mPluginState.copyState();
    EXPECT_TRUE(restoredState.isEquivalentTo(&originalState, false));
    EXPECT_EQ(mapSignals, 1);
    // Equal bytes need the values to survive the trip through text unchanged and the attributes to
    // keep their order.
    EXPECT_EQ(save(*restored), saved);
}

TEST_F(ProcessorState, RestoredMidiMapDrivesTheAudioThreadFromTheNextBlock)
{
    auto processor = makeProcessor();
    processor->prepareToPlay(48000, 64);
    processor->setMidiMap({{{midiController, 20}, unsigned(masterAir)}});
    // Shows first that the old mapping works; otherwise its silence after the restore would prove
    // nothing.
    ASSERT_TRUE(controllerMoves(*processor, 20, masterAir));

    // The restored map replaces the old one instead of joining it: controller 20 is dropped and 21
    // now drives index 5, bassGain.
    restore(*processor, blockOf(R"(<MYPLUGINSETTINGS><PluginState MidiMap="[[[1,21],5]]"/></MYPLUGINSETTINGS>)"));
    EXPECT_FALSE(controllerMoves(*processor, 20, masterAir));
    EXPECT_TRUE(controllerMoves(*processor, 21, bassGain));

    // A state without a MIDI map clears it, for the audio thread as well.
    restore(*processor, blockOf(R"(<MYPLUGINSETTINGS><PluginState/></MYPLUGINSETTINGS>)"));
    EXPECT_TRUE(processor->getMidiMap().empty());
    EXPECT_FALSE(controllerMoves(*processor, 21, bassGain));
}

// Damaged blocks: what is valid is restored, the rest keeps or takes its
// default, and nothing throws.
TEST_F(ProcessorState, DamagedBlocksRestoreWhatIsValid)
{
    auto processor = makeProcessor();
    changeEverything(*processor);
    const auto good = save(*processor);
    const auto before = values(*processor);
    const auto stateBefore = processor->mPluginState.copyState();

    // Blocks that are not ours change nothing at all.
    auto wrongMagic = good;
    // Byte 1 belongs to the four-byte magic number at the start of the block; the text stays
    // intact.
    static_cast<char*>(wrongMagic.getData())[1] = 'X';
    struct Ignored
    {
        const char* what;
        juce::MemoryBlock block;
    };
    const Ignored ignored[] = {
        {"truncated", juce::MemoryBlock(good.getData(), good.getSize() / 2)},
        {"8 bytes", juce::MemoryBlock(good.getData(), 8)},
        {"empty", juce::MemoryBlock()},
        {"wrong magic", wrongMagic},
        {"wrong root", blockOf(R"(<OTHER _5="0.1"><PluginState/></OTHER>)")},
    };
    for (const auto& c : ignored)
    {
        // The same processor takes each block in turn, so each comparison also covers the blocks
        // before it.
        restore(*processor, c.block);
        EXPECT_EQ(values(*processor), before) << c.what;
        const auto state = processor->mPluginState.copyState();
        EXPECT_TRUE(state.isEquivalentTo(&stateBefore, false)) << c.what;
    }

    // Bad JSON in the payloads: the valid part of each.
    restore(*processor, blockOf(R"(<MYPLUGINSETTINGS _5="0.25"><PluginState )"
                                R"(ParameterLockStates="{&quot;0&quot;:true,&quot;1&quot;:5}" )"
                                R"(MidiMap="[[[1,74],13],[[1,75],99],[[1,76],2],7,[[1,77],3]]"/>)"
                                R"(</MYPLUGINSETTINGS>)"));
    EXPECT_EQ(processor->mParameters[bassGain]->getValue(), 0.25f);
    ParameterLocks firstOnly{};
    firstOnly[0] = true; // reading stops at the first member that is not a boolean
    EXPECT_EQ(processor->mPluginState.getParameterLockStates(), firstOnly);
    // An entry with an unknown parameter (99, where there are 24) is skipped and reading goes on
    // to controller 76. The bare 7 is not an entry and ends the reading, so controller 77 is lost
    // although it is well formed.
    EXPECT_EQ(processor->getMidiMap(), (MidiMap{{{midiController, 74}, 13u}, {{midiController, 76}, 2u}}));
    EXPECT_EQ(processor->mPluginState.getAttribute("InstantiationVersion"), "3.6.4");

    restore(*processor, blockOf(R"(<MYPLUGINSETTINGS><PluginState InstantiationVersion="" MidiMap="{{")"
                                R"( ParameterLockStates="[true"/></MYPLUGINSETTINGS>)"));
    // Unreadable payloads give an empty map and no locks, not the values left by the previous
    // restore.
    EXPECT_TRUE(processor->getMidiMap().empty());
    EXPECT_EQ(processor->mPluginState.getParameterLockStates(), ParameterLocks{});
    EXPECT_EQ(processor->mPluginState.getAttribute("InstantiationVersion"), "3.6.4");

    // Values that are no finite numbers give the parameter's default (here
    // the default preset's, away from the table's minimum); others are
    // limited to 0..1; missing ones keep their value; a missing "PluginState"
    // keeps the state.
    restore(*processor, good);
    // Taken after the good block is back, so it is the baseline for a restore without a
    // PluginState child.
    const auto stateGood = processor->mPluginState.copyState();
    restore(*processor, blockOf(R"(<MYPLUGINSETTINGS _5="nan" _2="inf" _3="abc" _4="7" _6="-1" _7="0.5"/>)"));
    const auto after = values(*processor);
    for (size_t i : {2u, 3u, 5u})
    {
        EXPECT_EQ(after[i], processor->mParameters[i]->getDefaultValue()) << i;
        // Rules out text that was read as zero and then happened to equal the default.
        EXPECT_NE(after[i], 0.0f) << i;
    }
    EXPECT_EQ(after[4], 1.0f);
    EXPECT_EQ(after[6], 0.0f);
    EXPECT_NEAR(after[7], 0.5f, 0.01f);
    for (size_t i : {0u, 1u, 8u, 13u, 23u})
        EXPECT_EQ(after[i], before[i]) << i;
    const auto stateAfter = processor->mPluginState.copyState();
    EXPECT_TRUE(stateAfter.isEquivalentTo(&stateGood, false));
}

TEST_F(ProcessorState, OlderStatesGetALegacyInstantiationVersion)
{
    auto processor = makeProcessor();
    // A version that is missing or empty becomes 3.6.4; one that is present is kept. The attribute
    // text goes into the element as it stands.
    for (const auto& [attribute, expected] : {std::pair{"", "3.6.4"}, std::pair{R"(InstantiationVersion="")", "3.6.4"},
                                             std::pair{R"(InstantiationVersion="3.12.0")", "3.12.0"}})
    {
        restore(*processor, blockOf(juce::String("<MYPLUGINSETTINGS><PluginState ") + attribute
                                    + "/></MYPLUGINSETTINGS>"));
        EXPECT_EQ(processor->mPluginState.getAttribute("InstantiationVersion"), expected) << attribute;
    }
}

// A host thread restores while the message thread uses the plug-in state.
TEST_F(ProcessorState, RestoringOnAHostThreadIsSerialisedWithTheMessageThread)
{
    auto processor = makeProcessor();
    changeEverything(*processor);
    const auto saved = save(*processor);
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int i = 0; i < 200; ++i)
            restore(*processor, saved);
        done = true;
    });
    int rounds = 0;
    // Runs until the host thread is done, and for at least ten rounds if that thread finishes
    // early.
    while (!done || rounds < 10)
    {
        processor->setMidiMap({{{midiController, rounds % 128}, 1u}});
        ParameterLocks locks{};
        locks[size_t(rounds % 24)] = true;
        processor->mPluginState.setParameterLockStates(locks);
        juce::MemoryBlock block;
        processor->getStateInformation(block);
        // Whichever writer came last, a block saved in the middle has to be readable as a whole;
        // its contents depend on timing and are not compared.
        EXPECT_NE(readSavedStateRoot(block.getData(), int(block.getSize())), nullptr);
        ++rounds;
    }
    // The thread uses processor and saved by reference, so it has to end before they are
    // destroyed.
    host.join();
}
} // namespace

// The processor wires its parameter manager between the host's gestures, the
// preset store and the undo history: a host gesture and a preset load are one
// undo step each, and undoing the load reselects the preset that was current.
TEST_F(ProcessorState, HostGesturesAndPresetLoadsBecomeUndoSteps)
{
    auto processor = makeProcessor();
    auto& store = *processor->mPresetController;
    auto& undo = processor->mUndoManager;
    auto* gain = processor->mParameters[bassGain];
    // Taking on the default preset at construction must leave no undo step, or the counts below
    // would be off by one.
    ASSERT_FALSE(undo.canUndo());

    const float before = gain->getValue();
    // The begin and end calls bracket the change, which makes it one undo step.
    gain->beginChangeGesture();
    gain->setValueNotifyingHost(0.9f);
    gain->endChangeGesture();
    ASSERT_TRUE(undo.canUndo());
    const auto afterGesture = values(*processor);

    // Another factory preset than the current favourite.
    unsigned other = 0;
    // Loading the preset that is already current could not show the reselection checked after the
    // undo. The search is bounded, and the assertion below catches a store with no other preset.
    while (other < store.presets.size() && store.presets[other].uuid == kFlatUuid)
        ++other;
    ASSERT_LT(other, store.presets.size());
    ASSERT_TRUE(store.loadPreset(other, true, true));
    EXPECT_EQ(store.getLastPresetId(), store.presets[other].uuid);
    EXPECT_EQ(undo.getHistory().size(), 2u) << "the load is a step of its own";

    ASSERT_TRUE(undo.undo());
    // The first undo takes back the load alone: the gesture's value stays, and the preset id
    // returns both in the store and in the plug-in state.
    EXPECT_EQ(values(*processor), afterGesture);
    EXPECT_EQ(store.getLastPresetId(), kFlatUuid);
    EXPECT_EQ(processor->mPluginState.getLastPresetRecorded(), kFlatUuid);

    ASSERT_TRUE(undo.undo());
    EXPECT_FLOAT_EQ(gain->getValue(), before);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(ProcessorState, AbCompareSwitchesBetweenTwoParameterStates)
{
    auto processor = makeProcessor();
    auto& manager = processor->mParameterManager;
    auto* air = processor->mParameters[masterAir];
    const float a = air->getValue();

    // toggleAB returns the side now in use: 1 after the first switch, 0 after going back.
    EXPECT_EQ(manager.toggleAB(processor->mPresetController->getLastPresetId(), false), 1);
    // Asks for a value at least a quarter of the range away from a, so the two sides cannot be
    // confused: 0.3 leads to 0.75, 0.6 to 0.25.
    air->setValueNotifyingHost(a < 0.5f ? 0.75f : 0.25f);
    // Read back instead of assumed, since the parameter may adjust the value it is given.
    const float b = air->getValue();
    EXPECT_EQ(manager.toggleAB(processor->mPresetController->getLastPresetId(), false), 0);
    EXPECT_FLOAT_EQ(air->getValue(), a);
    EXPECT_EQ(manager.toggleAB(processor->mPresetController->getLastPresetId(), false), 1);
    EXPECT_FLOAT_EQ(air->getValue(), b);
    // The change to air was made without a gesture and leaves no undo step either.
    EXPECT_FALSE(processor->mUndoManager.canUndo()) << "switching is not an undo step";
}
