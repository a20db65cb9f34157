/*
 * Runs the audio processor behind an LV2 host's ports. create takes the URI map and block size
 * from the host's features and builds the processor; the constructor allocates the buffers and
 * prepares it. connect only stores port pointers. run then takes the parameter ports, reads
 * events, processes audio in pieces of at most the prepared size, and writes the latency and
 * notifications, in that order. save and restore carry the processor's state as base64 text.
 * Changes the processor reports go to the bridge or to an atomic flag that run collects.
 */
#include "Lv2Plugin.h"

#include "Lv2Turtle.h"
#include "ParameterConversions.h"
#include "ProductConstants.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
// Without a host's figure, blocks are prepared at this size; longer ones are
// processed in pieces of it.
constexpr int defaultMaxBlockSize = 4096;
// Room for a block's MIDI.
constexpr int midiBytes = 8192;

const void* featureData(const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp((*feature)->URI, uri) == 0)
            return (*feature)->data;
    return nullptr;
}

// The host's largest block, from its options; nothing when it gives none.
std::optional<int> maxBlockLength(const LV2_Feature* const* features, const LV2_URID_Map& map)
{
    const auto* options = static_cast<const LV2_Options_Option*>(featureData(features, LV2_OPTIONS__options));
    if (options == nullptr)
        return std::nullopt;
    const LV2_URID key = map.map(map.handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID intType = map.map(map.handle, LV2_ATOM__Int);
    const LV2_URID longType = map.map(map.handle, LV2_ATOM__Long);
    // The list ends at an entry whose key is 0 and whose value is null; an entry with just one of
    // these is not the end.
    for (const auto* option = options; option->key != 0 || option->value != nullptr; ++option)
    {
        if (option->key != key || option->value == nullptr)
            continue;
        if (option->type == intType && option->size >= sizeof(int32_t))
            return *static_cast<const int32_t*>(option->value);
        // Clamped while still 64 bits wide, since a value such as 2^32 would become 0 when
        // narrowed to int; here it becomes 1048576.
        if (option->type == longType && option->size >= sizeof(int64_t))
            return int(std::clamp<int64_t>(*static_cast<const int64_t*>(option->value), 0, 1 << 20));
    }
    return std::nullopt;
}

// URIDs of the plug-in's own, for hosts that map none (lilv's lv2apply),
// shared by all instances; asked only while instances are made, from any
// host thread.
const LV2_URID_Map& ownUridMap()
{
    static std::mutex mutex;
    static std::vector<std::string> uris;
    static const LV2_URID_Map map{nullptr, [](LV2_URID_Map_Handle, const char* uri) -> LV2_URID {
                                      const std::lock_guard<std::mutex> lock(mutex);
                                      // An ID is the position plus one, because LV2 reserves 0 as
                                      // no ID: the first URI gets 1, the second 2, and asking for
                                      // the first again returns 1. Entries are never removed, so
                                      // an ID keeps its meaning.
                                      const auto found = std::find(uris.begin(), uris.end(), uri);
                                      if (found != uris.end())
                                          return LV2_URID(found - uris.begin() + 1);
                                      uris.emplace_back(uri);
                                      return LV2_URID(uris.size());
                                  }};
    return map;
}

std::unique_ptr<KelAudioProcessor> makeProcessor()
{
    // As the framework's own format wrappers make it, so the processor knows
    // its format (the parameters' IDs and the saved state depend on it).
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_LV2;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_LV2);
    std::unique_ptr<juce::AudioProcessor> made;
    try
    {
        made.reset(createPluginFilter());
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog(juce::String("Plinthwave: no instance: ") + e.what());
    }
    // Put back after both outcomes of the try, so that a processor created later by other means is
    // not taken for an LV2 one.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    if (dynamic_cast<KelAudioProcessor*>(made.get()) == nullptr)
        return nullptr;
    return std::unique_ptr<KelAudioProcessor>(static_cast<KelAudioProcessor*>(made.release()));
}
} // namespace

