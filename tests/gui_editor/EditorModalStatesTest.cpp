// The views in front of the window's controls: the preset browser and the
// preset dialogs in the modal viewer, opened from the preset-name button and
// the menus, and stepped back through their history.
#include "EditorFixture.h"
#include "MenuItemId.h"
#include "PresetModalFactory.h"
#include "RecordingDesktopActions.h"
#include "UnopenedAddressView.h"

#include <ParameterTable.h>
#include <TaskButtonIds.h>

#include <stdexcept>

namespace
{
using State = KelAudioProcessorEditor::KelModalState;
using Settings = KelModalViewer::ModalSettings;

// The fixture wraps the real dialog factory so that each dialog the editor asks for leaves a
// record in made. Tests change the view by emitting signals or by calling setModalState, then
// compare the state, the history, what is visible and those records.
class EditorModalStates : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (IsSkipped())
            return;
        // The wrapper is in place before the editor opens, so a dialog made at any time after that
        // is recorded. It captures this, which ties it to the fixture's lifetime.
        setPresetModalFactory([this](const std::shared_ptr<KelPresetController>& presets, const juce::String& url,
                                     const Settings& request, int width, PresetUrlValues values) {
            auto dialog = showPresetModal(presets, url, request, width, values);
            // A null dialog is recorded too, with a width of -1.
            made.push_back({dialog, int(request.entries.at(0)), url, width, dialog ? dialog->getWidth() : -1});
            return dialog;
        });
        editor = openEditor();
    }

    // The factory is set outside the fixture and holds a pointer to it, so an empty one takes its
    // place before the fixture is destroyed.
    void TearDown() override { setPresetModalFactory({}); }

    void clickPresetName(unsigned selected)
    {
        editor->mainToolbar().buttons.at(TaskButton::presets)->clicked.emit(selected, TaskButton::presets);
    }

    // Every dialog but the new-preset one is about a preset (key 3); this one names none.
    static Settings dialogRequest(int kind, bool dismissable = true)
    {
        // Key 0 carries the dialog's kind: kind 4 gives entries 0 and 3, kind 0 gives entry 0
        // alone.
        Settings request{dismissable, {{0, kind}}};
        if (kind != 0)
            request.entries[3] = "no-such-preset";
        return request;
    }

    // Whether each control shows its accent, by whether it lies in the main layer.
    void expectAccents(bool mainHidden, bool othersHidden)
    {
        for (const auto& control : editor->controls())
        {
            // Pane 0 is the main layer, so expectAccents(true, false) wants accents hidden there
            // and shown on the controls of the other panes.
            const bool inMain = parameterSpec(int(control->parameterIndex())).pane == 0;
            EXPECT_EQ(control->painter().staging.accentHidden, inMain ? mainHidden : othersHidden)
                << "parameter " << control->parameterIndex();
        }
    }

    struct Made
    {
        // Held weakly, so that a record does not keep a closed dialog alive and tests can see when
        // it is freed.
        std::weak_ptr<KelPresetModal> dialog;
        int kind;
        juce::String url;
        int width;      // the window's width the dialog was asked for
        int madeWidth;  // the width it came with
    };
    std::vector<Made> made;
    std::unique_ptr<KelAudioProcessorEditor> editor;
};

TEST_F(EditorModalStates, BrowserDialogDismissAndDeselectStepBackThroughTheHistory)
{
    clickPresetName(1);
    EXPECT_EQ(editor->modalState(), State::presetBrowser);
    EXPECT_TRUE(editor->presetView().isVisible());
    // The history lists the views that were left, oldest first, and not the current one.
    EXPECT_EQ(editor->modalHistory(), std::vector<State>{State::noModal});
    // The browser takes away only the main layer's accents; the dialog opened next takes away
    // those of the other panes as well.
    expectAccents(true, false);

    editor->presetView().openDialogRequested.emit(dialogRequest(0));
    EXPECT_EQ(editor->modalState(), State::presetDialog);
    EXPECT_FALSE(editor->presetView().isVisible());
    EXPECT_TRUE(editor->modalViewer().isVisible());
    EXPECT_TRUE(editor->modalViewer().showing.load());
    EXPECT_EQ(editor->modalHistory(), (std::vector<State>{State::noModal, State::presetBrowser}));
    expectAccents(true, true);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].kind, 0);
    EXPECT_TRUE(made[0].url.isNotEmpty());

    // Dismiss takes one step back: the last history entry, the browser, becomes the state again
    // and only noModal remains behind it.
    editor->modalViewer().dismissSignal.emit();
    EXPECT_EQ(editor->modalState(), State::presetBrowser);
    EXPECT_FALSE(editor->modalViewer().isVisible());
    EXPECT_EQ(editor->modalHistory(), std::vector<State>{State::noModal});

    // Deselecting the preset-name button uses up the last entry, which leaves the history empty
    // and the accents back on every control.
    clickPresetName(0);
    EXPECT_EQ(editor->modalState(), State::noModal);
    EXPECT_FALSE(editor->presetView().isVisible());
    EXPECT_TRUE(editor->modalHistory().empty());
    expectAccents(false, false);
}

