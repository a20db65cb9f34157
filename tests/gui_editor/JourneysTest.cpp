// What a user does to the window, as the X server delivers it: drags with and
// without modifier keys, clicks, the wheel, typed values and the keyboard,
// sent with xdotool to the real top-level window. Each must change exactly the
// parameter of the control it reaches, as one host gesture holding the values.
#include "EditorFixture.h"
#include "HostGestureSpy.h"

#include <ParameterConversions.h>
#include <ParameterIndex.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
using namespace ParameterIndex;

// What a journey must do to its parameter's plain value.
enum class Change
{
    up,
    down,
    toggled,
    toTypedValue,
};

struct Journey
{
    const char* name;
    unsigned parameter;
    bool keyEntryOnDoubleClick; // the keyboard-entry click preference
    // What comes before, unwatched (a double-click that gives the control the
    // keyboard), then what is watched: xdotool's arguments in steps split by
    // '|', the window running between them as a user pauses. {W} is the
    // window, {x} {y} the control's centre and {dx} {dy} a point 40 px up its
    // scale ({mx} {my} halfway there), all in window coordinates.
    const char* before;
    const char* script;
    Change change;
    float typedValue = 0; // for toTypedValue
};

const Journey journeys[] = {
    {"drag", bassGain, false, "",
     "mousemove --window {W} {x} {y} mousedown 1 mousemove --window {W} {mx} {my} mousemove --window {W} {dx} {dy} "
     "mouseup 1",
     Change::up},
    {"ctrl-drag", bassGain, false, "",
     "mousemove --window {W} {x} {y} keydown ctrl mousedown 1 mousemove --window {W} {mx} {my} "
     "mousemove --window {W} {dx} {dy} mouseup 1 keyup ctrl",
     Change::up},
    {"shift-drag", bassGain, false, "",
     "mousemove --window {W} {x} {y} keydown shift mousedown 1 mousemove --window {W} {mx} {my} "
     "mousemove --window {W} {dx} {dy} mouseup 1 keyup shift",
     Change::up},
    {"toggle click", bassOn, false, "", "mousemove --window {W} {x} {y} click 1", Change::toggled},
    {"wheel up", trebleGain, false, "", "mousemove --window {W} {x} {y} click 4", Change::up},
    {"wheel down", trebleGain, false, "", "mousemove --window {W} {x} {y} click 5", Change::down},
    {"typed after a double-click", bassGain, true, "mousemove --window {W} {x} {y} click --repeat 2 --delay 40 1",
     "type 3|key Return", Change::toTypedValue, 3.0f},
    {"arrow key after a double-click", bassGain, true, "mousemove --window {W} {x} {y} click --repeat 2 --delay 40 1",
     "key Up", Change::up},
};

std::string replaced(std::string text, const std::map<std::string, int>& values)
{
    for (const auto& [name, value] : values)
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name))
            text.replace(at, name.size(), std::to_string(value));
    return text;
}

// Runs xdotool to its end; the window sees the events once the message loop runs.
bool xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

class Journeys : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (IsSkipped())
            return;
        if (std::system("xdotool version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no xdotool";
    }

    // A window on the desktop with every parameter at its default, drawn once.
    std::unique_ptr<KelAudioProcessorEditor> openWindow(bool keyEntryOnDoubleClick)
    {
        for (juce::KelAudioParameter* parameter : processor.mParameters)
            parameter->setValueNotifyingHost(parameter->getDefaultValue());
        {
            KelUserPrefs prefs;
            prefs.alwaysOpenAdvPane.set(KelUserPrefs::AlwaysOpenAdvPane::openInNewInstances);
            prefs.doubleClickKeyEntry.set(keyEntryOnDoubleClick ? KelUserPrefs::DoubleClickKeyEntry::doubleClick
                                                                : KelUserPrefs::DoubleClickKeyEntry::singleClick);
        }
        auto editor = openEditor(true);
        EXPECT_TRUE(waitForFirstFrame(*editor));
        mrvtest::dispatchPendingMessages();
        return editor;
    }

    // The script with {W} standing for the window's X id.
    static std::string withWindow(KelAudioProcessorEditor& editor, std::string script)
    {
        const std::string id = std::to_string(reinterpret_cast<uintptr_t>(editor.getPeer()->getNativeHandle()));
        for (size_t at = script.find("{W}"); at != std::string::npos; at = script.find("{W}"))
            script.replace(at, 3, id);
        return script;
    }

    // The script with its places filled in for the control of parameter.
    static std::string scriptFor(KelAudioProcessorEditor& editor, const Journey& journey, const char* script)
    {
        KelControl& control = *editor.controls()[journey.parameter];
        const auto bounds = control.getScreenBounds() - editor.getScreenPosition();
        const juce::Point<int> centre = bounds.getCentre();
        const juce::Point<int> along = control.traits().horizontal ? juce::Point<int>(40, 0) : juce::Point<int>(0, -40);
        return replaced(script, {{"{x}", centre.x}, {"{y}", centre.y}, {"{mx}", centre.x + along.x / 2},
                                         {"{my}", centre.y + along.y / 2}, {"{dx}", centre.x + along.x},
                                         {"{dy}", centre.y + along.y}});
    }

    static float plainOf(unsigned index, const juce::KelAudioParameter& parameter)
    {
        return normalisedToPlain(int(index), parameter.getValue());
    }

    // One spy per parameter, so a journey that reaches the wrong control shows.
    struct Spies
    {
        explicit Spies(KelAudioProcessor& processor)
        {
            for (size_t i = 0; i < all.size(); ++i)
                all[i] = std::make_unique<HostGestureSpy>(*processor.mParameters[i]);
        }
        std::array<std::unique_ptr<HostGestureSpy>, numParameters> all;
    };

    // Runs the script and then the message loop until the spied parameter's
    // gesture has ended and a few ticks more, so late stray events show too.
    // Runs the window's message loop for a user's pause.
    static void pause()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        mrvtest::dispatchUntil([&] { return std::chrono::steady_clock::now() >= end; });
    }

    // Runs the script step by step, then the message loop until the spied
    // parameter's gesture has ended and a pause more, so late stray events show too.
    void play(KelAudioProcessorEditor& editor, const std::string& script, const HostGestureSpy& spy)
    {
        for (size_t from = 0; from <= script.size();)
        {
            const size_t bar = std::min(script.find('|', from), script.size());
            const std::string step = withWindow(editor, script.substr(from, bar - from));
            ASSERT_TRUE(xdotool(step)) << step;
            pause();
            from = bar + 1;
        }
        mrvtest::dispatchUntil([&] { return spy.ends() > 0; });
        pause();
    }
};