Lv2Plugin* Lv2Plugin::create(double sampleRate, const LV2_Feature* const* features)
{
    const auto* hostMap = static_cast<const LV2_URID_Map*>(featureData(features, LV2_URID__map));
    // Written as a negated comparison so that NaN is rejected along with zero and negative rates.
    if (!(sampleRate > 0.0))
        return nullptr;
    const LV2_URID_Map* map = hostMap != nullptr ? hostMap : &ownUridMap();
    const int maxBlock = std::max(1, maxBlockLength(features, *map).value_or(defaultMaxBlockSize));
    // JUCE first: the processor is made on its message loop.
    juce::ScopedJuceInitialiser_GUI juce;
    // These two locals hold JUCE and the loop until the new instance's own members have taken
    // their references, so neither is shut down in between.
    juce::SharedResourcePointer<Lv2MessageLoop> loop;
    auto processor = makeProcessor();
    if (processor == nullptr)
        return nullptr;
    return new Lv2Plugin(sampleRate, maxBlock, *map, std::move(processor));
}

Lv2Plugin::Lv2Plugin(double sampleRate, int maxBlockSize, const LV2_URID_Map& map,
                     std::unique_ptr<KelAudioProcessor> processor)
    : mSampleRate(sampleRate),
      mMaxBlockSize(maxBlockSize),
      mMap(map),
      mAtomSequence(map.map(map.handle, LV2_ATOM__Sequence)),
      mAtomString(map.map(map.handle, LV2_ATOM__String)),
      mAtomInt(map.map(map.handle, LV2_ATOM__Int)),
      mMidiEvent(map.map(map.handle, LV2_MIDI__MidiEvent)),
      mStateChanged(map.map(map.handle, LV2_STATE__StateChanged)),
      mStateKey(map.map(map.handle, (juce::String(productPageUrl) + ":StateString").toRawUTF8())),
      mProgramKey(map.map(map.handle, (juce::String(productPageUrl) + ":Program").toRawUTF8())),
      mPresetKey(map.map(map.handle, Lv2Uris{productPageUrl}.presetKey().c_str())),
      mPlayHead(map, sampleRate),
      mProcessor(std::move(processor)),
      mAudio(2, maxBlockSize)
{
    lv2_atom_forge_init(&mForge, &mMap);
    mMidi.ensureSize(midiBytes);
    mChunkMidi.ensureSize(midiBytes);
    // The play head, listener and rate are in place before prepareToPlay, so whatever the
    // processor asks or reports while preparing already reaches this object.
    mProcessor->setPlayHead(&mPlayHead);
    mProcessor->addListener(this);
    mProcessor->setRateAndBufferSizeDetails(sampleRate, maxBlockSize);
    mProcessor->prepareToPlay(sampleRate, maxBlockSize);
}

Lv2Plugin::~Lv2Plugin()
{
    // Detached first, so that the processor's teardown does not call back into this object, then
    // destroyed while the members it used still exist.
    mProcessor->removeListener(this);
    mProcessor->setPlayHead(nullptr);
    mProcessor.reset();
}

// Stores pointers and reads nothing through them, since the host may connect ports before their
// data is valid. Port 3 lands in mAudioOut[1] and port 9 in mParameterPorts[0]; an index past the
// last parameter is ignored.
void Lv2Plugin::connect(uint32_t port, void* data)
{
    switch (port)
    {
    case Lv2Port::audioIn1:
    case Lv2Port::audioIn2:
        mAudioIn[port - Lv2Port::audioIn1] = static_cast<const float*>(data);
        return;
    case Lv2Port::audioOut1:
    case Lv2Port::audioOut2:
        mAudioOut[port - Lv2Port::audioOut1] = static_cast<float*>(data);
        return;
    case Lv2Port::events:
        mEvents = static_cast<const LV2_Atom_Sequence*>(data);
        return;
    case Lv2Port::notify:
        mNotify = static_cast<LV2_Atom_Sequence*>(data);
        return;
    case Lv2Port::latency:
        mLatency = static_cast<float*>(data);
        return;
    case Lv2Port::freeWheeling:
        mFreeWheeling = static_cast<const float*>(data);
        return;
    case Lv2Port::enabled:
        mEnabled = static_cast<const float*>(data);
        return;
    default:
        if (const int index = Lv2Port::parameterOf(port); index >= 0)
            mParameterPorts[size_t(index)] = static_cast<const float*>(data);
        return;
    }
}

