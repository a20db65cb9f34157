#include "HostedBlockScope.h"

#include "LoadedCode.h"
#include "RealtimeSanitizer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <pthread.h>
#include <unwind.h>
#include <vector>

#if defined(MRV_HAS_RTSAN)
// The runtime's switch, for the test's own work inside a scope.
extern "C" void __rtsan_off();
extern "C" void __rtsan_on();
#endif

namespace
{
struct ScopeState
{
    bool active;
    bool walking; // inside the stack walk, whose own calls pass unjudged
    int locks;
    int allocations;
};
constinit thread_local ScopeState state{false, false, 0, 0};

// Mutexes whose lock was exempted: their unlock is too, wherever the
// compiler's tail calls and inlining put its caller.
constexpr int kMaxHeld = 16;
constinit thread_local pthread_mutex_t* held[kMaxHeld]{};
constinit thread_local int numHeld = 0;

bool releaseHeld(pthread_mutex_t* mutex)
{
    for (int i = numHeld; i-- > 0;)
        if (held[i] == mutex)
        {
            held[i] = held[--numHeld];
            return true;
        }
    return false;
}

// The code ranges under which calls are exempt: JUCE's wrapper functions and
// the dynamic loader.
constexpr int kMaxExempt = 8;
std::atomic<std::uintptr_t> exemptStart[kMaxExempt]{}, exemptEnd[kMaxExempt]{};

bool isExemptCode(std::uintptr_t at)
{
    for (int i = 0; i < kMaxExempt; ++i)
        if (at >= exemptStart[i].load(std::memory_order_relaxed) && at < exemptEnd[i].load(std::memory_order_relaxed))
            return true;
    return false;
}

void setExempt(int slot, mrvval::CodeRange code)
{
    exemptStart[slot].store(code.start);
    exemptEnd[slot].store(code.end);
}

// The test program's own code: JUCE's hosting classes standing in for a DAW.
extern "C" char __executable_start[];
extern "C" char etext[];
bool isHostCode(std::uintptr_t at)
{
    return at >= reinterpret_cast<std::uintptr_t>(__executable_start) && at < reinterpret_cast<std::uintptr_t>(etext);
}

// The plug-in's own functions in each plug-in library seen so far, as offsets
// from its load address. A table is read once per library, published whole
// and never freed, since blocks on other threads may be searching it; only
// the load address changes when the library is loaded anew.
struct PluginLibrary
{
    std::string path; // written before `own` is published
    std::atomic<std::uintptr_t> base{0};
    std::atomic<const std::vector<mrvval::CodeRange>*> own{nullptr};
};
constexpr int kMaxPluginLibraries = 4;
PluginLibrary pluginLibraries[kMaxPluginLibraries];
std::mutex pluginLibrariesMutex;

bool watchOwnCode(const mrvval::LoadedLibrary& library)
{
    const std::lock_guard<std::mutex> lock(pluginLibrariesMutex);
    for (auto& entry : pluginLibraries)
    {
        if (entry.own.load() == nullptr)
        {
            entry.path = library.path;
            entry.base.store(library.base);
            entry.own.store(new std::vector<mrvval::CodeRange>(mrvval::ownFunctions(library.path)));
        }
        if (entry.path == library.path)
        {
            entry.base.store(library.base);
            return !entry.own.load()->empty();
        }
    }
    return false;
}

bool isOwnCode(std::uintptr_t at)
{
    for (const auto& entry : pluginLibraries)
    {
        const auto* own = entry.own.load(std::memory_order_acquire);
        if (own == nullptr)
            return false;
        const auto offset = at - entry.base.load(std::memory_order_relaxed);
        // The last function starting at or before the offset.
        const auto after = std::upper_bound(own->begin(), own->end(), offset,
                                            [](std::uintptr_t o, const mrvval::CodeRange& r) { return o < r.start; });
        if (after != own->begin() && offset < std::prev(after)->end)
            return true;
    }
    return false;
}

// Who answers for a call made inside the scope.
enum class Caller
{
    plugin,  // checked by the sanitizer
    host,    // the test program: exempt
    wrapper, // JUCE's format wrapper or the loader: exempt and counted
};

// The first frame that says whose call it is decides: an exempt wrapper
// function or the host, or the plug-in's own code. Frames of neither (the
// rest of JUCE, the standard library, libc) are passed on the way up.
const Caller* judge(std::uintptr_t at)
{
    static constexpr Caller plugin = Caller::plugin, host = Caller::host, wrapper = Caller::wrapper;
    if (isExemptCode(at))
        return &wrapper;
    if (isHostCode(at))
        return &host;
    if (isOwnCode(at))
        return &plugin;
    return nullptr;
}

struct Walk
{
    std::uintptr_t caller; // the intercepted call's return address: frames inside the check are skipped
    bool reachedCaller = false;
    int frames = 0;
    const Caller* verdict = nullptr;
};

_Unwind_Reason_Code visitFrame(_Unwind_Context* context, void* data)
{
    constexpr int kMaxFrames = 128;
    auto& walk = *static_cast<Walk*>(data);
    int beforeInstruction = 0;
    const std::uintptr_t ip = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (!walk.reachedCaller && ip != walk.caller)
        return _URC_NO_REASON;
    walk.reachedCaller = true;
    // A return address may be the first byte of the next function; the call is the byte before.
    walk.verdict = judge(beforeInstruction != 0 ? ip : ip - 1);
    return walk.verdict == nullptr && ++walk.frames < kMaxFrames ? _URC_NO_REASON : _URC_END_OF_STACK;
}

// Walks the stack above an intercepted call, from its immediate caller up to
// the first frame that decides. A chain that decides nothing is the
// plug-in's; a stack the unwinder cannot follow is judged by the immediate
// caller alone.
[[maybe_unused]] Caller callerOf(const void* returnAddress)
{
    Walk walk{reinterpret_cast<std::uintptr_t>(returnAddress)};
    state.walking = true;
#if defined(MRV_HAS_RTSAN)
    __rtsan_off();
#endif
    _Unwind_Backtrace(visitFrame, &walk);
#if defined(MRV_HAS_RTSAN)
    __rtsan_on();
#endif
    state.walking = false;
    if (!walk.reachedCaller)
        walk.verdict = judge(walk.caller - 1);
    return walk.verdict != nullptr ? *walk.verdict : Caller::plugin;
}
} // namespace

