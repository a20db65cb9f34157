// The window's part in the view in front of its controls (ModalNavigator.h
// decides which): none, the preset browser, or a preset dialog or other
// content in the modal viewer.
#include "KelAudioProcessorEditor.h"

#include "PresetModalFactory.h"
#include "PresetUrlPaste.h"

#include <ParameterTable.h>

bool KelAudioProcessorEditor::showModalView(KelModalState state, const KelModalViewer::ModalSettings& request)
{
    switch (state)
    {
    case noModal:
        mWindow.presetView().setVisible(false);
        hideModalViewer();
        setAccentsHidden([](const KelControl&) { return false; });
        mWindow.mainToolbar().buttons.at(TaskButton::presets)->setSelectedIndex(0, false);
        break;
    case presetBrowser:
        hideModalViewer();
        setAccentsHidden([](const KelControl&) { return false; });
        mWindow.presetView().setVisible(true);
        // The browser covers the main layer only.
        setAccentsHidden(
            [](const KelControl& control) { return parameterSpec(int(control.parameterIndex())).pane == 0; });
        break;
    case presetDialog:
    {
        const PlainParameterValues plain = getPlainParameterValues(mAccess);
        const int width = mAdvancedPaneOpen ? fullWidth : basicWidth;
        std::shared_ptr<KelPresetModal> dialog =
            makePresetModal(mPresetController, buildPresetUrl(plain), request, width, plain);
        if (dialog == nullptr)
            return false; // a kind no dialog has: nothing changes
        mWindow.presetView().setVisible(false);
        dialog->mCloseRequest.connect(&KelAudioProcessorEditor::closeModalStates, this);
        dialog->mModalRequest.connect(&KelAudioProcessorEditor::openModalState, this, presetDialog,
                                      std::placeholders::_1);
        showModalContent(dialog, request);
        break;
    }
    default: break;
    }
    return true;
}

void KelAudioProcessorEditor::closeModalStates(unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        closeModalState();
}

void KelAudioProcessorEditor::showModalContent(std::shared_ptr<juce::Component> content,
                                               const KelModalViewer::ModalSettings& request)
{
    KelModalViewer& viewer = mWindow.modalViewer();
    clearModalContent();
    viewer.painter->alpha = 0.925f;
    viewer.scaffold->markDirty();
    viewer.dismissable = request.dismissable;
    viewer.settings = request.entries;
    viewer.dismissButton->setVisible(request.dismissable);
    viewer.repaint();

    viewer.content = std::move(content);
    viewer.addChild(viewer.content);
    if (!viewer.getLocalBounds().isEmpty())
        viewer.content->setBounds(viewer.getLocalBounds());
    if (request.dismissable)
    {
        viewer.dismissButton->resetHover();
        viewer.addChild(viewer.dismissButton);
    }
    const int width = mAdvancedPaneOpen ? fullWidth : basicWidth;
    viewer.setBounds(0, 0, width, canvasHeight);
    viewer.dismissButton->setBounds(width - 32, 4, 28, 28);
    viewer.setVisible(true);
    viewer.showing = true;
    if (viewer.isShowing())
    {
        // Content that takes no focus itself but holds fields (a preset dialog)
        // passes it to its first field, so typing goes there at once.
        const bool contentTakesFocus =
            viewer.content->getWantsKeyboardFocus()
            || viewer.content->createKeyboardFocusTraverser()->getDefaultComponent(viewer.content.get()) != nullptr;
        if (contentTakesFocus)
            viewer.content->grabKeyboardFocus();
        else
            viewer.grabKeyboardFocus();
    }
    setAccentsHidden([](const KelControl&) { return true; });
}

void KelAudioProcessorEditor::hideModalViewer()
{
    mWindow.modalViewer().setVisible(false);
    mWindow.modalViewer().showing = false;
    clearModalContent();
}

void KelAudioProcessorEditor::clearModalContent()
{
    KelModalViewer& viewer = mWindow.modalViewer();
    for (int i = viewer.getNumChildComponents(); --i >= 0;)
        viewer.removeChildComponent(i);
    viewer.childComponents.clear();
    viewer.dismissable = false;
    viewer.settings.clear();
    // A dialog closing itself from its own button handler outlives that handler.
    if (viewer.content != nullptr)
    {
        viewer.retiredContent.push_back(std::move(viewer.content));
        viewer.triggerAsyncUpdate();
    }
    viewer.content.reset();
}

void KelAudioProcessorEditor::setAccentsHidden(const std::function<bool(const KelControl&)>& hidden)
{
    for (const auto& control : mWindow.controls())
        control->setAccentHidden(hidden(*control));
}
