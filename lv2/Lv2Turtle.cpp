/*
 * Generates the Turtle documents that describe the plug-in, its editor and its factory presets to
 * LV2 hosts. Each document is built by one function in its own string stream, with the shared
 * prefixes near the top, and no state is kept between calls. Parameter ports come from
 * lv2ParameterPort, so their symbols, ranges and units follow the parameter table. Names and
 * labels pass through turtleString, and parameter values through turtleNumber. The manifest names
 * the other documents, where hosts find the details.
 */
#include "Lv2Turtle.h"

#include "Lv2PortLayout.h"
#include "ProductConstants.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

namespace
{
// An abbreviated name in the documents needs its prefix declared here, or a Turtle parser rejects
// the file.
constexpr const char* prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                                 "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
                                 "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                                 "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                                 "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
                                 "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                                 "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                                 "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                                 "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                 "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                 "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix rsz:   <http://lv2plug.in/ns/ext/resize-port#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "@prefix time:  <http://lv2plug.in/ns/ext/time#> .\n"
                                 "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                                 "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                 "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
                                 "\n";

// Room in each event port for a block's MIDI and transport.
constexpr int eventPortBytes = 8192;

// Adds the brackets and escapes nothing, so the URI must already be free of spaces and angle
// brackets.
std::string iri(const std::string& uri) { return "<" + uri + ">"; }

// A file name as a relative IRI: every byte outside the unreserved set escaped.
std::string relativeIri(const std::string& name)
{
    std::string out = "<";
    // Taken as unsigned, so that a byte above 127 prints as two hex digits instead of a
    // sign-extended negative number. A space becomes %20, and an é in UTF-8 becomes %C3%A9.
    for (const unsigned char c : name)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~')
        {
            out += char(c);
        }
        else
        {
            char escaped[4];
            std::snprintf(escaped, sizeof(escaped), "%%%02X", c);
            out += escaped;
        }
    }
    return out + ">";
}

// The label is the unit's identity: decibels per octave becomes #unit-decibels-per-octave after
// the plug-in's URI. The definition in lv2PluginTurtle and the reference from a port both use this
// name, so they match.
std::string unitIri(const Lv2Uris& uris, const Lv2Unit& unit)
{
    std::string name;
    for (const char c : unit.label)
        name += c == ' ' ? '-' : c;
    return iri(uris.plugin + "#unit-" + name);
}

// Writes the inside of a port's brackets; the caller writes the brackets and separators. A
// semicolon before the closing bracket is valid Turtle. Channels count from 1, and 1 is the left.
// The group names are relative and resolve against the @base that lv2PluginTurtle sets.
void writeAudioPort(std::ostream& os, uint32_t index, bool input, int channel)
{
    const std::string side = input ? "in" : "out";
    os << "\t\ta lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
       << "\t\tlv2:index " << index << " ;\n"
       << "\t\tlv2:symbol \"audio_" << side << "_" << channel << "\" ;\n"
       << "\t\tlv2:name \"Audio " << (input ? "In" : "Out") << " " << channel << "\" ;\n"
       << "\t\tpg:group " << (input ? "<#main_input>" : "<#main_output>") << " ;\n"
       << "\t\tlv2:designation " << (channel == 1 ? "pg:left" : "pg:right") << " ;\n";
}

