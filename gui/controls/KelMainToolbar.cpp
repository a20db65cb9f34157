#include "KelToolbar.h"

#include <GuiTextHelpers.h>

namespace juce
{
namespace
{
constexpr int toolbarTextColourId = 0x3000005;
constexpr int32_t glyphFontId = 3, uprightFontId = 0, italicFontId = 1;
// The preset name keeps this much room free inside its button.
constexpr float presetNameMargin = 20;
// Characters of a preset name shaped at most; the button shows far fewer.
constexpr int presetNameCharacters = 200;
} // namespace

KelMainToolbar::KelMainToolbar(bool bShown) : KelToolbar(1)
{
    setABState(bShown);
}

KelMainToolbar::~KelMainToolbar()
{
    mDelay.stopTimer();
}

void KelMainToolbar::setPresetName(const String& name, bool flash)
{
    if (mPresetName.isValid() && mPresetName.get() == name)
        return;
    mPresetName = name;
    updatePresetDisplay(flash);
}

void KelMainToolbar::setPresetModified(bool modified)
{
    if (mModified.isValid() && mModified.get() == modified)
        return;
    mModified = modified;
    if (!mPresetName.isValid())
        return;
    if (modified && mShown)
    {
        // A pending delay keeps its time: edits in a row turn the name italic once.
        if (!mDelay.isTimerRunning())
            mDelay.startTimer(modifiedDelayMs);
    }
    else
        updatePresetDisplay(false);
}

void KelMainToolbar::setUndoRedoState(bool canUndo, bool canRedo)
{
    buttons.at(TaskButton::undo)->setSelectedIndex(canUndo ? 1 : 0, false);
    buttons.at(TaskButton::redo)->setSelectedIndex(canRedo ? 1 : 0, false);
}

void KelMainToolbar::setABState(bool bActive)
{
    KelTextButton& copy = *buttons.at(TaskButton::compareCopy);
    copy.setText(bActive ? "\xee\x88\x88" : "\xee\x88\x87", // U+E208 or U+E207
                 KelTextStyle(glyphFontId, scaffold->findColour(toolbarTextColourId), 1, 0xff111111u, 0, 17), false);
    buttons.at(TaskButton::compareA)->setSelectedIndex(bActive ? 0 : 1, false);
    buttons.at(TaskButton::compareB)->setSelectedIndex(bActive ? 1 : 0, false);
    setTooltipOf(copy, bActive ? "Copy B to A" : "Copy A to B");
}

void KelMainToolbar::updatePresetDisplay(bool flash)
{
    const String& name = mPresetName.get();
    const bool modified = mModified.get();
    if (mShown && name == mShownName && modified == mShownModified && !flash)
        return;
    mShownName = name;
    mShownModified = modified;
    mShown = true;

    KelTextButton& field = *buttons.at(TaskButton::presets);
    auto content = std::make_shared<KelTextButton::ButtonData>();
    content->paragraph = std::make_unique<KelParagraph>();
    content->paragraph->reset(true);
    content->paragraph->addText(displayableText(name, presetNameCharacters).toStdString(),
                                KelTextStyle(modified ? italicFontId : uprightFontId,
                                             scaffold->findColour(toolbarTextColourId), 1, 0xff111111u, 0, 14));
    // The table's width, so a name set before the toolbar is laid out fits as well.
    content->paragraph->layout(taskButtonSpec(TaskButton::presets).bounds.width - presetNameMargin);
    for (unsigned state = 0; state < field.stateCount(); ++state)
        field.setStateData(state, content, false);
    if (flash)
        field.painter().flash().start();
}

void KelMainToolbar::lookAndFeelChanged()
{
    rebuildButtons();
    setABState(buttons.at(TaskButton::compareA)->state() != 1);
    mShown = false;
    // A theme can change before the editor has fed the first name.
    if (mPresetName.isValid() && mModified.isValid())
        updatePresetDisplay(false);
}
} // namespace juce
