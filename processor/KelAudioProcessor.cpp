/*
 * Stands between the plug-in's host and the DSP host. prepareToPlay() builds the DSP host or keeps
 * the present one; each block then drains the audio rings, turns MIDI into timed parameter
 * changes, reads the play head and runs the DSP host on the stretches between those changes.
 * Parameter values reach the DSP host only when they differ from what was last sent, so
 * mSentValues has to be forgotten whenever a new DSP host takes over. Work the realtime callback
 * leaves to the message thread goes through mAsyncQueue, and news for an open editor through the
 * timer and render rings.
 */
#include "KelAudioProcessor.h"

#include "ChannelLayouts.h"
#include "HostConfiguration.h"
#include "HostTransport.h"
#include "ParameterConversions.h"
#include "ParameterDefaults.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"
#include "ProcessorRequirement.h"
#include "ProductConstants.h"
#include "PublicDspHost.h"
#include "ResponseCurveModel.h"
#include "SavedStateBlock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

namespace
{
std::shared_ptr<ProcessorDspHost> makePublicDspHost(const ProcessorDspHost::HostConfig& config, bool hq)
{
    return std::make_shared<PublicDspHost>(config, hq);
}

// What MIDI mapping reads of the processor's parameters.
class ProcessorParameters final : public MidiMappedParameters
{
public:
    explicit ProcessorParameters(const std::array<juce::KelAudioParameter*, numParameters>& parameters)
        : mParameters(parameters)
    {
    }
    // Two steps, on and off, are what makes a parameter a switch for the mapping.
    bool isSwitch(int index) const override { return mParameters[size_t(index)]->getNumSteps() == 2; }
    bool isValueAllowed(int index, float plain) const override
    {
        return mParameters[size_t(index)]->isValueAllowed(plain);
    }

private:
    // A reference to the processor's own array, so this adapter must not outlive it;
    // collectMidiChanges() makes one on the stack for each block.
    const std::array<juce::KelAudioParameter*, numParameters>& mParameters;
};

// The ID hosts know a parameter by: its index in decimal. JUCE's LV2 wrapper
// writes IDs into the plug-in's Turtle description, where a name cannot start
// with a digit; it replaces one with "_", so "0".."9" would all become "_" and
// "10".."23" would collide with them. The LV2 build prefixes a letter instead.
juce::String hostParameterID(int index, juce::AudioProcessor::WrapperType wrapper)
{
    // Index 7 gives "7", or "p7" under LV2. getStateInformation() saves the values under the same
    // IDs, so the scheme is part of the saved format as well.
    const juce::String decimal(index);
    return wrapper == juce::AudioProcessor::wrapperType_LV2 ? "p" + decimal : decimal;
}

// Tells the host and the listeners the value the parameter now holds.
void notifyHost(juce::KelAudioParameter& parameter)
{
    parameter.sendValueChangedMessageToListeners(parameter.getValue());
}

// The default preset, when the store has one.
const PresetRecord* defaultPreset(const KelPresetController& store)
{
    // The pointer leads into the store's own list, so it holds only until that list changes; the
    // callers here use it at once and do not keep it.
    return store.defaultIndex < store.presets.size() ? &store.presets[store.defaultIndex] : nullptr;
}

std::optional<float> storedValue(const PresetRecord* preset, int index)
{
    // Three cases give no value: no default preset, a preset with fewer values than the table has
    // parameters, and an entry marked invalid. The empty result is handed on to
    // parameterDefaultPlain(), which then settles the default without the preset.
    if (preset == nullptr || size_t(index) >= preset->values.size() || !preset->values[size_t(index)].valid)
        return std::nullopt;
    return preset->values[size_t(index)].value;
}
} // namespace

juce::AudioProcessor::BusesProperties KelAudioProcessor::defaultBuses()
{
    // Runs while the base class is being constructed, before the members exist, so it must not use
    // any of them.
    const auto [input, output] = defaultLayoutIndices();
    return BusesProperties()
        .withInput("Input", channelSetForLayoutIndex(input), true)
        .withOutput("Output", channelSetForLayoutIndex(output), true);
}

KelAudioProcessor::KelAudioProcessor() : KelAudioProcessor(makePublicDspHost) {}

