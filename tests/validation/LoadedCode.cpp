#include "LoadedCode.h"

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mrvval
{
namespace
{
struct FunctionSymbol
{
    std::string_view name; // inside the table's copy of the names
    std::uint64_t offset;
    std::uint64_t size;
};

// A file mapped into memory for as long as it is read.
class MappedFile
{
public:
    explicit MappedFile(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat status = {};
        if (::fstat(fd, &status) == 0 && status.st_size > 0)
        {
            void* mapped = ::mmap(nullptr, std::size_t(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED)
            {
                bytes = static_cast<const char*>(mapped);
                length = std::size_t(status.st_size);
            }
        }
        ::close(fd);
    }

    ~MappedFile()
    {
        if (bytes != nullptr)
            ::munmap(const_cast<char*>(bytes), length);
    }

    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Whether [offset, offset + size) lies inside the file.
    bool inside(std::uint64_t offset, std::uint64_t size) const { return offset <= length && size <= length - offset; }

    const char* bytes = nullptr;
    std::size_t length = 0;
};

// The defined functions of one ELF file's full symbol table. The file is
// mapped only while it is read; the names are copied out in one piece, so a
// file cut short or rewritten later cannot fault a lookup.
class SymbolTable
{
public:
    explicit SymbolTable(const std::string& path)
    {
        const MappedFile file(path);
        Elf64_Ehdr header;
        if (!file.inside(0, sizeof header))
            return;
        std::memcpy(&header, file.bytes, sizeof header);
        if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
            || header.e_shoff == 0 || header.e_shentsize != sizeof(Elf64_Shdr)
            || !file.inside(header.e_shoff, std::uint64_t(header.e_shnum) * sizeof(Elf64_Shdr)))
            return;
        std::vector<Elf64_Shdr> sections(header.e_shnum);
        std::memcpy(sections.data(), file.bytes + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
        // Offsets into `names` first: the copy may move while it grows.
        struct Found
        {
            std::size_t name, nameLength;
            std::uint64_t offset, size;
        };
        std::vector<Found> found;
        for (const auto& section : sections)
        {
            if (section.sh_type != SHT_SYMTAB || section.sh_link >= sections.size()
                || !file.inside(section.sh_offset, section.sh_size))
                continue;
            const auto& strings = sections[section.sh_link];
            if (!file.inside(strings.sh_offset, strings.sh_size))
                continue;
            const char* stringsAt = file.bytes + strings.sh_offset;
            const std::size_t copiedAt = names.size();
            names.insert(names.end(), stringsAt, stringsAt + strings.sh_size);
            for (std::uint64_t at = section.sh_offset; at + sizeof(Elf64_Sym) <= section.sh_offset + section.sh_size;
                 at += sizeof(Elf64_Sym))
            {
                Elf64_Sym symbol;
                std::memcpy(&symbol, file.bytes + at, sizeof symbol);
                if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF
                    || symbol.st_name >= strings.sh_size)
                    continue;
                found.push_back({copiedAt + symbol.st_name,
                                 strnlen(stringsAt + symbol.st_name, strings.sh_size - symbol.st_name), symbol.st_value,
                                 symbol.st_size});
            }
        }
        symbols.reserve(found.size());
        for (const auto& f : found)
            symbols.push_back({std::string_view(names.data() + f.name, f.nameLength), f.offset, f.size});
    }

    const std::vector<FunctionSymbol>& functions() const { return symbols; }

private:
    std::vector<char> names;
    std::vector<FunctionSymbol> symbols;
};

// Each file's table is read once and shared by every thread that asks; a
// file replaced since (another inode, size or time) is read again.
std::shared_ptr<const SymbolTable> symbolsOf(const std::string& path)
{
    struct Cached
    {
        dev_t device;
        ino_t inode;
        off_t size;
        timespec modified;
        std::shared_ptr<const SymbolTable> table;
    };
    static std::mutex mutex;
    static std::map<std::string, Cached> cache;

    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
        return std::make_shared<const SymbolTable>(path); // unreadable: empty
    const std::lock_guard<std::mutex> lock(mutex);
    auto& cached = cache[path];
    if (cached.table == nullptr || cached.device != status.st_dev || cached.inode != status.st_ino
        || cached.size != status.st_size || cached.modified.tv_sec != status.st_mtim.tv_sec
        || cached.modified.tv_nsec != status.st_mtim.tv_nsec)
        cached = {status.st_dev, status.st_ino, status.st_size, status.st_mtim,
                  std::make_shared<const SymbolTable>(path)};
    return cached.table;
}

// The identifier of a mangled <source-name> (its length, then its text);
// empty when there is none.
std::string_view scopeAfter(std::string_view name)
{
    std::size_t length = 0, digits = 0;
    for (; digits < name.size() && name[digits] >= '0' && name[digits] <= '9'; ++digits)
        length = length * 10 + std::size_t(name[digits] - '0');
    if (digits == 0 || length > name.size() - digits)
        return {};
    return name.substr(digits, length);
}

bool startsWithAny(std::string_view name, std::initializer_list<std::string_view> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return name.starts_with(p); });
}
} // namespace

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

