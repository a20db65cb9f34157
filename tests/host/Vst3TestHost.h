#pragma once
// A small VST3 host over the module's factory, without JUCE, so that every
// thread of the process that the caller did not start is the plug-in's: it
// loads a bundle's module, makes the audio component and its controller and
// connects them directly, runs blocks of silence with the parameter changes
// a host's automation sends, records the restarts the plug-in asks for, and
// opens the editor into an X window the caller made, offering the plug-in a
// run loop (Linux::IRunLoop) that the caller's thread runs, as a host's UI
// thread does.
// Threads: a Module and its Instances, the editor and the run loop on one
// thread, the host's UI thread; process() on one audio thread at a time;
// setParameter and the records on any thread.

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vst3test
{
// A bundle's module: loaded and entered on construction, left and unloaded
// on destruction (after every instance made from it is gone).
class Module
{
public:
    explicit Module(const std::string& bundle);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool valid() const { return mFactory != nullptr; }
    Steinberg::IPluginFactory& factory() const { return *mFactory; }
    // The class of the factory's first audio effect.
    const Steinberg::TUID& audioClass() const { return mAudioClass; }

private:
    void* mLibrary = nullptr;
    Steinberg::IPluginFactory* mFactory = nullptr;
    Steinberg::TUID mAudioClass{};
};

// The host's side of one instance: what the plug-in calls back.
class HostCallbacks;

class Instance
{
public:
    // Made through the factory, initialised, connected, set up for stereo
    // 32-bit blocks of at most maxBlock, active and processing.
    Instance(Module& module, double sampleRate, int maxBlock);
    // Stops processing, closes the editor, terminates and releases.
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool valid() const { return mProcessor != nullptr; }

    // Audio thread: one block of silence, with the changes set since the last.
    void process();
    // Any thread: the parameter's new normalised value, for the next block.
    void setParameter(Steinberg::Vst::ParamID id, double normalised);
    // The parameter with this title; throws std::runtime_error without one.
    Steinberg::Vst::ParamID parameterId(const std::string& title) const;

    // The restarts with kLatencyChanged the plug-in asked for so far, and the
    // thread that asked last. Any thread.
    int latencyRestarts() const;
    std::thread::id lastRestartThread() const;

    // Opens the editor into an X window of the caller's and offers it the run
    // loop; false when the plug-in made none or it did not attach.
    bool openEditor(unsigned long parentWindow);
    // Removes the editor and releases its view, as a host closing it does.
    void closeEditor();
    // Runs the run loop for this long: every descriptor the plug-in
    // registered is watched, and its handler called when it can be read.
    // Returns the handler calls.
    int runLoopFor(std::chrono::milliseconds duration);

private:
    std::unique_ptr<HostCallbacks> mHost; // outlives the plug-in's objects below
    Steinberg::Vst::IComponent* mComponent = nullptr;
    Steinberg::Vst::IEditController* mController = nullptr;
    Steinberg::Vst::IAudioProcessor* mProcessor = nullptr;
    Steinberg::IPlugView* mView = nullptr;
    int mMaxBlock;
    std::vector<float> mSilence, mOutput[2];
};
} // namespace vst3test
