#include "ClipboardText.h"

#include <WellFormedUtf8.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

juce::String checkedClipboardText(const juce::String& raw)
{
    // The buffer is terminated where the framework copied the bytes, so its length is safe to take.
    const char* bytes = raw.toRawUTF8();
    return isWellFormedUtf8(bytes, std::strlen(bytes)) ? raw : juce::String();
}

juce::String readClipboardText() { return checkedClipboardText(juce::SystemClipboard::getTextFromClipboard()); }
