#pragma once
// MIDI messages as parameter sources. The map from (message type, number) to a
// parameter index is kept in two forms: MidiMap, the ordered map the saved state
// and the editor use, and MidiMapTable, a fixed table the audio thread looks
// events up in and learns into without allocating.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <map>
#include <utility>

enum MidiMessageType : int
{
    midiPitchBend = 0,
    midiController = 1,
    midiNote = 2, // note on, note off, polyphonic pressure
    midiOther = 3 // never mapped
};

// (type, number) -> parameter index. The number is the controller or key
// number, -1 for pitch bend; the MIDI channel is not part of the key.
using MidiMap = std::map<std::pair<MidiMessageType, int>, unsigned>;

struct DecodedMidiEvent
{
    int position = 0;
    MidiMessageType type = midiOther;
    int number = 0;
    float value = 0;
    bool isNoteOn = false;
    bool isNote = false;
};

// Decodes the raw bytes of one message (as a MIDI buffer holds them).
DecodedMidiEvent decodeMidiEvent(const juce::uint8* data, int size, int position);

// The audio thread's form of the map: one entry per possible key (pitch bend,
// 128 controllers, 128 keys), -1 where nothing is mapped.
class MidiMapTable
{
public:
    MidiMapTable() { mEntries.fill(-1); }

    // Entries whose type is not pitch bend, controller or note, whose number
    // no message carries, or whose index names no parameter, are skipped.
    static MidiMapTable fromMap(const MidiMap& map);
    MidiMap toMap() const;

    // The parameter index for the key, -1 when unmapped.
    int find(MidiMessageType type, int number) const;
    // False (and nothing changes) for a key no message carries or an index outside 0 .. 23.
    bool assign(MidiMessageType type, int number, int parameterIndex);
    bool empty() const;

    friend bool operator==(const MidiMapTable&, const MidiMapTable&) = default;

private:
    static int slotOf(MidiMessageType type, int number);
    std::array<int8_t, 1 + 128 + 128> mEntries;
};

// The changes of one block ordered by sample position, changes at one position
// in arrival order. Storage is reserved once; changes beyond it are dropped.
class BlockChanges
{
public:
    // One MIDI-driven parameter change (scoped here: the display has a change
    // record of the same name, and the editor sees both).
    struct ParameterChange
    {
        float normalisedValue = 0;
        int parameterIndex = 0;
    };

    struct Entry
    {
        int position;
        ParameterChange change;
    };

    explicit BlockChanges(size_t capacity = 1024) { mEntries.reserve(capacity); }

    void clear() { mEntries.clear(); }
    void add(int position, ParameterChange change);
    const Entry* begin() const { return mEntries.data(); }
    const Entry* end() const { return mEntries.data() + mEntries.size(); }
    size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }

private:
    std::vector<Entry> mEntries;
};

// What the mapping needs to know of the parameters (the processor's parameters,
// or a test's stand-in).
class MidiMappedParameters
{
public:
    virtual ~MidiMappedParameters() = default;
    virtual bool isSwitch(int index) const = 0;
    virtual bool isValueAllowed(int index, float plain) const = 0;
};

// Records the change a mapped event causes; true when it recorded one.
bool applyMidiMapping(const DecodedMidiEvent& event, BlockChanges& changes, const MidiMapTable& map,
                      const MidiMappedParameters& parameters);
