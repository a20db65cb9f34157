// The VST3 module's factory, the one object a host asks for (GetPluginFactory):
// ours, around the framework's, which the build renames. The framework's
// factory makes an instance by calling the plug-in's creation function, which
// can refuse only by throwing, and its wrapper lets that exception run into
// the host's call, which ends the host. This factory makes no instance on a
// processor the plug-in cannot run on, saying why on the standard error, and
// turns anything thrown while making one into a failed call.
//
// Threads: the host's, as the framework's factory allows. The factory lives
// from the first GetPluginFactory until the host releases its last reference;
// it holds one reference to the framework's.
#include "DroppedErrors.h"
#include "ProcessorRequirement.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <atomic>
#include <cstdio>

extern "C" Steinberg::IPluginFactory* PLUGIN_API juceGetPluginFactory();

namespace
{
using namespace Steinberg;

class GuardedFactory final : public IPluginFactory3
{
public:
    explicit GuardedFactory(IPluginFactory3* framework) : framework(framework) {}

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        for (const auto& offered : {FUnknown::iid, IPluginFactory::iid, IPluginFactory2::iid, IPluginFactory3::iid})
            if (FUnknownPrivate::iidEqual(iid, offered))
            {
                addRef();
                *obj = static_cast<IPluginFactory3*>(this);
                return kResultOk;
            }
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return ++references; }

    uint32 PLUGIN_API release() override;

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override { return framework->getFactoryInfo(info); }
    int32 PLUGIN_API countClasses() override { return framework->countClasses(); }
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override
    {
        return framework->getClassInfo(index, info);
    }
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override
    {
        return framework->getClassInfo2(index, info);
    }
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override
    {
        return framework->getClassInfoUnicode(index, info);
    }
    tresult PLUGIN_API setHostContext(FUnknown* context) override { return framework->setHostContext(context); }

    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override
    {
        if (obj != nullptr)
            *obj = nullptr;
        if (!processorRunsPlugin())
        {
            std::fprintf(stderr, "%s\n", unsupportedProcessorMessage().c_str());
            return kResultFalse;
        }
        try
        {
            return framework->createInstance(cid, iid, obj);
        }
        catch (...)
        {
            DroppedErrors::recordCurrentException("VST3 instantiation");
            return kResultFalse;
        }
    }

private:
    ~GuardedFactory() { framework->release(); }

    IPluginFactory3* const framework;
    std::atomic<uint32> references{1};
};

GuardedFactory* factory = nullptr;

uint32 PLUGIN_API GuardedFactory::release()
{
    const uint32 left = --references;
    if (left == 0)
    {
        if (factory == this)
            factory = nullptr;
        delete this;
    }
    return left;
}
} // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    if (factory != nullptr)
    {
        factory->addRef();
        return factory;
    }
    IPluginFactory* framework = juceGetPluginFactory();
    if (framework == nullptr)
        return nullptr;
    void* framework3 = nullptr;
    const bool third = framework->queryInterface(IPluginFactory3::iid, &framework3) == kResultOk;
    framework->release();
    if (!third)
        return nullptr;
    factory = new GuardedFactory(static_cast<IPluginFactory3*>(framework3));
    return factory;
}
