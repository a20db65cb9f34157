// The window on an X server that offers no OpenGL (Xvfb without its GLX
// extension), so no context can be made: the window opens and closes without
// a crash, reports the failed render state, lets go of its context, and goes
// on working without the system's drawing: host changes reach the controls,
// a click switches a control and the window's menu opens (menus are painted
// without OpenGL). A test program of its own, since the process's display
// connection is this server's.
#include "BareXDisplay.h"
#include "GlxlessXServer.h"
#include "KelAudioProcessorEditor.h"
#include "MessageLoop.h"
#include "PassThroughDspHost.h"
#include "ShownMenuWindow.h"
#include "TemporaryPreferenceFolder.h"

#include <ParameterConversions.h>
#include <ParameterIndex.h>

#include <gtest/gtest.h>

namespace
{
using namespace ParameterIndex;

class NoOpenGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!server.running() || !display.available())
            GTEST_SKIP() << "Xvfb without GLX could not be started";
    }

    std::unique_ptr<KelAudioProcessorEditor> openWindow()
    {
        auto editor = std::make_unique<KelAudioProcessorEditor>(processor);
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        return editor;
    }

    // First: everything below connects to this server.
    GlxlessXServer server;
    BareXDisplay display;
    TemporaryPreferenceFolder preferenceFolder;
    juce::ScopedJuceInitialiser_GUI juce;
    KelAudioProcessor processor{PassThroughDspHost::make};
};

TEST_F(NoOpenGL, TheWindowReportsTheFailureLetsGoOfItsContextAndStillWorks)
{
    auto editor = openWindow();
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return editor->renderState() == KelAudioProcessorEditor::renderFailed; }))
        << "render state " << editor->renderState();
    EXPECT_TRUE(mrvtest::dispatchUntil([&] { return !editor->glContext().isAttached(); }));

    // Host changes still reach the controls at the next tick.
    processor.mParameters[bassGain]->setValueNotifyingHost(plainToNormalised(bassGain, -4.5f));
    EXPECT_TRUE(mrvtest::dispatchUntil(
        [&] { return editor->controls()[bassGain]->shownValue() == plainToNormalised(bassGain, -4.5f); }));

    // A click through the window's peer switches the bass filter.
    juce::KelAudioParameter& bassSwitch = *processor.mParameters[bassOn];
    const float before = bassSwitch.getValue();
    KelControl& control = *editor->controls()[bassOn];
    const juce::Point<float> centre = editor->getLocalPoint(&control, control.getLocalBounds().getCentre()).toFloat();
    const juce::int64 now = juce::Time::currentTimeMillis();
    editor->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, centre,
                                        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                        juce::MouseInputSource::defaultPressure, 0.0f, now);
    editor->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, centre, juce::ModifierKeys(),
                                        juce::MouseInputSource::defaultPressure, 0.0f, now + 60);
    EXPECT_TRUE(mrvtest::dispatchUntil([&] { return bassSwitch.getValue() != before; }));

    editor->toFront(true);
    editor->showParameterMenu({4, 4}, nullptr);
    EXPECT_TRUE(mrvtest::dispatchUntil([&] { return mrvtest::shownMenuWindow(*editor) != nullptr; }));
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(mrvtest::dispatchUntil([&] { return editor->hitTest(5, 5); }));
}

TEST_F(NoOpenGL, WindowsOpenAndCloseRepeatedly)
{
    for (int cycle = 0; cycle < 10; ++cycle)
    {
        auto editor = openWindow();
        ASSERT_TRUE(mrvtest::dispatchUntil([&] { return editor->renderState() == KelAudioProcessorEditor::renderFailed; }))
            << "window " << cycle;
        editor.reset();
        mrvtest::dispatchPendingMessages();
    }
}
} // namespace
