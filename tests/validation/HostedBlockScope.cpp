#include "HostedBlockScope.h"

#include "RealtimeSanitizer.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <link.h>
#include <new>
#include <cstdlib>
#include <pthread.h>
#include <vector>

namespace
{
struct ScopeState
{
    bool active;
    int locks;
    int allocations;
};
constinit thread_local ScopeState state{false, 0, 0};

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

// The code ranges whose own calls are exempt.
constexpr int kMaxExempt = 8;
std::atomic<std::uintptr_t> exemptStart[kMaxExempt]{}, exemptEnd[kMaxExempt]{};

[[maybe_unused]] bool isExemptCaller(const void* returnAddress)
{
    const auto at = reinterpret_cast<std::uintptr_t>(returnAddress);
    for (int i = 0; i < kMaxExempt; ++i)
        if (at >= exemptStart[i].load(std::memory_order_relaxed) && at < exemptEnd[i].load(std::memory_order_relaxed))
            return true;
    return false;
}

// The test program's own code: JUCE's hosting classes standing in for a DAW.
extern "C" char __executable_start[];
extern "C" char etext[];
[[maybe_unused]] bool isHostCode(const void* returnAddress)
{
    return returnAddress >= static_cast<const void*>(__executable_start)
           && returnAddress < static_cast<const void*>(etext);
}

// Where a library containing `part` in its path is loaded, and its file.
struct LoadedLibrary
{
    std::uintptr_t base = 0;
    std::string path;
};

LoadedLibrary findLoaded(const std::string& part)
{
    LoadedLibrary found;
    struct Search
    {
        const std::string* part;
        LoadedLibrary* found;
    } search{&part, &found};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& s = *static_cast<Search*>(data);
            if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, s.part->c_str()) == nullptr)
                return 0;
            s.found->base = info->dlpi_addr;
            s.found->path = info->dlpi_name;
            return 1;
        },
        &search);
    return found;
}

// The offset and size of a symbol in an ELF file's full symbol table.
bool findSymbol(const std::string& path, const std::string& name, std::uint64_t& offset, std::uint64_t& size)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(Elf64_Ehdr))
        return false;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.e_shoff == 0 || header.e_shoff + header.e_shnum * sizeof(Elf64_Shdr) > bytes.size())
        return false;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), bytes.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
    for (const auto& section : sections)
    {
        if (section.sh_type != SHT_SYMTAB || section.sh_link >= sections.size())
            continue;
        const auto& strings = sections[section.sh_link];
        for (std::uint64_t at = section.sh_offset; at + sizeof(Elf64_Sym) <= section.sh_offset + section.sh_size;
             at += sizeof(Elf64_Sym))
        {
            Elf64_Sym symbol;
            std::memcpy(&symbol, bytes.data() + at, sizeof symbol);
            const auto nameAt = strings.sh_offset + symbol.st_name;
            if (nameAt < bytes.size() && name == bytes.data() + nameAt)
            {
                offset = symbol.st_value;
                size = symbol.st_size;
                return true;
            }
        }
    }
    return false;
}
} // namespace

bool mrvval::exemptCallsFromLibrary(int slot, const std::string& libraryPath)
{
    struct Search
    {
        const std::string* part;
        std::uintptr_t start = 0, end = 0;
    } search{&libraryPath};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& s = *static_cast<Search*>(data);
            if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, s.part->c_str()) == nullptr)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0)
                {
                    s.start = info->dlpi_addr + segment.p_vaddr;
                    s.end = s.start + segment.p_memsz;
                }
            }
            return 1;
        },
        &search);
    if (slot < 0 || slot >= kMaxExempt || search.end == 0)
        return false;
    exemptStart[slot].store(search.start);
    exemptEnd[slot].store(search.end);
    return true;
}

bool mrvval::exemptCallsMadeBy(int slot, const std::string& libraryPath, const std::string& function)
{
    const auto library = findLoaded(libraryPath);
    std::uint64_t offset = 0, size = 0;
    if (slot < 0 || slot >= kMaxExempt || library.path.empty() || !findSymbol(library.path, function, offset, size)
        || size == 0)
        return false;
    exemptStart[slot].store(library.base + offset);
    exemptEnd[slot].store(library.base + offset + size);
    return true;
}


