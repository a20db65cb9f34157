/*
 * Routes a request for a preset dialog to a replaceable factory when one is installed and to the
 * browser's own function otherwise.
 */
#include "PresetModalFactory.h"

#include <MRVChecked.h>

namespace
{
PresetModalFactory& installedFactory()
{
    // A function-local static is built on first use, so code that installs a factory during static
    // initialisation still finds it constructed.
    static PresetModalFactory factory;
    return factory;
}
} // namespace

std::shared_ptr<KelPresetModal> makePresetModal(const std::shared_ptr<KelPresetController>& presets,
                                                const juce::String& presetUrl,
                                                const KelModalViewer::ModalSettings& request, int editorWidth,
                                                PresetUrlValues values)
{
    // A request that names no dialog is refused before anything is made.
    if (request.entries.find(0) == request.entries.end())
        (void)MRVChecked<int>().get();
    // An empty std::function tests false, which is why setting one brings the browser's dialog
    // back.
    if (installedFactory())
        return installedFactory()(presets, presetUrl, request, editorWidth, values);
    return showPresetModal(presets, presetUrl, request, editorWidth, values);
}

void setPresetModalFactory(PresetModalFactory factory) { installedFactory() = std::move(factory); }
