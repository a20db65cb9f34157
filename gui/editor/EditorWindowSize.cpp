// The window's size: the advanced pane opening and closing, the size asked
// of the host for a pane state and scale, following a size the host chose
// instead, and the window scale the menus and buttons set. Message thread.
#include "KelAudioProcessorEditor.h"

#include <ControlAnimation.h>

void KelAudioProcessorEditor::setAdvancedPaneOpen(bool open, bool forced)
{
    if (!forced && open == mAdvancedPaneOpen)
        return;
    KelTextButton& paneButton = *mWindow.taskButtons().buttons.at(TaskButton::advancedControls);
    const float scale = float(mPrefs.uiScale.value) * 0.01f;
    if (open)
    {
        for (const auto& control : mWindow.controls())
            if (inAdvancedPane(control->traits()))
            {
                for (auto& animation : control->painter().animations)
                    static_cast<ControlAnimation&>(*animation).jump = true;
                control->requestRefresh();
            }
        if (forced)
            paneButton.setSelectedIndex(1, false);
        if (!applyWindowScale(true, scale))
        {
            paneButton.setSelectedIndex(0, false);
            return;
        }
        showAdvancedPane(true);
        return;
    }

    if (forced)
        paneButton.setSelectedIndex(0, false);
    if (applyWindowScale(false, scale))
        showAdvancedPane(false);
    else
        paneButton.setSelectedIndex(1, false);

    // Focus inside the pane that just closed goes back to the window.
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && mWindow.advancedLayer().isParentOf(focused) && !mAdvancedPaneOpen)
    {
        if (getWantsKeyboardFocus() && isEnabled())
            grabKeyboardFocus();
        else
            focused->giveAwayKeyboardFocus();
    }
}

// The window at a pane state the host already took: the root's width, the
// pane's layer and the display's flag, and the state the host saves.
void KelAudioProcessorEditor::showAdvancedPane(bool open)
{
    mWindow.rootLayer().setBounds(0, 0, open ? fullWidth : basicWidth, canvasHeight);
    mWindow.displayPanel().advancedPaneOpen.set(open);
    mWindow.advancedLayer().setVisible(open);
    mAccess.pluginState().setAttribute("AdvancedPaneOpen", open ? "1" : "0");
    mAccess.pluginState().setAttribute("AdvancedPaneIsOpen", open ? "1" : "0");
    mAdvancedPaneOpen = open;
}

WindowSizeRequest KelAudioProcessorEditor::windowSizeRequest(bool advanced, float scaleFactor) const
{
    return {scaleFactor, advanced, mAccess.pluginFormat() == juce::AudioProcessor::wrapperType_AAX};
}

bool KelAudioProcessorEditor::applyWindowScale(bool advanced, float scaleFactor)
{
    const WindowSizeRequest request = windowSizeRequest(advanced, scaleFactor);
    const WindowSize size = windowSizeForScale(request);
    mRequestedWidth = size.width;
    mRequestedHeight = size.height;
    applyZoom(size);
    setSize(size.width, size.height);
    if (getWidth() == size.width && getHeight() == size.height)
        return true;
    followHostSize(request);
    return false;
}

// The host's size becomes the requested one, so that only a later change of it
// is followed again; the UIScale preference stays as the user chose it.
void KelAudioProcessorEditor::followHostSize(const WindowSizeRequest& request)
{
    const WindowSize followed = windowSizeFollowingHost(request, getWidth(), getHeight());
    mRequestedWidth = followed.width;
    mRequestedHeight = followed.height;
    applyZoom(followed);
}

void KelAudioProcessorEditor::applyZoom(const WindowSize& size)
{
    mWindowPercent = size.zoomPercent;
    mRenderer.setZoom(size.zoom);
    mWindow.rootLayer().setTransform(juce::AffineTransform::scale(size.zoom));
    if (mWindow.isBuilt())
        mWindow.bannerToolbar().updateWindowSizeButtons(size.zoomPercent, size.limits.minimum, size.limits.maximum,
                                                        size.baseWidth);
    mRenderer.repaintPaneBackgrounds();
}

bool KelAudioProcessorEditor::setWindowScale(float percent)
{
    const int rounded = roundWindowPercent(percent);
    if (!applyWindowScale(mAdvancedPaneOpen, windowScaleForPercent(rounded)))
        return false;
    mPrefs.uiScale.set(rounded);
    mLookAndFeel->mLookAndFeel.mScalePercent = rounded;
    return true;
}

void KelAudioProcessorEditor::applyFixedWindowScale(float scale, int percent)
{
    if (!applyWindowScale(mAdvancedPaneOpen, scale))
        return;
    mPrefs.uiScale.set(percent);
    mLookAndFeel->mLookAndFeel.mScalePercent = percent;
}
