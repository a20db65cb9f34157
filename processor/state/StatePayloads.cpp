/*
 * Converts the lock array and the MIDI map to compact JSON text and back. Both readers parse
 * through parseJson, which reports bad text as an empty optional, and start from a default result,
 * so a fault keeps whatever was stored before it. MIDI types, numbers and parameter indices pass
 * exactInteger before they are cast or stored.
 */
#include "StatePayloads.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
std::optional<nlohmann::json> parseJson(const juce::String& text)
{
    const std::string utf8 = text.toStdString();
    auto parsed = nlohmann::json::parse(utf8, nullptr, /*allow_exceptions*/ false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

// The integer a JSON number holds exactly, within [lowest, highest].
std::optional<int> exactInteger(const nlohmann::json& value, int lowest, int highest)
{
    std::int64_t integer = 0;
    if (value.is_number_unsigned())
    {
        const auto u = value.get<std::uint64_t>();
        // Compared while still unsigned: a value above the signed 64-bit range would turn negative
        // in the cast below. This needs highest to be zero or more.
        if (u > std::uint64_t(highest))
            return std::nullopt;
        integer = std::int64_t(u);
    }
    else if (value.is_number_integer())
        integer = value.get<std::int64_t>();
    else
    {
        const double d = value.get<double>();
        // The range is checked before the cast, which is undefined for a double that does not fit.
        // 2.0 gives 2, while 2.5 differs from its floor and is refused.
        if (!(d >= lowest && d <= highest) || d != std::floor(d))
            return std::nullopt;
        integer = std::int64_t(d);
    }
    if (integer < lowest || integer > highest)
        return std::nullopt;
    return int(integer);
}
} // namespace

juce::String writeParameterLockStates(const ParameterLocks& locks)
{
    nlohmann::json object = nlohmann::json::object();
    for (int i = 0; i < kNumLockedParameters; ++i)
        object[std::to_string(i)] = locks[size_t(i)];
    return juce::String::fromUTF8(object.dump().c_str());
}

ParameterLocks readParameterLockStates(const juce::String& text)
{
    ParameterLocks locks{};
    if (text.isEmpty())
        return locks;
    const auto parsed = parseJson(text);
    if (!parsed || !parsed->is_object())
        return locks;
    // Stops at the first gap: {"0":true,"2":true} sets lock 0 only, because "1" is missing.
    for (int i = 0; i < kNumLockedParameters; ++i)
    {
        const auto member = parsed->find(std::to_string(i));
        if (member == parsed->end() || !member->is_boolean())
            break;
        locks[size_t(i)] = member->get<bool>();
    }
    return locks;
}

juce::String writeMidiMap(const MidiMap& map)
{
    nlohmann::json entries = nlohmann::json::array();
    // The nested braces become arrays because they do not start with a string: key (1, 7) with
    // index 3 gives [[1,7],3].
    for (const auto& [key, index] : map)
        entries.push_back({{int(key.first), key.second}, index});
    return juce::String::fromUTF8(entries.dump().c_str());
}

MidiMap readMidiMap(const juce::String& text)
{
    MidiMap map;
    if (text.isEmpty())
        return map;
    const auto parsed = parseJson(text);
    if (!parsed || parsed->is_null())
        return map;

    // False ends the reading, true goes on even when nothing was stored: [[1,7],24] is skipped for
    // its index, but [["x",7],3] stops the loop.
    const auto readEntry = [&map](const nlohmann::json& entry) {
        if (!entry.is_array() || entry.size() < 2)
            return false;
        const auto& key = entry[0];
        const auto& index = entry[1];
        if (!key.is_array() || key.size() < 2 || !key[0].is_number() || !key[1].is_number() || !index.is_number())
            return false;
        const auto type = exactInteger(key[0], midiPitchBend, midiNote);
        const auto number = exactInteger(key[1], std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        const auto parameter = exactInteger(index, 0, kNumLockedParameters - 1);
        if (type && number && parameter)
            map[{MidiMessageType(*type), *number}] = unsigned(*parameter);
        return true;
    };

    if (parsed->is_array() || parsed->is_object())
    {
        for (const auto& element : *parsed)
            if (!readEntry(element))
                break;
    }
    else
        readEntry(*parsed);
    return map;
}
