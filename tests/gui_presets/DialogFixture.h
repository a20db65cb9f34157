#pragma once
// The preset dialogs' tests on a real preset store over temporary user and
// factory files: building a dialog from a request, what it asks of the editor
// (go back n steps, open another dialog), and keys passed up from a component
// as the window passes them.
// Message thread (the test's thread) only.

#include "PresetGuiFixture.h"

#include <KelLookAndFeel.h>
#include <KelPresetDialogs.h>
#include <ShowPresetModal.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dialogtest
{
// What a dialog asked of the editor, in order: "close:1", "open:4".
class EditorRequests : public KelSignals::Trackable
{
public:
    std::vector<std::string> events;
    std::vector<KelModalViewer::ModalSettings> opened;

    void attach(KelPresetModal& dialog)
    {
        dialog.mCloseRequest.connect(&EditorRequests::onClose, this);
        dialog.mModalRequest.connect(&EditorRequests::onOpen, this);
    }
    void onClose(unsigned steps) { events.push_back("close:" + std::to_string(steps)); }
    void onOpen(KelModalViewer::ModalSettings request)
    {
        const auto kind = request.entries.find(0);
        const bool hasKind = kind != request.entries.end();
        events.push_back("open:" + (hasKind ? kind->second.toString().toStdString() : std::string("?")));
        opened.push_back(std::move(request));
    }
};

inline KelModalViewer::ModalSettings request(int kind, const char* uuid = nullptr)
{
    KelModalViewer::ModalSettings r;
    r.dismissable = true;
    r.entries[0] = kind;
    if (uuid != nullptr)
        r.entries[3] = juce::String(uuid);
    return r;
}

// Offers a key to c, then to its parents, until one takes it (a window's order).
inline bool deliverKey(juce::Component& c, const juce::KeyPress& key)
{
    for (juce::Component* at = &c; at != nullptr; at = at->getParentComponent())
        if (at->keyPressed(key))
            return true;
    return false;
}

inline const juce::KeyPress returnKey{juce::KeyPress::returnKey};

// Distinct snapped plain values, so a written preset shows where they went.
inline PresetUrlValues capturedValues()
{
    PresetUrlValues v{};
    v[5] = 4.5f; // bass gain, dB
    v[7] = 2500.0f;
    return v;
}

inline const juce::String capturedUrl = "https://example.invalid/p?5=4.5&7=2500";

// The store tests' factory presets without a favourite of their own, so that a
// default the user file names is the default (F1 is the default at first).
inline const char* const factoryPresets = R"({"PW3X": {"sections": [
    {"section": "Fa", "presets": [
        {"name": "F1", "uuid": "f-1", "note": "first", "values": {"5": 3, "7": 5000}},
        {"name": "F2", "uuid": "f-2", "values": {"5": -6, "2": 5, "0": 0}}]},
    {"section": "Fb", "presets": [
        {"name": "F3", "uuid": "f-3", "values": {"8": 2}}]}]}})";

class DialogFixture : public presettest::PresetGuiFixture
{
protected:
    EditorRequests editor;

    // Both files as the store's fixtures hold them, unless a test wrote its own.
    void start(const char* user = presettest::userFixture, const char* factory = factoryPresets)
    {
        buildStore(user, factory, false);
    }

    template <class Dialog = KelPresetModal>
    std::shared_ptr<Dialog> open(const KelModalViewer::ModalSettings& r)
    {
        auto built = showPresetModal(store, capturedUrl, r, 552, capturedValues());
        if (built == nullptr)
            return nullptr;
        editor.attach(*built);
        built->setBounds(0, 0, 552, 404);
        return std::dynamic_pointer_cast<Dialog>(built);
    }

    unsigned indexOf(const juce::String& uuid) const { return store->findPresetIndex(uuid).get(); }
    juce::String defaultName() const { return store->presets.at(store->defaultIndex).name; }
};

// The text a title, explanation or error row shows (its accessible title).
inline std::string blockText(const juce::Component& block)
{
    return block.getTitle().toStdString();
}
} // namespace dialogtest
