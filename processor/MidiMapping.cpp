/*
 * Turns raw MIDI messages into normalised parameter changes, kept in position order within a
 * block. A message is decoded to a type, a number and a value from 0 to 1; the table then gives
 * the parameter for that type and number, and the value is converted, checked and queued. The MIDI
 * channel is masked off, so a mapping answers on every channel.
 */
#include "MidiMapping.h"

#include "DspParameterInfo.h"
#include "ParameterConversions.h"

#include <algorithm>

namespace
{
float clampUnit(float x) { return std::clamp(x, 0.0f, 1.0f); }
} // namespace

DecodedMidiEvent decodeMidiEvent(const juce::uint8* data, int size, int position)
{
    DecodedMidiEvent event;
    event.position = position;
    if (data == nullptr || size < 3)
        return event; // every mapped kind carries two data bytes
    const int d1 = data[1] & 0x7f;
    const int d2 = data[2] & 0x7f;
    switch (data[0] & 0xf0)
    {
    case 0x80:
    case 0x90:
    case 0xa0:
        event.type = midiNote;
        event.number = d1;
        event.value = clampUnit(float(d2) / 127.0f);
        // Polyphonic pressure shares the note's type and number, so it finds the same mapping;
        // this flag tells the two apart. A note-on with velocity 0 counts as a note-off.
        event.isNote = (data[0] & 0xf0) != 0xa0;
        event.isNoteOn = (data[0] & 0xf0) == 0x90 && d2 != 0;
        break;
    case 0xb0:
        event.type = midiController;
        event.number = d1;
        event.value = clampUnit(float(d2) / 127.0f);
        break;
    case 0xe0:
        event.type = midiPitchBend;
        event.number = -1;
        // Low seven bits come first: the centre position, bytes 0 and 64, gives 8192 / 16383, just
        // above 0.5.
        event.value = clampUnit(float(d1 + 128 * d2) / 16383.0f);
        break;
    default:
        break;
    }
    return event;
}

// Slot 0 is pitch bend, 1 to 128 are controllers and 129 to 256 are notes, so note 60 lands in
// slot 189. toMap reverses this layout, and the two must change together.
int MidiMapTable::slotOf(MidiMessageType type, int number)
{
    if (type == midiPitchBend)
        return number == -1 ? 0 : -1;
    if ((type == midiController || type == midiNote) && number >= 0 && number < 128)
        return 1 + (type == midiNote ? 128 : 0) + number;
    return -1;
}

MidiMapTable MidiMapTable::fromMap(const MidiMap& map)
{
    MidiMapTable table;
    // An index out of range becomes -1, which assign refuses, so that entry is skipped and the
    // others still load.
    for (const auto& [key, index] : map)
        table.assign(key.first, key.second, index < unsigned(numParameters) ? int(index) : -1);
    return table;
}

MidiMap MidiMapTable::toMap() const
{
    MidiMap map;
    for (int slot = 0; slot < int(mEntries.size()); ++slot)
    {
        if (mEntries[size_t(slot)] < 0)
            continue;
        const auto type = slot == 0 ? midiPitchBend : (slot <= 128 ? midiController : midiNote);
        const int number = slot == 0 ? -1 : (slot - 1) % 128;
        map[{type, number}] = unsigned(mEntries[size_t(slot)]);
    }
    return map;
}

int MidiMapTable::find(MidiMessageType type, int number) const
{
    const int slot = slotOf(type, number);
    return slot < 0 ? -1 : mEntries[size_t(slot)];
}

bool MidiMapTable::assign(MidiMessageType type, int number, int parameterIndex)
{
    const int slot = slotOf(type, number);
    if (slot < 0 || parameterIndex < 0 || parameterIndex >= numParameters)
        return false;
    mEntries[size_t(slot)] = int8_t(parameterIndex);
    return true;
}

bool MidiMapTable::empty() const
{
    return std::all_of(mEntries.begin(), mEntries.end(), [](int8_t e) { return e < 0; });
}

void BlockChanges::add(int position, ParameterChange change)
{
    // A full list drops the change rather than growing past its capacity.
    if (mEntries.size() == mEntries.capacity())
        return;
    // Events mostly arrive in position order: walk back from the end past
    // later positions only, so equal positions keep their arrival order.
    auto at = mEntries.end();
    // With positions 0, 10, 10 queued, a new 5 goes before both tens and a new 10 after them.
    while (at != mEntries.begin() && std::prev(at)->position > position)
        --at;
    mEntries.insert(at, Entry{position, change});
}

bool applyMidiMapping(const DecodedMidiEvent& event, BlockChanges& changes, const MidiMapTable& map,
                      const MidiMappedParameters& parameters)
{
    const int index = map.find(event.type, event.number);
    if (index < 0)
        return false;

    float plain;
    bool apply = true;
    if (event.type == midiNote && parameters.isSwitch(index))
    {
        plain = event.isNote && event.isNoteOn ? 1.0f : 0.0f;
        apply = event.isNote; // polyphonic pressure does not drive a switch
    }
    else if (event.type == midiNote && event.isNote && !event.isNoteOn)
        plain = 0.0f; // note off: zero in the parameter's own units
    else
        plain = snapParameterValue(index, convertToPlain(index, event.value));

    // The check sees the plain value, so a note-off's zero is dropped too where the parameter does
    // not allow it.
    if (!parameters.isValueAllowed(index, plain) || !apply)
        return false;
    changes.add(event.position, {plainToNormalised(index, plain), index});
    return true;
}
