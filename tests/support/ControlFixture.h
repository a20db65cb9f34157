#pragma once
// The shared set-up of the parameter controls' tests: a temporary preference
// folder, JUCE's GUI runtime, a processor with the 24 real parameters, a
// parent component standing in for the editor, and helpers that send a
// control the mouse, wheel and key events a user makes, with explicit event
// times; the window's settings they share. Message thread (the test's own thread).

#include "ControlSettings.h"
#include "KelControl.h"
#include "MessageLoop.h"
#include "ParameterTestProcessor.h"
#include "TemporaryPreferenceFolder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ControlFixture : public ::testing::Test
{
protected:
    // The editor's stand-in: records the presses controls pass on to it.
    struct Parent : juce::Component
    {
        void mouseDown(const juce::MouseEvent&) override { ++pressesReceived; }
        int pressesReceived = 0;
    };

    ControlFixture() { parent.setBounds(0, 0, 722, 404); }
    ~ControlFixture() override
    {
        parent.removeAllChildren();
        if (parent.isOnDesktop())
            parent.removeFromDesktop();
    }

    // A control of kind C on parameter index, placed at its table rectangle
    // inside the parent and brought up to date as the editor does.
    template <class C, class... Args>
    std::unique_ptr<C> makeControl(unsigned index, Args&&... args)
    {
        auto control = std::make_unique<C>(&processor.parameter(int(index)), index, std::forward<Args>(args)...);
        control->useSettings(settings);
        const RectSpec& r = control->traits().bounds;
        control->setBounds(juce::Rectangle<float>(r.x, r.y, r.width, r.height).toNearestInt());
        parent.addAndMakeVisible(*control);
        return control;
    }

    // Puts the parent on the (virtual) desktop, for focus and key tests.
    void showParent()
    {
        parent.addToDesktop(0);
        parent.setVisible(true);
        mrvtest::dispatchPendingMessages();
    }

    static juce::MouseEvent mouseEvent(KelControl& control, juce::Point<float> position, juce::ModifierKeys mods,
                                       int clicks, int64_t timeMs, bool dragged = false)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &control, &control,
                                juce::Time(timeMs), position, juce::Time(timeMs), clicks, dragged);
    }

    // The centre of the control's value area.
    static juce::Point<float> valueCentre(const KelControl& control)
    {
        const RectSpec& a = control.traits().valueArea;
        return {a.x + a.width / 2, a.y + a.height / 2};
    }

    static juce::ModifierKeys leftButton(int keys = 0)
    {
        return juce::ModifierKeys(keys | juce::ModifierKeys::leftButtonModifier);
    }

    // A click (press and release) at the value area's centre.
    static void click(KelControl& control, int keys = 0, int clicks = 1, int64_t timeMs = 1000)
    {
        const auto at = valueCentre(control);
        control.mouseDown(mouseEvent(control, at, leftButton(keys), clicks, timeMs));
        control.mouseUp(mouseEvent(control, at, juce::ModifierKeys(keys), clicks, timeMs + 50));
    }

    static void wheel(KelControl& control, float deltaY, bool smooth, int64_t timeMs, int keys = 0, float deltaX = 0)
    {
        juce::MouseWheelDetails details{};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = smooth;
        details.isInertial = false;
        control.mouseWheelMove(mouseEvent(control, valueCentre(control), juce::ModifierKeys(keys), 0, timeMs),
                               details);
    }

    // One editor tick: the control shows the parameter's value and refreshes.
    void tick(KelControl& control)
    {
        control.setNormalisedValue(processor.parameter(int(control.parameterIndex())).getValue());
        control.refresh(false);
    }

    float plainOf(unsigned index) { return processor.parameter(int(index)).mPlainValue.load(); }

    TemporaryPreferenceFolder preferences;
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ParameterTestProcessor processor;
    // The window's settings the controls made here read, as the editor's do.
    std::shared_ptr<ControlSettingsHolder> settings = std::make_shared<ControlSettingsHolder>();
    Parent parent;
};
