/*
 * Drives the audio processor as a plug-in host would and checks what reaches its DSP side. The
 * fixture's factory builds a recording DSP host for each accepted set-up, keeps it in a list, and
 * can be told to refuse. A typical test prepares the processor, runs blocks and reads the recorded
 * calls in order: transport, parameter values, then one process call for each stretch of audio.
 * Parameter notices and learned MIDI assignments arrive through the message loop, so tests that
 * expect them must run it. Two tests build the processor with its default DSP host instead.
 */
#include "KelAudioProcessor.h"

#include "MessageLoop.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"
#include "RealtimeSanitizer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
using namespace ParameterIndex;
using mrvtest::dispatchUntil;

// A DSP host that records what the processor hands it and passes audio through.
class RecordingDspHost final : public ProcessorDspHost
{
public:
    // One recorded call. The meaning of a and b follows kind: seconds for time, position in
    // quarter notes and tempo for tempo, the code for frameRate, 0 or 1 for playing, index and
    // plain value for parameter, and the number of samples for process. What a kind does not use
    // stays 0.
    struct Call
    {
        enum Kind
        {
            time,
            tempo,
            frameRate,
            playing,
            parameter,
            process
        } kind;
        double a = 0, b = 0;
    };

    // Room for 65536 calls is taken here, so recording from inside a block does not allocate until
    // that is used up.
    RecordingDspHost(const HostConfig& config, bool hq) : config(config), hq(hq) { calls.reserve(1 << 16); }

    const HostConfig& getHostConfig() const override { return config; }
    int getLatencySamples() const override { return latency; }
    void reset() override { ++resets; }
    void setNonRealtime(bool offline) override { nonRealtime = offline; }
    void setTimeInSeconds(double s) override { calls.push_back({Call::time, s}); }
    void setTempoAndPosition(double ppq, double bpm) override { calls.push_back({Call::tempo, ppq, bpm}); }
    void setFrameRate(int code) override { calls.push_back({Call::frameRate, double(code)}); }
    void setPlaying(bool p) override { calls.push_back({Call::playing, double(p)}); }
    void setParameter(unsigned index, float plain, bool) override
    {
        calls.push_back({Call::parameter, double(index), double(plain)});
    }
    void processBlock(MRVChannelBuffer<float>& input, MRVChannelBuffer<float>& output, unsigned n, bool) override
    {
        calls.push_back({Call::process, double(n)});
        if (latencyAfterNextSwap >= 0)
        {
            // A swap at the block start, as the product's host does.
            latency = std::exchange(latencyAfterNextSwap, -1);
            // Emitted once latency holds the new value, since a receiver may read it back at once,
            // and on the thread that runs the block. The exchange above put -1 back, so the swap
            // happens a single time.
            mLatencyChanged.emit();
        }
        // The audio stays unchanged, so a test finds a lost, shifted or repeated piece by
        // comparing samples.
        output.copyFrom(input, n);
    }

    // Returns copies in recorded order, so the result stays usable after calls is cleared.
    std::vector<Call> of(Call::Kind kind) const
    {
        std::vector<Call> result;
        for (const auto& c : calls)
            if (c.kind == kind)
                result.push_back(c);
        return result;
    }
    // The value parameter index had when the k-th processBlock call began.
    double valueBeforeProcess(int index, int k) const
    {
        // Stands for "never sent" and, at the end, for "no such process call", so a comparison
        // with a real parameter value fails.
        double value = -1e9;
        int seen = 0;
        for (const auto& c : calls)
        {
            if (c.kind == Call::parameter && int(c.a) == index)
                value = c.b;
            // The kind is tested first, so seen advances on process calls alone and k counts from
            // 0.
            if (c.kind == Call::process && seen++ == k)
                return value;
        }
        return -1e9;
    }

    HostConfig config;
    bool hq;
    int latency = 0;
    int latencyAfterNextSwap = -1; // >= 0: the next processBlock swaps to this latency
    bool nonRealtime = false;
    int resets = 0;
    std::vector<Call> calls;
};

