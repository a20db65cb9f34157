// The store's look at its files for the diagnostics report, apart from the
// reloads that rebuild its lists.

#include "KelPresetController.h"

void KelPresetController::refreshFileStatus()
{
    const BusChannels buses{processor->getMainBusNumInputChannels(), processor->getMainBusNumOutputChannels()};
    // A file the store has not read yet has no status to bring up to date.
    for (size_t i = 0; i < presetFiles.size() && i < mFileMemories.size(); ++i)
        if (mFileMemories[i] != nullptr)
        {
            PresetFile& file = presetFiles[i];
            // What the file lists now waits in its memory for the next reload.
            file.status = mFileMemories[i]->status(juce::File(file.path), file.kind, buses, maxFileBytes, writeFaults);
        }
}
