#pragma once
// How the plug-in gets its window: the processor's library cannot name the
// window (most tests link it without any GUI), so each plug-in module calls
// this when it loads (PluginEditorEntry.cpp), and from then on
// KelAudioProcessor::createEditor builds a KelAudioProcessorEditor.
// Any thread, before the host creates a processor. Free of framework headers,
// so the plug-in modules' own sources can include it as they are.

void installPluginEditor();