void writeParameterPort(std::ostream& os, const Lv2Uris& uris, const Lv2ParameterPort& port)
{
    os << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
       << "\t\tlv2:index " << port.index << " ;\n"
       << "\t\tlv2:symbol \"" << port.symbol << "\" ;\n"
       << "\t\tlv2:name " << turtleString(port.name) << " ;\n"
       << "\t\tlv2:default " << turtleNumber(port.defaultValue) << " ;\n"
       << "\t\tlv2:minimum " << turtleNumber(port.minimum) << " ;\n"
       << "\t\tlv2:maximum " << turtleNumber(port.maximum) << " ;\n";

    // Collected first because Turtle wants commas between the values and none after the last. With
    // no properties the whole predicate is left out, since one without a value would not parse.
    std::vector<std::string> properties;
    if (port.kind == Lv2ControlKind::toggle)
        properties.push_back("lv2:toggled");
    if (port.kind == Lv2ControlKind::choice)
        properties.push_back("lv2:enumeration");
    if (port.integer)
        properties.push_back("lv2:integer");
    if (port.logarithmic)
        properties.push_back("pprop:logarithmic");
    if (!port.automatable)
        properties.push_back("pprop:notAutomatic");
    if (!properties.empty())
    {
        os << "\t\tlv2:portProperty ";
        for (size_t k = 0; k < properties.size(); ++k)
            os << (k == 0 ? "" : " , ") << properties[k];
        os << " ;\n";
    }
    if (port.unit)
        os << "\t\tunits:unit " << unitIri(uris, *port.unit) << " ;\n";
    if (!port.scalePoints.empty())
    {
        os << "\t\tlv2:scalePoint ";
        for (size_t k = 0; k < port.scalePoints.size(); ++k)
            os << (k == 0 ? "" : " , ") << "[ rdfs:label " << turtleString(port.scalePoints[k].label)
               << " ; rdf:value " << turtleNumber(port.scalePoints[k].value) << " ]";
        os << " ;\n";
    }
}
} // namespace

std::string turtleString(const std::string& text)
{
    std::string out = "\"";
    // Handled byte by byte: UTF-8 bytes from 0x80 up pass through unchanged, so accented names
    // stay as they are.
    for (const unsigned char c : text)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += char(c);
        }
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7f)
        {
            char escaped[12];
            std::snprintf(escaped, sizeof(escaped), "\\u%04X", c);
            out += escaped;
        }
        else
            out += char(c);
    }
    return out + "\"";
}