TEST_F(EditorModalStates, TheSameStateAndRequestAddNothing)
{
    // The first call puts noModal in the history; the second matches the current state and
    // request, so it neither adds an entry nor makes a dialog.
    editor->setModalState(State::presetDialog, true, dialogRequest(3));
    editor->setModalState(State::presetDialog, true, dialogRequest(3));
    EXPECT_EQ(editor->modalHistory().size(), 1u);
    EXPECT_EQ(made.size(), 1u);
    editor->setModalState(State::presetDialog, true, dialogRequest(3, false));
    EXPECT_EQ(editor->modalHistory().size(), 2u) << "another flag is another request";

    KelTextButton& presetName = *editor->mainToolbar().buttons.at(TaskButton::presets);
    // The button is put in its selected state by hand, so that the check for state 0 below proves
    // that closing the views reset it.
    presetName.setSelectedIndex(1, false);
    // Asking for five steps with two entries in the history has to stop at noModal instead of
    // running past the beginning.
    editor->closeModalStates(5);
    EXPECT_EQ(editor->modalState(), State::noModal);
    EXPECT_TRUE(editor->modalHistory().empty());
    EXPECT_EQ(presetName.state(), 0) << "the preset-name button stays selected with nothing in front";
}

TEST_F(EditorModalStates, ADialogsGoBackSignalClosesThatManyViews)
{
    clickPresetName(1);
    editor->presetView().openDialogRequested.emit(dialogRequest(0));
    // The lock keeps the dialog alive while its own signal replaces it with the next one.
    auto save = made.back().dialog.lock();
    ASSERT_NE(save, nullptr);
    save->mModalRequest.emit(dialogRequest(4));
    EXPECT_EQ(made.back().kind, 4);
    auto replace = made.back().dialog.lock();
    ASSERT_NE(replace, nullptr);
    // Two steps back from the replace dialog pass the save dialog and end at the browser.
    replace->mCloseRequest.emit(2);
    EXPECT_EQ(editor->modalState(), State::presetBrowser);
    // Two dialogs were made on the way in. The third comes from stepping back one view at a time,
    // which shows the save dialog again before the browser.
    EXPECT_EQ(made.size(), 3u) << "the save dialog was built again on the way back";
}

TEST_F(EditorModalStates, TheViewerSpansTheOpenPanesAndShowsDismissOnlyWhenAsked)
{
    for (bool open : {false, true})
    {
        SCOPED_TRACE(open ? "pane open" : "pane closed");
        editor->setAdvancedPaneOpen(open, true);
        // The kind differs between the two passes; an equal request would count as the one already
        // shown, and no dialog would be made for the new width.
        editor->setModalState(State::presetDialog, false, dialogRequest(open ? 1 : 2, true));
        KelModalViewer& viewer = editor->modalViewer();
        EXPECT_EQ(made.back().width, open ? 722 : 552) << "the dialog is made for the window's width";
        EXPECT_EQ(made.back().madeWidth, open ? 722 : 552) << "and comes laid out that wide";
        EXPECT_EQ(viewer.getBounds(), juce::Rectangle<int>(0, 0, open ? 722 : 552, 404));
        // The button keeps 32 units from its left edge to the viewer's right edge: 552 - 32 = 520
        // and 722 - 32 = 690.
        EXPECT_EQ(viewer.dismissButton->getX(), open ? 690 : 520);
        EXPECT_TRUE(viewer.dismissButton->isVisible());
        EXPECT_EQ(viewer.dismissButton->getParentComponent(), &viewer);
    }
    editor->setModalState(State::presetDialog, false, dialogRequest(0, false));
    // Without the dismissable flag the button is taken out of the viewer altogether, not just
    // hidden.
    EXPECT_EQ(editor->modalViewer().dismissButton->getParentComponent(), nullptr);
    EXPECT_EQ(editor->modalViewer().content, made.back().dialog.lock());
}

TEST_F(EditorModalStates, ALeftDialogIsFreedOnlyAfterTheViewersNextUpdate)
{
    editor->setModalState(State::presetDialog, true, dialogRequest(0));
    std::weak_ptr<KelPresetModal> dialog = made.back().dialog;
    editor->closeModalState();
    // A dialog can ask to be closed from its own signal, so destroying it within that call would
    // pull it away under its running handler.
    EXPECT_FALSE(dialog.expired()) << "freed inside the call that closed it";
    // The update is called directly rather than left to the message loop, which makes the moment
    // of release exact.
    editor->modalViewer().handleAsyncUpdate();
    EXPECT_TRUE(dialog.expired());
}

