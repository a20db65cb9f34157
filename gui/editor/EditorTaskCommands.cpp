// What the toolbar and side task buttons do: plain, Option- and Command-clicks
// by button id, and the A/B actions every control can ask for.
#include "KelAudioProcessorEditor.h"

#include "DesktopActions.h"
#include "PresetReset.h"

#include <GuiStaticTables.h>
#include <ProductConstants.h>
#include <WindowScaleChoices.h>

#include <cmath>

namespace
{
// A button's layout rectangle, truncated to the menu position's integers.
juce::Rectangle<int> layoutRectangle(KeTaskButtonId id)
{
    const juce::Rectangle<float> r = taskButtonBounds(taskButtonSpec(id));
    // Each value is cut on its own, so the integer right edge can fall short of the real one: x
    // 10.6 with width 20.6 ends at 31.2, but becomes 10 + 20 = 30.
    return {int(r.getX()), int(r.getY()), int(r.getWidth()), int(r.getHeight())};
}
} // namespace

// Only the presets case reads selected; the other buttons act the same whatever it holds, which
// lets abActionTriggered pass 0.
void KelAudioProcessorEditor::taskButtonClicked(KeTaskButtonId id, unsigned selected)
{
    switch (id)
    {
    case TaskButton::undo: mProcessor->mUndoManager.undo(); break;
    case TaskButton::redo: mProcessor->mUndoManager.redo(); break;
    case TaskButton::previousPreset: stepPreset(-1); break;
    case TaskButton::nextPreset: stepPreset(1); break;
    case TaskButton::presets:
        // Exactly 1 opens the browser; any other value closes the modal state.
        if (selected == 1)
            setModalState(presetBrowser, true, {});
        else
            closeModalState();
        break;
    // Both slot buttons toggle: neither names the slot it wants, so a click on either one goes to
    // the other slot.
    case TaskButton::compareA:
    case TaskButton::compareB: switchCompareSlot(false); break;
    case TaskButton::compareCopy: switchCompareSlot(true); break;
    case TaskButton::manual: DesktopActions::current().openInBrowser(juce::URL(productConstants.manualUrl)); break;
    case TaskButton::settingsUrl: DesktopActions::current().openInBrowser(juce::URL(currentPresetUrl())); break;
    case TaskButton::zoomIn: stepWindowSize(true); break;
    case TaskButton::zoomOut: stepWindowSize(false); break;
    case TaskButton::preferences:
    case TaskButton::diagnostics:
    case TaskButton::language:
    case TaskButton::midiLearn: showBannerMenu(id); break;
    default: break;
    }
}

// Either zoom button returns to 100 percent here, so the direction does not matter. Ids without an
// Option action are ignored.
void KelAudioProcessorEditor::taskButtonOptionClicked(KeTaskButtonId id)
{
    if (id == TaskButton::presets)
        resetToLastPreset(*mPresetController);
    else if (id == TaskButton::zoomIn || id == TaskButton::zoomOut)
        applyFixedWindowScale(1.0f, 100);
}

// The settings link is copied rather than opened, and the zoom buttons jump to fixed sizes, 200
// and 80 percent, instead of taking a step.
void KelAudioProcessorEditor::taskButtonCommandClicked(KeTaskButtonId id)
{
    if (id == TaskButton::settingsUrl)
        DesktopActions::current().copyToClipboard(currentPresetUrl());
    else if (id == TaskButton::zoomIn)
        applyFixedWindowScale(2.0f, 200);
    else if (id == TaskButton::zoomOut)
        applyFixedWindowScale(0.8f, 80);
}

void KelAudioProcessorEditor::sideTaskButtonClicked(KeTaskButtonId id, unsigned selected)
{
    if (id == TaskButton::advancedControls)
        setAdvancedPaneOpen(selected != 0, false);
    else if (id == TaskButton::pluginOptions)
    {
        // Below the button, its top-left corner at the button's bottom-left one.
        const juce::Rectangle<int> r = layoutRectangle(id);
        showParameterMenu(r.getBottomLeft(), nullptr, r);
    }
    else if (id == TaskButton::currentSettings)
        DesktopActions::current().openInBrowser(juce::URL(currentPresetUrl()));
}

// Goes through taskButtonClicked, so a control's A/B action and the toolbar button share one path
// and the toolbar's A/B state follows both.
void KelAudioProcessorEditor::abActionTriggered(KelControl::ABAction action)
{
    if (action == KelControl::ABAction::switchSlots)
        taskButtonClicked(TaskButton::compareA, 0);
    else if (action == KelControl::ABAction::copyToOther)
        taskButtonClicked(TaskButton::compareCopy, 0);
}

void KelAudioProcessorEditor::stepPreset(int direction)
{
    KelPresetController& presets = *mPresetController;
    const size_t count = presets.presets.size();
    // The zero check also protects the unsigned count - 1 below, which would wrap to a huge index
    // on an empty list.
    if (!presets.hasCurrent || count == 0)
        return;
    const size_t current = presets.currentIndex;
    // Steps wrap at both ends: with 5 presets, forward from index 4 gives 5 - 5 = 0, and back from
    // index 0 gives 4.
    const size_t next = direction < 0 ? (current == 0 ? count - 1 : current - 1)
                                      : (current + 1 >= count ? current + 1 - count : current + 1);
    presets.loadPreset(unsigned(next), true, true);
}

void KelAudioProcessorEditor::switchCompareSlot(bool copyToBoth)
{
    // toggleAB reports the slot that is active afterwards, and the toolbar is set from that answer
    // rather than from the button clicked.
    const int active = mProcessor->mParameterManager.toggleAB(mPresetController->getLastPresetId(), copyToBoth);
    mMainToolbar->setABState(active == 1);
}

void KelAudioProcessorEditor::stepWindowSize(bool larger)
{
    // The same width in pixels is a different percentage with the advanced pane open, so the steps
    // are worked out from the width of the current layout.
    const int baseWidth = mAdvancedPaneOpen ? fullWidth : basicWidth;
    const WindowWidthLimits limits =
        windowWidthLimits(mProcessor->wrapperType == juce::AudioProcessor::wrapperType_AAX);
    const ZoomSteps steps = getZoomSteps(mPrefs.uiScale.value, unsigned(limits.minimum), unsigned(limits.maximum),
                                         unsigned(baseWidth));
    // Rounded before both uses, so that the applied scale and the stored percentage agree: 109.6
    // becomes 110, giving scale 1.10 and percent 110.
    const float step = std::round(larger ? steps.zoomInPercent : steps.zoomOutPercent);
    applyFixedWindowScale(step * 0.01f, int(step));
}

void KelAudioProcessorEditor::applyFixedWindowScale(float scale, int percent)
{
    // A refused scale leaves the preference and the look-and-feel as they were, so neither records
    // a size the window does not have.
    if (!applyWindowScale(mAdvancedPaneOpen, scale))
        return;
    mPrefs.uiScale.set(percent);
    mLookAndFeel->mLookAndFeel.mScalePercent = percent;
}
