// The built LV2 in a small lilv host of our own: what a host reads of its
// ports and presets, host controls driving the sound, states saved and
// restored as hosts do (one written by the bundle before its parameters were
// ports among them), the free-wheeling and latency ports, the editor telling
// the host of a drag with touch, values and release, and the editor naming
// the preset a host loaded from its own menu.
#include "Lv2TestEditor.h"
#include "Lv2TestHost.h"

#include <gtest/gtest.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
const std::string kUri = MRV_LV2_URI;

// Three sines (100 Hz, 1 kHz, 8 kHz), the right channel shifted.
void testSignal(std::vector<float>& left, std::vector<float>& right, int frames)
{
    left.resize(size_t(frames));
    right.resize(size_t(frames));
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / kRate;
        const double tau = 2.0 * M_PI;
        left[size_t(i)] = float(0.25 * std::sin(tau * 100 * t) + 0.25 * std::sin(tau * 1000 * t)
                                + 0.2 * std::sin(tau * 8000 * t));
        right[size_t(i)] = float(0.25 * std::sin(tau * 100 * t + 1) + 0.25 * std::sin(tau * 1000 * t + 2)
                                 + 0.2 * std::sin(tau * 8000 * t + 3));
    }
}

struct Render
{
    std::vector<float> left, right;
    bool operator==(const Render&) const = default;
};

// Renders the test signal offline (free-wheeling, so "HQ Mode" switches
// within the block that sets it, the same way every time).
Render render(lv2test::Instance& instance, int frames = 24000)
{
    Render out;
    testSignal(out.left, out.right, frames);
    instance.control("freeWheeling") = 1.0f;
    instance.process(out.left, out.right);
    return out;
}

float largestDifference(const Render& a, const Render& b, size_t from = 0)
{
    float worst = 0;
    for (size_t i = from; i < a.left.size(); ++i)
        worst = std::max({worst, std::fabs(a.left[i] - b.left[i]), std::fabs(a.right[i] - b.right[i])});
    return worst;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Lv2Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(world.plugin(kUri), nullptr) << "lilv finds no " << kUri << " on LV2_PATH";
    }
    std::unique_ptr<lv2test::Instance> instantiate()
    {
        auto instance = std::make_unique<lv2test::Instance>(world, urids, kUri, kRate, kBlock);
        EXPECT_TRUE(instance->valid());
        return instance;
    }

    lv2test::World world{MRV_LV2_BUNDLE};
    lv2test::UridMap urids;
};

