/*
 * Loads a VST3 module in-process and plays the host to one plug-in instance, so tests can drive
 * audio, parameters and the editor without a real host. A module is opened first and supplies the
 * factory; an instance then creates the component and its controller, connects them and starts
 * processing. Parameter changes wait under a lock until the next audio block takes them. Latency
 * restarts come back through a handler that notes the calling thread, and the editor's descriptors
 * are polled only while a caller runs the run loop. Teardown undoes the setup in reverse, and
 * instances must go before their module.
 */
#include "Vst3TestHost.h"
#include "Vst3ModulePath.h"

#include <pluginterfaces/vst/ivsthostapplication.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <dlfcn.h>
#include <poll.h>

namespace vst3test
{
using namespace Steinberg;

namespace
{
// Array parameters decay to pointers, so the length comes from the type: sizeof(a) would give the
// size of a pointer and compare only part of the identifier.
bool sameId(const TUID a, const TUID b) { return std::memcmp(a, b, sizeof(TUID)) == 0; }

// A title as ASCII; other characters become "?".
std::string asciiOf(const Vst::String128 text)
{
    std::string result;
    // The bound of 128 covers a title that fills the whole array and has no terminating zero. The
    // letter é (0xE9) is not below 0x80 and becomes "?".
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        result += text[i] < 0x80 ? char(text[i]) : '?';
    return result;
}

// One of the host's objects for the plug-in, offering one interface. They
// live as long as the instance that uses them, so they count no references.
template <class Interface, const TUID& offered>
class HostObject : public Interface
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        // The base identifier gets the same pointer as the offered interface, since there is a
        // single inheritance chain.
        if (sameId(iid, offered) || sameId(iid, FUnknown_iid))
        {
            *obj = static_cast<Interface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

class HostApplication final : public HostObject<Vst::IHostApplication, Vst::IHostApplication_iid>
{
public:
    tresult PLUGIN_API getName(Vst::String128 name) override
    {
        const char* ours = "mrv-vst3-test-host";
        // Zeroing the whole array first supplies the terminator: the name takes 18 of the 128
        // places and the copy adds no zero of its own.
        std::fill(name, name + 128, Vst::TChar(0));
        std::copy(ours, ours + std::strlen(ours), name);
        return kResultOk;
    }
    // Components connected directly need no messages.
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
};

class ComponentHandler final : public HostObject<Vst::IComponentHandler, Vst::IComponentHandler_iid>
{
public:
    // Edits the plug-in reports are acknowledged and dropped. They do not reach the processor from
    // here; its changes come from setParameter.
    tresult PLUGIN_API beginEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        // The flags are a bit mask, so a restart that combines a latency change with other reasons
        // still counts, while one without it is acknowledged and left uncounted.
        if ((flags & Vst::kLatencyChanged) != 0)
        {
            // The plug-in may call from its own message thread while a test reads, so the count
            // and the thread change together under the lock.
            const std::lock_guard<std::mutex> lock(mMutex);
            ++mLatencyRestarts;
            mLastRestartThread = std::this_thread::get_id();
        }
        return kResultOk;
    }

    int latencyRestarts() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mLatencyRestarts;
    }
    // Locks separately from latencyRestarts(), so a restart between the two calls makes this the
    // thread of a newer restart than the one counted.
    std::thread::id lastRestartThread() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mLastRestartThread;
    }

private:
    mutable std::mutex mMutex;
    int mLatencyRestarts = 0;
    std::thread::id mLastRestartThread;
};

// One change per parameter and block, at the block's first sample.
class ValueQueue final : public HostObject<Vst::IParamValueQueue, Vst::IParamValueQueue_iid>
{
public:
    ValueQueue(Vst::ParamID id, double value) : mId(id), mValue(value) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    int32 PLUGIN_API getPointCount() override { return 1; }
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        // Index 0 is the single valid one, matching the point count of 1.
        if (index != 0)
            return kInvalidArgument;
        sampleOffset = 0;
        value = mValue;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32, Vst::ParamValue, int32&) override { return kResultFalse; }

private:
    Vst::ParamID mId;
    double mValue;
};