// The first activation prepares nothing, because the constructor has already done so. exchange
// clears the flag, so each deactivate leads to at most one new preparation.
void Lv2Plugin::activate()
{
    // A host that stopped the instance starts it again from a clean state,
    // as a VST3 host's reactivation does.
    if (std::exchange(mDeactivated, false))
        mProcessor->prepareToPlay(mSampleRate, mMaxBlockSize);
}

void Lv2Plugin::deactivate() { mDeactivated = true; }

void Lv2Plugin::run(uint32_t frames)
{
    mBridge.takeHostValues(mParameterPorts, *this);
    mProcessor->setNonRealtime(mFreeWheeling != nullptr && *mFreeWheeling > 0.5f);
    readEvents(frames);
    const auto chunk = uint32_t(mMaxBlockSize);
    uint32_t start = 0;
    // The body runs once even for zero frames, giving the processor an empty block with its MIDI.
    // With a chunk of 4096, 10000 frames run as 4096, 4096 and 1808.
    do
    {
        const uint32_t count = std::min(chunk, frames - start);
        processChunk(start, count, count == frames);
        start += count;
    } while (start < frames);
    // The latency of the audio this block carries, read here: the host's
    // report reaches the processor through the message thread, blocks later.
    if (mLatency != nullptr)
        *mLatency = float(mProcessor->getDeliveredLatencySamples());
    writeNotifications();
}

void Lv2Plugin::readEvents(uint32_t frames)
{
    // Cleared before the early return, so a block without a valid sequence does not repeat the
    // previous block's MIDI or transport.
    mMidi.clear();
    mPlayHead.startBlock();
    if (mEvents == nullptr || mEvents->atom.type != mAtomSequence)
        return;
    // The last valid sample position: 511 for 512 frames, and 0 for an empty block. Event times
    // outside the block are moved to its nearest end, so none is dropped when the block is split
    // into chunks.
    const int last = int(std::max<uint32_t>(frames, 1)) - 1;
    LV2_ATOM_SEQUENCE_FOREACH(mEvents, event)
    {
        if (event->body.type == mMidiEvent)
        {
            const int position = int(std::clamp<int64_t>(event->time.frames, 0, last));
            mMidi.addEvent(LV2_ATOM_BODY_CONST(&event->body), int(event->body.size), position);
        }
        else
        {
            mPlayHead.read(event->body);
        }
    }
}

void Lv2Plugin::processChunk(uint32_t start, uint32_t count, bool wholeBlock)
{
    // Refers to mAudio's memory without allocating, so count must not exceed mMaxBlockSize, which
    // run ensures.
    juce::AudioBuffer<float> block(mAudio.getArrayOfWritePointers(), 2, 0, int(count));
    for (int ch = 0; ch < 2; ++ch)
    {
        // Both inputs are copied before any output of this chunk is written, so the host may use
        // the same buffer for input and output.
        if (const float* in = mAudioIn[size_t(ch)])
            std::copy_n(in + start, count, block.getWritePointer(ch));
        else
            block.clear(ch, 0, int(count));
    }

    juce::MidiBuffer* midi = &mMidi;
    if (!wholeBlock)
    {
        mChunkMidi.clear();
        // Moves the events to chunk time: with start 4096, an event at 5000 lands at 904.
        mChunkMidi.addEvents(mMidi, int(start), int(count), -int(start));
        midi = &mChunkMidi;
    }

    if (mEnabled == nullptr || *mEnabled > 0.5f)
        mProcessor->processBlock(block, *midi);
    else
        mProcessor->processBlockBypassed(block, *midi);

    for (int ch = 0; ch < 2; ++ch)
        if (float* out = mAudioOut[size_t(ch)])
            std::copy_n(block.getReadPointer(ch), count, out + start);
}

