#pragma once
// The two horizontal toolbars below the controls, built from the task-button
// layout table: the main toolbar (undo and redo, preset stepping, the preset
// name, the A/B compare group) and the banner toolbar (menus, manual,
// settings link, window size). A toolbar gives each button its look, click
// behaviour and tooltip; the editor connects the buttons' signals and pushes
// state back in (undo availability, preset name, compare slot, window size).
//
// Threads: message thread only.
// Ownership: a toolbar owns its buttons; the editor owns the toolbars.

#include "KelTextButton.h"
#include "TaskButtonIds.h"

#include <AsyncFunction.h>
#include <KelSignals.h>
#include <MRVChecked.h>

#include <map>
#include <memory>
#include <string>

namespace juce
{
class KelToolbar : public KelComponent, public KelSignals::Trackable
{
public:
    explicit KelToolbar(int toolbarNumber);

    virtual std::string getTooltipText(KeTaskButtonId id);

    void lookAndFeelChanged() override;
    void resized() override;
    bool refresh(bool force) override;

    // Menu buttons back to their closed state once their menu closed.
    void resetMenuButtons();
    // Enables the zoom buttons and names the neighbouring scales in their tooltips.
    void updateWindowSizeButtons(int scalePercent, int minWidth, int maxWidth, int baseWidth);

    const int toolbarNumber;
    std::map<KeTaskButtonId, std::unique_ptr<KelTextButton>> buttons;

protected:
    void buildButton(KeTaskButtonId id);
    void rebuildButtons();
    // Sets the tooltip when it changed; a showing tooltip reads the new text.
    static void setTooltipOf(KelTextButton& button, const std::string& text);

private:
    // A button's tooltip: for a zoom button the neighbouring scale once known,
    // so that a rebuild (a theme change) keeps naming it.
    std::string tooltipFor(KeTaskButtonId id);

    std::map<KeTaskButtonId, std::string> mWindowSizeTooltips;
};

class KelBannerToolbar : public KelToolbar
{
public:
    KelBannerToolbar() : KelToolbar(2) {}
};

class KelMainToolbar : public KelToolbar, public std::enable_shared_from_this<KelMainToolbar>
{
public:
    // Italic for a modified preset follows this long after the change.
    static constexpr int modifiedDelayMs = 300;

    explicit KelMainToolbar(bool bShown);
    ~KelMainToolbar() override;

    void setPresetName(const String& name, bool flash);
    void setPresetModified(bool modified);
    void setUndoRedoState(bool canUndo, bool canRedo);
    void setABState(bool bActive);
    // Rebuilds the preset-name field; unchanged and without flash, nothing.
    void updatePresetDisplay(bool flash);

    void lookAndFeelChanged() override;

    bool shownModified() const { return mShownModified; }
    const String& shownName() const { return mShownName; }
    bool isModifiedUpdatePending() const { return mDelay.isTimerRunning(); }

private:
    MRVChecked<String> mPresetName;
    MRVChecked<bool> mModified;
    String mShownName;
    bool mShownModified = false;
    bool mShown = false;
    KelHelpers::AsyncFunction mDelay{[this] { updatePresetDisplay(false); }};
};
} // namespace juce

using juce::KelBannerToolbar;
using juce::KelMainToolbar;
using juce::KelToolbar;