#if defined(MRV_HAS_RTSAN)
// The runtime's own interceptors and its switch; pthread_mutex_lock and
// pthread_mutex_unlock are weak aliases of the interceptors in the runtime,
// so the definitions below take their place and hand every other call on.
extern "C" int ___interceptor_pthread_mutex_lock(pthread_mutex_t* mutex);
extern "C" int ___interceptor_pthread_mutex_unlock(pthread_mutex_t* mutex);
extern "C" void __rtsan_off();
extern "C" void __rtsan_on();

// Runs an intercepted call with the sanitizer off when the scope is active
// and the caller exempt; counter: what to count for a wrapper's own call.
#define MRV_EXEMPTED(counter, call)                                                                                    \
    if (state.active)                                                                                                  \
    {                                                                                                                  \
        const void* caller = __builtin_return_address(0);                                                              \
        const bool wrapper = isExemptCaller(caller);                                                                   \
        if (wrapper || isHostCode(caller))                                                                             \
        {                                                                                                              \
            if (wrapper)                                                                                               \
                ++state.counter;                                                                                       \
            __rtsan_off();                                                                                             \
            auto result = call;                                                                                        \
            __rtsan_on();                                                                                              \
            return result;                                                                                             \
        }                                                                                                              \
    }                                                                                                                  \
    return call;

extern "C" __attribute__((visibility("default"))) int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (state.active && numHeld < kMaxHeld)
    {
        const void* caller = __builtin_return_address(0);
        const bool wrapper = isExemptCaller(caller);
        if (wrapper || isHostCode(caller))
        {
            state.locks += wrapper ? 1 : 0;
            held[numHeld++] = mutex;
            __rtsan_off();
            const int result = ___interceptor_pthread_mutex_lock(mutex);
            __rtsan_on();
            return result;
        }
    }
    return ___interceptor_pthread_mutex_lock(mutex);
}

extern "C" __attribute__((visibility("default"))) int pthread_mutex_unlock(pthread_mutex_t* mutex)
{
    if (state.active && releaseHeld(mutex))
    {
        __rtsan_off();
        const int result = ___interceptor_pthread_mutex_unlock(mutex);
        __rtsan_on();
        return result;
    }
    return ___interceptor_pthread_mutex_unlock(mutex);
}

extern "C" void* ___interceptor_malloc(size_t size);
extern "C" void* ___interceptor_calloc(size_t count, size_t size);
extern "C" void ___interceptor_free(void* pointer);

extern "C" __attribute__((visibility("default"))) void* malloc(size_t size)
{
    MRV_EXEMPTED(allocations, ___interceptor_malloc(size))
}

extern "C" __attribute__((visibility("default"))) void* calloc(size_t count, size_t size)
{
    MRV_EXEMPTED(allocations, ___interceptor_calloc(count, size))
}

extern "C" __attribute__((visibility("default"))) void free(void* pointer)
{
    if (state.active && isExemptCaller(__builtin_return_address(0)))
    {
        ++state.allocations;
        __rtsan_off();
        ___interceptor_free(pointer);
        __rtsan_on();
        return;
    }
    ___interceptor_free(pointer);
}
#undef MRV_EXEMPTED

// The plug-in's wrappers allocate through operator new as well; replacing it
// here lets the check see who called it. Everything else goes straight to the
// runtime's interceptors, so it is checked as before.
void* operator new(size_t size)
{
    if (size == 0)
        size = 1;
    void* result = nullptr;
    const void* caller = __builtin_return_address(0);
    const bool wrapper = state.active && isExemptCaller(caller);
    if (wrapper || (state.active && isHostCode(caller)))
    {
        state.allocations += wrapper ? 1 : 0;
        __rtsan_off();
        result = ___interceptor_malloc(size);
        __rtsan_on();
    }
    else
        result = ___interceptor_malloc(size);
    if (result == nullptr)
        throw std::bad_alloc();
    return result;
}

// The caller is read in each operator's own frame, so the helper takes it.
static void freeFor(const void* caller, void* pointer) noexcept
{
    const bool wrapper = state.active && isExemptCaller(caller);
    if (wrapper || (state.active && isHostCode(caller)))
    {
        state.allocations += wrapper ? 1 : 0;
        __rtsan_off();
        ___interceptor_free(pointer);
        __rtsan_on();
        return;
    }
    ___interceptor_free(pointer);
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
