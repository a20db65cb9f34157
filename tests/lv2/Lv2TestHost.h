#pragma once
// A small LV2 host over lilv for the tests: it loads the built bundle, gives the plug-in and its editor the features they ask
// for, connects every port to a buffer of its own, runs blocks, saves and
// restores states as hosts do (lilv), and opens the editor in an X window of
// its own, recording what the editor tells the host. No JUCE here: the host
// sees the plug-in only through LV2.
// One thread: the tests run blocks and the editor's idle calls in turn.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lv2test
{
// URIs to numbers, as a host maps them; any thread.
class UridMap
{
public:
    UridMap();
    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid) const;
    LV2_URID_Map* mapFeature() { return &mMap; }
    LV2_URID_Unmap* unmapFeature() { return &mUnmap; }

private:
    mutable std::mutex mMutex;
    std::map<std::string, LV2_URID> mIds;
    std::vector<std::string> mUris;
    LV2_URID_Map mMap;
    LV2_URID_Unmap mUnmap;
};

// lilv's view of one plug-in bundle and the LV2 vocabularies installed on
// the system (nothing a user installed), with the plug-in of a URI.
class World
{
public:
    explicit World(const std::string& bundle);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    LilvWorld* get() const { return mWorld; }
    // The plug-in with this URI; nullptr when lilv does not list it.
    const LilvPlugin* plugin(const std::string& uri) const;
    // A node of this URI, owned by the world.
    const LilvNode* uri(const std::string& text);

private:
    LilvWorld* mWorld;
    std::map<std::string, LilvNode*> mNodes;
};

// One instance with a buffer for every port, stereo audio in and out.
class Instance
{
public:
    Instance(World& world, UridMap& urids, const std::string& uri, double sampleRate, int maxBlock);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool valid() const { return mInstance != nullptr; }
    const LilvPlugin* plugin() const { return mPlugin; }
    LilvInstance* get() const { return mInstance; }

    // The buffer of a control port by its symbol; throws for one the plug-in lacks.
    float& control(const std::string& symbol);
    uint32_t portIndex(const std::string& symbol) const;

    // Processes planar stereo audio in place, in blocks of at most maxBlock.
    void process(std::vector<float>& left, std::vector<float>& right);
    // Runs a block of silence.
    void runSilence(int frames);

    // A snapshot of the plug-in's state and its input control ports, as
    // Turtle text; and back.
    std::string saveState();
    void restoreState(const std::string& turtle);
    // Restores a state a host saved to a file (a preset or a session's
    // plug-in state): its properties and the port values it holds.
    bool restoreStateFile(const std::string& path);
    // Loads one of the bundle's presets by its URI, as a host's preset menu
    // does; throws when lilv reads no state for it.
    void loadPreset(const std::string& uri);

    // The number of objects of this type the plug-in sent on its event
    // output since the last call.
    int takeNotifications(const char* objectType);

private:
    static const void* portValue(const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void setPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);

    World& mWorld;
    UridMap& mUrids;
    const LilvPlugin* mPlugin = nullptr;
    LilvInstance* mInstance = nullptr;
    int mMaxBlock;
    std::vector<float> mControls;              // by port index
    std::vector<std::vector<float>> mAudio;    // by port index, audio ports only
    std::vector<uint32_t> mAudioIn, mAudioOut; // port indices
    std::vector<uint64_t> mEventIn, mEventOut; // 8-byte aligned atom buffers
    uint32_t mEventInPort = UINT32_MAX, mEventOutPort = UINT32_MAX;
    std::vector<LV2_URID> mNotified;           // object types sent on the event output
    int32_t mMaxBlockOption;
    int32_t mSequenceSize;
    std::vector<LV2_Options_Option> mOptions;
    std::vector<LV2_Feature> mFeatureStore;
    std::vector<const LV2_Feature*> mFeatures;
};
} // namespace lv2test