// Holds changes in two stages: mPending, shared between threads under the mutex, and mBlock, which
// belongs to the audio thread and is read by the plug-in without a lock while it processes.
class ParameterChanges final : public HostObject<Vst::IParameterChanges, Vst::IParameterChanges_iid>
{
public:
    int32 PLUGIN_API getParameterCount() override { return int32(mBlock.size()); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        // The pointer leads into mBlock and holds until the next takePending() clears it, so it
        // serves for the current block.
        return index >= 0 && index < int32(mBlock.size()) ? &mBlock[size_t(index)] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID&, int32&) override { return nullptr; }

    void set(Vst::ParamID id, double value)
    {
        // Keyed by parameter, so the last value wins: setting 1.0 and then 0.0 before a block
        // starts delivers one queue with 0.0.
        const std::lock_guard<std::mutex> lock(mMutex);
        mPending[id] = value;
    }
    // Audio thread: the changes set since the last block become this block's.
    void takePending()
    {
        // Emptied even when nothing is pending; otherwise the previous block's changes would be
        // delivered again.
        mBlock.clear();
        const std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& [id, value] : mPending)
            mBlock.emplace_back(id, value);
        mPending.clear();
    }

private:
    std::mutex mMutex;
    std::map<Vst::ParamID, double> mPending;
    std::vector<ValueQueue> mBlock;
};

// The editor's frame, and the run loop it offers.
class Frame final : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        // The two interfaces are separate base subobjects with different addresses, so each
        // identifier needs its own cast. FUnknown is reachable through both bases, and the frame's
        // side is the one given out for it.
        if (sameId(iid, Linux::IRunLoop_iid))
        {
            *obj = static_cast<Linux::IRunLoop*>(this);
            return kResultOk;
        }
        if (sameId(iid, IPlugFrame_iid) || sameId(iid, FUnknown_iid))
        {
            *obj = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* size) override
    {
        // Grants whatever size is asked for by passing it back to the view within the same call.
        // The parent window is not resized here.
        return view != nullptr && size != nullptr ? view->onSize(size) : kInvalidArgument;
    }

    // Any thread: the plug-in changes its descriptors where it changes them.
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mHandlers.emplace_back(handler, fd);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        // Drops every entry of the handler, since it may have registered several descriptors; an
        // unknown handler changes nothing.
        mHandlers.erase(std::remove_if(mHandlers.begin(), mHandlers.end(),
                                       [handler](const auto& entry) { return entry.first == handler; }),
                        mHandlers.end());
        return kResultOk;
    }
    // Timers are declined, so a plug-in has to drive its own through a descriptor, and runFor()
    // counts descriptor calls alone.
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler*, Linux::TimerInterval) override { return kNotImplemented; }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler*) override { return kNotImplemented; }

    // Serves the registered descriptors on the calling thread until the time is up and returns how
    // many handler calls it made.
    int runFor(std::chrono::milliseconds duration)
    {
        int calls = 0;
        const auto end = std::chrono::steady_clock::now() + duration;
        for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now())
        {
            // Works on a copy taken afresh each round. The mutex is not recursive, so calling a
            // handler with it held would deadlock as soon as that handler registered or
            // unregistered something.
            std::vector<std::pair<Linux::IEventHandler*, int>> handlers;
            {
                const std::lock_guard<std::mutex> lock(mMutex);
                handlers = mHandlers;
            }
            std::vector<pollfd> watched;
            for (const auto& entry : handlers)
                watched.push_back({entry.second, POLLIN, 0});
            // Rounded up: with 0.4 ms left, rounding down would give poll a timeout of 0 and spin
            // until the end. With no descriptors, poll simply sleeps for this time.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
            // Zero is a timeout and a negative result an error such as an interrupting signal;
            // both go back to the loop's clock check.
            if (::poll(watched.data(), nfds_t(watched.size()), int(left.count())) <= 0)
                continue;
            // Tests for any event, because poll also reports errors and hang-ups that were not
            // asked for.
            for (size_t i = 0; i < watched.size(); ++i)
                if (watched[i].revents != 0)
                {
                    handlers[i].first->onFDIsSet(watched[i].fd);
                    ++calls;
                }
        }
        return calls;
    }

private:
    std::mutex mMutex;
    std::vector<std::pair<Linux::IEventHandler*, int>> mHandlers;
};
} // namespace

// Groups the objects whose addresses the plug-in holds. The instance owns them through a pointer,
// and they are destroyed after its destructor's body has released the component and controller.
class HostCallbacks
{
public:
    HostApplication application;
    ComponentHandler handler;
    ParameterChanges changes;
    Frame frame;
};