// Gives the same position however often it is asked. Any progress a test sees between the parts of
// a block was therefore worked out by the processor.
class FixedPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

class Processor : public ::testing::Test
{
protected:
    // Declared before the processor, because JUCE's message manager must exist when the processor
    // is built and until it is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    // Ownership is shared with the processor, so the record of a host stays readable after a new
    // set-up has replaced it.
    std::vector<std::shared_ptr<RecordingDspHost>> hosts;
    // Stays set after a refusal: later set-ups are refused too until the test clears it.
    bool failNext = false;
    int latency = 0;
    // Declared after the members its factory uses, which the lambda reads through this at each
    // set-up. A refusal throws before anything is added to hosts, so the list holds accepted hosts
    // only. The latency is filled in before the host is returned, in time for the processor to
    // read it.
    KelAudioProcessor processor{[this](const ProcessorDspHost::HostConfig& config, bool hq) {
        if (failNext)
            throw std::runtime_error("MRVSRC: source Sr is out of bounds");
        auto host = std::make_shared<RecordingDspHost>(config, hq);
        host->latency = latency;
        hosts.push_back(host);
        return host;
    }};

    // The newest host. It needs one successful prepareToPlay before it, and returns another object
    // after a rebuild, so a reference taken earlier then means the old host.
    RecordingDspHost& host() { return *hosts.back(); }

    // A failed ASSERT leaves this helper only; the calling test runs on with the old layout.
    void setLayout(const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(in);
        layout.outputBuses.add(out);
        ASSERT_TRUE(processor.setBusesLayout(layout));
    }

    // The value in the parameter's own units, where getValue() gives the normalised one between 0
    // and 1.
    float plain(int index) const { return processor.mParameters[size_t(index)]->mPlainValue.load(); }
};

// One controller event on channel 1; position is its sample offset in the block.
juce::MidiBuffer controllerAt(int position, int number, int value)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, number, value), position);
    return midi;
}

TEST_F(Processor, PresentsItsParametersAndIdentity)
{
    const auto& parameters = processor.getParameters();
    ASSERT_EQ(parameters.size(), 24);
    for (int i = 0; i < 24; ++i)
    {
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[i]);
        ASSERT_NE(p, nullptr);
        // The ID is the table index as text, so moving a row of the table changes the ID by which
        // a host knows the parameter.
        EXPECT_EQ(p->getParameterID(), juce::String(i));
        EXPECT_EQ(p->getName(100), juce::String(parameterSpec(i).name));
        EXPECT_EQ(plain(i), parameterSpec(i).defaultValue) << i;
    }
    EXPECT_EQ(plain(masterOnOff), 1.0f);
    EXPECT_EQ(plain(masterMix), 100.0f);
    EXPECT_EQ(processor.getName(), "Plinthwave");
    const auto names = processor.getAlternateDisplayNames();
    ASSERT_EQ(names.size(), 9);
    // The nine names include this repeated one; dropping the duplicate would change the count
    // checked above.
    EXPECT_EQ(names[1], names[2]);
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getProgramName(0), "");
    EXPECT_EQ(processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 2);
}

