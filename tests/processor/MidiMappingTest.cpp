/*
 * Checks the path from raw MIDI bytes to a parameter change: the bytes are decoded into an event,
 * the event's type and number are looked up in a map, and the result lands in a block's list of
 * changes. The first tests take decoding and the map table alone. The fixture then runs the whole
 * path for one message at a time and reads the change back as a plain value, with ranges taken
 * from the real parameter table. The last test covers the order and capacity of the change list.
 */
#include "MidiMapping.h"

#include "ParameterConversions.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Positions in the parameter table; the expected ranges below hold only while these match it.
constexpr int lowCutOn = 1, bassFreq = 4, bassGain = 5, masterMix = 14;

// The table's ranges and switches, as the processor's parameters report them.
class TableParameters final : public MidiMappedParameters
{
public:
    bool isSwitch(int index) const override
    {
        const auto& spec = parameterSpec(index);
        return spec.stepCount == 2;
    }
    bool isValueAllowed(int index, float plain) const override
    {
        const auto& spec = parameterSpec(index);
        return plain >= spec.minValue && plain <= spec.maxValue;
    }
};

// The byte count goes along with the data because messages differ in length: the 0xc0 case has two
// bytes, the others three.
DecodedMidiEvent decode(std::vector<juce::uint8> bytes, int position = 0)
{
    return decodeMidiEvent(bytes.data(), int(bytes.size()), position);
}

TEST(MidiDecoding, TableOfMessageKinds)
{
    struct Case
    {
        std::vector<juce::uint8> bytes;
        MidiMessageType type;
        int number;
        float value;
        bool isNote, isNoteOn;
    };
    // Pitch bend joins two 7-bit bytes, low one first: 0 and 64 give 64 * 128 = 8192 of 16383. A
    // note-on with velocity 0 counts as a note-off, and key pressure (0xa0) shares the note type
    // but has isNote false.
    const Case cases[] = {
        {{0x80, 60, 64}, midiNote, 60, 64 / 127.0f, true, false},
        {{0x93, 60, 127}, midiNote, 60, 1.0f, true, true},
        {{0x90, 60, 0}, midiNote, 60, 0.0f, true, false},
        {{0xa0, 61, 10}, midiNote, 61, 10 / 127.0f, false, false},
        {{0xbf, 74, 127}, midiController, 74, 1.0f, false, false},
        {{0xe0, 0, 64}, midiPitchBend, -1, 8192 / 16383.0f, false, false},
        {{0xe0, 127, 127}, midiPitchBend, -1, 1.0f, false, false},
        {{0xc0, 5}, midiOther, 0, 0.0f, false, false},
        {{0xd0, 5, 0}, midiOther, 0, 0.0f, false, false},
    };
    for (const auto& c : cases)
    {
        const auto e = decode(c.bytes, 7);
        EXPECT_EQ(e.position, 7);
        EXPECT_EQ(e.type, c.type) << int(c.bytes[0]);
        EXPECT_EQ(e.number, c.number) << int(c.bytes[0]);
        EXPECT_FLOAT_EQ(e.value, c.value) << int(c.bytes[0]);
        EXPECT_EQ(e.isNote, c.isNote) << int(c.bytes[0]);
        EXPECT_EQ(e.isNoteOn, c.isNoteOn) << int(c.bytes[0]);
    }
}

TEST(MidiMapTable, SkipsEntriesNamingNoParameterOrNoMessage)
{
    const MidiMap map{{{midiController, 74}, 5u},  {{midiController, 75}, 24u}, {{midiNote, 200}, 3u},
                      {{midiPitchBend, -1}, 14u}, {{midiOther, 0}, 2u},         {{MidiMessageType(7), 1}, 2u}};
    const auto table = MidiMapTable::fromMap(map);
    EXPECT_EQ(table.find(midiController, 74), 5);
    EXPECT_EQ(table.find(midiController, 75), -1);
    EXPECT_EQ(table.find(midiPitchBend, -1), 14);
    EXPECT_EQ(table.find(midiOther, 0), -1);
    // Comparing the whole map also proves that note 200 and type 7 were skipped, as neither is
    // looked up above.
    EXPECT_EQ(table.toMap(), (MidiMap{{{midiPitchBend, -1}, 14u}, {{midiController, 74}, 5u}}));
    EXPECT_FALSE(MidiMapTable().assign(midiController, 1, 24));
    EXPECT_TRUE(MidiMapTable().empty());
}