KelAudioProcessor::KelAudioProcessor(ProcessorDspHostFactory factory)
    : KelAudioProcessor(std::move(factory), PresetPaths::standard())
{
}

KelAudioProcessor::KelAudioProcessor(ProcessorDspHostFactory factory, PresetPaths presetPaths)
    : juce::AudioProcessor(defaultBuses()),
      mPresetController(std::make_shared<KelPresetController>(this, std::move(presetPaths))),
      mDspFactory(std::move(factory))
{
    // The signals are connected before init() so that whatever it emits already arrives.
    // updateParameterDefaults() can be called that early because it skips parameters that have not
    // been created yet.
    mParameterManager.setPresetController(mPresetController);
    mPresetController->beforePresetLoad.connect(&KelParameterManager::beginChange, &mParameterManager);
    mPresetController->afterPresetLoad.connect(&KelParameterManager::endChange, &mParameterManager);
    mPresetController->currentPresetChanged.connect(&KelPluginState::setLastPresetRecorded, &mPluginState);
    mPresetController->defaultPresetChanged.connect(&KelAudioProcessor::updateParameterDefaults, this);
    mPluginState.mStateChanged.connect(&KelAudioProcessor::midiMapUpdated, this);

    // The first selection records the default preset in the plug-in state;
    // with no parameters yet, nothing is applied.
    mPresetController->init();
    // Comes after init() because the defaults are taken from the store's default preset.
    createParameters();
}

void KelAudioProcessor::createParameters()
{
    const PresetRecord* preset = defaultPreset(*mPresetController);
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& spec = parameterSpec(i);
        auto parameter = std::make_unique<juce::KelAudioParameter>(
            juce::ParameterID(hostParameterID(i, wrapperType), spec.versionHint), spec.name,
            parameterDefaultPlain(i, storedValue(preset, i)), i);
        // The raw pointers are views only: addParameter() takes ownership and the base class
        // deletes the parameters. Adding them in table order makes the host's index equal to the
        // table index, which the rest of the class relies on.
        mParameters[size_t(i)] = parameter.get();
        mParameterUIs[size_t(i)] = parameter.get();
        addParameter(parameter.release());
    }
}

// Only the default moves when another preset becomes the default one; the value a parameter holds
// now is left alone.
void KelAudioProcessor::updateParameterDefaults()
{
    const PresetRecord* preset = defaultPreset(*mPresetController);
    for (int i = 0; i < numParameters; ++i)
        if (auto* parameter = mParameters[size_t(i)])
            parameter->mDefault.store(parameterDefaultPlain(i, storedValue(preset, i)));
}

std::optional<float> KelAudioProcessor::getParameterValue(int index) const
{
    if (index < 0 || index >= numParameters || mParameters[size_t(index)] == nullptr)
        return std::nullopt;
    return mParameters[size_t(index)]->getValue();
}

// An index outside the table is ignored. notifyHost() reads the value back from the parameter, so
// the host hears what the parameter made of the request and not the request itself.
void KelAudioProcessor::setParameterValueNotifyingHost(int index, float normalised)
{
    if (index < 0 || index >= numParameters || mParameters[size_t(index)] == nullptr)
        return;
    auto& parameter = *mParameters[size_t(index)];
    parameter.setValue(normalised);
    notifyHost(parameter);
}

KelAudioProcessor::~KelAudioProcessor() = default;

const juce::String KelAudioProcessor::getName() const { return productName; }

juce::StringArray KelAudioProcessor::getAlternateDisplayNames() const
{
    juce::StringArray names;
    for (const auto* name : alternateDisplayNames)
        names.add(name);
    return names;
}

bool KelAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return isSupportedLayoutPair(layouts.getMainInputChannelSet(), layouts.getMainOutputChannelSet());
}

// ---- Set-up ----

void KelAudioProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto* inputBus = getBus(true, 0);
    const auto* outputBus = getBus(false, 0);
    const auto config = makeHostConfig(inputBus != nullptr ? inputBus->getCurrentLayout() : juce::AudioChannelSet(),
                                       outputBus != nullptr ? outputBus->getCurrentLayout() : juce::AudioChannelSet(),
                                       sampleRate, maximumExpectedSamplesPerBlock, int(wrapperType));

    // Hosts may prepare again with nothing changed. The DSP host then keeps its parameters, so
    // mSentValues still describes it and is not forgotten, and the buffers, links and layout rules
    // of the earlier call still fit. Only its running state and the realtime flag are renewed.
    if (mDSP != nullptr && mDSP->getHostConfig() == config)
    {
        mDSP->reset();
        mDspNonRealtime = isNonRealtime();
        mDSP->setNonRealtime(mDspNonRealtime);
        return;
    }

    // A set-up the DSP host refuses (a sample rate its converters do not
    // take, no memory) keeps the previous host; without one the callback
    // passes audio through untouched.
    std::shared_ptr<ProcessorDspHost> host;
    try
    {
        host = mDspFactory(config, mParameters[ParameterIndex::hqMode]->getValue() == 1.0f);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog(juce::String("Plinthwave: no DSP for this set-up: ") + e.what());
        return;
    }
    if (host == nullptr)
        return;
    // The first block sends every value: designed from them here, it does not
    // design every kernel at once.
    std::vector<float> values(mParameters.size());
    // The snapping is the same as in collectValues(), so the values designed for here are those
    // the first block will send if no parameter moves in between.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = mParameters[i]->snappedPlain(mParameters[i]->mPlainValue.load(std::memory_order_relaxed));
    host->designAhead(values);
    {
        // The lock is for readers that come through getDspHost(). The audio callback reads mDSP
        // without it, so it must not run while this method does.
        const std::lock_guard<std::mutex> lock(mDSPMutex);
        mDSP = host;
    }
    // The new DSP host has received nothing yet. With the old record in place sendValues() would
    // hold back every unchanged value; clearing mDspPlaying likewise makes the next block report
    // the playing state again.
    forgetSentValues();
    mDspPlaying.reset();

    for (auto* parameter : mParameters)
        parameter->mDspHost = host->getLinkTarget();
    publishAudioParamsForUI(false);
    host->mChainSwapped.connect(&KelAudioProcessor::publishAudioParamsForUI, this, false);
    // The present latency is reported directly, and the connections made around this line cover
    // later changes.
    setLatencySamples(host->getLatencySamples());
    host->mLatencyChanged.connect(&KelAudioProcessor::latencyChangedByDspHost, this);
    host->mLatencyChanged.connect(&KelAudioProcessor::publishAudioParamsForUI, this, false);
    mDspNonRealtime = isNonRealtime();
    host->setNonRealtime(mDspNonRealtime);

    // At least one sample, because processSubBlock() advances by the buffer's size and would not
    // move on with a size of zero.
    const unsigned blockSize = unsigned(std::max(1, config.maxBlockSize));
    mInputBuffer = std::make_unique<MRVChannelBuffer<float>>(unsigned(config.numInputChannels), blockSize);
    mOutputBuffer = std::make_unique<MRVChannelBuffer<float>>(unsigned(config.numOutputChannels), blockSize);

    applyLayoutRules(config);

    // Functions already waiting, such as a restored MIDI map, take effect before the first block.
    mAudioRingA.drain(this);
    mAudioRingB.drain(this);
}

void KelAudioProcessor::applyLayoutRules(const ProcessorDspHost::HostConfig& config)
{
    for (int i = 0; i < numParameters; ++i)
    {
        auto& parameter = *mParameters[size_t(i)];
        const auto& spec = parameterSpec(i);
        if (!spec.channelRules.empty())
        {
            const ChannelRule* rule = nullptr;
            // The most specific rule wins. For mono to stereo the keys tried are {0, 1}, then {0,
            // -1} for that input with any output, then {-1, 1} for any input with that output, and
            // last {-1, -1}. The search stops at the first key found, even if its action turns out
            // not to fix the value.
            for (const LayoutPair& key : {LayoutPair{config.inputLayout, config.outputLayout},
                                         LayoutPair{config.inputLayout, -1}, LayoutPair{-1, config.outputLayout},
                                         LayoutPair{-1, -1}})
            {
                if (const auto found = spec.channelRules.find(key); found != spec.channelRules.end())
                {
                    rule = &found->second;
                    break;
                }
            }
            // Actions 0 and 2 both fix the value; only 2 also sets mLayoutLocked.
            if (rule != nullptr && (rule->action == 0 || rule->action == 2))
            {
                // Fixed by the layout: set while still settable, then locked.
                const float normalised = plainToNormalised(i, rule->value.get());
                parameter.mEditable = true;
                parameter.setValue(normalised);
                notifyHost(parameter);
                parameter.mEditable = false;
                parameter.mLayoutLocked = rule->action == 2;
            }
            else
            {
                // A parameter that could be edited keeps the user's value. One that was fixed or
                // disabled goes back to its default, so a value forced by an earlier layout does
                // not linger.
                if (!(parameter.mEditable && parameter.mEnabled))
                {
                    parameter.mEditable = true;
                    parameter.setValue(parameter.getDefaultValue());
                    notifyHost(parameter);
                }
                parameter.mLayoutLocked = false;
            }
        }
        parameter.mExcludedValues.clear();
        const LayoutPair channels{config.numInputChannels, config.numOutputChannels};
        // Each listed value names the channel counts it is allowed with, and is excluded when the
        // present pair is not among them. A value listed only with {2, 2} is thus excluded for
        // mono to stereo, {1, 2}. These are channel counts, not the layout indices used for the
        // rules above.
        for (const auto& [value, pairs] : spec.channelExclusions)
            if (std::find(pairs.begin(), pairs.end(), channels) == pairs.end())
                parameter.mExcludedValues.insert(float(value));
    }
}