// No DSP host exists before prepareToPlay, so the block has nothing to run through and must come
// back as it was. The editor's record is still null for the same reason.
TEST_F(Processor, PassesAudioUntouchedBeforeItIsPrepared)
{
    juce::AudioBuffer<float> buffer(2, 16);
    buffer.setSample(0, 3, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    EXPECT_EQ(buffer.getSample(0, 3), 0.5f);
    EXPECT_TRUE(hosts.empty());
    EXPECT_EQ(processor.mEditorParams.fetch().first, nullptr);
}

// Preparing again with the same rate, block size and buses keeps the host and resets it. Changing
// any one of the three builds a new host, which the steps below try in turn: block size, rate,
// then buses.
TEST_F(Processor, SameSetUpResetsOtherSetUpRebuilds)
{
    processor.prepareToPlay(48000, 512);
    ASSERT_EQ(hosts.size(), 1u);
    processor.prepareToPlay(48000, 512);
    EXPECT_EQ(hosts.size(), 1u);
    EXPECT_EQ(host().resets, 1);

    processor.prepareToPlay(48000, 256);
    EXPECT_EQ(hosts.size(), 2u);
    processor.prepareToPlay(44100, 256);
    EXPECT_EQ(hosts.size(), 3u);
    setLayout(juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo());
    processor.prepareToPlay(44100, 256);
    ASSERT_EQ(hosts.size(), 4u);
    EXPECT_EQ(host().config.inputLayout, 0);
    EXPECT_EQ(host().config.outputLayout, 1);

    // Four set-ups came before this first fetch, and it must give the last of them: 256 samples,
    // 44100 Hz and a mono input with layout index 0.
    const auto [record, fresh] = processor.mEditorParams.fetch();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(fresh);
    EXPECT_EQ(record->hostBlockSize, 256);
    EXPECT_EQ(record->hostSampleRate, 44100.0);
    EXPECT_EQ(record->numInputChannels, 1);
    EXPECT_EQ(record->inputLayout, 0);
}

TEST_F(Processor, HqFlagOnlyAtFullValue)
{
    auto* hq = processor.mParameters[hqMode];
    hq->setValue(1.0f);
    processor.prepareToPlay(48000, 512);
    EXPECT_TRUE(host().hq);
    hq->setValue(0.0f);
    // Another block size than before, so that a new host is certainly built and receives the flag
    // as it stands now.
    processor.prepareToPlay(48000, 256);
    EXPECT_FALSE(host().hq);
}

// The factory's exception must not leave prepareToPlay, which a host calls without expecting one.
// The refused set-up adds nothing to hosts, so back() is still the first host; the processor must
// go on holding it and passing audio through it.
TEST_F(Processor, RefusedSetUpKeepsThePreviousHost)
{
    processor.prepareToPlay(48000, 512);
    failNext = true;
    EXPECT_NO_THROW(processor.prepareToPlay(1000, 512));
    EXPECT_EQ(processor.getDspHost().get(), hosts.back().get());

    juce::AudioBuffer<float> buffer(2, 512);
    buffer.setSample(1, 100, 0.25f);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    EXPECT_EQ(buffer.getSample(1, 100), 0.25f);
}

// Here there is no earlier host to fall back on, so the block must come back untouched, as before
// any set-up.
TEST_F(Processor, RefusedFirstSetUpPassesThrough)
{
    failNext = true;
    EXPECT_NO_THROW(processor.prepareToPlay(1000, 512));
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.setSample(0, 1, 0.75f);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    EXPECT_EQ(buffer.getSample(0, 1), 0.75f);
}

TEST_F(Processor, ReportsLatencyAndFollowsItsChanges)
{
    latency = 32;
    processor.prepareToPlay(48000, 512);
    EXPECT_EQ(processor.getLatencySamples(), 32);
    // The new value is put in the host before the signal is emitted. This test runs on the message
    // thread, so the report is complete when emit() returns, both for the plug-in host and in the
    // render record, and no message loop is needed.
    host().latency = 64;
    host().mLatencyChanged.emit();
    EXPECT_EQ(processor.getLatencySamples(), 64);
    EXPECT_EQ(processor.mRenderParams.fetch().first->latencySamples, 64);
}

// The reported latency goes from 0 to 2048 and back to 0. In realtime the swap leaves it at 0 for
// now; offline, each report must be complete when processBlock returns, because a renderer reading
// it after the block would otherwise line up the audio with the old value.
TEST_F(Processor, InAnOfflineRenderTheHostHasTheLatencyWhenTheBlockReturns)
{
    juce::AudioBuffer<float> buffer(2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.prepareToPlay(48000, 512);
    ASSERT_FALSE(host().nonRealtime);

    // Realtime: a swap's report waits for the message thread, which this test does not run.
    host().latencyAfterNextSwap = 2048;
    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.getLatencySamples(), 0);

    // The render begins between blocks (as the LV2 wrapper switches): the
    // report still on its way is made in its first block.
    processor.setNonRealtime(true);
    processor.processBlock(buffer, midi);
    EXPECT_TRUE(host().nonRealtime);
    EXPECT_EQ(processor.getLatencySamples(), 2048);

    // A swap inside an offline block is reported in it.
    host().latencyAfterNextSwap = 0;
    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.getLatencySamples(), 0);
    EXPECT_EQ(processor.mRenderParams.fetch().first->latencySamples, 0);
}

