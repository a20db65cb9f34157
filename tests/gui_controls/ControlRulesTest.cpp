// The rules of the control base that need no component: traits from the
// parameter table, enablement, step classes and typed entry.
#include "ControlAnimation.h"
#include "ControlTraits.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"
#include "TypedEntry.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <set>

using namespace ParameterIndex;

// In these rows the entry mode follows from two flags: discrete gives choice, noteEntry gives
// numberOrNote, and a row with neither takes a plain number. Bipolar has no say in it: Bass Gain
// is bipolar and Bass Slope is not, yet both take a number.
TEST(ControlTraits, FlagsFromTheTable)
{
    struct Case { unsigned index; bool bipolar, discrete, noteEntry; EntryMode mode; };
    const Case cases[] = {
        {masterOnOff, false, true, false, EntryMode::choice},
        {lowCutOn, false, true, false, EntryMode::choice},
        {lowCutFreq, false, false, true, EntryMode::numberOrNote},
        {bassFreq, false, false, true, EntryMode::numberOrNote},
        {bassGain, true, false, false, EntryMode::number},
        {masterMix, true, false, false, EntryMode::number},
        {masterAir, true, false, false, EntryMode::number},
        {bassSlope, false, false, false, EntryMode::number},
        {processingMode, false, true, false, EntryMode::choice},
        {hqMode, false, true, false, EntryMode::choice},
        {preprocessInputGain, true, false, false, EntryMode::number},
    };
    for (const Case& c : cases)
    {
        const ControlTraits t = controlTraits(int(c.index));
        EXPECT_EQ(t.bipolar, c.bipolar) << c.index;
        EXPECT_EQ(t.discrete, c.discrete) << c.index;
        EXPECT_EQ(t.noteEntry, c.noteEntry) << c.index;
        EXPECT_EQ(entryModeFor(t), c.mode) << c.index;
        EXPECT_FALSE(t.acceptsTempoSync) << c.index;
    }
    // An index beyond either end of the table must throw rather than yield default traits, so a
    // wrong index can't pass for a real control.
    EXPECT_THROW(controlTraits(24), std::out_of_range);
    EXPECT_THROW(controlTraits(-1), std::out_of_range);
}

// Both sets are complete lists. The loop also expects false for each index that is missing from a
// set, so a parameter that joins the advanced pane or starts to take the wheel has to be entered
// here as well.
TEST(ControlTraits, AdvancedPaneAndWheelKinds)
{
    const std::set<int> advanced{processingMode, processingModeListen, linearPhase,
                                 hqMode,         preprocessInputGain,  postprocessOutputGain};
    // Sliders, number controls and the arrowed list; no switch, toggle or plain list.
    const std::set<int> wheel{
        lowCutFreq,          lowCutSlope,          bassFreq,     bassGain,  bassSlope, trebleFreq, trebleGain,
        trebleSlope,         highCutFreq,          highCutSlope, masterAir, masterMix, masterGain, linearPhase,
        preprocessInputGain, postprocessOutputGain};
    for (int i = 0; i < numControlParameters; ++i)
    {
        const ControlTraits t = controlTraits(i);
        // A set holds an index at most once, so count is 0 or 1 and the comparison turns it into
        // the expected bool.
        EXPECT_EQ(inAdvancedPane(t), advanced.count(i) == 1) << i;
        EXPECT_EQ(takesWheel(t), wheel.count(i) == 1) << i;
    }
}

TEST(ControlTraits, AccentPerTheme)
{
    // Processing Mode: (0.1216, 0.4196, 0.7059) on light panels, (0.1725, 0.5216, 0.8549) on dark ones.
    const ControlTraits t = controlTraits(processingMode);
    // Each channel is the table's fraction times 255, rounded, under full alpha: 0.1216 gives 31
    // (1f), 0.4196 gives 107 (6b) and 0.7059 gives 180 (b4).
    EXPECT_EQ(accentArgb(t, 0), 0xff1f6bb4u);
    EXPECT_EQ(accentArgb(t, 1), 0xff2c85dau);
    EXPECT_EQ(accentArgb(controlTraits(masterOnOff), 1), 0xffffffffu);
}

