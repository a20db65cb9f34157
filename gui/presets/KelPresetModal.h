#pragma once
// The base of the preset dialogs (new preset, update, edit, delete, replace):
// a vertical form of rows built once by showPresetModal, the values and the
// preset URL captured when it was built, the row builders the five dialogs
// share, Return to submit and a Tab order of its own. A dialog never closes
// itself: it asks the editor to go back one or two modal steps
// (mCloseRequest) or to open another dialog on top (mModalRequest).
//
// Threads: message thread only, like the preset store it calls; the store
// tells the dialog its changes' results there too.
// Ownership: the editor's modal viewer owns the dialog; the dialog shares the
// preset store with the processor and owns its rows (shared with the form).

#include <KelClickableLink.h>
#include <KelComponentWithLabel.h>
#include <KelGenericForm.h>
#include <KelModalViewer.h>
#include <KelPresetController.h>
#include <KelSignals.h>
#include <KelTextBlock.h>
#include <KelTextButton.h>
#include <MRVChecked.h>

#include <memory>
#include <string>
#include <vector>

// The 24 plain parameter values, snapped to display precision, that the
// preset URL was built from.
using PresetUrlValues = PresetValues;

// The dialog kind under request key 0.
enum PresetModalKind : int
{
    NewPreset = 0,
    UpdatePreset = 1,
    EditPreset = 2,
    DeletePreset = 3,
    ReplacePreset = 4
};

// Keys of a preset dialog request.
namespace presetrequest
{
inline constexpr int kind = 0;
inline constexpr int name = 1;        // typed in the new-preset dialog (replace requests)
inline constexpr int notes = 2;       // typed in the new-preset dialog (replace requests)
inline constexpr int uuid = 3;        // the preset concerned
inline constexpr int makeDefault = 4; // the new-preset dialog's toggle (replace requests)
} // namespace presetrequest

// Where the "?" beside the preset URL leads.
juce::String presetUrlHelpAddress();

// The entry's text; unset when the request has no such key.
MRVChecked<std::string> getSettingString(const KelModalViewer::ModalSettings& request, int key);

class KelPresetModal : public KelGenericForm, public KelSignals::Trackable
{
public:
    // Tab order over the dialog's focus list, wrapping at both ends; a
    // component outside the list goes to the first (next) or last (previous).
    class PresetKeyboardFocusTraverser : public juce::ComponentTraverser
    {
    public:
        explicit PresetKeyboardFocusTraverser(const std::vector<std::shared_ptr<juce::Component>>* order)
            : mOrder(order)
        {
        }
        ~PresetKeyboardFocusTraverser() override = default;

        juce::Component* getDefaultComponent(juce::Component* parent) override;
        juce::Component* getNextComponent(juce::Component* current) override;
        juce::Component* getPreviousComponent(juce::Component* current) override;
        std::vector<juce::Component*> getAllComponents(juce::Component* parent) override;

    private:
        const std::vector<std::shared_ptr<juce::Component>>* mOrder; // the dialog's, which outlives this
    };

    KelPresetModal(const std::shared_ptr<KelPresetController>& presets, const juce::String& presetUrl,
                   const KelModalViewer::ModalSettings& request, PresetUrlValues values);
    ~KelPresetModal() override;

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    // Return submits; every other key goes on to the parent.
    bool keyPressed(const juce::KeyPress& key) override;

    // The dialog's action; throws std::runtime_error "MRVChecked: value not
    // valid" when a request entry it needs is missing.
    virtual void submit() = 0;
    virtual void cancel();

    // ---- Row builders: the adders append their row to mFields, the makers
    // return it for the caller to append ----
    void addTitle(const juce::String& text);
    std::shared_ptr<KelTextEditorWithLabel> makeTextField(const std::string& label, bool optional);
    std::shared_ptr<KelTextEditorWithLabel> makeNameField(const juce::String& text, const juce::String& placeholder);
    std::shared_ptr<KelTextEditorWithLabel> makeNotesField(const juce::String& text);
    std::shared_ptr<KelComponentWithLabel<KelTextButton>> makeToggleField(const std::string& label);
    std::shared_ptr<KelTextEditorWithLabel> makeUrlField();
    std::shared_ptr<KelClickableLink> makeHelpLink();
    void addErrorLine();
    // Replaces the error row's message. A dialog built without an error row
    // gets one above its buttons, since a failed write must still be told.
    void showError(const std::string& message);
    void addButtonRow(const std::string& submitText);
    // Hands the rows to the form, after the last builder.
    void finishRows();

    // The name of the preset under request key 3 ("None" when no preset has
    // it); throws when the request has no key 3.
    juce::String getRequestedPresetName() const;

    // ---- Changes of the user file, made on the store's own thread ----
    // A done for the change the dialog hands the store: once the store made
    // it (or had nothing to do), next runs, the dialog still open; a refusal
    // is shown in the dialog, failureText when the file could not be read or
    // written. Until then the dialog takes no Return, click or Escape.
    KelPresetController::ChangeDone whenStored(std::function<void()> next, const char* failureText);
    // Applies the "Make Default" rule to the written preset, then asks to go
    // back steps.
    void finishWithDefault(const juce::String& uuid, bool makeDefault, unsigned steps);
    // Whether a change handed to the store has not told its result yet.
    bool waitingForStore() const { return mWaiting; }

    KelSignals::Signal<void(unsigned)> mCloseRequest;
    KelSignals::Signal<void(KelModalViewer::ModalSettings)> mModalRequest;
    const std::shared_ptr<KelPresetController> mPresets;
    const PresetUrlValues mValues;
    const juce::String mPresetUrl;
    std::vector<std::shared_ptr<juce::Component>> mFields;
    std::vector<std::shared_ptr<juce::Component>> mFocusOrder;
    std::shared_ptr<KelTextBlock> mErrorText;
    const KelModalViewer::ModalSettings mSettings;

private:
    bool mWaiting = false;

    // Button and key handlers: a failing action must not leave a JUCE callback.
    void submitClicked(unsigned state, unsigned index);
    void cancelClicked(unsigned state, unsigned index);
    void runGuarded(void (KelPresetModal::*action)());
};