TEST_F(Processor, NonStereoBusesFixProcessingModeToStereo)
{
    auto* mode = processor.mParameters[processingMode];
    // A value other than 0 comes first, so that the 0 found after the mono set-up must have been
    // put there by it.
    mode->setValue(convertToNormalised(processingMode, 2.0f));
    setLayout(juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono());
    processor.prepareToPlay(48000, 512);
    EXPECT_EQ(plain(processingMode), 0.0f);
    EXPECT_FALSE(mode->mEditable.load());
    // While the parameter is not editable a write has no effect, so even the host's own automation
    // cannot move it away from 0.
    mode->setValue(convertToNormalised(processingMode, 3.0f));
    EXPECT_EQ(plain(processingMode), 0.0f);

    setLayout(juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    processor.prepareToPlay(48000, 512);
    EXPECT_TRUE(mode->mEditable.load());
    // Returning to stereo unlocks the parameter and leaves it at the table default; after that a
    // write counts again.
    EXPECT_EQ(plain(processingMode), parameterSpec(processingMode).defaultValue);
    mode->setValue(convertToNormalised(processingMode, 3.0f));
    EXPECT_EQ(plain(processingMode), 3.0f);
}

TEST(ProcessorBuses, MonoInStereoOutFansOutAndFixesProcessingMode)
{
    juce::ScopedJuceInitialiser_GUI juce;
    KelAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::mono());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    ASSERT_TRUE(processor.setBusesLayout(layout));
    // The same layout object is turned round to stereo in, mono out. The call only asks whether
    // that would do and leaves the mono to stereo buses in place.
    layout.inputBuses.getReference(0) = juce::AudioChannelSet::stereo();
    layout.outputBuses.getReference(0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE(processor.checkBusesLayoutSupported(layout));

    processor.prepareToPlay(48000, 64);
    EXPECT_FALSE(processor.mParameters[processingMode]->mEditable.load());
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    // Only the left channel carries signal, so an equal right channel proves the fan-out.
    // Multiples of 1/64 are exact in a float, which allows the comparison without a tolerance.
    for (int i = 0; i < 64; ++i)
        buffer.setSample(0, i, float(i) / 64.0f);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ(buffer.getSample(0, i), float(i) / 64.0f);
        ASSERT_EQ(buffer.getSample(1, i), float(i) / 64.0f);
    }
}

