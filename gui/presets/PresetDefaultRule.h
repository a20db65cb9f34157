#pragma once
// What the "Make Default" toggle of the new-preset, edit and replace dialogs
// does to the store's default preset once the preset is written: on makes the
// preset the default; off takes the default away from it (to the first
// factory preset, else the first preset) only when it held it.
//
// Threads: message thread, like the store. The store is the caller's.

#include <KelPresetController.h>

// The store makes the change on its own thread; done hears its result there,
// unchanged when there was nothing to do (also when no preset has the identifier).
void applyDefaultRule(KelPresetController& store, const juce::String& uuid, bool makeDefault,
                      KelPresetController::ChangeDone done);
