// What a user does to the window with the pointer, as the X server delivers
// it: drags with and without modifier keys, clicks and the wheel, sent with xdotool to the real top-level window. Each must change exactly the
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
};

struct Journey
{
    const char* name;
    unsigned parameter;
    // xdotool's arguments; {W} is the window, {x} {y} the control's centre and
    // {dx} {dy} a point 40 px up its scale ({mx} {my} halfway there), all in window coordinates.
    const char* script;
    Change change;
};

const Journey journeys[] = {
    {"drag", bassGain,
     "mousemove --window {W} {x} {y} mousedown 1 mousemove --window {W} {mx} {my} mousemove --window {W} {dx} {dy} "
     "mouseup 1",
     Change::up},
    {"ctrl-drag", bassGain,
     "mousemove --window {W} {x} {y} keydown ctrl mousedown 1 mousemove --window {W} {mx} {my} "
     "mousemove --window {W} {dx} {dy} mouseup 1 keyup ctrl",
     Change::up},
    {"shift-drag", bassGain,
     "mousemove --window {W} {x} {y} keydown shift mousedown 1 mousemove --window {W} {mx} {my} "
     "mousemove --window {W} {dx} {dy} mouseup 1 keyup shift",
     Change::up},
    {"toggle click", bassOn, "mousemove --window {W} {x} {y} click 1", Change::toggled},
    {"wheel up", trebleGain, "mousemove --window {W} {x} {y} click 4", Change::up},
    {"wheel down", trebleGain, "mousemove --window {W} {x} {y} click 5", Change::down},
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
    std::unique_ptr<KelAudioProcessorEditor> openWindow()
    {
        for (juce::KelAudioParameter* parameter : processor.mParameters)
            parameter->setValueNotifyingHost(parameter->getDefaultValue());
        {
            KelUserPrefs prefs;
            prefs.alwaysOpenAdvPane.set(KelUserPrefs::AlwaysOpenAdvPane::openInNewInstances);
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
    static std::string scriptFor(KelAudioProcessorEditor& editor, const Journey& journey)
    {
        KelControl& control = *editor.controls()[journey.parameter];
        const auto bounds = control.getScreenBounds() - editor.getScreenPosition();
        const juce::Point<int> centre = bounds.getCentre();
        const juce::Point<int> along = control.traits().horizontal ? juce::Point<int>(40, 0) : juce::Point<int>(0, -40);
        return replaced(journey.script, {{"{x}", centre.x}, {"{y}", centre.y}, {"{mx}", centre.x + along.x / 2},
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
    void play(KelAudioProcessorEditor& editor, const std::string& script, const HostGestureSpy& spy)
    {
        const std::string filled = withWindow(editor, script);
        ASSERT_TRUE(xdotool(filled)) << filled;
        mrvtest::dispatchUntil([&] { return spy.ends() > 0; });
        const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        mrvtest::dispatchUntil([&] { return std::chrono::steady_clock::now() >= settle; });
    }
};

TEST_F(Journeys, EachChangesItsOwnParameterAsOneGesture)
{
    std::map<std::string, float> moved;
    for (const Journey& journey : journeys)
    {
        SCOPED_TRACE(journey.name);
        auto editor = openWindow();
        juce::KelAudioParameter& parameter = *processor.mParameters[journey.parameter];
        const float before = plainOf(journey.parameter, parameter);
        Spies spies(processor);
        play(*editor, scriptFor(*editor, journey), *spies.all[journey.parameter]);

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
        }
        // The control shows what the host was told by the next tick.
        editor->timerCallback();
        EXPECT_FLOAT_EQ(editor->controls()[journey.parameter]->shownValue(), parameter.getValue());
    }
    // The same travel moves the value less with Ctrl and more with Shift.
    EXPECT_LT(moved["ctrl-drag"], moved["drag"]);
    EXPECT_GT(moved["shift-drag"], moved["drag"]);
}

} // namespace