TEST_F(Processor, BlockWithoutMidiIsOneSubBlockAfterTransportAndValues)
{
    FixedPlayHead head;
    head.info.setTimeInSeconds(2.0);
    head.info.setBpm(120.0);
    head.info.setPpqPosition(4.0);
    head.info.setIsPlaying(true);
    head.info.setFrameRate(juce::AudioPlayHead::FrameRate().withBaseRate(25));
    processor.setPlayHead(&head);
    processor.prepareToPlay(48000, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    const auto& calls = host().calls;
    // Four transport calls, all 24 values, then the audio. The order matters: the DSP host must
    // have the position and every value before it processes the first sample.
    ASSERT_EQ(calls.size(), 4u + 24u + 1u);
    EXPECT_EQ(calls[0].kind, RecordingDspHost::Call::time);
    EXPECT_EQ(calls[0].a, 2.0);
    EXPECT_EQ(calls[1].kind, RecordingDspHost::Call::tempo);
    EXPECT_EQ(calls[1].a, 4.0);
    EXPECT_EQ(calls[1].b, 120.0);
    EXPECT_EQ(calls[2].kind, RecordingDspHost::Call::frameRate);
    // A base rate of 25 has code 3.
    EXPECT_EQ(calls[2].a, 3.0);
    EXPECT_EQ(calls[3].kind, RecordingDspHost::Call::playing);
    for (int i = 0; i < 24; ++i)
    {
        EXPECT_EQ(calls[size_t(4 + i)].kind, RecordingDspHost::Call::parameter);
        EXPECT_EQ(calls[size_t(4 + i)].a, double(i));
    }
    EXPECT_EQ(calls.back().kind, RecordingDspHost::Call::process);
    EXPECT_EQ(calls.back().a, 512.0);
    // The play head is a local that goes before the processor does, and the processor holds a bare
    // pointer to it.
    processor.setPlayHead(nullptr);
}

// The first block sends every value, so the record is cleared to show what later blocks add:
// nothing, then one value after one change. reset() sends values whether they changed or not,
// leaving out masterOnOff: 24 - 1 = 23.
TEST_F(Processor, LaterBlocksSendOnlyTheValuesThatChangedAndResetSendsAllAgain)
{
    processor.prepareToPlay(48000, 128);
    juce::AudioBuffer<float> buffer(2, 128);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    host().calls.clear();
    processor.processBlock(buffer, midi);
    EXPECT_TRUE(host().of(RecordingDspHost::Call::parameter).empty());

    processor.mParameters[bassGain]->setValue(0.75f);
    processor.processBlock(buffer, midi);
    const auto sent = host().of(RecordingDspHost::Call::parameter);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a, double(bassGain));
    EXPECT_NE(sent[0].b, 0.0);

    host().calls.clear();
    processor.reset();
    EXPECT_EQ(host().of(RecordingDspHost::Call::parameter).size(), 23u);
}

TEST_F(Processor, MappedControllersSplitTheBlockAtTheirPositions)
{
    FixedPlayHead head;
    head.info.setTimeInSeconds(1.0);
    head.info.setBpm(60.0);
    head.info.setPpqPosition(0.0);
    processor.setPlayHead(&head);
    // A source is a kind and a number, without a channel; it maps to a parameter index.
    processor.setMidiMap({{{midiController, 74}, unsigned(bassGain)}, {{midiController, 75}, unsigned(masterAir)}});
    processor.prepareToPlay(48000, 512); // drains the map into the audio thread's copy

    juce::MidiBuffer midi;
    // Added out of order on purpose: the MIDI buffer sorts by position and keeps arrival order
    // where positions are equal.
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 75, 0), 300);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, 127), 100);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, 0), 100);    // same position: arrival order
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, 64), 200);   // unmapped: no split
    juce::AudioBuffer<float> buffer(2, 512);
    buffer.clear();
    processor.processBlock(buffer, midi);

    const auto processes = host().of(RecordingDspHost::Call::process);
    // Mapped events at 100 and 300 cut the 512 samples into 100, 200 and 212. The two events at
    // 100 make one cut, not an empty piece between them.
    ASSERT_EQ(processes.size(), 3u);
    EXPECT_EQ(processes[0].a, 100.0);
    EXPECT_EQ(processes[1].a, 200.0);
    EXPECT_EQ(processes[2].a, 212.0);
    EXPECT_EQ(host().valueBeforeProcess(bassGain, 0), 0.0);
    // At sample 100 the value 127 asks for 15 and the 0 after it for -15; the later one holds when
    // the second piece begins. The first piece still runs with the old 0.
    EXPECT_EQ(host().valueBeforeProcess(bassGain, 1), -15.0);
    EXPECT_EQ(host().valueBeforeProcess(masterAir, 1), 0.0);
    EXPECT_EQ(host().valueBeforeProcess(masterAir, 2), -100.0);
    EXPECT_EQ(plain(bassGain), -15.0f);

    const auto times = host().of(RecordingDspHost::Call::time);
    ASSERT_EQ(times.size(), 3u);
    // Each piece gets the block's time plus its own start divided by the sample rate, although the
    // play head gives a single position for the whole block.
    EXPECT_DOUBLE_EQ(times[0].a, 1.0);
    EXPECT_DOUBLE_EQ(times[1].a, 1.0 + 100.0 / 48000.0);
    EXPECT_DOUBLE_EQ(times[2].a, 1.0 + 300.0 / 48000.0);
    const auto tempos = host().of(RecordingDspHost::Call::tempo);
    ASSERT_EQ(tempos.size(), 3u);
    EXPECT_DOUBLE_EQ(tempos[2].a, 300.0 / 48000.0); // one beat per second
    processor.setPlayHead(nullptr);
}

