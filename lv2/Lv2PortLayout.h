#pragma once
// The plug-in's LV2 ports: their indices and symbols, and what each parameter
// port declares to hosts (its range and default in the parameter's own units,
// whether it is a switch or a choice, its unit and its named values). Built
// from the parameter table; constants and pure functions, any thread.
//
// The audio, event, latency, free-wheeling and bypass ports keep the indices
// and symbols the bundle has always had; the 24 parameter ports follow them
// in parameter order, named "p0" to "p23".

#include "DspParameterInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Lv2Port
{
inline constexpr uint32_t audioIn1 = 0;
inline constexpr uint32_t audioIn2 = 1;
inline constexpr uint32_t audioOut1 = 2;
inline constexpr uint32_t audioOut2 = 3;
inline constexpr uint32_t events = 4;       // MIDI and transport in
inline constexpr uint32_t notify = 5;       // state changes out
inline constexpr uint32_t latency = 6;      // samples, out
inline constexpr uint32_t freeWheeling = 7; // the host renders offline
inline constexpr uint32_t enabled = 8;      // the host's bypass
inline constexpr uint32_t firstParameter = 9;
inline constexpr uint32_t count = firstParameter + uint32_t(numParameters);

inline constexpr uint32_t forParameter(int index) { return firstParameter + uint32_t(index); }
// The parameter index of a port, or -1 for a port that carries none.
inline constexpr int parameterOf(uint32_t port)
{
    return port >= firstParameter && port < count ? int(port - firstParameter) : -1;
}
} // namespace Lv2Port

// How a host should show a parameter port.
enum class Lv2ControlKind
{
    continuous, // a slider
    toggle,     // lv2:toggled, 0 or 1
    choice      // lv2:enumeration over its scale points
};

// A unit, described by its label, symbol and printf-style rendering. The
// bundle defines its own units rather than the vocabulary's, whose renderings
// ("%f dB") show six decimals in hosts that use them, as the hosts' own
// plug-ins do.
struct Lv2Unit
{
    std::string label;
    std::string symbol;
    std::string render;
};

struct Lv2ScalePoint
{
    float value;
    std::string label;
};

struct Lv2ParameterPort
{
    uint32_t index = 0;
    std::string symbol;
    std::string name;
    float minimum = 0;
    float maximum = 1;
    float defaultValue = 0;
    Lv2ControlKind kind = Lv2ControlKind::continuous;
    bool integer = false;
    bool logarithmic = false;
    bool automatable = true;
    std::optional<Lv2Unit> unit;
    std::vector<Lv2ScalePoint> scalePoints; // choices only
};

// The port of a parameter index (0..23); throws std::out_of_range for others.
Lv2ParameterPort lv2ParameterPort(int index);
