#pragma once
// Text from the system clipboard, which any program on the desktop may fill.
// The framework's string functions step over the end of text that is not
// well-formed UTF-8 (a multi-byte lead at the end makes trimming and
// searching read past the terminator), so such text is refused here, before
// anything of ours trims, searches or lays it out.
//
// Threads: message thread (the clipboard); the checks are pure.

#include <juce_core/juce_core.h>

// The text unchanged when its bytes are well-formed UTF-8, else the empty text.
juce::String checkedClipboardText(const juce::String& raw);

// The system clipboard's text, checked.
juce::String readClipboardText();
