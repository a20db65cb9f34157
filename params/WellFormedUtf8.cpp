/*
 * Checks a text sequence by sequence: the lead byte sets the length and the range of the second
 * byte, and the following bytes are then tested.
 */
#include "WellFormedUtf8.h"

bool isWellFormedUtf8(const char* text, std::size_t size)
{
    // Plain char may be signed, which would make bytes from 0x80 up negative.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < size && bytes[i] != 0)
    {
        const unsigned char lead = bytes[i];
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            // Below 0xA0 the form is overlong.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            // After 0xED, 0xA0 and up encode surrogates.
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return false;
        // Subtracting cannot wrap, since i < size.
        if (length > size - i)
            return false;
        for (std::size_t k = 1; k < length; ++k)
        {
            // A zero byte inside a sequence fails here too.
            const unsigned char b = bytes[i + k];
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}