// What a host reads: each parameter is a control port in its own units, with
// its range and default, switches and choices marked as such.
TEST_F(Lv2Host, ShowsEachParameterAsAControlPortInItsUnits)
{
    const LilvPlugin* plugin = world.plugin(kUri);
    struct Row
    {
        const char* symbol;
        const char* name;
        float minimum, maximum, defaultValue;
        const char* property; // one it must have, or ""
        const char* render;   // its unit's rendering, or ""
    };
    const Row rows[] = {
        {"p2", "Low Cut Freq", 10, 20000, 20, LV2_CORE_PREFIX "integer", "%.0f Hz"},
        {"p4", "Bass Freq", 20, 2000, 200, "http://lv2plug.in/ns/ext/port-props#logarithmic", "%.0f Hz"},
        {"p5", "Bass Gain", -15, 15, 0, "", "%.1f dB"},
        {"p15", "Master Gain", -96, 12, 0, "", "%.1f dB"},
        {"p16", "Processing Mode", 0, 4, 0, LV2_CORE__enumeration, ""},
        {"p19", "HQ Mode", 0, 1, 0, LV2_CORE__toggled, ""},
        {"p22", "Preprocess Input Gain", -30, 30, 0, "", "%.1f dB"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.symbol);
        LilvNode* symbol = lilv_new_string(world.get(), row.symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, symbol);
        lilv_node_free(symbol);
        ASSERT_NE(port, nullptr);
        EXPECT_TRUE(lilv_port_is_a(plugin, port, world.uri(LV2_CORE__ControlPort)));
        EXPECT_TRUE(lilv_port_is_a(plugin, port, world.uri(LV2_CORE__InputPort)));
        LilvNode* name = lilv_port_get_name(plugin, port);
        EXPECT_STREQ(lilv_node_as_string(name), row.name);
        lilv_node_free(name);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin, port, &def, &min, &max);
        ASSERT_TRUE(def && min && max);
        EXPECT_EQ(lilv_node_as_float(min), row.minimum);
        EXPECT_EQ(lilv_node_as_float(max), row.maximum);
        EXPECT_EQ(lilv_node_as_float(def), row.defaultValue);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
        if (*row.property != '\0')
            EXPECT_TRUE(lilv_port_has_property(plugin, port, world.uri(row.property)));
        LilvNodes* unitNodes =
            lilv_port_get_value(plugin, port, world.uri("http://lv2plug.in/ns/extensions/units#unit"));
        if (*row.render == '\0')
        {
            EXPECT_EQ(lilv_nodes_size(unitNodes), 0u);
        }
        else
        {
            ASSERT_EQ(lilv_nodes_size(unitNodes), 1u);
            LilvNode* render = lilv_world_get(world.get(), lilv_nodes_get_first(unitNodes),
                                              world.uri("http://lv2plug.in/ns/extensions/units#render"), nullptr);
            ASSERT_NE(render, nullptr);
            EXPECT_STREQ(lilv_node_as_string(render), row.render);
            lilv_node_free(render);
        }
        lilv_nodes_free(unitNodes);
    }

    // The choices carry their names.
    LilvNode* modeSymbol = lilv_new_string(world.get(), "p16");
    LilvScalePoints* points =
        lilv_port_get_scale_points(plugin, lilv_plugin_get_port_by_symbol(plugin, modeSymbol));
    lilv_node_free(modeSymbol);
    std::map<float, std::string> named;
    LILV_FOREACH(scale_points, it, points)
    {
        const LilvScalePoint* point = lilv_scale_points_get(points, it);
        named[lilv_node_as_float(lilv_scale_point_get_value(point))] =
            lilv_node_as_string(lilv_scale_point_get_label(point));
    }
    lilv_scale_points_free(points);
    EXPECT_EQ(named, (std::map<float, std::string>{
                         {0, "Stereo"}, {1, "Left Only"}, {2, "Right Only"}, {3, "Mid Only"}, {4, "Side Only"}}));

    EXPECT_TRUE(lilv_plugin_has_latency(plugin));
}

// Presets by name, each setting the parameter ports and naming itself in
// its state; none without a name.
TEST_F(Lv2Host, ListsTheFactoryPresetsByName)
{
    const LilvPlugin* plugin = world.plugin(kUri);
    LilvNodes* presets = lilv_plugin_get_related(plugin, world.uri(LV2_PRESETS__Preset));
    std::vector<std::string> labels;
    LILV_FOREACH(nodes, it, presets)
    {
        const LilvNode* preset = lilv_nodes_get(presets, it);
        lilv_world_load_resource(world.get(), preset);
        LilvNode* label = lilv_world_get(world.get(), preset, world.uri(LILV_NS_RDFS "label"), nullptr);
        labels.push_back(label != nullptr ? lilv_node_as_string(label) : "");
        lilv_node_free(label);
        LilvState* state = lilv_state_new_from_world(world.get(), urids.mapFeature(), preset);
        ASSERT_NE(state, nullptr) << labels.back();
        // Its one property is its own identifier, the end of its URI.
        EXPECT_EQ(lilv_state_get_num_properties(state), 1u) << labels.back();
        const std::string uri = lilv_node_as_uri(preset);
        LilvNode* stateNode = lilv_world_get(world.get(), preset, world.uri(LV2_STATE__state), nullptr);
        ASSERT_NE(stateNode, nullptr) << labels.back() << " has no state";
        LilvNode* named = lilv_world_get(world.get(), stateNode, world.uri(kUri + ":Preset"), nullptr);
        ASSERT_NE(named, nullptr) << labels.back() << " does not name itself";
        EXPECT_EQ(lilv_node_as_string(named), uri.substr(uri.rfind("#preset-") + 8));
        lilv_node_free(named);
        lilv_node_free(stateNode);
        int values = 0;
        lilv_state_emit_port_values(
            state, [](const char*, void* count, const void*, uint32_t, uint32_t) { ++*static_cast<int*>(count); },
            &values);
        EXPECT_EQ(values, 24) << labels.back();
        lilv_state_free(state);
    }
    lilv_nodes_free(presets);
    ASSERT_GE(labels.size(), 5u);
    for (const auto& label : labels)
        EXPECT_FALSE(label.empty()) << "a preset without a name";
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Flat"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Gentle Lift"), labels.end());
}

