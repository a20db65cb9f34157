#include "LoadedCode.h"

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <link.h>

namespace mrvval
{
namespace
{
// Calls `visit` with each defined function of an ELF file's full symbol
// table: its name, its offset from the load address and its size.
void forEachFunction(const std::string& path,
                     const std::function<void(std::string_view, std::uint64_t, std::uint64_t)>& visit)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(Elf64_Ehdr))
        return;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.e_shoff == 0 || header.e_shoff + header.e_shnum * sizeof(Elf64_Shdr) > bytes.size())
        return;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), bytes.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
    for (const auto& section : sections)
    {
        if (section.sh_type != SHT_SYMTAB || section.sh_link >= sections.size())
            continue;
        const auto& strings = sections[section.sh_link];
        for (std::uint64_t at = section.sh_offset; at + sizeof(Elf64_Sym) <= section.sh_offset + section.sh_size
                                                   && at + sizeof(Elf64_Sym) <= bytes.size();
             at += sizeof(Elf64_Sym))
        {
            Elf64_Sym symbol;
            std::memcpy(&symbol, bytes.data() + at, sizeof symbol);
            const auto nameAt = strings.sh_offset + symbol.st_name;
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF || nameAt >= bytes.size())
                continue;
            const auto* name = bytes.data() + nameAt;
            visit(std::string_view(name, strnlen(name, bytes.size() - nameAt)), symbol.st_value, symbol.st_size);
        }
    }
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
    forEachFunction(library.path, [&](std::string_view name, std::uint64_t offset, std::uint64_t size) {
        if (name == mangledName && size != 0)
            found = {library.base + offset, library.base + offset + size};
    });
    return found;
}

std::vector<CodeRange> ownFunctions(const std::string& path)
{
    std::vector<CodeRange> own;
    forEachFunction(path, [&](std::string_view name, std::uint64_t offset, std::uint64_t size) {
        if (size != 0 && !isThirdPartyName(name))
            own.push_back({offset, offset + size});
    });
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