TEST(ControlTraits, ValueTextJustificationIsTheTableRowsSecondStyle)
{
    // Rows of this product and rows of a table that places its texts otherwise.
    struct Case
    {
        unsigned index;
        int secondStyle; // -1: as the product's table has it
        int justification;
    };
    // Bass Gain goes from 0 to 2 and the input gain from 2 to 0 once the style is replaced, which
    // shows that the justification follows the column and not the parameter.
    const Case cases[] = {
        {bassGain, -1, 0},
        {preprocessInputGain, -1, 2},
        {postprocessOutputGain, -1, 2},
        {bassGain, 2, 2},
        {masterMix, 1, 1},
        {preprocessInputGain, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The row is a copy, so replacing its style leaves the shared table as it was for the
        // other tests. The traits are then built from this row instead of from an index.
        ParameterSpec row = parameterSpec(int(c.index));
        if (c.secondStyle >= 0)
            row.controlStyle2 = c.secondStyle;
        EXPECT_EQ(controlTraits(row).textJustification, c.justification) << c.index << " " << c.secondStyle;
    }
}

TEST(ControlAnimation, SmoothingLeavesEToTheMinusFiveAfterOneTimeConstant)
{
    // 60 frames per second: 100 ms is 6 frames, 50 ms 3.
    const struct
    {
        float timeConstantMs;
        float coefficient;
    } cases[] = {{100.0f, 0.4346f}, {50.0f, 0.1889f}, {1000.0f, 0.9200f}};
    // The coefficient is exp(-5 / frames): 100 ms gives exp(-5 / 6) = 0.4346, and 1000 ms, which
    // is 60 frames, gives exp(-5 / 60) = 0.9200.
    for (const auto& c : cases)
    {
        ControlAnimation animation(c.timeConstantMs);
        // The expected values are rounded to four decimals, so the tolerance is half a unit of the
        // last one.
        EXPECT_NEAR(animation.coefficient.load(), c.coefficient, 5e-5f) << c.timeConstantMs;
        // The factor 0.06 is frames per millisecond, so 100 ms raises the coefficient to the sixth
        // power. What remains of the starting distance after that time must be e to the minus
        // five, about 0.0067.
        EXPECT_NEAR(std::pow(animation.coefficient.load(), c.timeConstantMs * 0.06f), std::exp(-5.0f), 1e-6f);
    }
}

namespace
{
// Builds the switched-off flags that isControlDisabled takes, one per parameter, with true meaning
// off. The indices are not range-checked, so they must lie between 0 and numControlParameters - 1.
std::array<bool, numControlParameters> offAt(std::initializer_list<int> indices)
{
    // The empty braces set each entry to false; without them the array would hold indeterminate
    // values.
    std::array<bool, numControlParameters> off{};
    for (int i : indices)
        off[size_t(i)] = true;
    return off;
}
} // namespace

TEST(ControlEnablement, SwitchedOffParentsDisable)
{
    const ControlTraits lowCutFrequency = controlTraits(lowCutFreq);
    // An empty controller map does no harm here because this control is not under the any-of rule.
    // Under that rule the same empty map disables the control, as one of the cases in the next
    // test shows.
    EXPECT_FALSE(isControlDisabled(lowCutFrequency, offAt({}), {}));
    EXPECT_TRUE(isControlDisabled(lowCutFrequency, offAt({lowCutOn}), {}));
    EXPECT_TRUE(isControlDisabled(lowCutFrequency, offAt({masterOnOff}), {}));
    EXPECT_TRUE(isControlDisabled(lowCutFrequency, offAt({lowCutFreq}), {}));
    // The table gives no parameter the any-of rule, so no control has controllers.
    for (int i = 0; i < numControlParameters; ++i)
        EXPECT_TRUE(anyOfControllers(controlTraits(i)).empty()) << i;
}

TEST(ControlEnablement, AnyOfControllers)
{
    // Bass Gain under the any-of rule: Bass On/Off and Master On/Off both switch it off.
    ControlTraits gain = controlTraits(bassGain);
    gain.anyOf = true;
    const std::map<unsigned, bool> controllers = anyOfControllers(gain);
    EXPECT_EQ(controllers, (std::map<unsigned, bool>{{masterOnOff, true}, {bassOn, true}}));

    // In the controller map, true means that the controller is itself enabled. A controller keeps
    // the control alive only if it is both enabled and not in the off list.
    struct Case { std::initializer_list<int> off; std::map<unsigned, bool> controllers; std::vector<int> allOf; bool disabled; };
    const Case cases[] = {
        {{}, {{masterOnOff, true}, {bassOn, true}}, {}, false},
        {{bassOn}, {{masterOnOff, true}, {bassOn, true}}, {}, false},   // one controller on is enough
        {{bassOn, masterOnOff}, {{masterOnOff, true}, {bassOn, true}}, {}, true},
        {{bassOn}, {{masterOnOff, false}, {bassOn, true}}, {}, true},   // the one left is itself disabled
        {{}, {}, {}, true},                                             // no controller at all
        {{bassGain}, {{bassOn, true}}, {}, true},                       // its own entry
        {{hqMode}, {{bassOn, true}}, {hqMode}, true},                   // any of the all-of list
        {{}, {{bassOn, true}}, {hqMode}, false},
    };
    for (const Case& c : cases)
    {
        // The same traits object serves each case, so the all-of list is replaced every time, also
        // by an empty one; otherwise the list of an earlier case would leak into the next. The
        // control's own entry and the all-of list disable it even while a controller is on.
        gain.allOf = c.allOf;
        EXPECT_EQ(isControlDisabled(gain, offAt(c.off), c.controllers), c.disabled)
            << "off " << c.off.size() << " controllers " << c.controllers.size();
    }

    // Parameters on the all-of list are not controllers.
    gain.allOf = {masterOnOff};
    EXPECT_EQ(anyOfControllers(gain), (std::map<unsigned, bool>{{bassOn, true}}));
}

// Command asks for fine steps whatever the preference says, while Shift swaps normal and coarse,
// so with the coarse preference it leads back to normal. Shift and Command together cancel out to
// normal, and mouse buttons or Alt change nothing. In JUCE the command modifier is Ctrl on Windows
// and Linux.
TEST(ControlSteps, StepClassFromModifiers)
{
    using juce::ModifierKeys;
    struct Case { int modifiers; bool coarsePreference; StepClass expected; };
    const Case cases[] = {
        {0, false, StepClass::normal},
        {ModifierKeys::commandModifier, false, StepClass::fine},
        {ModifierKeys::commandModifier | ModifierKeys::leftButtonModifier, false, StepClass::fine},
        {ModifierKeys::shiftModifier, false, StepClass::coarse},
        {ModifierKeys::shiftModifier, true, StepClass::normal},
        {0, true, StepClass::coarse},
        {ModifierKeys::commandModifier, true, StepClass::fine},
        {ModifierKeys::shiftModifier | ModifierKeys::commandModifier, false, StepClass::normal},
        {ModifierKeys::altModifier, false, StepClass::normal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepClassFor(c.modifiers, c.coarsePreference), c.expected) << c.modifiers << " " << c.coarsePreference;
}

// The check has to let unfinished text through, since a user types one character at a time: "-"
// fits although it has no value yet. It refuses only what could no longer become valid, such as a
// second point, a second k or a sign after a digit.
TEST(TypedEntry, CharactersAcceptedWhileTyping)
{
    struct Case { EntryMode mode; const char* text; bool fits; };
    const Case cases[] = {
        {EntryMode::number, "-", true},        {EntryMode::number, "-5", true},
        {EntryMode::number, "5-", false},      {EntryMode::number, "2.5k", true},
        {EntryMode::number, "2.5.", false},    {EntryMode::number, "2.5kk", false},
        {EntryMode::number, "a", false},       {EntryMode::number, " ", false},
        {EntryMode::numberOrNote, "a#3", true},{EntryMode::numberOrNote, "Bb", true},
        {EntryMode::numberOrNote, "C-1", true},{EntryMode::numberOrNote, "H", false},
        {EntryMode::numberOrNote, "A#b", false}, {EntryMode::numberOrNote, "12k", true},
        {EntryMode::ratio, "3/2", true},       {EntryMode::ratio, "3/2/", false},
        {EntryMode::choice, "1", false},       {EntryMode::none, "1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typedTextFits(c.mode, false, c.text), c.fits) << int(c.mode) << " \"" << c.text << "\"";
    // The second argument is the tempo-sync flag. It alone makes the note length with its slash
    // and T acceptable in number mode.
    EXPECT_TRUE(typedTextFits(EntryMode::number, true, "1/8T"));
    EXPECT_FALSE(typedTextFits(EntryMode::number, false, "1/8T"));
}

TEST(TypedEntry, NumberNoteAndRatioValues)
{
    struct Case { int index; const char* text; float value; };
    // A note is 12 * (octave + 1) plus its semitone, with A4 = 69 at 440 Hz, and each semitone is
    // a factor of 2^(1/12). So "a#3" is note 58, eleven semitones below A4, or 233.08 Hz. Without
    // an octave the note lies in octave 4, and k multiplies by 1000.
    const Case cases[] = {
        {bassFreq, "2.5k", 2500},   {bassFreq, "2.5K", 2500},   {bassFreq, "440", 440},
        {bassFreq, "A", 440},       {bassFreq, "a4", 440},      {bassFreq, "a#3", 233.0819f},
        {bassFreq, "Bb", 466.1638f},{bassFreq, "C4", 261.6256f},{bassFreq, "c-1", 8.175799f},
        {bassFreq, "A12", 440},     // an octave outside -1 … 10 stays in octave 4
        {bassGain, "-5", -5},       {bassGain, "-.5", -0.5f},   {bassGain, "3/2", 1.5f},
    };
    for (const Case& c : cases)
    {
        const auto v = typedNumberValue({c.index, false, std::nullopt}, c.text);
        // This has to be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(v.has_value()) << c.text;
        // The tolerance is relative, 0.1 % of the value, and so far below the 6 % between two
        // semitones that a neighbouring note fails.
        EXPECT_NEAR(*v, c.value, 1e-3f * std::fabs(c.value)) << c.text;
    }
    // The first four texts hold no digit or note to convert. The last two parse but leave the note
    // range: B10 is note 143 and the sharp makes it 144, while C-1 is note 0 and the flat makes it
    // -1.
    for (const char* text : {"", "-", ".", "k", "B#10", "Cb-1"}) // notes 144 and -1
        EXPECT_FALSE(typedNumberValue({bassFreq, false, std::nullopt}, text).has_value()) << "\"" << text << "\"";
}

TEST(TypedEntry, TempoSyncedValuesNeedATempo)
{
    // A tempo-synced time in ms (unit type 8) is not in this product; frequencies take 1 / seconds.
    const TypedValueContext synced{lowCutFreq, true, 120.0};
    EXPECT_NEAR(*typedNumberValue(synced, "1/4"), 2.0f, 1e-5f);          // a quarter at 120 BPM is 0.5 s
    // A triplet lasts two thirds of the plain length: 0.5 s becomes 1/3 s, hence 3 Hz. A dotted
    // note lasts one and a half times as long: 0.75 s, hence 4/3 Hz.
    EXPECT_NEAR(*typedNumberValue(synced, "1/4T"), 3.0f, 1e-5f);
    EXPECT_NEAR(*typedNumberValue(synced, "1/4D"), 4.0f / 3.0f, 1e-5f);
    EXPECT_FALSE(typedNumberValue(synced, "0/4").has_value());           // no duration
    // With no tempo, or a tempo of 0, the same text is read as a plain ratio, so 1/4 is 0.25 and
    // not a failure.
    EXPECT_NEAR(*typedNumberValue({lowCutFreq, true, std::nullopt}, "1/4"), 0.25f, 1e-6f);
    EXPECT_NEAR(*typedNumberValue({lowCutFreq, true, 0.0}, "1/4"), 0.25f, 1e-6f);
}

TEST(TypedEntry, ChoiceNumbers)
{
    EXPECT_EQ(choiceCount(processingMode), 5);
    EXPECT_EQ(choiceCount(hqMode), 2);
    const auto all = [](float) { return true; };
    struct Case { const char* text; float value; };
    // The typed number counts from 1 and the value from 0, so one is subtracted and the result
    // clamped to the choices: "9" becomes 8 and then 4, "-2" becomes -3 and then 0.
    for (const Case& c : {Case{"3", 2}, Case{"1", 0}, Case{"0", 0}, Case{"9", 4}, Case{"-2", 0}})
        EXPECT_EQ(typedChoiceValue(processingMode, c.text, all), c.value) << c.text;

    // A choice that is not allowed moves to the nearest allowed one, the upper one on a tie.
    const auto notTwo = [](float v) { return v != 2.0f; };
    // The filter sees the value, not the typed number: "3" is value 2, and 1 and 3 are equally
    // near, so 3 wins.
    EXPECT_EQ(typedChoiceValue(processingMode, "3", notTwo), 3.0f);
    const auto oddOnly = [](float v) { return v == 1.0f || v == 3.0f; };
    EXPECT_EQ(typedChoiceValue(processingMode, "1", oddOnly), 1.0f);
    // "5" is value 4, the top of the range, so the search has to go downwards to find 3.
    EXPECT_EQ(typedChoiceValue(processingMode, "5", oddOnly), 3.0f);
    // With no allowed choice the result is empty, so the caller must check it before use.
    EXPECT_FALSE(typedChoiceValue(processingMode, "3", [](float) { return false; }).has_value());
}