// A host sets controls in plain values; the plug-in takes them before the block.
TEST_F(Lv2Host, HostControlsDriveTheSound)
{
    auto flat = instantiate();
    const Render dry = render(*flat);
    Render input;
    testSignal(input.left, input.right, int(dry.left.size()));
    EXPECT_EQ(dry, input) << "the defaults change the signal";

    auto boosted = instantiate();
    boosted->control("p5") = 6.0f;  // Bass Gain, dB
    boosted->control("p16") = 3.0f; // Processing Mode: Mid Only
    const Render wet = render(*boosted);
    EXPECT_GT(largestDifference(wet, dry), 0.05f);
}

// What a host saves (the state and the ports) restores the same sound in a
// new instance, and the ports carry the real values.
TEST_F(Lv2Host, ASavedStateRestoresTheSoundAndThePortValues)
{
    auto source = instantiate();
    source->control("p5") = 4.5f;
    source->control("p19") = 1.0f; // HQ Mode
    source->control("p18") = 50.0f;
    const Render expected = render(*source);
    const std::string saved = source->saveState();
    EXPECT_NE(saved.find("plinth-wv:StateString"), std::string::npos);

    auto restored = instantiate();
    restored->restoreState(saved);
    EXPECT_EQ(restored->control("p5"), 4.5f);
    EXPECT_EQ(restored->control("p19"), 1.0f);
    EXPECT_EQ(render(*restored), expected);
}

// A state the bundle saved before its parameters were ports holds no port
// values; the host's ports stay at their defaults, and must not overwrite it.
TEST_F(Lv2Host, AStateSavedBeforeTheParametersWerePortsKeepsItsSound)
{
    auto legacy = instantiate();
    ASSERT_TRUE(legacy->restoreStateFile(MRV_LV2_LEGACY_STATE)) << MRV_LV2_LEGACY_STATE;
    EXPECT_EQ(legacy->control("p5"), 0.0f) << "the legacy state holds port values after all";

    // What the legacy state was saved with.
    const auto settingsOfTheLegacyState = [this] {
        auto reference = instantiate();
        for (const auto& [symbol, value] : std::map<std::string, float>{{"p1", 1},
                                                                        {"p2", 80},
                                                                        {"p3", 12},
                                                                        {"p5", 6},
                                                                        {"p8", -3},
                                                                        {"p14", 150},
                                                                        {"p18", 50},
                                                                        {"p19", 1}})
            reference->control(symbol) = value;
        return reference;
    };
    auto reference = settingsOfTheLegacyState();
    EXPECT_EQ(render(*legacy), render(*reference));

    // The host's controls still work afterwards.
    legacy->control("p5") = -6.0f;
    reference->control("p5") = -6.0f;
    EXPECT_EQ(render(*legacy), render(*reference));

    // A host that connects the control ports only after the restore: the
    // defaults they then show do not overwrite the state either.
    auto late = instantiate();
    for (int i = 0; i < 24; ++i)
        lilv_instance_connect_port(late->get(), late->portIndex("p" + std::to_string(i)), nullptr);
    ASSERT_TRUE(late->restoreStateFile(MRV_LV2_LEGACY_STATE));
    for (int i = 0; i < 24; ++i)
    {
        const std::string symbol = "p" + std::to_string(i);
        lilv_instance_connect_port(late->get(), late->portIndex(symbol), &late->control(symbol));
    }
    EXPECT_EQ(render(*late), render(*settingsOfTheLegacyState()));
}