// Position 4000 is moved to sample 255 of a 256-sample block, which gives pieces of 255 and 1. The
// change still takes effect in this block instead of being dropped.
TEST_F(Processor, EventBeyondTheBlockLandsOnItsLastSample)
{
    processor.setMidiMap({{{midiController, 74}, unsigned(bassGain)}});
    processor.prepareToPlay(48000, 512);
    auto midi = controllerAt(4000, 74, 127);
    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    processor.processBlock(buffer, midi);
    const auto processes = host().of(RecordingDspHost::Call::process);
    ASSERT_EQ(processes.size(), 2u);
    EXPECT_EQ(processes[0].a, 255.0);
    EXPECT_EQ(processes[1].a, 1.0);
}

TEST_F(Processor, AMidiMapTheFullRingRefusedArrivesOnRetryAndOnlyTheNewestCounts)
{
    processor.prepareToPlay(48000, 512);
    // The audio thread is not taking the ring: it fills up.
    while (processor.mAudioRingA.push([](KelAudioProcessor*) {}))
    {
    }
    processor.setMidiMap({{{midiController, 74}, unsigned(bassGain)}}); // refused, waits
    processor.setMidiMap({{{midiController, 75}, unsigned(bassGain)}}); // refused, replaces it
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    juce::MidiBuffer none;
    processor.processBlock(buffer, none); // drains the ring
    // The block above has to empty the ring first, or this would be refused again. One map is
    // waiting, the second, and the next block takes it from the ring.
    processor.retryMidiMapSend();

    auto older = controllerAt(0, 74, 127);
    processor.processBlock(buffer, older);
    EXPECT_EQ(plain(bassGain), 0.0f) << "the older map never reaches the audio thread";
    auto newest = controllerAt(0, 75, 127);
    processor.processBlock(buffer, newest);
    EXPECT_EQ(plain(bassGain), 15.0f);
}

// Bypass sends 0 to the DSP host alone and leaves the parameter at 1. The next ordinary block must
// therefore send the 1 again, although the parameter itself never changed; otherwise the DSP side
// would stay off.
TEST_F(Processor, HostBypassSendsMasterOffButKeepsTheParameter)
{
    processor.prepareToPlay(48000, 128);
    juce::AudioBuffer<float> buffer(2, 128);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlockBypassed(buffer, midi);
    EXPECT_EQ(host().valueBeforeProcess(masterOnOff, 0), 0.0);
    EXPECT_EQ(processor.mParameters[masterOnOff]->getValue(), 1.0f);
    processor.processBlock(buffer, midi);
    EXPECT_EQ(host().valueBeforeProcess(masterOnOff, 1), 1.0);
}

TEST_F(Processor, ResetSendsEveryValueButMasterOnOff)
{
    processor.prepareToPlay(48000, 128);
    host().calls.clear();
    processor.reset();
    const auto values = host().of(RecordingDspHost::Call::parameter);
    ASSERT_EQ(values.size(), 23u);
    // Index 0 is the one left out, so the values begin at 1.
    EXPECT_EQ(values.front().a, 1.0);
    EXPECT_EQ(host().resets, 1);
}