int KelAudioProcessor::getDeliveredLatencySamples() const
{
    return mDSP != nullptr ? mDSP->getDeliveredLatencySamples() : 0;
}

// The caller gets its own shared pointer, which keeps the DSP host alive even if prepareToPlay()
// replaces it meanwhile.
std::shared_ptr<ProcessorDspHost> KelAudioProcessor::getDspHost() const
{
    const std::lock_guard<std::mutex> lock(mDSPMutex);
    return mDSP;
}

void KelAudioProcessor::updateLatency()
{
    if (const auto host = getDspHost())
        setLatencySamples(host->getLatencySamples());
}

// Called by the DSP host's signal, from inside a block or outside one. Outside, the latency is
// reported at once; inside an offline block too, but from mDSP without taking the lock; inside a
// realtime block the report is queued, since telling the host can take time the callback does not
// have.
void KelAudioProcessor::latencyChangedByDspHost()
{
    // An offline render has no deadline, and its host must know the latency
    // of the block it is rendering; the callback reads its own mDSP.
    if (!mInAudioCallback.load(std::memory_order_relaxed))
        updateLatency();
    else if (mDspNonRealtime)
        setLatencySamples(mDSP->getLatencySamples());
    else
        mAsyncQueue.push([this](LockFreeAsyncUpdateQueue*) { updateLatency(); });
}

// Runs on set-up, on a chain swap and on a latency change. Without a DSP host the record goes out
// with its defaults, zeros and layouts of -1. Without an active chain the host's own block size
// and rate stand in for the inner ones.
void KelAudioProcessor::publishAudioParamsForUI(bool)
{
    AudioParamsForUI record;
    if (const auto host = mDSP)
    {
        const auto& config = host->getHostConfig();
        record.hostBlockSize = config.maxBlockSize;
        record.hostSampleRate = config.sampleRate;
        if (const auto chain = host->getActiveChain())
        {
            record.innerBlockSize = chain->innerBlockSize();
            record.innerSampleRate = chain->innerSampleRate();
            record.meterMessaging = chain->getMeterHub();
        }
        else
        {
            record.innerBlockSize = config.maxBlockSize;
            record.innerSampleRate = config.sampleRate;
        }
        record.numInputChannels = config.numInputChannels;
        record.numOutputChannels = config.numOutputChannels;
        record.latencySamples = host->getLatencySamples();
        record.inputLayout = config.inputLayout;
        record.outputLayout = config.outputLayout;
    }
    // The editor and its render thread each drain a mailbox of their own, so the same record is
    // published twice.
    mEditorParams.publish(record);
    mRenderParams.publish(record);
}

// ---- MIDI map ----

void KelAudioProcessor::sendMidiMapToAudioThread(const MidiMap& map)
{
    // A ring takes one producer at a time, but a map can come from the message thread or from the
    // thread that restores the state; the mutex makes them take turns. The table is built here, so
    // the audio thread only has to assign it.
    const std::lock_guard<std::mutex> lock(mMidiMapSendMutex);
    mMidiMapSend.send(mAudioRingA, [table = MidiMapTable::fromMap(map)](KelAudioProcessor* processor) {
        processor->mAudioMidiMap = table;
    });
}