// A host that renders offline says so before the block; "HQ Mode" then
// switches within that block and the latency port reports the new latency
// after it.
TEST_F(Lv2Host, AFreeWheelingHostGetsTheHQLatencyWithTheBlockThatSwitches)
{
    for (const float freeWheeling : {1.0f, 0.0f})
    {
        SCOPED_TRACE(freeWheeling == 1.0f ? "free-wheeling" : "realtime");
        auto instance = instantiate();
        instance->runSilence(kBlock);
        EXPECT_EQ(instance->control("latency"), 0.0f);
        instance->control("freeWheeling") = freeWheeling;
        instance->control("p19") = 1.0f;
        instance->runSilence(kBlock);
        if (freeWheeling == 1.0f)
            EXPECT_GT(instance->control("latency"), 0.0f);
        else
            EXPECT_EQ(instance->control("latency"), 0.0f) << "a realtime switch fades first";
    }
}

// The latency port tells the delay of the audio that leaves the plug-in in
// the same block, from the first block on, however fast the host runs its
// blocks: "HQ Mode" set before the first block delays the audio from its
// first sample.
TEST_F(Lv2Host, TheLatencyPortTellsTheDelayOfTheBlockItComesWith)
{
    constexpr int blocks = 64;
    for (const float freeWheeling : {0.0f, 1.0f})
    {
        SCOPED_TRACE(freeWheeling == 1.0f ? "free-wheeling" : "faster than real time, not free-wheeling");
        auto instance = instantiate();
        instance->control("freeWheeling") = freeWheeling;
        instance->control("p19") = 1.0f; // HQ Mode
        Render out;
        out.left.assign(size_t(blocks * kBlock), 0.0f);
        out.right = out.left;
        out.left[0] = 1.0f;
        out.right[0] = 0.5f;
        std::vector<float> reported;
        for (int b = 0; b < blocks; ++b)
        {
            const auto from = out.left.begin() + b * kBlock;
            std::vector<float> left(from, from + kBlock);
            std::vector<float> right(out.right.begin() + b * kBlock, out.right.begin() + (b + 1) * kBlock);
            instance->process(left, right);
            std::copy(left.begin(), left.end(), from);
            std::copy(right.begin(), right.end(), out.right.begin() + b * kBlock);
            reported.push_back(instance->control("latency"));
        }
        // The impulse's delay: where its response peaks.
        const auto magnitude = [](float a, float b) { return std::fabs(a) < std::fabs(b); };
        const auto delay = float(std::max_element(out.left.begin(), out.left.end(), magnitude) - out.left.begin());
        EXPECT_EQ(float(std::max_element(out.right.begin(), out.right.end(), magnitude) - out.right.begin()), delay);
        ASSERT_GT(delay, 0.0f) << "\"HQ Mode\" did not delay the audio";
        int wrong = 0;
        for (int b = 0; b < blocks; ++b)
            if (reported[size_t(b)] != delay && ++wrong <= 3)
                ADD_FAILURE() << "block " << b << " reports " << reported[size_t(b)] << " samples, its audio is "
                              << delay << " late";
        EXPECT_EQ(wrong, 0) << "blocks whose latency port is wrong";
    }
}

class Lv2Editor : public Lv2Host
{
protected:
    void SetUp() override
    {
        Lv2Host::SetUp();
        display = lv2test::openDisplay();
        if (display == nullptr)
            GTEST_SKIP() << "no X display";
    }
    void TearDown() override
    {
        lv2test::closeDisplay(display);
    }
    _XDisplay* display = nullptr;
};

// Bass Gain's value area in editor pixels (its control at (175, 36), the
// value area 18 below its top, 70 x 89): at 0 dB the handle is at its centre.
constexpr int kGainX = 210, kGainY = 98;