TEST_F(Journeys, EachChangesItsOwnParameterAsOneGesture)
{
    std::map<std::string, float> moved;
    for (const Journey& journey : journeys)
    {
        SCOPED_TRACE(journey.name);
        auto editor = openWindow(journey.keyEntryOnDoubleClick);
        if (*journey.before != 0)
        {
            ASSERT_TRUE(xdotool(withWindow(*editor, scriptFor(*editor, journey, journey.before))));
            ASSERT_TRUE(mrvtest::dispatchUntil([&] { return editor->controls()[journey.parameter]->hasKeyboardFocus(false); }));
            pause();
        }
        juce::KelAudioParameter& parameter = *processor.mParameters[journey.parameter];
        const float before = plainOf(journey.parameter, parameter);
        Spies spies(processor);
        play(*editor, scriptFor(*editor, journey, journey.script), *spies.all[journey.parameter]);

        const HostGestureSpy& spy = *spies.all[journey.parameter];
        EXPECT_TRUE(spy.isOneGestureWithValues()) << spy.pattern();
        for (unsigned other = 0; other < numParameters; ++other)
        {
            if (other != journey.parameter)
            {
                EXPECT_EQ(spies.all[other]->pattern(), "") << "parameter " << other;
            }
        }

        const float after = plainOf(journey.parameter, parameter);
        moved[journey.name] = after - before;
        switch (journey.change)
        {
        case Change::up: EXPECT_GT(after, before); break;
        case Change::down: EXPECT_LT(after, before); break;
        case Change::toggled: EXPECT_EQ(after, before > 0.5f ? 0.0f : 1.0f); break;
        case Change::toTypedValue: EXPECT_FLOAT_EQ(after, journey.typedValue); break;
        }
        // The control shows what the host was told by the next tick.
        editor->timerCallback();
        EXPECT_FLOAT_EQ(editor->controls()[journey.parameter]->shownValue(), parameter.getValue());
    }
    // The same travel moves the value less with Ctrl and more with Shift.
    EXPECT_LT(moved["ctrl-drag"], moved["drag"]);
    EXPECT_GT(moved["shift-drag"], moved["drag"]);
}

TEST_F(Journeys, TabMovesTheKeyboardOnAndAnArrowKeyStepsTheNextControlsParameter)
{
    auto editor = openWindow(true);
    const Journey focus{"focus", bassGain, true, "", "mousemove --window {W} {x} {y} click --repeat 2 --delay 40 1",
                        Change::up};
    KelControl& first = *editor->controls()[bassGain];
    ASSERT_TRUE(xdotool(withWindow(*editor, scriptFor(*editor, focus, focus.script))));
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return first.hasKeyboardFocus(false); }));
    pause();

    ASSERT_TRUE(xdotool("key Tab"));
    ASSERT_TRUE(mrvtest::dispatchUntil([&] {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr && focused != &first && editor->getControlParameterIndex(*focused) >= 0;
    }));
    const int index = editor->getControlParameterIndex(*juce::Component::getCurrentlyFocusedComponent());
    juce::KelAudioParameter& parameter = *processor.mParameters[size_t(index)];
    const float before = plainOf(unsigned(index), parameter);
    pause();

    Spies spies(processor);
    play(*editor, "key Up", *spies.all[size_t(index)]);
    EXPECT_TRUE(spies.all[size_t(index)]->isOneGestureWithValues()) << spies.all[size_t(index)]->pattern();
    // A step up a toggle wraps round, so any change will do.
    EXPECT_NE(plainOf(unsigned(index), parameter), before) << "parameter " << index;
    for (int other = 0; other < int(numParameters); ++other)
    {
        if (other != index)
        {
            EXPECT_EQ(spies.all[size_t(other)]->pattern(), "") << "parameter " << other;
        }
    }
}
} // namespace