bool mrvval::exemptCallsFromLibrary(int slot, const std::string& libraryPath)
{
    const auto code = executableCode(libraryPath);
    if (slot < 0 || slot >= kMaxExempt || code.end == 0)
        return false;
    setExempt(slot, code);
    return true;
}

bool mrvval::exemptCallsUnder(int slot, const std::string& libraryPath, const std::string& function)
{
    const auto library = findLoaded(libraryPath);
    const auto code = functionCode(library, function);
    if (slot < 0 || slot >= kMaxExempt || code.end == 0 || !watchOwnCode(library))
        return false;
    setExempt(slot, code);
    return true;
}

#if defined(MRV_HAS_RTSAN)
// The runtime's own interceptors: pthread_mutex_lock and the rest are weak
// aliases of the interceptors in the runtime, so the definitions below take
// their place and hand every other call on.
extern "C" int ___interceptor_pthread_mutex_lock(pthread_mutex_t* mutex);
extern "C" int ___interceptor_pthread_mutex_unlock(pthread_mutex_t* mutex);
extern "C" void* ___interceptor_malloc(size_t size);
extern "C" void* ___interceptor_calloc(size_t count, size_t size);
extern "C" void ___interceptor_free(void* pointer);

namespace
{
// Whether a call from `returnAddress` inside an active scope is exempt;
// counts it when the wrapper made it.
bool exempt(const void* returnAddress, int ScopeState::*counter)
{
    if (!state.active || state.walking)
        return false;
    switch (callerOf(returnAddress))
    {
    case Caller::wrapper:
        ++(state.*counter);
        return true;
    case Caller::host:
        return true;
    case Caller::plugin:
        break;
    }
    return false;
}

// Runs an intercepted call with the sanitizer off.
template <typename Call>
auto unchecked(Call call)
{
    __rtsan_off();
    const auto result = call();
    __rtsan_on();
    return result;
}
} // namespace

extern "C" __attribute__((visibility("default"))) int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (numHeld < kMaxHeld && exempt(__builtin_return_address(0), &ScopeState::locks))
    {
        held[numHeld++] = mutex;
        return unchecked([&] { return ___interceptor_pthread_mutex_lock(mutex); });
    }
    return ___interceptor_pthread_mutex_lock(mutex);
}

extern "C" __attribute__((visibility("default"))) int pthread_mutex_unlock(pthread_mutex_t* mutex)
{
    if (state.active && !state.walking && releaseHeld(mutex))
        return unchecked([&] { return ___interceptor_pthread_mutex_unlock(mutex); });
    return ___interceptor_pthread_mutex_unlock(mutex);
}

extern "C" __attribute__((visibility("default"))) void* malloc(size_t size)
{
    if (exempt(__builtin_return_address(0), &ScopeState::allocations))
        return unchecked([&] { return ___interceptor_malloc(size); });
    return ___interceptor_malloc(size);
}

extern "C" __attribute__((visibility("default"))) void* calloc(size_t count, size_t size)
{
    if (exempt(__builtin_return_address(0), &ScopeState::allocations))
        return unchecked([&] { return ___interceptor_calloc(count, size); });
    return ___interceptor_calloc(count, size);
}

// The caller is read in each function's own frame, so the helper takes it.
static void freeFor(const void* caller, void* pointer) noexcept
{
    if (exempt(caller, &ScopeState::allocations))
        unchecked([&] {
            ___interceptor_free(pointer);
            return 0;
        });
    else
        ___interceptor_free(pointer);
}

extern "C" __attribute__((visibility("default"))) void free(void* pointer)
{
    freeFor(__builtin_return_address(0), pointer);
}

// The plug-in's wrappers allocate through operator new as well; replacing it
// here lets the check see who called it.
void* operator new(size_t size)
{
    if (size == 0)
        size = 1;
    void* result = exempt(__builtin_return_address(0), &ScopeState::allocations)
                       ? unchecked([&] { return ___interceptor_malloc(size); })
                       : ___interceptor_malloc(size);
    if (result == nullptr)
        throw std::bad_alloc();
    return result;
}

void operator delete(void* pointer) noexcept { freeFor(__builtin_return_address(0), pointer); }

void operator delete(void* pointer, size_t) noexcept { freeFor(__builtin_return_address(0), pointer); }

namespace mrvval
{
HostedBlockScope::HostedBlockScope()
{
    state.active = true;
    state.locks = 0;
    state.allocations = 0;
    numHeld = 0;
    __rtsan_realtime_enter();
}

HostedBlockScope::~HostedBlockScope()
{
    __rtsan_realtime_exit();
    state.active = false;
}
} // namespace mrvval
#else
namespace mrvval
{
HostedBlockScope::HostedBlockScope()
{
    state.active = true;
    state.locks = 0;
    state.allocations = 0;
}
HostedBlockScope::~HostedBlockScope() { state.active = false; }
} // namespace mrvval
#endif

int mrvval::HostedBlockScope::exemptedLocks() const { return state.locks; }
int mrvval::HostedBlockScope::exemptedAllocations() const { return state.allocations; }
