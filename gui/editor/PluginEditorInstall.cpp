#include "PluginEditorInstall.h"

#include "DroppedErrors.h"
#include "KelAudioProcessorEditor.h"

namespace
{
juce::AudioProcessorEditor* makeEditor(KelAudioProcessor& processor)
{
    // The host asked for a window; a window that cannot be built is no
    // window, never an exception in the host's frames.
    try
    {
        return new KelAudioProcessorEditor(processor);
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("window creation");
        return nullptr;
    }
}
} // namespace

void installPluginEditor() { KelAudioProcessor::setEditorFactory(&makeEditor); }
