#pragma once
// Where the entries of a user presets file lie in its text, so that a change
// rewrites only the entries it touches and keeps every other byte: saving
// into a library of 20,000 presets (25 MB) then costs a copy of the text, not
// a parse and a serialisation of all of it. A layout is found only for the
// plain shape the product's own writer makes: a root object with one member
// for the product, an object with one "sections" array whose first element is
// an object with a "presets" array, every section null or an object with at
// most one "presets" (an array or null) and one "section", every preset an
// object without a "channels" filter, and no key on those levels written with
// an escape. Any other shape is edited through the parsed document.
//
// Stateless; any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct TextSpan
{
    size_t begin = 0;
    size_t end = 0; // one past the last character
};

struct PresetFileLayout
{
    // A member of the product object: its key's span (quotes included) and its value's.
    struct Member
    {
        std::string key;
        TextSpan keySpan, value;
    };

    // An element of "sections".
    struct Section
    {
        bool isObject = false;           // else null
        std::optional<TextSpan> title;   // the "section" member's value
        std::optional<TextSpan> presets; // the "presets" member's value when it is an array
        std::vector<TextSpan> elements;  // the preset objects of that array
    };

    std::vector<Member> productMembers; // in text order
    std::optional<size_t> favourite;    // the product member "favorite", as an index of productMembers
    std::vector<Section> sections;
};

// The layout of text, which must be JSON that the preset reader read whole;
// nothing when the text has another shape than the one described above.
std::optional<PresetFileLayout> scanPresetFileLayout(const std::string& text);