// A drag in the editor: the host hears the gesture begin, the values, and
// the gesture end, in that order, and its port ends at the editor's value.
TEST_F(Lv2Editor, ADragIsToldToTheHostAsTouchValuesRelease)
{
    auto instance = instantiate();
    lv2test::Editor editor(world, urids, *instance, display);
    ASSERT_TRUE(editor.valid());
    editor.pump(1500);
    EXPECT_GT(editor.requestedWidth(), 0);
    editor.takeEvents();

    editor.drag(kGainX, kGainY, -30);
    // Until the host hears the gesture end (a loaded machine may take a while).
    const uint32_t gain = instance->portIndex("p5");
    std::vector<lv2test::EditorEvent> forGain;
    for (int wait = 0; wait < 50 && (forGain.empty() || forGain.back().kind != lv2test::EditorEvent::touchOff);
         ++wait)
    {
        editor.pump(100);
        for (const auto& event : editor.takeEvents())
            if (event.port == gain)
                forGain.push_back(event);
    }
    ASSERT_GE(forGain.size(), 3u) << "the host heard too little of the drag";
    EXPECT_EQ(forGain.front().kind, lv2test::EditorEvent::touchOn);
    EXPECT_EQ(forGain.back().kind, lv2test::EditorEvent::touchOff);
    float last = 0.0f;
    int writes = 0;
    for (size_t i = 1; i + 1 < forGain.size(); ++i)
    {
        EXPECT_EQ(forGain[i].kind, lv2test::EditorEvent::write) << "event " << i;
        EXPECT_GE(forGain[i].value, last) << "a drag up went down";
        last = forGain[i].value;
        ++writes;
    }
    EXPECT_GE(writes, 1);
    EXPECT_GT(last, 0.5f) << "the drag raised Bass Gain by too little";
    EXPECT_EQ(instance->control("p5"), last);

    // The host's values and the plug-in's agree: a render sounds as one of a
    // fresh instance with the host's values does once the fresh one's start
    // has settled (not bit for bit: the dragged instance's filters glided to
    // them), and a decibel lower is far off.
    auto reference = instantiate();
    auto lower = instantiate();
    for (int i = 0; i < 24; ++i)
    {
        const std::string symbol = "p" + std::to_string(i);
        reference->control(symbol) = lower->control(symbol) = instance->control(symbol);
    }
    lower->control("p5") = last - 1.0f;
    const Render dragged = render(*instance);
    EXPECT_LT(largestDifference(dragged, render(*reference), 12000), 1e-4f);
    EXPECT_GT(largestDifference(dragged, render(*lower), 12000), 1e-2f);
}

// What the plug-in changed while no editor was open (here a legacy state the
// host's ports do not know) reaches the host when an editor opens.
TEST_F(Lv2Editor, AnOpeningEditorTellsTheHostWhatItDoesNotKnow)
{
    auto instance = instantiate();
    ASSERT_TRUE(instance->restoreStateFile(MRV_LV2_LEGACY_STATE));
    instance->runSilence(kBlock);
    lv2test::Editor editor(world, urids, *instance, display);
    ASSERT_TRUE(editor.valid());
    editor.pump(500);
    std::map<uint32_t, float> written;
    for (const auto& event : editor.takeEvents())
    {
        EXPECT_EQ(event.kind, lv2test::EditorEvent::write) << "a touch without a gesture";
        written[event.port] = event.value;
    }
    EXPECT_EQ(written[instance->portIndex("p5")], 6.0f);
    EXPECT_EQ(written[instance->portIndex("p19")], 1.0f);
    EXPECT_EQ(written.count(instance->portIndex("p4")), 0u) << "a value the host already holds";
}
// The main toolbar's preset field (85, 352), 316 x 30, shows the current
// preset's name, upright, or in italics once anything differs from it; the
// buttons on either side step to the previous and the next preset. Compared:
// the field inside its frame.
constexpr int kPresetFieldX = 90, kPresetFieldY = 355, kPresetFieldWidth = 306, kPresetFieldHeight = 24;
constexpr int kPreviousPresetX = 72, kNextPresetX = 413, kPresetButtonY = 367;