void Lv2Plugin::writeNotifications()
{
    // On entry the host has put the port's capacity in atom.size. Returning here leaves the
    // pending flag set, so the notice waits for a usable port.
    if (mNotify == nullptr || mNotify->atom.size < sizeof(LV2_Atom_Sequence_Body))
        return;
    // The capacity excludes the atom header, which is added back: 8192 bytes of body give 8200 in
    // all.
    lv2_atom_forge_set_buffer(&mForge, reinterpret_cast<uint8_t*>(mNotify),
                              sizeof(LV2_Atom) + mNotify->atom.size);
    LV2_Atom_Forge_Frame sequence;
    // Written even when there is nothing to report, because it replaces the capacity in the header
    // with the real size of the sequence.
    lv2_atom_forge_sequence_head(&mForge, &sequence, 0);
    // Read and cleared in one step: a change arriving after this stays pending for the next block,
    // and several changes before it make one notice.
    if (mStateChangedPending.exchange(false))
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&mForge, 0);
        lv2_atom_forge_object(&mForge, &object, 0, mStateChanged);
        lv2_atom_forge_pop(&mForge, &object);
    }
    lv2_atom_forge_pop(&mForge, &sequence);
}

LV2_State_Status Lv2Plugin::save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    juce::MemoryBlock block;
    mProcessor->getStateInformation(block);
    const juce::String text = block.toBase64Encoding();
    return store(handle, mStateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, mAtomString,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Plugin::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* data = retrieve(handle, mStateKey, &size, &type, &flags);
    if (data == nullptr)
    {
        // A factory preset names itself and leaves its values to the ports
        // the host sets next. The bundle's old presets named a program; there
        // was only one, which changed nothing.
        if (restorePresetName(retrieve, handle))
            return LV2_STATE_SUCCESS;
        return retrieve(handle, mProgramKey, &size, &type, &flags) != nullptr ? LV2_STATE_SUCCESS
                                                                              : LV2_STATE_ERR_NO_PROPERTY;
    }
    if (type != mAtomString)
        return LV2_STATE_ERR_BAD_TYPE;

    const auto* text = static_cast<const char*>(data);
    // The length is bounded by the stored size, so text saved without a terminating zero is not
    // read past its end.
    const auto length = int(strnlen(text, size));
    juce::MemoryBlock block;
    if (!block.fromBase64Encoding(juce::String::fromUTF8(text, length)))
        return LV2_STATE_ERR_UNKNOWN;
    mProcessor->setStateInformation(block.getData(), int(block.getSize()));
    // The host restores the ports it saved itself; a session saved before the
    // parameters were ports has none, and its ports' defaults must not
    // overwrite the state.
    mBridge.adoptPortValues(mParameterPorts);
    mBridge.keepPendingWhereHostDiffers(mParameterPorts, *this);
    return LV2_STATE_SUCCESS;
}

bool Lv2Plugin::restorePresetName(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    // An identifier, as the factory presets' are; anything longer is not one.
    constexpr size_t longestIdentifier = 64;
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    // A name of the wrong type, empty or longer than 64 bytes counts as absent; the false result
    // sends restore on to the old program key.
    const auto* text = static_cast<const char*>(retrieve(handle, mPresetKey, &size, &type, &flags));
    if (text == nullptr || type != mAtomString)
        return false;
    const size_t length = strnlen(text, size);
    if (length == 0 || length > longestIdentifier)
        return false;
    mProcessor->mPluginState.restoreLastPresetRecorded(juce::String::fromUTF8(text, int(length)));
    return true;
}

float Lv2Plugin::plainValue(int index) const
{
    return mProcessor->mParameters[size_t(index)]->mPlainValue.load(std::memory_order_relaxed);
}

void Lv2Plugin::setPlainFromHost(int index, float plain)
{
    auto& parameter = *mProcessor->mParameters[size_t(index)];
    // Snapped before comparing, so a port value that rounds to the current setting changes
    // nothing.
    const float snapped = snapParameterValue(index, plain);
    if (snapped != parameter.mPlainValue.load(std::memory_order_relaxed))
        parameter.setValue(convertToNormalised(index, snapped));
}

void Lv2Plugin::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float)
{
    mBridge.changedByPlugin(index);
}

void Lv2Plugin::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index)
{
    mBridge.gestureBegan(index);
}

void Lv2Plugin::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index)
{
    mBridge.gestureEnded(index);
}

void Lv2Plugin::audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details)
{
    // Parameter and latency changes do not set the flag by themselves: the bridge carries the
    // former, and run writes the latter to its port.
    if (details.nonParameterStateChanged)
        mStateChangedPending.store(true);
}
