// mrv-vst3-probe: a bare VST3 host, as a host written in C or built without
// exceptions is: it loads a bundle's module, asks its factory for the audio
// component and releases it again. Anything thrown out of the module ends the
// probe (std::terminate, status 134), as it would end such a host.
//
//   mrv-vst3-probe <bundle>
//       prints "created" and exits 0 when the factory made the component,
//       prints "refused" and exits 1 when it declined; 2 when the module
//       cannot be loaded at all
#include "Vst3ModulePath.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
using namespace Steinberg;

// Vst::IComponent's interface identifier.
const TUID componentIid = INLINE_UID(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

// The component of the factory's first audio module class, made and released
// again; true when it was made. noexcept: a host without exceptions.
bool makeComponent(IPluginFactory& factory) noexcept
{
    for (int32 index = 0; index < factory.countClasses(); ++index)
    {
        PClassInfo info{};
        if (factory.getClassInfo(index, &info) != kResultOk || std::strcmp(info.category, kVstAudioEffectClass) != 0)
            continue;
        void* component = nullptr;
        if (factory.createInstance(info.cid, componentIid, &component) != kResultOk || component == nullptr)
            return false;
        static_cast<FUnknown*>(component)->release();
        return true;
    }
    return false;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <VST3 bundle>\n", argv[0]);
        return 2;
    }
    const std::string path = vst3ModuleOf(argv[1]);
    void* module = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::fprintf(stderr, "mrv-vst3-probe: cannot load the module of %s\n", argv[1]);
        return 2;
    }
    using Entry = bool (*)(void*);
    using Exit = bool (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(module, "ModuleEntry"));
    const auto exit = reinterpret_cast<Exit>(::dlsym(module, "ModuleExit"));
    const auto getFactory = reinterpret_cast<GetFactoryProc>(::dlsym(module, "GetPluginFactory"));
    if (entry == nullptr || exit == nullptr || getFactory == nullptr || !entry(module))
    {
        std::fprintf(stderr, "mrv-vst3-probe: %s is not a usable VST3 module\n", path.c_str());
        return 2;
    }
    IPluginFactory* factory = getFactory();
    const bool made = factory != nullptr && makeComponent(*factory);
    if (factory != nullptr)
        factory->release();
    exit();
    std::printf("%s\n", made ? "created" : "refused");
    return made ? 0 : 1;
}
