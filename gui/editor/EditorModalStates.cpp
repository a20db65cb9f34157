// The window's part in the view in front of its controls (ModalNavigator.h
// decides which): none, the preset browser, or a preset dialog or other
// content in the modal viewer.
#include "KelAudioProcessorEditor.h"

#include "DesktopActions.h"
#include "PresetModalFactory.h"
#include "PresetUrlPaste.h"
#include "UnopenedAddressView.h"

#include <ParameterTable.h>

#include <utility>

// Returns false when the request cannot be shown: a dialog kind the factory does not make, or an
// address message without an address. Both are found before any view is hidden or shown, so the
// current one stays up.
bool KelAudioProcessorEditor::showModalView(KelModalState state, const KelModalViewer::ModalSettings& request)
{
    switch (state)
    {
    case noModal:
        // With no view left there is nothing for a kept dialog to come back under, so it is let go
        // here and in the browser case.
        mCoveredDialog.reset();
        mWindow.presetView().setVisible(false);
        mWindow.modalViewer().hide();
        setAccentsHidden([](const KelControl&) { return false; });
        mWindow.mainToolbar().buttons.at(TaskButton::presets)->setSelectedIndex(0, false);
        break;
    case presetBrowser:
        mCoveredDialog.reset();
        mWindow.modalViewer().hide();
        setAccentsHidden([](const KelControl&) { return false; });
        mWindow.presetView().setVisible(true);
        // The browser covers the main layer only.
        setAccentsHidden(
            [](const KelControl& control) { return parameterSpec(int(control.parameterIndex())).pane == 0; });
        // The predicate sets every control both ways: one whose spec has pane 0 loses its accent,
        // one on another pane keeps it.
        break;
    case presetDialog:
    {
        // A dialog that comes back already has its signals and links connected, so only a newly
        // made one goes through the connections below. Connecting it again would run the handlers
        // twice.
        std::shared_ptr<KelPresetModal> dialog = takeCoveredDialog(request);
        if (dialog == nullptr)
        {
            // Read once, so the preset address and the dialog are built from the same parameter
            // values.
            const PlainParameterValues plain = getPlainParameterValues(mAccess);
            const int width = mAdvancedPaneOpen ? fullWidth : basicWidth;
            dialog = makePresetModal(mPresetController, buildPresetUrl(plain), request, width, plain);
            if (dialog == nullptr)
                return false; // a kind no dialog has: nothing changes
            dialog->mCloseRequest.connect(&KelAudioProcessorEditor::closeModalStates, this);
            dialog->mModalRequest.connect(&KelAudioProcessorEditor::openModalState, this, presetDialog,
                                          std::placeholders::_1);
            openLinksThroughWindow(*dialog);
        }
        mWindow.presetView().setVisible(false);
        showModalContent(dialog, request);
        break;
    }
    case unopenedAddress:
    {
        const auto address = request.entries.find(unopenedAddressEntry);
        if (address == request.entries.end())
            return false;
        auto view = std::make_shared<UnopenedAddressView>(address->second.toString(),
                                                          mAdvancedPaneOpen ? fullWidth : basicWidth);
        // A dialog under the message comes back as it was when the message closes.
        if (auto dialog = std::dynamic_pointer_cast<KelPresetModal>(mWindow.modalViewer().content))
            mCoveredDialog = std::move(dialog);
        mWindow.presetView().setVisible(false);
        view->closeRequest.connect(&KelAudioProcessorEditor::closeModalState, this);
        // This replaces the viewer's content, so the dialog shown until now must already have been
        // moved to mCoveredDialog.
        showModalContent(view, request);
        break;
    }
    default: break;
    }
    return true;
}

void KelAudioProcessorEditor::openWebAddress(const juce::String& address)
{
    juce::Component::SafePointer<KelAudioProcessorEditor> window(this);
    DesktopActions::current().openInBrowser(juce::URL(address), [window, address] {
        if (window == nullptr)
            return;
        // A second address replaces the first one's message rather than queueing behind it.
        const bool replacing = window->modalState() == unopenedAddress;
        // Over a preset dialog the first failed address passes true and the second passes false,
        // so closing the message once leads back to the dialog.
        window->setModalState(unopenedAddress, !replacing, {true, {{unopenedAddressEntry, address}}});
    });
}

void KelAudioProcessorEditor::openLinksThroughWindow(KelPresetModal& dialog)
{
    // The window's opener says so where no browser opens the address.
    for (const std::shared_ptr<juce::Component>& field : dialog.mFields)
        if (auto* link = dynamic_cast<KelClickableLink*>(field.get()))
            link->openURL =
                [window = juce::Component::SafePointer<KelAudioProcessorEditor>(this)](const juce::URL& address) {
                    // The true passed to toString keeps the address's query parameters, which
                    // would otherwise be dropped.
                    if (window != nullptr)
                        window->openWebAddress(address.toString(true));
                };
}

std::shared_ptr<KelPresetModal> KelAudioProcessorEditor::takeCoveredDialog(const KelModalViewer::ModalSettings& request)
{
    // The exchange empties the member whether or not the dialog fits, so a dialog kept for one
    // request cannot turn up later for another.
    const std::shared_ptr<KelPresetModal> covered = std::exchange(mCoveredDialog, nullptr);
    // Both the dismissable flag and the entries must match. The same entries with a different flag
    // still lead to a new dialog.
    const bool same = covered != nullptr && covered->mSettings.dismissable == request.dismissable
                      && covered->mSettings.entries == request.entries;
    return same ? covered : nullptr;
}

void KelAudioProcessorEditor::closeModalStates(unsigned count)
{
    // One level is closed per pass, so a count of 2 calls closeModalState twice and a count of 0
    // does nothing.
    for (unsigned i = 0; i < count; ++i)
        closeModalState();
}

void KelAudioProcessorEditor::showModalContent(std::shared_ptr<juce::Component> content,
                                               const KelModalViewer::ModalSettings& request)
{
    const int width = mAdvancedPaneOpen ? fullWidth : basicWidth;
    mWindow.modalViewer().present(std::move(content), request, {0, 0, width, canvasHeight});
    // Viewer content hides the accents of all controls, whatever their pane; the noModal and
    // presetBrowser cases of showModalView undo this.
    setAccentsHidden([](const KelControl&) { return true; });
}

void KelAudioProcessorEditor::setAccentsHidden(const std::function<bool(const KelControl&)>& hidden)
{
    // Each call writes the state of every control, so it replaces what an earlier call hid and
    // does not add to it.
    for (const auto& control : mWindow.controls())
        control->setAccentHidden(hidden(*control));
}