void KelAudioProcessor::retryMidiMapSend()
{
    const std::lock_guard<std::mutex> lock(mMidiMapSendMutex);
    mMidiMapSend.retry(mAudioRingA);
}

void KelAudioProcessor::setMidiMap(const MidiMap& map)
{
    mPluginState.setMidiMap(map);
    sendMidiMapToAudioThread(map);
    mMidiMapChanged.emit();
}

// A state can be restored on any thread, while listeners to mMidiMapChanged expect the message
// thread. Elsewhere the signal is therefore put off through mMidiMapNotice.
void KelAudioProcessor::midiMapUpdated()
{
    sendMidiMapToAudioThread(mPluginState.getMidiMap());
    if (juce::MessageManager::existsAndIsCurrentThread())
        mMidiMapChanged.emit();
    else
        mMidiMapNotice.triggerAsyncUpdate();
}

void KelAudioProcessor::takeLearnedMidiMap()
{
    // Two maps learned in quick succession queue two calls. The first may already fetch the newer
    // map, and the second then finds nothing fresh and leaves. The map is not sent back to the
    // audio thread, where it is already in use.
    const auto [learned, fresh] = mLearnedMidiMap.fetch();
    if (learned == nullptr || !fresh)
        return;
    mPluginState.setMidiMap(learned->toMap());
    mMidiMapChanged.emit();
}

// ---- Audio callback ----

void KelAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockInternal(buffer, midi, processing);
}

void KelAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockInternal(buffer, midi, bypassedByHost);
}

void KelAudioProcessor::processBlockInternal(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                             BypassState bypass)
{
    // Drained before anything else so that a new MIDI map applies to this block's events, and
    // before the check below so that the rings empty even without a DSP host.
    mAudioRingA.drain(this);
    mAudioRingB.drain(this);
    if (mDSP == nullptr || mInputBuffer == nullptr)
        return;
    // Hosts switch to and from offline rendering between blocks, some
    // without a new set-up (the LV2 wrapper sets the flag before each block).
    if (isNonRealtime() != mDspNonRealtime)
    {
        mDspNonRealtime = isNonRealtime();
        mDSP->setNonRealtime(mDspNonRealtime);
    }

    const int n = buffer.getNumSamples();
    // The MIDI events and the play head are read once for the whole block; the sub-blocks below
    // work from the results.
    collectMidiChanges(midi, n);
    mBypassState = bypass;
    updateHostData();

    if (n > 0)
    {
        // Tells latencyChangedByDspHost() that a report made from here on comes from inside the
        // callback.
        mInAudioCallback.store(true, std::memory_order_relaxed);
        const double sampleRate = mDSP->getHostConfig().sampleRate;
        mAudioCPU->begin();
        // Sub-blocks start at 0 and at every position where MIDI changed a parameter.
        const auto* change = mChanges.begin();
        // The walk needs mChanges in order of position. With 512 samples and changes at 100, 100
        // and 300 it runs 0 to 100, 100 to 300 and 300 to 512, with both changes at 100 applied
        // before the second stretch. A change at 0 is applied before the first one, so no empty
        // stretch arises from it.
        int start = 0;
        for (;;)
        {
            for (; change != mChanges.end() && change->position == start; ++change)
                mParameters[size_t(change->change.parameterIndex)]->setValue(change->change.normalisedValue);
            const int end = change != mChanges.end() ? change->position : n;
            processSubBlock(buffer, buffer, start, end);
            if (change == mChanges.end())
                break;
            start = end;
        }
        mAudioCPU->end(sampleRate, n);
        mInAudioCallback.store(false, std::memory_order_relaxed);
    }
    // An offline render's host reads the latency when the block returns: a
    // report still on its way to the message thread (a swap of realtime
    // playback just before the render) is made now.
    if (mDspNonRealtime && getLatencySamples() != mDSP->getLatencySamples())
        setLatencySamples(mDSP->getLatencySamples());

    bool anyChanged = false;
    // The flag is kept per parameter and one function is queued for the block, so many changes to
    // one parameter reach the host as a single notice with its latest value.
    for (const auto& entry : mChanges)
    {
        mParameters[size_t(entry.change.parameterIndex)]->mHostNotifyPending.store(true);
        anyChanged = true;
    }
    if (anyChanged)
        mAsyncQueue.push([this](LockFreeAsyncUpdateQueue*) { notifyHostOfMidiChanges(); });
}

