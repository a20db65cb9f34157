// The LV2 bundle's description: what hosts show of each parameter port (real
// units and ranges, switches and choices), Turtle text that reads back as
// written, presets by name, and plain values that survive the parameters'
// normalised form (a host's value must not drift when the plug-in takes it).
#include "Lv2PortLayout.h"
#include "Lv2Turtle.h"
#include "ParameterConversions.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

namespace
{
TEST(Lv2Description, ParameterPortsShowWhatTheEditorShows)
{
    struct Row
    {
        int index;
        const char* name;
        float minimum, maximum, defaultValue;
        Lv2ControlKind kind;
        const char* unitSymbol; // "" for none
        bool logarithmic;
    };
    const Row rows[] = {
        {0, "Master On/Off", 0, 1, 1, Lv2ControlKind::toggle, "", false},
        {2, "Low Cut Freq", 10, 20000, 20, Lv2ControlKind::continuous, "Hz", true},
        {3, "Low Cut Slope", 6, 48, 24, Lv2ControlKind::continuous, "dB/oct", false},
        {5, "Bass Gain", -15, 15, 0, Lv2ControlKind::continuous, "dB", false},
        {6, "Bass Slope", 0, 100, 50, Lv2ControlKind::continuous, "%", false},
        {15, "Master Gain", -96, 12, 0, Lv2ControlKind::continuous, "dB", false},
        {16, "Processing Mode", 0, 4, 0, Lv2ControlKind::choice, "", false},
        {19, "HQ Mode", 0, 1, 0, Lv2ControlKind::toggle, "", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto port = lv2ParameterPort(row.index);
        EXPECT_EQ(port.symbol, "p" + std::to_string(row.index));
        EXPECT_EQ(port.index, Lv2Port::firstParameter + uint32_t(row.index));
        EXPECT_EQ(port.name, row.name);
        EXPECT_EQ(port.minimum, row.minimum);
        EXPECT_EQ(port.maximum, row.maximum);
        EXPECT_EQ(port.defaultValue, row.defaultValue);
        EXPECT_EQ(port.kind, row.kind);
        EXPECT_EQ(port.unit ? port.unit->symbol : "", row.unitSymbol);
        EXPECT_EQ(port.logarithmic, row.logarithmic);
    }
    const auto mode = lv2ParameterPort(16);
    ASSERT_EQ(mode.scalePoints.size(), 5u);
    EXPECT_EQ(mode.scalePoints[0].label, "Stereo");
    EXPECT_EQ(mode.scalePoints[3].label, "Mid Only");
    EXPECT_EQ(mode.scalePoints[3].value, 3.0f);
    EXPECT_THROW(lv2ParameterPort(24), std::out_of_range);
}

// A port is lv2:integer exactly when every value its parameter can hold is
// whole: hosts that honour the flag offer only whole values, so a parameter
// that takes 7.5 must not carry it. The values a parameter holds are found by
// snapping a fine sweep of its range.
TEST(Lv2Description, IntegerPortsAreThoseWhoseParametersHoldOnlyWholeValues)
{
    const std::string turtle = lv2PluginTurtle(Lv2Uris{"https://example.test/p"});
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& spec = parameterSpec(i);
        constexpr int sweep = 80000;
        bool whole = true;
        float fractional = 0;
        for (int k = 0; k <= sweep && whole; ++k)
        {
            const float plain =
                snapParameterValue(i, spec.minValue + (spec.maxValue - spec.minValue) * float(k) / sweep);
            whole = plain == std::round(plain);
            fractional = plain;
        }
        // The port's lines in the Turtle, from its symbol to the end of its description.
        const std::string symbol = "lv2:symbol \"p" + std::to_string(i) + "\" ;";
        const size_t from = turtle.find(symbol);
        ASSERT_NE(from, std::string::npos) << spec.name;
        const std::string port = turtle.substr(from, turtle.find("\t]", from) - from);
        const bool declared = port.find("lv2:integer") != std::string::npos;
        EXPECT_EQ(declared, whole) << spec.name
                                   << (whole ? " holds only whole values" : " holds " + std::to_string(fractional));
        EXPECT_EQ(lv2ParameterPort(i).integer, whole) << spec.name;
    }
}

TEST(Lv2Description, TurtleTextReadsBackAsWritten)
{
    for (const float v : {0.0f, 1.0f, -96.0f, 20000.0f, 0.1f, -1.5f, 1e-7f, 3.4e38f, 1.0f / 3.0f})
    {
        const std::string text = turtleNumber(v);
        EXPECT_NE(text.find_first_of(".e"), std::string::npos) << text << " reads as an integer literal";
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
    }
    EXPECT_EQ(turtleString("Bass Gain"), "\"Bass Gain\"");
    EXPECT_EQ(turtleString("a \"b\" \\ c"), "\"a \\\"b\\\" \\\\ c\"");
    EXPECT_EQ(turtleString("line\nnext\ttab\x01"), "\"line\\nnext\\ttab\\u0001\"");
}

TEST(Lv2Description, PresetsCarryTheirNamesAndOnlyTheValuesTheyStore)
{
    const Lv2Uris uris{"https://example.test/p"};
    Lv2FactoryPreset flat{"Flat", "u-1", {}};
    flat.values[5] = 0.0f;
    flat.values[16] = 4.0f;
    Lv2FactoryPreset quoted{"Say \"Hi\"", "u-2", {}};
    const std::vector<Lv2FactoryPreset> presets{flat, quoted};

    const std::string manifest = lv2ManifestTurtle(uris, "Mrv Plinthwave 3.so", presets);
    EXPECT_NE(manifest.find("lv2:binary <Mrv%20Plinthwave%203.so>"), std::string::npos);
    EXPECT_NE(manifest.find("<https://example.test/p#preset-u-1>"), std::string::npos);
    EXPECT_NE(manifest.find("rdfs:label \"Say \\\"Hi\\\"\""), std::string::npos);
    EXPECT_EQ(manifest.find("rdfs:label \"\""), std::string::npos) << "a preset without a name";

    const std::string text = lv2PresetsTurtle(uris, presets);
    EXPECT_NE(text.find("[ lv2:symbol \"p5\" ; pset:value 0.0 ]"), std::string::npos);
    EXPECT_NE(text.find("[ lv2:symbol \"p16\" ; pset:value 4.0 ]"), std::string::npos);
    EXPECT_EQ(text.find("\"p6\""), std::string::npos) << "a value the preset does not store";
}

// A host holds plain values; the parameter stores a normalised one. Every
// value a parameter can hold must come back unchanged from that trip, or a
// host's value would move by itself when taken.
TEST(Lv2Description, PlainValuesSurviveTheParametersNormalisedForm)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& spec = parameterSpec(i);
        const double step = double(spec.resolution.numerator) / spec.resolution.denominator;
        const int steps = int(std::llround((spec.maxValue - spec.minValue) / step));
        int failures = 0;
        for (int k = 0; k <= steps && failures < 3; ++k)
        {
            const float plain = snapParameterValue(i, float(spec.minValue + k * step));
            const float back = snapParameterValue(i, convertToPlain(i, convertToNormalised(i, plain)));
            if (back != plain)
            {
                ++failures;
                ADD_FAILURE() << spec.name << ": " << plain << " comes back as " << back;
            }
        }
    }
}
} // namespace