std::string turtleNumber(float value)
{
    char buffer[32];
    // to_chars gives the shortest text that reads back as the same float and ignores the locale,
    // so the decimal mark is a point everywhere. It adds no terminating zero, hence the length
    // taken from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    // From here 20 becomes 20.0 and 7.5 stays. Text with an exponent is already a double in
    // Turtle, and the n in the search set keeps inf and nan from gaining a suffix.
    std::string text(buffer, result.ptr);
    // "20" would be an integer literal; hosts read either, but a decimal says what it is.
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

// Holds just what a host needs to list the plug-in, the editor and the presets; rdfs:seeAlso
// points to the file with the rest. Plug-in and editor name the same binary.
std::string lv2ManifestTurtle(const Lv2Uris& uris, const std::string& binaryName,
                              const std::vector<Lv2FactoryPreset>& presets)
{
    std::ostringstream os;
    os << prefixes;
    os << iri(uris.plugin) << "\n"
       << "\ta lv2:Plugin ;\n"
       << "\tlv2:binary " << relativeIri(binaryName) << " ;\n"
       << "\trdfs:seeAlso <dsp.ttl> .\n\n";
    os << iri(uris.editor()) << "\n"
       << "\ta ui:X11UI ;\n"
       << "\tlv2:binary " << relativeIri(binaryName) << " ;\n"
       << "\trdfs:seeAlso <ui.ttl> .\n";
    // The IRI must equal the one lv2PresetsTurtle writes for the same uuid, because a host joins
    // the two descriptions by it.
    for (const auto& preset : presets)
        os << "\n"
           << iri(uris.preset(preset.uuid)) << "\n"
           << "\ta pset:Preset ;\n"
           << "\tlv2:appliesTo " << iri(uris.plugin) << " ;\n"
           << "\trdfs:label " << turtleString(preset.name) << " ;\n"
           << "\trdfs:seeAlso <presets.ttl> .\n";
    return os.str();
}

std::string lv2PluginTurtle(const Lv2Uris& uris)
{
    std::ostringstream os;
    // The base comes first so that <#main_input> and the like expand to names under the plug-in's
    // URI rather than the file's location.
    os << "@base " << iri(uris.plugin) << " .\n" << prefixes;

    // Several ports can share a unit, so each unit's IRI is remembered and its definition written
    // once, at the first port that uses it.
    std::vector<std::string> written;
    for (int i = 0; i < numParameters; ++i)
    {
        const auto port = lv2ParameterPort(i);
        if (!port.unit)
            continue;
        const std::string unit = unitIri(uris, *port.unit);
        if (std::find(written.begin(), written.end(), unit) != written.end())
            continue;
        written.push_back(unit);
        os << unit << "\n"
           << "\ta units:Unit ;\n"
           << "\trdfs:label " << turtleString(port.unit->label) << " ;\n"
           << "\tunits:symbol " << turtleString(port.unit->symbol) << " ;\n"
           << "\tunits:render " << turtleString(port.unit->render) << " .\n\n";
    }

    os << "<#main_input>\n\ta pg:StereoGroup , pg:InputGroup ;\n\tlv2:symbol \"input\" ;\n\tlv2:name \"Input\" .\n\n"
       << "<#main_output>\n\ta pg:StereoGroup , pg:OutputGroup ;\n\tlv2:symbol \"output\" ;\n\tlv2:name \"Output\" .\n\n";

    // One statement runs from here to the closing bracket at the end, so a property added before
    // the port list must end with a semicolon, not a full stop.
    os << iri(uris.plugin) << "\n"
       << "\ta lv2:Plugin , lv2:EQPlugin , doap:Project ;\n"
       << "\tdoap:name " << turtleString(alternateDisplayNames[0]) << " ;\n"
       << "\tdoap:maintainer [ a foaf:Person ; foaf:name " << turtleString(makerName) << " ; foaf:homepage "
       << iri(productPageUrl) << " ] ;\n"
       << "\tdoap:release [ a doap:Version ; doap:revision " << turtleString(productVersion) << " ] ;\n"
       << "\tlv2:minorVersion " << productVersionMinor << " ;\n"
       << "\tlv2:microVersion " << productVersionPatch << " ;\n"
       << "\tui:ui " << iri(uris.editor()) << " ;\n"
       << "\tlv2:optionalFeature urid:map , lv2:hardRTCapable , bufs:boundedBlockLength , opts:options ;\n"
       << "\topts:supportedOption bufs:maxBlockLength ;\n"
       << "\tlv2:extensionData state:interface ;\n"
       << "\tpg:mainInput <#main_input> ;\n"
       << "\tpg:mainOutput <#main_output> ;\n"
       << "\tlv2:port [\n";

    writeAudioPort(os, Lv2Port::audioIn1, true, 1);
    os << "\t] , [\n";
    writeAudioPort(os, Lv2Port::audioIn2, true, 2);
    os << "\t] , [\n";
    writeAudioPort(os, Lv2Port::audioOut1, false, 1);
    os << "\t] , [\n";
    writeAudioPort(os, Lv2Port::audioOut2, false, 2);
    // Hosts identify ports by symbol in saved states, so changing one detaches the values saved
    // under it. The ports marked connectionOptional here are the ones Lv2Plugin tests for null
    // before use.
    os << "\t] , [\n"
       << "\t\ta lv2:InputPort , atom:AtomPort ;\n"
       << "\t\tatom:bufferType atom:Sequence ;\n"
       << "\t\tatom:supports midi:MidiEvent , time:Position ;\n"
       << "\t\tlv2:designation lv2:control ;\n"
       << "\t\trsz:minimumSize " << eventPortBytes << " ;\n"
       << "\t\tlv2:index " << Lv2Port::events << " ;\n"
       << "\t\tlv2:symbol \"in\" ;\n"
       << "\t\tlv2:name \"In\" ;\n"
       << "\t\tlv2:portProperty lv2:connectionOptional ;\n"
       << "\t] , [\n"
       << "\t\ta lv2:OutputPort , atom:AtomPort ;\n"
       << "\t\tatom:bufferType atom:Sequence ;\n"
       << "\t\tlv2:designation lv2:control ;\n"
       << "\t\trsz:minimumSize " << eventPortBytes << " ;\n"
       << "\t\tlv2:index " << Lv2Port::notify << " ;\n"
       << "\t\tlv2:symbol \"out\" ;\n"
       << "\t\tlv2:name \"Out\" ;\n"
       << "\t\tlv2:portProperty lv2:connectionOptional ;\n"
       << "\t] , [\n"
       << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
       << "\t\tlv2:designation lv2:latency ;\n"
       << "\t\tlv2:index " << Lv2Port::latency << " ;\n"
       << "\t\tlv2:symbol \"latency\" ;\n"
       << "\t\tlv2:name \"Latency\" ;\n"
       << "\t\tlv2:minimum 0 ;\n"
       << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
       << "\t\tunits:unit units:frame ;\n"
       << "\t] , [\n"
       << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
       << "\t\tlv2:designation lv2:freeWheeling ;\n"
       << "\t\tlv2:index " << Lv2Port::freeWheeling << " ;\n"
       << "\t\tlv2:symbol \"freeWheeling\" ;\n"
       << "\t\tlv2:name \"Free Wheeling\" ;\n"
       << "\t\tlv2:default 0.0 ;\n"
       << "\t\tlv2:minimum 0.0 ;\n"
       << "\t\tlv2:maximum 1.0 ;\n"
       << "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
       << "\t] , [\n"
       << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
       << "\t\tlv2:designation lv2:enabled ;\n"
       << "\t\tlv2:index " << Lv2Port::enabled << " ;\n"
       << "\t\tlv2:symbol \"enabled\" ;\n"
       << "\t\tlv2:name \"Enabled\" ;\n"
       << "\t\tlv2:default 1.0 ;\n"
       << "\t\tlv2:minimum 0.0 ;\n"
       << "\t\tlv2:maximum 1.0 ;\n"
       << "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n";
    for (int i = 0; i < numParameters; ++i)
    {
        // Closes the preceding port, at first the enabled port, and opens the next, so the last
        // parameter's bracket is left for the line after the loop.
        os << "\t] , [\n";
        writeParameterPort(os, uris, lv2ParameterPort(i));
    }
    os << "\t] .\n";
    return os.str();
}

std::string lv2EditorTurtle(const Lv2Uris& uris)
{
    std::ostringstream os;
    os << prefixes;
    // The instance-access feature hands the editor the plug-in instance itself, so a host that
    // cannot supply it, such as one running editors in another process, cannot open this editor.
    os << iri(uris.editor()) << "\n"
       << "\tlv2:requiredFeature ui:idleInterface , ui:parent , urid:map , "
          "<http://lv2plug.in/ns/ext/instance-access> ;\n"
       << "\tlv2:optionalFeature ui:resize , ui:touch , opts:options ;\n"
       << "\tlv2:extensionData ui:idleInterface , ui:resize , opts:interface ;\n"
       << "\topts:supportedOption ui:scaleFactor .\n";
    return os.str();
}

std::string lv2PresetsTurtle(const Lv2Uris& uris, const std::vector<Lv2FactoryPreset>& presets)
{
    std::ostringstream os;
    os << prefixes;
    // Declares the property that the presets below use in their state; restorePresetName in
    // Lv2Plugin.cpp looks up the same key.
    os << iri(uris.presetKey()) << "\n"
       << "\ta rdf:Property ;\n"
       << "\trdfs:label \"factory preset\" ;\n"
       << "\trdfs:comment \"The identifier of the factory preset whose values a preset's ports hold.\" .\n\n";
    for (const auto& preset : presets)
    {
        os << iri(uris.preset(preset.uuid)) << "\n"
           << "\ta pset:Preset ;\n"
           << "\tlv2:appliesTo " << iri(uris.plugin) << " ;\n"
           << "\trdfs:label " << turtleString(preset.name) << " ;\n"
           << "\tstate:state [ " << iri(uris.presetKey()) << " " << turtleString(preset.uuid) << " ]";
        // The statement is still open here, since a preset may hold no values. The first value
        // adds a semicolon and the lv2:port predicate, later ones a comma: with values for 0 and 3
        // only, p0 follows lv2:port and p3 follows the comma.
        bool first = true;
        for (int i = 0; i < numParameters; ++i)
        {
            // A parameter without a value is left out of the preset. The symbol written next must
            // agree with the one lv2ParameterPort makes, as hosts match preset values to ports by
            // symbol.
            if (!preset.values[size_t(i)])
                continue;
            os << (first ? " ;\n\tlv2:port " : " ,\n\t\t") << "[ lv2:symbol \"p" << i << "\" ; pset:value "
               << turtleNumber(*preset.values[size_t(i)]) << " ]";
            first = false;
        }
        os << " .\n\n";
    }
    return os.str();
}
