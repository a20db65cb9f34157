#include "ClipboardText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <cstring>

bool isWellFormedUtf8(const char* bytes, size_t size)
{
    const auto* s = reinterpret_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size;)
    {
        const uint8_t lead = s[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t lowest = 0, value = 0;
        if ((lead & 0xe0) == 0xc0)
            extra = 1, lowest = 0x80, value = lead & 0x1fu;
        else if ((lead & 0xf0) == 0xe0)
            extra = 2, lowest = 0x800, value = lead & 0x0fu;
        else if ((lead & 0xf8) == 0xf0)
            extra = 3, lowest = 0x10000, value = lead & 0x07u;
        else
            return false; // a continuation byte or 0xf8..0xff as a lead
        if (size - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
            value = value << 6 | (s[i + k] & 0x3fu);
        }
        if (value < lowest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

juce::String checkedClipboardText(const juce::String& raw)
{
    // The buffer is terminated where the framework copied the bytes, so its length is safe to take.
    const char* bytes = raw.toRawUTF8();
    return isWellFormedUtf8(bytes, std::strlen(bytes)) ? raw : juce::String();
}

juce::String readClipboardText() { return checkedClipboardText(juce::SystemClipboard::getTextFromClipboard()); }