// 200 samples in pieces of at most the prepared 64 are 64 + 64 + 64 + 8. Each sample holds its own
// index, negated on the right, so a piece read from or written to the wrong place or channel shows
// up.
TEST_F(Processor, LongHostBlocksAreProcessedInPreparedPieces)
{
    processor.prepareToPlay(48000, 64);
    juce::AudioBuffer<float> buffer(2, 200);
    for (int i = 0; i < 200; ++i)
    {
        buffer.setSample(0, i, float(i));
        buffer.setSample(1, i, -float(i));
    }
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    const auto processes = host().of(RecordingDspHost::Call::process);
    ASSERT_EQ(processes.size(), 4u);
    EXPECT_EQ(processes[3].a, 8.0);
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_EQ(buffer.getSample(0, i), float(i));
        ASSERT_EQ(buffer.getSample(1, i), -float(i));
    }
}

// Records the index and normalised value of each parameter notice. Other changes, such as latency,
// are ignored so that they do not disturb the count.
class CountingListener final : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        changes.emplace_back(index, value);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    std::vector<std::pair<int, float>> changes;
};

TEST_F(Processor, HostHearsOfMidiChangesWithTheValueTheParameterHolds)
{
    processor.setMidiMap({{{midiController, 74}, unsigned(bassGain)}});
    processor.prepareToPlay(48000, 128);
    CountingListener listener;
    processor.addListener(&listener);
    auto midi = controllerAt(10, 74, 127);
    juce::AudioBuffer<float> buffer(2, 128);
    buffer.clear();
    processor.processBlock(buffer, midi);
    // The notice does not come from inside the audio block: it waits for the message loop, which
    // runs here until it arrives.
    ASSERT_TRUE(dispatchUntil([&] { return !listener.changes.empty(); }));
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].first, bassGain);
    EXPECT_EQ(listener.changes[0].second, processor.mParameters[bassGain]->getValue());

    // A block of no samples applies nothing, yet announces the named parameter.
    listener.changes.clear();
    auto late = controllerAt(0, 74, 0);
    juce::AudioBuffer<float> empty(2, 0);
    processor.processBlock(empty, late);
    ASSERT_TRUE(dispatchUntil([&] { return !listener.changes.empty(); }));
    // Had the event been applied, its value 0 would have given -15. The notice carries the value
    // still held.
    EXPECT_EQ(plain(bassGain), 15.0f);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].second, processor.mParameters[bassGain]->getValue());
    // The listener is a local, and the processor would be left with a dangling pointer to it.
    processor.removeListener(&listener);
}

TEST_F(Processor, LearnAssignsTheBlocksLastUnmappedSource)
{
    processor.prepareToPlay(48000, 256);
    int mapChanges = 0;
    struct Counter : KelSignals::Trackable
    {
        int* count;
        void changed() { ++*count; }
    } counter;
    counter.count = &mapChanges;
    processor.mMidiMapChanged.connect(&Counter::changed, &counter);

    // The block reads both the flag and the target, so both are set before it runs.
    processor.mMidiLearnArmed = true;
    processor.mMidiLearnTarget = masterAir;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::programChange(1, 3), 2); // never learned
    // Controllers 20 and 21 are both unmapped; 21 comes later and is the one assigned. Its value
    // 127 moves masterAir to 100 at once, which cuts the block at sample 50.
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, 10), 5);
    midi.addEvent(juce::MidiMessage::controllerEvent(3, 21, 127), 50);
    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    processor.processBlock(buffer, midi);
    EXPECT_EQ(plain(masterAir), 100.0f); // moved in the same block
    const auto processes = host().of(RecordingDspHost::Call::process);
    ASSERT_EQ(processes.size(), 2u);
    EXPECT_EQ(processes[0].a, 50.0);

    // The audio side uses the assignment straight away, but the map that getMidiMap() returns is
    // updated through the message loop.
    EXPECT_TRUE(dispatchUntil([&] { return mapChanges == 1; }));
    EXPECT_EQ(processor.getMidiMap(), (MidiMap{{{midiController, 21}, unsigned(masterAir)}}));
    EXPECT_EQ(mapChanges, 1);

    // With hqMode as the target, the armed block leaves controller 30 without a parameter. If it
    // had one, the event at sample 10 in the later block would cut that block in two.
    processor.mMidiLearnTarget = hqMode;
    auto other = controllerAt(0, 30, 127);
    processor.processBlock(buffer, other);
    processor.mMidiLearnArmed = false;
    host().calls.clear();
    auto again = controllerAt(10, 30, 127);
    processor.processBlock(buffer, again);
    EXPECT_EQ(host().of(RecordingDspHost::Call::process).size(), 1u); // controller 30 drives nothing
    EXPECT_EQ(plain(hqMode), 0.0f);
}

