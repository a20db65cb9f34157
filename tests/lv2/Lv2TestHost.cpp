/*
 * Hosts a plug-in for tests through lilv: a table that numbers URIs, a view of the installed
 * bundles, and an instance whose audio, control and atom ports are bound to memory held here.
 * Constructing an instance looks up the plug-in, hands it options and features, connects the ports
 * and activates it; from then on audio goes through those buffers block by block, and the types of
 * objects sent as events are gathered on the way. States pass through lilv in both directions,
 * with two callbacks translating between port symbols and the control buffers. One URID map has to
 * serve the instance, its events and its states, because a number means nothing outside the map
 * that gave it. The world and the map are held by reference, so they must outlive the instance.
 */
#include "Lv2TestHost.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lv2test
{
UridMap::UridMap()
{
    // The C callbacks get this object back through the handle, so it has to stay at one address
    // while a plug-in holds the features; the mutex member already rules out copying.
    mMap.handle = this;
    mMap.map = [](LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*>(self)->map(uri); };
    mUnmap.handle = this;
    mUnmap.unmap = [](LV2_URID_Unmap_Handle self, LV2_URID urid) {
        return static_cast<UridMap*>(self)->unmap(urid);
    };
}

LV2_URID UridMap::map(const char* uri)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    // The new number is one more than the count of URIs stored, so the first URI gets 1 and 0
    // stays free, which LV2 reserves for "no URID". A URI mapped before keeps its entry and its
    // number.
    const auto [it, added] = mIds.emplace(uri, LV2_URID(mUris.size() + 1));
    if (added)
        mUris.push_back(uri);
    return it->second;
}

const char* UridMap::unmap(LV2_URID urid) const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    // Number n sits at index n - 1, so 3 reads mUris[2]; 0 and numbers not yet given out return
    // nullptr.
    return urid >= 1 && urid <= mUris.size() ? mUris[urid - 1].c_str() : nullptr;
}

World::World(const std::string& bundle) : mWorld(lilv_world_new())
{
    // The bundle's folder first, then the system's LV2 vocabularies; never ~/.lv2.
    const size_t slash = bundle.find_last_of('/');
    // "/build/Kel.lv2" gives "/build:/usr/lib/lv2", and a bare name without a slash gives
    // ".:/usr/lib/lv2".
    const std::string path = (slash == std::string::npos ? "." : bundle.substr(0, slash)) + ":/usr/lib/lv2";
    LilvNode* option = lilv_new_string(mWorld, path.c_str());
    // The path has to be set before lilv_world_load_all, which does the searching.
    lilv_world_set_option(mWorld, LILV_OPTION_LV2_PATH, option);
    lilv_node_free(option);
    lilv_world_load_all(mWorld);
}

World::~World()
{
    // The nodes were made in this world, so they are freed before it.
    for (auto& [text, node] : mNodes)
        lilv_node_free(node);
    lilv_world_free(mWorld);
}

const LilvNode* World::uri(const std::string& text)
{
    // A new text gets a null entry that is filled at once, so each URI is parsed one time. Callers
    // must not free the node; it lives until the world's destructor.
    auto& node = mNodes[text];
    if (node == nullptr)
        node = lilv_new_uri(mWorld, text.c_str());
    return node;
}

const LilvPlugin* World::plugin(const std::string& uriText) const
{
    LilvNode* node = lilv_new_uri(mWorld, uriText.c_str());
    // The node is only the search key and can be freed; the plug-in found belongs to the world.
    const LilvPlugin* found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(mWorld), node);
    lilv_node_free(node);
    return found;
}