Module::Module(const std::string& bundle)
{
    // An empty path means the bundle has no module for this system, and the loader is not asked at
    // all. RTLD_NOW makes unresolved symbols fail here instead of at a later call.
    const std::string path = vst3ModuleOf(bundle);
    mLibrary = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mLibrary == nullptr)
        return;
    const auto entry = reinterpret_cast<bool (*)(void*)>(::dlsym(mLibrary, "ModuleEntry"));
    const auto getFactory = reinterpret_cast<GetFactoryProc>(::dlsym(mLibrary, "GetPluginFactory"));
    // The module's entry function has to succeed before its factory is requested.
    if (entry == nullptr || getFactory == nullptr || !entry(mLibrary))
        return;
    mFactory = getFactory();
    // Takes the first class in the audio effect category and keeps the factory. Controller
    // classes, which are listed alongside it, are passed over.
    for (int32 index = 0; mFactory != nullptr && index < mFactory->countClasses(); ++index)
    {
        PClassInfo info{};
        if (mFactory->getClassInfo(index, &info) == kResultOk && std::strcmp(info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy(mAudioClass, info.cid, sizeof(TUID));
            return;
        }
    }
    // A factory without an audio class is given back, leaving mFactory null just as if there had
    // been none.
    if (mFactory != nullptr)
        mFactory->release();
    mFactory = nullptr;
}

// The factory's code lives in the library, so it is released first, then the module's exit
// function runs, and unloading comes last.
Module::~Module()
{
    if (mFactory != nullptr)
        mFactory->release();
    if (mLibrary == nullptr)
        return;
    if (const auto exit = reinterpret_cast<bool (*)()>(::dlsym(mLibrary, "ModuleExit")))
        exit();
    ::dlclose(mLibrary);
}

// Each failure returns early and leaves the remaining pointers unset, which the destructor checks
// one by one. mProcessor is assigned last, so when it is set, processing has started. The silence
// holds both input channels in one buffer: a block of 256 needs 512 samples.
Instance::Instance(Module& module, double sampleRate, int maxBlock)
    : mHost(std::make_unique<HostCallbacks>()),
      mMaxBlock(maxBlock),
      mSilence(size_t(2 * maxBlock), 0.0f),
      mOutput{std::vector<float>(size_t(maxBlock)), std::vector<float>(size_t(maxBlock))}
{
    void* made = nullptr;
    if (!module.valid() || module.factory().createInstance(module.audioClass(), Vst::IComponent_iid, &made) != kResultOk
        || made == nullptr)
        return;
    mComponent = static_cast<Vst::IComponent*>(made);
    if (mComponent->initialize(&mHost->application) != kResultOk)
        return;
    TUID controllerClass{};
    // The component names its controller's class, and the same factory makes it as a second
    // object.
    if (mComponent->getControllerClassId(controllerClass) != kResultOk
        || module.factory().createInstance(controllerClass, Vst::IEditController_iid, &made) != kResultOk
        || made == nullptr)
        return;
    mController = static_cast<Vst::IEditController*>(made);
    if (mController->initialize(&mHost->application) != kResultOk)
        return;
    mController->setComponentHandler(&mHost->handler);

    // The two halves are linked in both directions, and only if both offer a connection point. The
    // results of the queries go unchecked because a null pointer already tells. These references
    // are temporary and released straight after connecting.
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    mComponent->queryInterface(Vst::IConnectionPoint_iid, reinterpret_cast<void**>(&componentPoint));
    mController->queryInterface(Vst::IConnectionPoint_iid, reinterpret_cast<void**>(&controllerPoint));
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->connect(controllerPoint);
        controllerPoint->connect(componentPoint);
    }
    if (componentPoint != nullptr)
        componentPoint->release();
    if (controllerPoint != nullptr)
        controllerPoint->release();

    Vst::IAudioProcessor* processor = nullptr;
    if (mComponent->queryInterface(Vst::IAudioProcessor_iid, reinterpret_cast<void**>(&processor)) != kResultOk
        || processor == nullptr)
        return;
    // The setup must be given while the component is inactive, hence before setActive. The largest
    // block announced here is also the exact size process() sends.
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate};
    if (processor->setupProcessing(setup) != kResultOk)
    {
        processor->release();
        return;
    }
    mComponent->activateBus(Vst::kAudio, Vst::kInput, 0, true);
    mComponent->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
    mComponent->setActive(true);
    processor->setProcessing(true);
    // Keeps the reference obtained from queryInterface; the destructor releases it.
    mProcessor = processor;
}