void KelAudioProcessor::collectMidiChanges(const juce::MidiBuffer& midi, int numSamples)
{
    // Read once, so that the whole block is judged by one setting even if the editor changes it
    // meanwhile.
    const bool armed = mMidiLearnArmed.load();
    const int target = mMidiLearnTarget.load();
    const ProcessorParameters parameters(mParameters);

    mChanges.clear();
    DecodedMidiEvent candidate;
    bool haveCandidate = false;
    for (const auto metadata : midi)
    {
        // Events stamped outside the block are moved to its edge: in a block of 64 samples
        // position 70 becomes 63. The inner maximum keeps the range valid for an empty block,
        // where every event lands on 0.
        const int position = std::clamp(metadata.samplePosition, 0, std::max(numSamples, 1) - 1);
        const auto event = decodeMidiEvent(metadata.data, metadata.numBytes, position);
        // The mapping call has to stay first in this condition. It also records the change, and
        // behind the learn flags it would be skipped whenever learning is off.
        if (!applyMidiMapping(event, mChanges, mAudioMidiMap, parameters) && armed && target != -1)
        {
            candidate = event;
            haveCandidate = true;
        }
    }

    // MIDI learn: the block's last unmapped source drives the target from now
    // on, already in this block. "HQ Mode" (19) is not driven by MIDI.
    if (haveCandidate && candidate.type != midiOther && target != 19
        && mAudioMidiMap.assign(candidate.type, candidate.number, target))
    {
        // Published before the function is queued, so that takeLearnedMidiMap() finds the map when
        // it runs.
        mLearnedMidiMap.publish(mAudioMidiMap);
        mAsyncQueue.push([this](LockFreeAsyncUpdateQueue*) { takeLearnedMidiMap(); });
        applyMidiMapping(candidate, mChanges, mAudioMidiMap, parameters);
    }
}

void KelAudioProcessor::updateHostData()
{
    // Whatever the play head does not report this time stays empty, and sendTransport() leaves it
    // out instead of repeating an old value.
    mHostPlaying.reset();
    mHostBpm.reset();
    mHostFrameRate.reset();
    mHostTimeSeconds.reset();
    mHostPpq.reset();
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;
    const auto position = playHead->getPosition();
    if (!position.hasValue())
        return;
    const bool playing = position->getIsPlaying();
    // mDspPlaying still holds what an earlier block told the DSP host, since sendTransport()
    // updates it later; the test below therefore sees a start or stop once.
    mHostPlaying = playing;
    // An open editor hears of it through its rings; the functions carry only
    // values and fit a function's own storage, so queueing allocates nothing.
    if (!mDspPlaying.isValid() || mDspPlaying.get() != playing)
        mRenderRing.push([playing](EditorRingReceiver* editor) { editor->hostPlayingChanged(playing); });
    if (const auto rate = position->getFrameRate())
        mHostFrameRate = frameRateCode(*rate);
    if (const auto seconds = position->getTimeInSeconds())
        mHostTimeSeconds = *seconds;
    const auto bpm = position->getBpm();
    const auto ppq = position->getPpqPosition();
    // Position and tempo count only as a pair, because sendTransport() needs the tempo to move the
    // position within a block.
    if (bpm.hasValue() && ppq.hasValue())
    {
        const double quarterNotes = *ppq, tempo = *bpm;
        mHostPpq = quarterNotes;
        mHostBpm = tempo;
        mTimerRing.push([tempo](EditorRingReceiver* editor) { editor->takeHostTempo(tempo); });
        mRenderRing.push(
            [quarterNotes, tempo](EditorRingReceiver* editor) { editor->showHostTransport(quarterNotes, tempo); });
    }
}

