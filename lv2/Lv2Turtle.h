#pragma once
// The Turtle files of the LV2 bundle, as text: the manifest, the plug-in's
// description (ports, features, state), its editor's description and the
// factory presets. Written at build time by mrv-lv2-turtle; pure functions,
// any thread.

#include "DspParameterInfo.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The URIs the bundle and the binary share. The state and editor URIs are
// the ones the bundle has always used, so saved states and sessions still
// find them.
struct Lv2Uris
{
    std::string plugin;
    std::string editor() const { return plugin + ":UI"; }
    std::string stateString() const { return plugin + ":StateString"; }
    std::string program() const { return plugin + ":Program"; }
    // The factory preset a host loaded, by its identifier: a factory
    // preset's state carries it beside its port values.
    std::string presetKey() const { return plugin + ":Preset"; }
    std::string preset(const std::string& uuid) const { return plugin + "#preset-" + uuid; }
};

// A factory preset: its name and identifier, and the plain value of each
// parameter it stores (others it leaves as they are).
struct Lv2FactoryPreset
{
    std::string name;
    std::string uuid;
    std::array<std::optional<float>, numParameters> values;
};

// Text a Turtle string literal can hold: quotes, backslashes and control
// characters escaped.
std::string turtleString(const std::string& text);
// A number that reads back as the same float, in the "C" locale's form.
std::string turtleNumber(float value);

// manifest.ttl: the plug-in, its editor and its presets, each pointing at
// the file that describes it. binaryName is the shared object's file name.
std::string lv2ManifestTurtle(const Lv2Uris& uris, const std::string& binaryName,
                              const std::vector<Lv2FactoryPreset>& presets);
// dsp.ttl: identity, features and every port.
std::string lv2PluginTurtle(const Lv2Uris& uris);
// ui.ttl: the X11 editor and the features it needs.
std::string lv2EditorTurtle(const Lv2Uris& uris);
// presets.ttl: each preset by name, as values of the parameter ports and a
// state naming the preset.
std::string lv2PresetsTurtle(const Lv2Uris& uris, const std::vector<Lv2FactoryPreset>& presets);