// The caller's audio thread must have stopped before this runs. The editor closes first, because
// its view came from the controller.
Instance::~Instance()
{
    closeEditor();
    if (mProcessor != nullptr)
    {
        mProcessor->setProcessing(false);
        mComponent->setActive(false);
    }
    // Asked for again, as the constructor kept no reference to them.
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    if (mComponent != nullptr)
        mComponent->queryInterface(Vst::IConnectionPoint_iid, reinterpret_cast<void**>(&componentPoint));
    if (mController != nullptr)
        mController->queryInterface(Vst::IConnectionPoint_iid, reinterpret_cast<void**>(&controllerPoint));
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        controllerPoint->disconnect(componentPoint);
        componentPoint->disconnect(controllerPoint);
    }
    if (componentPoint != nullptr)
        componentPoint->release();
    if (controllerPoint != nullptr)
        controllerPoint->release();
    if (mController != nullptr)
    {
        // Detached before terminating, so the controller no longer points at the handler.
        mController->setComponentHandler(nullptr);
        mController->terminate();
        mController->release();
    }
    if (mProcessor != nullptr)
        mProcessor->release();
    if (mComponent != nullptr)
    {
        mComponent->terminate();
        mComponent->release();
    }
}

// Needs a fully constructed instance, since mProcessor is used unchecked. The bus and pointer
// arrays are locals, valid for this one call.
void Instance::process()
{
    float* inputs[2] = {mSilence.data(), mSilence.data() + mMaxBlock};
    float* outputs[2] = {mOutput[0].data(), mOutput[1].data()};
    Vst::AudioBusBuffers input, output;
    input.numChannels = 2;
    input.channelBuffers32 = inputs;
    output.numChannels = 2;
    output.channelBuffers32 = outputs;
    // Must come before the processor runs, or a change set beforehand would arrive one block late.
    mHost->changes.takePending();
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = mMaxBlock;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    data.inputParameterChanges = &mHost->changes;
    mProcessor->process(data);
}

// Takes effect with the next process() call; without a running audio thread it stays pending. The
// controller is not informed.
void Instance::setParameter(Vst::ParamID id, double normalised) { mHost->changes.set(id, normalised); }

// Returns the first parameter whose title matches after conversion to ASCII, and throws when there
// is none or the controller is missing, so a renamed parameter fails the test at once.
Vst::ParamID Instance::parameterId(const std::string& title) const
{
    for (int32 index = 0; mController != nullptr && index < mController->getParameterCount(); ++index)
    {
        Vst::ParameterInfo info{};
        if (mController->getParameterInfo(index, info) == kResultOk && asciiOf(info.title) == title)
            return info.id;
    }
    throw std::runtime_error("the plug-in has no parameter \"" + title + "\"");
}

int Instance::latencyRestarts() const { return mHost->handler.latencyRestarts(); }

std::thread::id Instance::lastRestartThread() const { return mHost->handler.lastRestartThread(); }

bool Instance::openEditor(unsigned long parentWindow)
{
    if (mController == nullptr || mView != nullptr)
        return false;
    mView = mController->createView(Vst::ViewType::kEditor);
    if (mView == nullptr)
        return false;
    // The frame is set before attaching so the plug-in can obtain the run loop from it while it
    // attaches.
    mView->setFrame(&mHost->frame);
    if (mView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue
        || mView->attached(reinterpret_cast<void*>(parentWindow), kPlatformTypeX11EmbedWindowID) != kResultOk)
    {
        // Undoes the frame and the reference without calling removed(), as the view was not
        // attached. A null mView lets a later call try again.
        mView->setFrame(nullptr);
        mView->release();
        mView = nullptr;
        return false;
    }
    return true;
}

void Instance::closeEditor()
{
    if (mView == nullptr)
        return;
    // Called while the frame is still set, so the plug-in can unregister its descriptors through
    // it. Closing when nothing is open does nothing, which lets the destructor call this
    // unconditionally.
    mView->removed();
    mView->setFrame(nullptr);
    mView->release();
    mView = nullptr;
}

// Handlers run inside this call on the caller's thread; between calls nothing serves the plug-in's
// descriptors.
int Instance::runLoopFor(std::chrono::milliseconds duration) { return mHost->frame.runFor(duration); }
} // namespace vst3test
