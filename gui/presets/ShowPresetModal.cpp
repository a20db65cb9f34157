/*
 * Builds the dialog that a preset request asks for. The request's kind picks one of five cases,
 * and each makes its own modal class, adds the title first, then its fields, and the button row
 * last. The helpers above the builder prepare titles and look the requested preset up in the
 * shared store by its uuid, at the moment of building. Sizing and finishRows are common to the
 * five kinds and run once after the switch.
 */
#include "ShowPresetModal.h"

#include "KelPresetDialogs.h"

#include <GuiTextHelpers.h>
#include <ProductConstants.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{
constexpr int explanationWidth = 296;
// A name in a title is cut here, so the title keeps to a few lines.
constexpr int titleNameCharacters = 80;

juce::String titleName(const juce::String& name)
{
    return quoteText(displayableText(name, titleNameCharacters));
}

// Joins the parts with a space after each, except after one that ends in a line break, so the
// product name starts its line without an indent. back() needs every part to be non-empty.
std::shared_ptr<KelTextBlock> makeExplanation()
{
    auto block = std::make_shared<KelTextBlock>();
    const std::string parts[] = {"Copy and paste this URL into any\n", productName,
                                 "to instantly set all controls to this preset."};
    std::string text;
    for (const std::string& part : parts)
        text += part.back() == '\n' ? part : part + " ";
    block->addText(text);
    block->setTitle(juce::String::fromUTF8(text.c_str()));
    // The text wraps at 296 - 40 = 256, and the height read below is that of the wrapped text, so
    // layout has to come first. The height is rounded up: 30.2 gives 31, and the last line is not
    // clipped.
    block->paragraph->layout(float(explanationWidth - 40));
    block->setBounds(0, 12, explanationWidth, int(std::ceil(block->paragraph->height())));
    block->setParagraphForPainting();
    return block;
}

// Where the preset under request key 3 is in the store's list; throws without key 3.
MRVChecked<unsigned> requestedIndex(const KelPresetModal& dialog)
{
    const std::string uuid = getSettingString(dialog.mSettings, presetrequest::uuid).get();
    return dialog.mPresets->findPresetIndex(juce::String::fromUTF8(uuid.c_str()));
}

// A preset gone since the request was made has no note to show.
juce::String requestedNote(const KelPresetModal& dialog)
{
    const MRVChecked<unsigned> index = requestedIndex(dialog);
    return index.valid ? dialog.mPresets->presets[index.value].note : juce::String();
}

bool isRequestedDefault(const KelPresetModal& dialog)
{
    // The valid check matters: a preset that is gone must not count as the default, whatever
    // number its index holds.
    const MRVChecked<unsigned> index = requestedIndex(dialog);
    return index.valid && index.value == dialog.mPresets->defaultIndex;
}
} // namespace

std::shared_ptr<KelPresetModal> showPresetModal(const std::shared_ptr<KelPresetController>& presets,
                                                const juce::String& presetUrl,
                                                const KelModalViewer::ModalSettings& request, int editorWidth,
                                                PresetUrlValues values)
{
    const auto kindEntry = request.entries.find(presetrequest::kind);
    if (kindEntry == request.entries.end())
        throw std::runtime_error("MRVChecked: value not valid");

    // Each case fills its own concrete type and assigns it here only when its rows are complete.
    // If a step throws, the shared pointer frees the half-built dialog.
    std::shared_ptr<KelPresetModal> built;
    switch (static_cast<int>(kindEntry->second))
    {
    case NewPreset:
    {
        auto d = std::make_shared<KelPresetSaveModal>(presets, presetUrl, request, values);
        d->addTitle("Create New Preset");
        d->mNameField = d->makeNameField({}, "New Preset");
        d->mFields.push_back(d->mNameField);
        d->mNotesField = d->makeNotesField({});
        d->mFields.push_back(d->mNotesField);
        d->mMakeDefaultField = d->makeToggleField("Make Default");
        d->mFields.push_back(d->mMakeDefaultField);
        d->mUrlField = d->makeUrlField();
        d->mFields.push_back(d->mUrlField);
        d->mFields.push_back(d->makeHelpLink());
        d->addErrorLine();
        d->addButtonRow("Save");
        built = d;
        break;
    }
    case UpdatePreset:
    {
        auto d = std::make_shared<KelPresetUpdateModal>(presets, presetUrl, request, values);
        d->addTitle("Update " + titleName(d->getRequestedPresetName()));
        d->mUrlField = d->makeUrlField();
        d->mFields.push_back(d->mUrlField);
        d->mFields.push_back(d->makeHelpLink());
        d->mFields.push_back(makeExplanation());
        d->addButtonRow("Save");
        built = d;
        break;
    }
    case EditPreset:
    {
        auto d = std::make_shared<KelPresetEditModal>(presets, presetUrl, request, values);
        const juce::String name = d->getRequestedPresetName();
        d->addTitle("Edit " + titleName(name));
        // The field gets the full name and only the title the shortened one. With titleName here,
        // a name of more than 80 characters would be offered for saving already cut.
        d->mNameField = d->makeNameField(name, {});
        d->mFields.push_back(d->mNameField);
        d->mNotesField = d->makeNotesField(requestedNote(*d));
        d->mFields.push_back(d->mNotesField);
        d->mMakeDefaultField = d->makeToggleField("Make Default");
        // Starts the toggle at the preset's present state, index 1 for the default and 0
        // otherwise, which includes a preset no longer in the store.
        d->mMakeDefaultField->child->setSelectedIndex(isRequestedDefault(*d) ? 1 : 0, false);
        d->mFields.push_back(d->mMakeDefaultField);
        d->addErrorLine();
        d->addButtonRow("Save");
        built = d;
        break;
    }
    case DeletePreset:
    {
        auto d = std::make_shared<KelPresetDeleteModal>(presets, presetUrl, request, values);
        d->addTitle("Delete " + titleName(d->getRequestedPresetName()) + "?");
        d->addButtonRow("Delete");
        built = d;
        break;
    }
    case ReplacePreset:
    {
        auto d = std::make_shared<KelPresetReplaceModal>(presets, presetUrl, request, values);
        d->addTitle("Replace " + titleName(d->getRequestedPresetName()) + "?");
        d->addButtonRow("Replace");
        built = d;
        break;
    }
    default:
        return nullptr;
    }
    // As wide as the window it will cover from the start; the viewer gives the height.
    built->setSize(std::max(editorWidth, 0), built->getHeight());
    built->finishRows();
    return built;
}