CodeRange executableCode(const std::string& part)
{
    struct Search
    {
        const std::string* part;
        CodeRange code;
    } search{&part, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& s = *static_cast<Search*>(data);
            if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, s.part->c_str()) == nullptr)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0)
                    s.code = {info->dlpi_addr + segment.p_vaddr, info->dlpi_addr + segment.p_vaddr + segment.p_memsz};
            }
            return 1;
        },
        &search);
    return search.code;
}

CodeRange functionCode(const LoadedLibrary& library, const std::string& mangledName)
{
    CodeRange found;
    if (library.path.empty())
        return found;
    const auto table = symbolsOf(library.path);
    for (const auto& function : table->functions())
        if (function.name == mangledName && function.size != 0)
            found = {library.base + function.offset, library.base + function.offset + function.size};
    return found;
}

std::vector<CodeRange> ownFunctions(const std::string& path)
{
    std::vector<CodeRange> own;
    const auto table = symbolsOf(path);
    for (const auto& function : table->functions())
        if (function.size != 0 && !isThirdPartyName(function.name))
            own.push_back({function.offset, function.offset + function.size});
    std::sort(own.begin(), own.end(), [](const CodeRange& a, const CodeRange& b) { return a.start < b.start; });
    // Aliases (a constructor's two names, folded identical code) overlap.
    std::vector<CodeRange> merged;
    for (const auto& range : own)
        if (!merged.empty() && range.start <= merged.back().end)
            merged.back().end = std::max(merged.back().end, range.end);
        else
            merged.push_back(range);
    return merged;
}

bool isThirdPartyName(std::string_view name)
{
    if (!name.starts_with("_Z"))
        return true;
    name.remove_prefix(2);
    // Thunks, Th<offset>_ and Tv<offset>_<offset>_, belong to the function they adjust for.
    if (name.starts_with("Th") || name.starts_with("Tv"))
        for (int offsets = name[1] == 'h' ? 1 : 2; offsets > 0; --offsets)
        {
            const auto end = name.find('_');
            if (end == std::string_view::npos)
                return false;
            name.remove_prefix(end + 1);
        }
    // A lambda or local class belongs to the function it is in.
    if (name.starts_with('Z'))
        name.remove_prefix(1);
    // A nested name, perhaps of a const or ref-qualified member: its outermost scope decides.
    if (name.starts_with('N'))
    {
        name.remove_prefix(1);
        while (!name.empty() && std::string_view("rVKRO").find(name.front()) != std::string_view::npos)
            name.remove_prefix(1);
    }
    // The plug-in's parameter classes live in JUCE's namespace, under the
    // plug-in's own prefixes.
    if (name.starts_with("4juce"))
        return !startsWithAny(scopeAfter(name.substr(5)), {"Kel", "MRV"});
    // St, Sa, Ss and the other standard abbreviations: the only names to open with S.
    return name.starts_with('S') || startsWithAny(name, {"9__gnu_cxx", "10__cxxabiv1", "9Steinberg", "8nlohmann"});
}
} // namespace mrvval