void KelAudioProcessor::processSubBlock(const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                                        int start, int end)
{
    collectValues();
    if (mBypassState.get() == bypassedByHost)
        mCurrentValues[ParameterIndex::masterOnOff] = 0.0f; // the DSP host sees "Master On/Off" off; the parameter keeps its value
    // The frame rate and the playing state hold for the whole block, so only the stretch starting
    // at 0 sends them. Time and position are sent for every stretch.
    sendTransport(start, start == 0);
    sendValues();

    // The work buffers hold the prepared block size; a longer host block is
    // processed in pieces of at most that size.
    const int capacity = int(mInputBuffer->getNumSamples());
    // The smaller channel count on each side keeps both buffers within bounds. Output channels
    // beyond the prepared ones are left as the host gave them.
    const int numIn = std::min(int(mInputBuffer->getNumChannels()), input.getNumChannels());
    const int numOut = std::min(int(mOutputBuffer->getNumChannels()), output.getNumChannels());
    for (int from = start; from < end; from += capacity)
    {
        // With a prepared size of 256, a stretch of 600 samples runs as 256, 256 and 88. The
        // caller passes one buffer as both input and output, which works because all input
        // channels of a piece are copied out before its output is written.
        const int count = std::min(capacity, end - from);
        if (from != start)
            sendTransport(from, false);
        for (int ch = 0; ch < numIn; ++ch)
            std::copy_n(input.getReadPointer(ch, from), count, mInputBuffer->getChannel(unsigned(ch)));
        mDSP->processBlock(*mInputBuffer, *mOutputBuffer, unsigned(count), false);
        for (int ch = 0; ch < numOut; ++ch)
            std::copy_n(mOutputBuffer->getChannel(unsigned(ch)), count, output.getWritePointer(ch, from));
    }
}

juce::AudioProcessor::CurveData KelAudioProcessor::getResponseCurve(CurveData::Type type) const
{
    if (type != CurveData::Type::EQ)
        return {};
    // A snapshot of the settings at the time of the call: the returned curve does not follow later
    // parameter changes.
    std::array<float, numParameters> values{};
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& parameter = *mParameters[size_t(i)];
        values[size_t(i)] = parameter.snappedPlain(parameter.mPlainValue.load(std::memory_order_relaxed));
    }
    CurveData data;
    data.xRange = {20.0f, 20000.0f};
    data.yRange = {-18.0f, 18.0f};
    // A host asks for many frequencies of one setting: the kernels are designed
    // once, at the rate the chain runs at when there is one.
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : SettingResponse::defaultRate;
    // The function owns the response through a shared pointer, so copies of it share one design
    // and it does not depend on the processor any more.
    data.curve = [response = std::make_shared<const SettingResponse>(values.data(), rate)](float hz) {
        const float db = response->db(hz);
        // A NaN is tested for separately because std::clamp() does not catch it; an infinite level
        // ends at one of the two limits.
        return std::isnan(db) ? -144.0f : std::clamp(db, -144.0f, 144.0f);
    };
    return data;
}

// Fills mCurrentValues only. processSubBlock() and reset() can then alter an entry before
// sendValues() without touching the parameter.
void KelAudioProcessor::collectValues()
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& parameter = *mParameters[size_t(i)];
        mCurrentValues[size_t(i)] = parameter.snappedPlain(parameter.mPlainValue.load(std::memory_order_relaxed));
    }
}

void KelAudioProcessor::sendValues()
{
    for (unsigned i = 0; i < unsigned(numParameters); ++i)
    {
        auto& value = mCurrentValues[i];
        auto& sent = mSentValues[i];
        // A value goes out when nothing has been sent for its index or when it differs from the
        // last one sent. An entry emptied beforehand is passed over and leaves the sent record as
        // it is.
        if (value.isValid() && !(sent.isValid() && sent.value == value.value))
        {
            mDSP->setParameter(i, value.value, false);
            sent = value.value;
        }
        // Emptied after use, so that a collected value is sent at most once.
        value.reset();
    }
}

void KelAudioProcessor::forgetSentValues()
{
    for (auto& sent : mSentValues)
        sent.reset();
}

void KelAudioProcessor::sendTransport(int offset, bool withFrameRateAndPlaying)
{
    // Moves the block's start time on to the given sample. Offset 24000 at 48000 Hz is 0.5 s,
    // which at 120 beats per minute advances the position by 0.5 * 120 / 60 = 1 quarter note.
    const double elapsed = double(offset) / mDSP->getHostConfig().sampleRate;
    if (mHostTimeSeconds.isValid())
        mDSP->setTimeInSeconds(mHostTimeSeconds.value + elapsed);
    if (mHostPpq.isValid() && mHostBpm.isValid())
        mDSP->setTempoAndPosition(mHostPpq.value + elapsed * mHostBpm.value / 60.0, mHostBpm.value);
    if (!withFrameRateAndPlaying)
        return;
    if (mHostFrameRate.isValid())
        mDSP->setFrameRate(mHostFrameRate.value);
    if (mHostPlaying.isValid())
    {
        mDSP->setPlaying(mHostPlaying.value);
        mDspPlaying = mHostPlaying.value;
    }
}