// No new set-up follows setMidiMap: the block takes the map from the ring before it looks at its
// events. The event at sample 0 makes no cut, as no audio lies before it, and the one at sample 1
// makes none because its index is beyond the 24 parameters.
TEST_F(Processor, RestoredMapReachesTheAudioThreadAtTheNextBlock)
{
    processor.prepareToPlay(48000, 128);
    processor.setMidiMap({{{midiController, 74}, unsigned(bassGain)}, {{midiController, 75}, 40u}});
    auto midi = controllerAt(0, 74, 127);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 75, 127), 1);
    juce::AudioBuffer<float> buffer(2, 128);
    buffer.clear();
    processor.processBlock(buffer, midi);
    EXPECT_EQ(plain(bassGain), 15.0f);
    EXPECT_EQ(host().of(RecordingDspHost::Call::process).size(), 1u); // index 40 names nothing
}

TEST(ProcessorRealtime, SteadyStateAllocatesNothingAndTakesNoLock)
{
    // Without the checker's runtime this test would pass without checking anything, so it fails
    // where the build must link it and is skipped elsewhere.
    if (!mrvtest::RealtimeScope::active())
    {
        if (mrvtest::RealtimeScope::required())
            FAIL() << "real-time sanitizer runtime missing from a build that must link it (RTSAN of mrv_add_gtest)";
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this sanitizer build";
    }
    juce::ScopedJuceInitialiser_GUI juce;
    KelAudioProcessor processor;
    // Pitch bend has no controller number, so its source carries -1.
    processor.setMidiMap({{{midiController, 74}, unsigned(bassGain)}, {{midiPitchBend, -1}, 14u}});
    processor.prepareToPlay(48000, 256);
    // Learning stays armed, so that the search for unmapped sources runs under the checker too.
    processor.mMidiLearnArmed = true;
    processor.mMidiLearnTarget = masterAir;
    FixedPlayHead head;
    head.info.setTimeInSeconds(0.0);
    head.info.setBpm(100.0);
    head.info.setPpqPosition(0.0);
    head.info.setIsPlaying(true);
    processor.setPlayHead(&head);

    // Filled ahead of time because adding an event can allocate, which would count against the
    // checked code. Each block has a mapped controller at a different position, a pitch bend and
    // an unmapped controller.
    std::vector<juce::MidiBuffer> blocks(8);
    for (int b = 0; b < 8; ++b)
    {
        blocks[size_t(b)].addEvent(juce::MidiMessage::controllerEvent(1, 74, b * 10), b * 30);
        blocks[size_t(b)].addEvent(juce::MidiMessage::pitchWheel(1, b * 2000), 200);
        blocks[size_t(b)].addEvent(juce::MidiMessage::controllerEvent(1, 90 + b, 64), 100); // learned
    }
    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    auto* gain = processor.mParameters[bassGain];
    // The first block hands the DSP host's unused pre-built "HQ Mode" chain to
    // its worker to free, a hand-over without a lock: checked too.
    {
        mrvtest::RealtimeScope realtime;
        processor.processBlock(buffer, blocks[0]);
    }
    {
        mrvtest::RealtimeScope realtime;
        // The eight blocks are played eight times over, with the parameter moved before each, so
        // cuts, changed values and repeated learning all occur. setValue() is inside the scope and
        // is held to the same rule.
        for (int i = 0; i < 64; ++i)
        {
            gain->setValue(float(i % 10) / 10.0f); // host automation between blocks
            processor.processBlock(buffer, blocks[size_t(i % 8)]);
        }
    }
    // The play head was declared after the processor and is destroyed before it, so the pointer is
    // taken back first.
    processor.setPlayHead(nullptr);
}
} // namespace
