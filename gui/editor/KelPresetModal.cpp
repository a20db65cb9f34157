/*
 * Makes preset dialogs through a replaceable factory, falling back to a plain KelPresetModal when
 * none is set.
 */
#include "KelPresetModal.h"

#include <MRVChecked.h>

namespace
{
PresetModalFactory& installedFactory()
{
    // Built on the first call, so a factory can be installed at any point, even during static
    // initialisation.
    static PresetModalFactory factory;
    return factory;
}
} // namespace

std::shared_ptr<KelPresetModal> showPresetModal(std::shared_ptr<KelPresetController> presets,
                                                const juce::String& presetUrl,
                                                const KelModalViewer::ModalSettings& request, int editorWidth,
                                                const std::array<float, numParameters>& plain)
{
    const auto kind = request.entries.find(0);
    MRVChecked<int> dialogKind;
    if (kind != request.entries.end())
        dialogKind = kind->second;
    // A request that names no dialog is refused before anything is made.
    (void)dialogKind.get();
    // An empty std::function tests false; calling it would throw std::bad_function_call.
    if (installedFactory())
        return installedFactory()(std::move(presets), presetUrl, request, editorWidth, plain);
    return std::make_shared<KelPresetModal>();
}

void setPresetModalFactory(PresetModalFactory factory) { installedFactory() = std::move(factory); }
