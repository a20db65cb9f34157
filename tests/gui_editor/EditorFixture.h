#pragma once
// The window's tests' set-up: a bare X display, a temporary preference
// folder, JUCE's GUI runtime and a processor with a pass-through DSP host;
// windows are opened for it as a host opens them, on the desktop when a test
// needs the render thread. Message thread (the test's own thread).

#include "BareXDisplay.h"
#include "KelAudioProcessorEditor.h"
#include "MessageLoop.h"
#include "PassThroughDspHost.h"
#include "TemporaryPreferenceFolder.h"

#include <KelPresetModal.h>

#include <gtest/gtest.h>

#include <memory>

class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!display().available())
            GTEST_SKIP() << "no X display";
    }

    std::unique_ptr<KelAudioProcessorEditor> openEditor(bool onDesktop = false)
    {
        auto editor = std::make_unique<KelAudioProcessorEditor>(processor);
        if (onDesktop)
        {
            editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible(true);
        }
        return editor;
    }

    // Runs the message loop until the window's render thread has drawn a frame.
    static bool waitForFirstFrame(KelAudioProcessorEditor& editor)
    {
        return mrvtest::dispatchUntil([&editor] {
            editor.glContext().triggerRepaint();
            return editor.renderState() != KelAudioProcessorEditor::renderNotTested;
        });
    }

    // Presses a preset dialog's help link ("?") with the left button, as the
    // framework hands a press on; false when the dialog has none.
    static bool pressHelpLink(KelPresetModal& dialog)
    {
        for (const auto& field : dialog.mFields)
            if (auto* link = dynamic_cast<KelClickableLink*>(field.get()))
            {
                const juce::Point<float> at{5, 5};
                const juce::Time now = juce::Time::getCurrentTime();
                link->mouseDown(juce::MouseEvent(
                    juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                    juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, link, link, now, at, now, 1, false));
                return true;
            }
        return false;
    }

    // One connection for the whole program, as the display set-up asks.
    static BareXDisplay& display()
    {
        static BareXDisplay bare;
        return bare;
    }

    TemporaryPreferenceFolder preferenceFolder;
    juce::ScopedJuceInitialiser_GUI juce;
    KelAudioProcessor processor{PassThroughDspHost::make};
};