void KelAudioProcessor::notifyHostOfMidiChanges()
{
    for (auto* parameter : mParameters)
    {
        // The flag is cleared before the value is read. A change that comes in after that sets it
        // again and gets a notice of its own, so the last value is not lost.
        if (!parameter->mHostNotifyPending.exchange(false))
            continue;
        parameter->beginGesture(juce::KelAudioParameter::programmaticGesture);
        parameter->endGesture(juce::KelAudioParameter::programmaticGesture);
        notifyHost(*parameter);
    }
}

void KelAudioProcessor::reset()
{
    if (mDSP != nullptr)
    {
        // With the sent record empty, sendValues() passes on every value left in mCurrentValues,
        // changed or not, so the DSP host has the present settings before it is reset.
        forgetSentValues();
        collectValues();
        // Its sent entry stays empty, so the next block sends the switch again, with the host's
        // bypass taken into account.
        mCurrentValues[0].reset(); // "Master On/Off" stays as the DSP host has it
        sendValues();
        mDSP->reset();
    }
    // An open editor's display starts again too (nothing is queued without one).
    mRenderRing.push([](EditorRingReceiver* editor) { editor->resetDisplay(); });
}

// ---- State ----

void KelAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // Saving and restoring exclude each other. The mutex is recursive because notifyHost(), called
    // while restoring, may lead a host to ask for the state on the same thread.
    const std::lock_guard<std::recursive_mutex> lock(mStateMutex);
    std::vector<SavedParameter> values;
    values.reserve(size_t(numParameters));
    // Parameters are saved as normalised values under their IDs; one without an ID would be left
    // out.
    for (auto* parameter : getParameters())
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*>(parameter))
            values.push_back({withId->getParameterID(), withId->getValue()});
    writeSavedStateBlock(destData, mPluginState.copyState(), values);
}

void KelAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const std::lock_guard<std::recursive_mutex> lock(mStateMutex);
    const auto root = readSavedStateRoot(data, sizeInBytes);
    // Data that cannot be read leaves the present state as it is.
    if (root == nullptr)
        return;
    // A saved block without the plug-in part still restores the parameters below.
    if (auto pluginState = restoredPluginState(*root))
        mPluginState.restore(std::move(pluginState));
    for (auto* parameter : mParameters)
    {
        // Both the present value and the default are handed over as fallbacks for
        // restoredParameterValue() to choose from. Every parameter is then reported to the host,
        // whether or not its value changed.
        parameter->setValue(restoredParameterValue(*root, parameter->getParameterID(), parameter->getValue(),
                                                   parameter->getDefaultValue()));
        notifyHost(*parameter);
    }
}

// ---- Editor ----

namespace
{
// One factory shared by all instances. While it is null the plug-in reports that it has no editor,
// so it has to be set before a host asks.
std::atomic<KelAudioProcessor::EditorFactory> editorFactory{nullptr};
}

void KelAudioProcessor::setEditorFactory(EditorFactory factory) { editorFactory = factory; }

bool KelAudioProcessor::hasEditor() const { return editorFactory.load() != nullptr; }

juce::AudioProcessorEditor* KelAudioProcessor::createEditor()
{
    // Loaded once, so that the test and the call below use the same pointer.
    const EditorFactory factory = editorFactory.load();
    return factory != nullptr ? factory(*this) : nullptr;
}

// ---- Entry point ----

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Without a SIMD back-end (a processor without SSE4.1) no instance can
    // run. The framework's wrappers use the returned instance unchecked, so
    // the refusal is an exception; each format's entry point catches it (or
    // refuses before asking) so that it never reaches the host.
    if (!processorRunsPlugin())
        throw std::runtime_error(unsupportedProcessorMessage());
    // The caller takes ownership of the new instance.
    return new KelAudioProcessor();
}