// The bundle's presets: each one's URI by its label, and its port values.
struct BundlePreset
{
    std::string uri;
    std::map<std::string, float> values;
};

std::map<std::string, BundlePreset> bundlePresets(lv2test::World& world, lv2test::UridMap& urids)
{
    std::map<std::string, BundlePreset> result;
    LilvNodes* presets = lilv_plugin_get_related(world.plugin(kUri), world.uri(LV2_PRESETS__Preset));
    LILV_FOREACH(nodes, it, presets)
    {
        const LilvNode* preset = lilv_nodes_get(presets, it);
        lilv_world_load_resource(world.get(), preset);
        LilvState* state = lilv_state_new_from_world(world.get(), urids.mapFeature(), preset);
        if (state == nullptr)
            continue;
        BundlePreset& entry = result[lilv_state_get_label(state) != nullptr ? lilv_state_get_label(state) : ""];
        entry.uri = lilv_node_as_uri(preset);
        lilv_state_emit_port_values(
            state,
            [](const char* symbol, void* values, const void* value, uint32_t size, uint32_t) {
                if (size == sizeof(float))
                    (*static_cast<std::map<std::string, float>*>(values))[symbol] = *static_cast<const float*>(value);
            },
            &entry.values);
        lilv_state_free(state);
    }
    lilv_nodes_free(presets);
    return result;
}

// A preset from the host's own menu shows in the editor as the editor's own
// choice of it does: named, not marked modified. (The italics of a modified
// name are not compared: the test display has the system's fonts, whose
// italic face can draw "Flat" as its upright one does.)
TEST_F(Lv2Editor, APresetTheHostLoadsShowsAsTheEditorsOwnChoiceOfIt)
{
    const auto presets = bundlePresets(world, urids);
    ASSERT_EQ(presets.count("Flat"), 1u);
    auto instance = instantiate();
    lv2test::Editor editor(world, urids, *instance, display);
    ASSERT_TRUE(editor.valid());
    // Until the field shows a name at all (a busy machine may take seconds to
    // present the first frames), then long enough for a name's flash and the
    // delay before italics.
    const auto settledField = [&] {
        const auto field = [&] {
            return editor.pixels(kPresetFieldX, kPresetFieldY, kPresetFieldWidth, kPresetFieldHeight);
        };
        for (int wait = 0; wait < 100; ++wait)
        {
            const auto pixels = field();
            if (std::adjacent_find(pixels.begin(), pixels.end(), std::not_equal_to<>()) != pixels.end())
                break;
            editor.pump(100);
        }
        editor.pump(1500);
        return field();
    };
    const auto flat = settledField();

    // The editor's own step to the next preset, and back.
    editor.click(kNextPresetX, kPresetButtonY);
    const auto nextByEditor = settledField();
    ASSERT_NE(nextByEditor, flat) << "the editor's next preset shows as \"Flat\" does";
    std::string next;
    for (const auto& [label, preset] : presets)
    {
        bool same = preset.values.size() == 24;
        for (const auto& [symbol, value] : preset.values)
            same = same && instance->control(symbol) == value;
        if (same && label != "Flat")
            next = label;
    }
    ASSERT_FALSE(next.empty()) << "no preset of the bundle holds the values of the editor's next preset";
    editor.click(kPreviousPresetX, kPresetButtonY);
    ASSERT_EQ(settledField(), flat) << "the editor's step back to \"Flat\"";

    // From the host's menu.
    instance->loadPreset(presets.at(next).uri);
    EXPECT_EQ(settledField(), nextByEditor) << "after the host loaded \"" << next << "\"";
    instance->loadPreset(presets.at("Flat").uri);
    EXPECT_EQ(settledField(), flat) << "after the host loaded \"Flat\"";
}
} // namespace