class MidiMappingCase : public ::testing::Test
{
protected:
    TableParameters parameters;
    MidiMapTable map;
    BlockChanges changes;

    // The plain value the mapped event sets, or NaN when it sets none.
    float plainFor(std::vector<juce::uint8> bytes)
    {
        // Left-over changes from an earlier call would break the count of one below.
        changes.clear();
        if (!applyMidiMapping(decode(bytes), changes, map, parameters))
            return std::nanf("");
        EXPECT_EQ(changes.size(), 1u);
        const auto& c = changes.begin()->change;
        return normalisedToPlain(c.parameterIndex, c.normalisedValue);
    }
};

TEST_F(MidiMappingCase, ControllerOnAnyChannelDrivesAGain)
{
    map.assign(midiController, 74, bassGain);
    EXPECT_FLOAT_EQ(plainFor({0xb0, 74, 127}), 15.0f);
    EXPECT_FLOAT_EQ(plainFor({0xb5, 74, 0}), -15.0f);
    // -15 + 30 * 64 / 127 gives the 0.118.
    EXPECT_NEAR(plainFor({0xbf, 74, 64}), 0.1f, 1e-5f); // 0.118 dB snapped to 0.1 dB
    EXPECT_TRUE(std::isnan(plainFor({0xb0, 75, 64})));  // unmapped
}

TEST_F(MidiMappingCase, NotesSwitchOnAndOff)
{
    map.assign(midiNote, 60, lowCutOn);
    // Velocity 100 decodes to about 0.79, yet a switch goes fully on.
    EXPECT_EQ(plainFor({0x90, 60, 100}), 1.0f);
    EXPECT_EQ(plainFor({0x80, 60, 100}), 0.0f);
    EXPECT_EQ(plainFor({0x90, 60, 0}), 0.0f);
    EXPECT_TRUE(std::isnan(plainFor({0xa0, 60, 100}))); // pressure does not drive a switch
}

TEST_F(MidiMappingCase, NoteOffOutsideTheRangeChangesNothing)
{
    map.assign(midiNote, 60, bassFreq);
    EXPECT_FLOAT_EQ(plainFor({0x90, 60, 127}), 2000.0f);
    EXPECT_TRUE(std::isnan(plainFor({0x80, 60, 0}))); // 0 Hz is out of range
    map.assign(midiNote, 61, bassGain);
    // Note-off sets plain 0, not the bottom of the range, which would be -15 dB here.
    EXPECT_EQ(plainFor({0x80, 61, 0}), 0.0f); // a gain: 0 dB
}

TEST_F(MidiMappingCase, PitchBendSpansTheMix)
{
    // Pitch bend carries no number of its own, so its map key uses the -1 that decoding reports.
    map.assign(midiPitchBend, -1, masterMix);
    EXPECT_FLOAT_EQ(plainFor({0xe0, 0, 0}), -200.0f);
    EXPECT_FLOAT_EQ(plainFor({0xe0, 127, 127}), 200.0f);
}

TEST(BlockChanges, OrderedByPositionThenArrival)
{
    BlockChanges changes(4);
    changes.add(100, {0.1f, 1});
    changes.add(5, {0.2f, 2});
    changes.add(100, {0.3f, 3});
    changes.add(5, {0.4f, 4});
    // At position 0 this entry would come first in the order if it were kept.
    changes.add(0, {0.5f, 5}); // beyond the reserved storage: dropped
    std::vector<std::pair<int, int>> order;
    for (const auto& e : changes)
        order.emplace_back(e.position, e.change.parameterIndex);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{5, 2}, {5, 4}, {100, 1}, {100, 3}}));
}
} // namespace
