/*
 * Checks the JSON text of two payloads, the parameter locks and the MIDI map. Exact strings pin
 * the written format, round trips pin that writer and reader agree, and hand-made text pins how
 * much of a damaged payload is kept. The tests share no state, so their order does not matter.
 */
#include "StatePayloads.h"

#include <gtest/gtest.h>

namespace
{
// Keys sort as strings, so "10" to "19" come before "2" and "20" to "23" before "3"; writing them
// in counting order would fail here.
TEST(ParameterLockStates, AllUnlockedIsTheTwentyFourKeysInByteOrder)
{
    EXPECT_EQ(writeParameterLockStates(ParameterLocks{}),
              R"({"0":false,"1":false,"10":false,"11":false,"12":false,"13":false,"14":false,"15":false,)"
              R"("16":false,"17":false,"18":false,"19":false,"2":false,"20":false,"21":false,"22":false,)"
              R"("23":false,"3":false,"4":false,"5":false,"6":false,"7":false,"8":false,"9":false})");
}

TEST(ParameterLockStates, EveryLockPatternReadsBack)
{
    for (int i = 0; i < 24; ++i)
    {
        ParameterLocks locks{};
        locks[size_t(i)] = true;
        // The second lock never falls on i, as 6i + 3 is odd and so no multiple of 24: i = 0 locks
        // 0 and 3, i = 23 locks 23 and 20.
        locks[size_t((i * 7 + 3) % 24)] = true;
        EXPECT_EQ(readParameterLockStates(writeParameterLockStates(locks)), locks) << i;
    }
    ParameterLocks all;
    all.fill(true);
    EXPECT_EQ(readParameterLockStates(writeParameterLockStates(all)), all);
}

TEST(ParameterLockStates, ReadingStopsAtTheFirstMissingOrNonBooleanMember)
{
    ParameterLocks firstFive{};
    firstFive.fill(false);
    for (int i = 0; i < 5; ++i)
        firstFive[size_t(i)] = true;

    // Locks 6 to 23 are true in this text, yet must read as false once "5" fails. A null
    // replacement drops the member; another goes in as raw JSON, so the caller picks its type.
    const auto allLockedExcept = [](const char* key, const char* replacement) {
        juce::String text = "{";
        for (int i = 0; i < 24; ++i)
        {
            const juce::String name(i);
            if (name == key)
            {
                if (replacement != nullptr)
                    text << "\"" << name << "\":" << replacement << ",";
                continue;
            }
            text << "\"" << name << "\":true,";
        }
        return text.dropLastCharacters(1) + "}";
    };

    EXPECT_EQ(readParameterLockStates(allLockedExcept("5", nullptr)), firstFive);
    EXPECT_EQ(readParameterLockStates(allLockedExcept("5", "1")), firstFive);
    EXPECT_EQ(readParameterLockStates(allLockedExcept("5", "\"true\"")), firstFive);
    EXPECT_EQ(readParameterLockStates(allLockedExcept("5", "null")), firstFive);
}

TEST(ParameterLockStates, MalformedTextLeavesEverythingUnlocked)
{
    // The cut-off object holds a legible "0":true, but lock 0 must stay open: text that does not
    // parse as a whole yields nothing.
    for (const char* text : {"", "{", "not json", "[true,true]", "true", "null", "{\"0\":true", "\xff\xfe"})
        EXPECT_EQ(readParameterLockStates(juce::String::fromUTF8(text)), ParameterLocks{}) << text;
}

TEST(MidiMapPayload, WritesCompactEntriesInKeyOrder)
{
    const MidiMap map{{{midiController, 74}, 13u}, {{midiPitchBend, -1}, 15u}};
    EXPECT_EQ(writeMidiMap(map), "[[[0,-1],15],[[1,74],13]]");
    EXPECT_EQ(writeMidiMap({}), "[]");
}

TEST(MidiMapPayload, EveryKindOfEntryReadsBack)
{
    MidiMap map{{{midiPitchBend, -1}, 0u}};
    for (int n = 0; n < 128; ++n)
    {
        // Controller n and note n never share an index, since the two add up to 23: n = 127 gives
        // 7 and 16. Confusing the kinds would therefore show.
        map[{midiController, n}] = unsigned(n % 24);
        map[{midiNote, n}] = unsigned(23 - n % 24);
    }
    EXPECT_EQ(readMidiMap(writeMidiMap(map)), map);
}

struct MidiMapCase
{
    const char* text;
    MidiMap expected;
};

TEST(MidiMapPayload, ReadsWhatIsWellFormedAndStopsAtTheFirstMalformedEntry)
{
    // A misshapen entry ends the reading, but a well-shaped one with a value out of range is only
    // skipped: an index must be whole and from 0 to 23. 18446744073709551615 is 2^64 - 1, which
    // would become -1 if its bits were taken as signed.
    const MidiMapCase cases[] = {
        {"[[[1,74],13],[[1,74],5]]", {{{midiController, 74}, 5u}}},                 // later entry wins
        {"[[[1,74],13],7,[[2,60],0]]", {{{midiController, 74}, 13u}}},              // malformed entry ends it
        {"[[[1,74],13],[[1,\"x\"],3],[[2,60],0]]", {{{midiController, 74}, 13u}}}, // non-numeric number
        {"[[[1,74],13],[[1,75]],[[2,60],0]]", {{{midiController, 74}, 13u}}},       // no index
        {"not json", {}},
        {"", {}},
        {"null", {}},
        {"5", {}},
        {"[]", {}},
        {"{\"a\":[[2,60],4]}", {{{midiNote, 60}, 4u}}}, // members of an object count as entries
        {"[[[2,60],4.0]]", {{{midiNote, 60}, 4u}}},     // an integral float is an integer
        // Entries naming no parameter or no message kind are skipped; reading goes on.
        {"[[[1,1],24],[[1,2],-1],[[1,3],2.5],[[1,4],1e30],[[3,5],1],[[7,6],1],[[1,7],7]]",
         {{{midiController, 7}, 7u}}},
        {"[[[1,1e30],3],[[1,8],8]]", {{{midiController, 8}, 8u}}},
        {"[[[1,18446744073709551615],3],[[0,-1],23]]", {{{midiPitchBend, -1}, 23u}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readMidiMap(juce::String::fromUTF8(c.text)), c.expected) << c.text;
}
} // namespace