// Does not throw when the plug-in is missing or refuses to start: it returns early with mInstance
// null. Check valid() before calling methods that use the plug-in.
Instance::Instance(World& world, UridMap& urids, const std::string& uri, double sampleRate, int maxBlock)
    : mWorld(world), mUrids(urids), mMaxBlock(maxBlock), mMaxBlockOption(maxBlock), mSequenceSize(16384)
{
    mPlugin = world.plugin(uri);
    if (mPlugin == nullptr)
        return;

    // The options hold addresses of members, which works because an Instance cannot be copied. The
    // entry with key 0 ends the list.
    mOptions = {
        {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
         urids.map(LV2_ATOM__Int), &mMaxBlockOption},
        {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__sequenceSize), sizeof(int32_t), urids.map(LV2_ATOM__Int),
         &mSequenceSize},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    mFeatureStore = {{LV2_URID__map, urids.mapFeature()},
                     {LV2_URID__unmap, urids.unmapFeature()},
                     {LV2_OPTIONS__options, mOptions.data()},
                     {LV2_BUF_SIZE__boundedBlockLength, nullptr}};
    // Pointers are taken only once the store is complete, since growing a vector moves its
    // elements.
    for (auto& feature : mFeatureStore)
        mFeatures.push_back(&feature);
    // LV2 reads the feature array up to a null pointer.
    mFeatures.push_back(nullptr);

    mInstance = lilv_plugin_instantiate(mPlugin, sampleRate, mFeatures.data());
    if (mInstance == nullptr)
        return;

    const uint32_t ports = lilv_plugin_get_num_ports(mPlugin);
    // All buffers get their size before they are connected. The plug-in keeps raw pointers into
    // them, so a later resize would leave it with dangling ones.
    mControls.assign(ports, 0.0f);
    mAudio.resize(ports);
    std::vector<float> minimum(ports), maximum(ports), defaults(ports);
    lilv_plugin_get_port_ranges_float(mPlugin, minimum.data(), maximum.data(), defaults.data());
    const LilvNode* audioClass = world.uri(LV2_CORE__AudioPort);
    const LilvNode* controlClass = world.uri(LV2_CORE__ControlPort);
    const LilvNode* atomClass = world.uri(LV2_ATOM__AtomPort);
    const LilvNode* inputClass = world.uri(LV2_CORE__InputPort);
    // 16384 bytes become 2048 eight-byte words, which gives atoms their 64-bit alignment and
    // matches the sequence size announced in the options.
    mEventIn.assign(size_t(mSequenceSize) / 8, 0);
    mEventOut.assign(size_t(mSequenceSize) / 8, 0);
    for (uint32_t i = 0; i < ports; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(mPlugin, i);
        const bool input = lilv_port_is_a(mPlugin, port, inputClass);
        if (lilv_port_is_a(mPlugin, port, audioClass))
        {
            // One full block per audio port. The order of port indices decides the channels:
            // process takes the first port found as left and the second as right.
            mAudio[i].assign(size_t(maxBlock), 0.0f);
            (input ? mAudioIn : mAudioOut).push_back(i);
            lilv_instance_connect_port(mInstance, i, mAudio[i].data());
        }
        else if (lilv_port_is_a(mPlugin, port, controlClass))
        {
            // lilv reports NaN for a port that declares no default.
            mControls[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
            lilv_instance_connect_port(mInstance, i, &mControls[i]);
        }
        else if (lilv_port_is_a(mPlugin, port, atomClass))
        {
            if (input)
            {
                mEventInPort = i;
                lilv_instance_connect_port(mInstance, i, mEventIn.data());
            }
            else
            {
                mEventOutPort = i;
                lilv_instance_connect_port(mInstance, i, mEventOut.data());
            }
        }
    }
    lilv_instance_activate(mInstance);
}

Instance::~Instance()
{
    if (mInstance != nullptr)
    {
        // Undoes the constructor's activate, which LV2 asks for before the instance is freed.
        lilv_instance_deactivate(mInstance);
        lilv_instance_free(mInstance);
    }
}

uint32_t Instance::portIndex(const std::string& symbol) const
{
    LilvNode* node = lilv_new_string(mWorld.get(), symbol.c_str());
    const LilvPort* port = lilv_plugin_get_port_by_symbol(mPlugin, node);
    lilv_node_free(node);
    if (port == nullptr)
        throw std::out_of_range("the plug-in has no port \"" + symbol + "\"");
    return lilv_port_get_index(mPlugin, port);
}

// The reference is the very float connected to the port, so assigning to it sets what the plug-in
// reads at its next run.
float& Instance::control(const std::string& symbol) { return mControls.at(portIndex(symbol)); }

void Instance::process(std::vector<float>& left, std::vector<float>& right)
{
    const size_t total = std::min(left.size(), right.size());
    for (size_t start = 0; start < total; start += size_t(mMaxBlock))
    {
        // With blocks of 512, 1200 samples run as 512, 512 and 176. Samples beyond the shorter
        // channel are neither read nor written.
        const auto count = uint32_t(std::min(total - start, size_t(mMaxBlock)));
        if (mAudioIn.size() >= 2)
        {
            std::copy_n(left.data() + start, count, mAudio[mAudioIn[0]].data());
            std::copy_n(right.data() + start, count, mAudio[mAudioIn[1]].data());
        }
        auto* in = reinterpret_cast<LV2_Atom_Sequence*>(mEventIn.data());
        in->atom.type = mUrids.map(LV2_ATOM__Sequence);
        // Every block gets an empty event input: the size counts the sequence body alone, without
        // the atom header and with no events after it.
        in->atom.size = sizeof(LV2_Atom_Sequence_Body);
        in->body.unit = 0;
        in->body.pad = 0;
        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(mEventOut.data());
        // The output starts as a chunk whose size tells the plug-in its room, 16384 - 8 = 16376
        // bytes. This is set again before each run because the plug-in overwrites type and size
        // with those of its sequence.
        out->atom.type = mUrids.map(LV2_ATOM__Chunk);
        out->atom.size = uint32_t(mEventOut.size() * 8 - sizeof(LV2_Atom));
        lilv_instance_run(mInstance, count);
        // Still a chunk means that the plug-in wrote no sequence in this block.
        if (out->atom.type == mUrids.map(LV2_ATOM__Sequence))
        {
            LV2_ATOM_SEQUENCE_FOREACH(out, event)
            {
                if (event->body.type == mUrids.map(LV2_ATOM__Object))
                    mNotified.push_back(reinterpret_cast<const LV2_Atom_Object*>(&event->body)->body.otype);
            }
        }
        if (mAudioOut.size() >= 2)
        {
            std::copy_n(mAudio[mAudioOut[0]].data(), count, left.data() + start);
            std::copy_n(mAudio[mAudioOut[1]].data(), count, right.data() + start);
        }
    }
}

void Instance::runSilence(int frames)
{
    std::vector<float> left(size_t(frames), 0.0f), right(size_t(frames), 0.0f);
    process(left, right);
}

int Instance::takeNotifications(const char* objectType)
{
    const LV2_URID type = mUrids.map(objectType);
    const int count = int(std::count(mNotified.begin(), mNotified.end(), type));
    // Clears the notifications of every type, not just the one asked for, so a second type must
    // not be asked for afterwards from the same run.
    mNotified.clear();
    return count;
}

const void* Instance::portValue(const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    auto& instance = *static_cast<Instance*>(self);
    *size = sizeof(float);
    *type = instance.mUrids.map(LV2_ATOM__Float);
    return &instance.control(symbol);
}

void Instance::setPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
{
    auto& instance = *static_cast<Instance*>(self);
    // Size and type must both match. Doubles and ints are accepted too, because a state's text may
    // hold numbers in those forms; a value of another type leaves the port as it was.
    if (size == sizeof(float) && type == instance.mUrids.map(LV2_ATOM__Float))
        instance.control(symbol) = *static_cast<const float*>(value);
    else if (size == sizeof(double) && type == instance.mUrids.map(LV2_ATOM__Double))
        instance.control(symbol) = float(*static_cast<const double*>(value));
    else if (size == sizeof(int32_t) && type == instance.mUrids.map(LV2_ATOM__Int))
        instance.control(symbol) = float(*static_cast<const int32_t*>(value));
}

std::string Instance::saveState()
{
    // Input control ports only, as hosts save them.
    LilvState* state = lilv_state_new_from_instance(
        mPlugin, mInstance, mUrids.mapFeature(), nullptr, nullptr, nullptr, nullptr,
        [](const char* symbol, void* self, uint32_t* size, uint32_t* type) -> const void* {
            // A null return makes lilv leave the port out of the state, which is how output ports
            // are skipped.
            auto& instance = *static_cast<Instance*>(self);
            const LilvPort* port = lilv_plugin_get_port_by_index(instance.mPlugin, instance.portIndex(symbol));
            if (!lilv_port_is_a(instance.mPlugin, port, instance.mWorld.uri(LV2_CORE__InputPort)))
                return nullptr;
            return portValue(symbol, self, size, type);
        },
        this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, mFeatures.data());
    char* text = lilv_state_to_string(mWorld.get(), mUrids.mapFeature(), mUrids.unmapFeature(), state,
                                      "urn:mrv-test:state", nullptr);
    // The text is lilv's allocation, so it is copied and then released with lilv_free; null
    // becomes an empty string.
    std::string result = text != nullptr ? text : "";
    lilv_free(text);
    lilv_state_free(state);
    return result;
}

void Instance::restoreState(const std::string& turtle)
{
    LilvState* state = lilv_state_new_from_string(mWorld.get(), mUrids.mapFeature(), turtle.c_str());
    if (state == nullptr)
        throw std::runtime_error("lilv read no state from the text");
    lilv_state_restore(state, mInstance, setPortValue, this, 0, mFeatures.data());
    lilv_state_free(state);
}

void Instance::loadPreset(const std::string& uri)
{
    LilvNode* preset = lilv_new_uri(mWorld.get(), uri.c_str());
    // The bundle's manifest normally only refers to a preset's own file, so that file has to be
    // loaded before lilv can build a state from it.
    lilv_world_load_resource(mWorld.get(), preset);
    LilvState* state = lilv_state_new_from_world(mWorld.get(), mUrids.mapFeature(), preset);
    lilv_node_free(preset);
    if (state == nullptr)
        throw std::runtime_error("lilv read no state for the preset " + uri);
    lilv_state_restore(state, mInstance, setPortValue, this, 0, mFeatures.data());
    lilv_state_free(state);
}

bool Instance::restoreStateFile(const std::string& path)
{
    // A state file whose subject is the file itself (as hosts save sessions'
    // states), or the text lilv writes of a state named by a URI, which
    // declares no prefixes.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    LilvState* state = text.str().find("@prefix") != std::string::npos
                           ? lilv_state_new_from_file(mWorld.get(), mUrids.mapFeature(), nullptr, path.c_str())
                           : lilv_state_new_from_string(mWorld.get(), mUrids.mapFeature(), text.str().c_str());
    // An unreadable state is reported by the return value here, where restoreState and loadPreset
    // throw.
    if (state == nullptr)
        return false;
    lilv_state_restore(state, mInstance, setPortValue, this, 0, mFeatures.data());
    lilv_state_free(state);
    return true;
}
} // namespace lv2test
