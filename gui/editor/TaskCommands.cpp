/*
 * Turns button ids, one handler per kind of click, into calls on the editor and its processor.
 * Plain clicks enter through clicked, which leaves preset stepping, A/B comparison and zooming to
 * the private helpers. abAction sends the controls' A/B requests down that same path, so they act
 * exactly as the toolbar buttons do. Ids that a handler does not name are ignored.
 */
#include "TaskCommands.h"

#include "DesktopActions.h"
#include "KelAudioProcessorEditor.h"
#include "PresetReset.h"
#include "PresetUrlPaste.h"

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
    return {int(r.getX()), int(r.getY()), int(r.getWidth()), int(r.getHeight())};
}
} // namespace

// Only the presets button looks at selected here; the other ids act the same whatever it holds.
void TaskCommands::clicked(KeTaskButtonId id, unsigned selected)
{
    switch (id)
    {
    case TaskButton::undo: mEditor.processor().undoManager().undo(); break;
    case TaskButton::redo: mEditor.processor().undoManager().redo(); break;
    case TaskButton::previousPreset: stepPreset(-1); break;
    case TaskButton::nextPreset: stepPreset(1); break;
    case TaskButton::presets:
        // The button works as a toggle: 1 opens the preset browser, while any other value closes
        // the modal state.
        if (selected == 1)
            mEditor.setModalState(KelAudioProcessorEditor::presetBrowser, true, {});
        else
            mEditor.closeModalState();
        break;
    // Both ids lead to the same toggle, so a click on either letter changes slots, whichever one
    // is active.
    case TaskButton::compareA:
    case TaskButton::compareB: switchCompareSlot(false); break;
    case TaskButton::compareCopy: switchCompareSlot(true); break;
    case TaskButton::manual: mEditor.openWebAddress(productConstants.manualUrl); break;
    case TaskButton::settingsUrl: mEditor.openWebAddress(getPresetUrl(mEditor.processor())); break;
    case TaskButton::zoomIn: stepWindowSize(true); break;
    case TaskButton::zoomOut: stepWindowSize(false); break;
    case TaskButton::preferences:
    case TaskButton::diagnostics:
    case TaskButton::language:
    case TaskButton::midiLearn: mEditor.showBannerMenu(id); break;
    default: break;
    }
}

// Either zoom button goes back to the nominal size, since both pass the same fixed scale.
void TaskCommands::optionClicked(KeTaskButtonId id)
{
    if (id == TaskButton::presets)
        resetToLastPreset(mEditor.presetController());
    else if (id == TaskButton::zoomIn || id == TaskButton::zoomOut)
        mEditor.applyFixedWindowScale(1.0f, 100);
}

// The scale and the percentage are two forms of one value (2.0 and 200, 0.8 and 80) and must be
// changed together.
void TaskCommands::commandClicked(KeTaskButtonId id)
{
    if (id == TaskButton::settingsUrl)
        DesktopActions::current().copyToClipboard(getPresetUrl(mEditor.processor()));
    else if (id == TaskButton::zoomIn)
        mEditor.applyFixedWindowScale(2.0f, 200);
    else if (id == TaskButton::zoomOut)
        mEditor.applyFixedWindowScale(0.8f, 80);
}

void TaskCommands::sideClicked(KeTaskButtonId id, unsigned selected)
{
    if (id == TaskButton::advancedControls)
        mEditor.setAdvancedPaneOpen(selected != 0, false);
    else if (id == TaskButton::pluginOptions)
    {
        // Below the button, its top-left corner at the button's bottom-left one.
        const juce::Rectangle<int> r = layoutRectangle(id);
        mEditor.showParameterMenu(r.getBottomLeft(), nullptr, r);
    }
    else if (id == TaskButton::currentSettings)
        mEditor.openWebAddress(getPresetUrl(mEditor.processor()));
}

// Passing 0 is enough, because the compare cases of clicked do not read selected. Other actions
// fall through without effect.
void TaskCommands::abAction(KelControl::ABAction action)
{
    if (action == KelControl::ABAction::switchSlots)
        clicked(TaskButton::compareA, 0);
    else if (action == KelControl::ABAction::copyToOther)
        clicked(TaskButton::compareCopy, 0);
}

void TaskCommands::stepPreset(int direction)
{
    KelPresetController& presets = mEditor.presetController();
    const size_t count = presets.presets.size();
    // An empty store must return here: below, count - 1 would wrap round to a huge unsigned index.
    if (!presets.hasCurrent || count == 0)
        return;
    const size_t current = presets.currentIndex;
    // With 5 presets, stepping back from 0 gives 4, and stepping forward from 4 gives 4 + 1 - 5 =
    // 0. The zero test comes before the subtraction because the index is unsigned.
    const size_t next = direction < 0 ? (current == 0 ? count - 1 : current - 1)
                                      : (current + 1 >= count ? current + 1 - count : current + 1);
    presets.loadPreset(unsigned(next), true, true);
}

void TaskCommands::switchCompareSlot(bool copyToBoth)
{
    // The toolbar is set from the slot that toggleAB returns, not from a state kept here, so the
    // two cannot drift apart.
    const int active =
        mEditor.processor().parameterManager().toggleAB(mEditor.presetController().getLastPresetId(), copyToBoth);
    mEditor.mainToolbar().setABState(active == 1);
}

void TaskCommands::stepWindowSize(bool larger)
{
    // The limits are window widths, so what they allow as a percentage depends on the width that
    // counts as 100%, which differs with the pane open.
    const int baseWidth =
        mEditor.isAdvancedPaneOpen() ? KelAudioProcessorEditor::fullWidth : KelAudioProcessorEditor::basicWidth;
    const WindowWidthLimits limits =
        windowWidthLimits(mEditor.processor().pluginFormat() == juce::AudioProcessor::wrapperType_AAX);
    const ZoomSteps steps = getZoomSteps(mEditor.windowPercentInEffect(), unsigned(limits.minimum),
                                         unsigned(limits.maximum), unsigned(baseWidth));
    // Rounding before the call makes the scale and the whole percentage agree: a step of 109.6
    // becomes 110 and 1.1, where the int conversion alone would cut it to 109.
    const float step = std::round(larger ? steps.zoomInPercent : steps.zoomOutPercent);
    mEditor.applyFixedWindowScale(step * 0.01f, int(step));
}