TEST_F(EditorModalStates, MenuCommandsOpenTheNewAndUpdateDialogs)
{
    // Item 6 leads to dialog kind 0 and item 7 to kind 1. The second command arrives while the
    // first dialog is still in front.
    KelAudioProcessorEditor::popupMenuCallback(menuItemId(6, 0), editor.get(), {});
    EXPECT_EQ(editor->modalState(), State::presetDialog);
    KelAudioProcessorEditor::popupMenuCallback(menuItemId(7, 0), editor.get(), {});
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].kind, 0);
    EXPECT_EQ(made[1].kind, 1);
    EXPECT_TRUE(editor->modalRequest().dismissable);
}

// The help link of the new-preset and update dialogs opens through the
// window: where no browser opens it, the window shows its address as it shows
// the manual's, and closing that message (its button or Dismiss) brings back
// the very dialog it covered, with what was typed into it. A dialog opened
// afresh later starts empty.
TEST_F(EditorModalStates, ADialogsHelpLinkWithoutABrowserShowsTheAddressThenTheDialogAsItWas)
{
    RecordingDesktopActions desktop;
    for (const bool byDismiss : {false, true})
        for (const int kind : {int(NewPreset), int(UpdatePreset)})
        {
            SCOPED_TRACE(std::string(byDismiss ? "Dismiss, " : "Close, ") + "kind " + std::to_string(kind));
            editor->setModalState(State::presetDialog, true, dialogRequest(kind));
            // Holding the dialog also keeps its address from being used again, so the pointer
            // comparisons below can tell it from a newly made one.
            const std::shared_ptr<KelPresetModal> dialog = made.back().dialog.lock();
            ASSERT_NE(dialog, nullptr);
            auto* typed = dynamic_cast<KelTextEditorWithLabel*>(dialog->mFields.at(1).get());
            ASSERT_NE(typed, nullptr);
            typed->editor->setText("Typed before the link");
            const size_t dialogsMade = made.size();

            ASSERT_TRUE(pressHelpLink(*dialog));
            // Each opened address comes with a callback that reports failure; the test decides
            // when to run it.
            ASSERT_EQ(desktop.opened.size(), desktop.unopened.size());
            ASSERT_FALSE(desktop.opened.empty()) << "the link went past the window's opener";
            EXPECT_EQ(desktop.opened.back(), presetUrlHelpAddress());
            EXPECT_EQ(editor->modalState(), State::presetDialog) << "nothing is said before the desktop fails";
            // Running the callback plays the desktop that found no browser, and only now does the
            // message cover the dialog.
            desktop.unopened.back()();
            auto* view = dynamic_cast<UnopenedAddressView*>(editor->modalViewer().content.get());
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->address, presetUrlHelpAddress());

            if (byDismiss)
                editor->modalViewer().dismissSignal.emit();
            else
                view->buttons->buttons[1]->clicked.emit(0, 1);
            EXPECT_EQ(editor->modalState(), State::presetDialog);
            EXPECT_EQ(editor->modalViewer().content.get(), dialog.get()) << "another dialog in its place";
            // An unchanged count shows that the covered dialog was kept and not rebuilt from its
            // request, which would have lost the typed text.
            EXPECT_EQ(made.size(), dialogsMade);
            EXPECT_EQ(typed->editor->getText(), "Typed before the link");

            // A single close reaches noModal, so the message left no entry of its own in the
            // history.
            editor->closeModalState();
            ASSERT_EQ(editor->modalState(), State::noModal);
            editor->setModalState(State::presetDialog, true, dialogRequest(kind));
            ASSERT_EQ(made.size(), dialogsMade + 1) << "a dialog opened afresh is made anew";
            EXPECT_NE(editor->modalViewer().content.get(), dialog.get());
            editor->closeModalState();
        }
}

TEST_F(EditorModalStates, ARequestWithoutADialogKindIsRefused)
{
    // The recording wrapper is removed because its entries.at(0) would throw std::out_of_range,
    // which is not the std::runtime_error expected here.
    setPresetModalFactory({});
    EXPECT_THROW(editor->setModalState(State::presetDialog, true, Settings{true, {}}), std::runtime_error);
    // The refusal has to leave the state and the history as they were before the call.
    EXPECT_EQ(editor->modalState(), State::noModal);
    EXPECT_TRUE(editor->modalHistory().empty());
}
} // namespace
