// Fuzzes the preference store on an arbitrary domain file, under a small
// size limit so that the fuzzer's inputs cross it: reading must never crash,
// and a write must always reach the disk. Afterwards the domain file is a
// JSON object holding the written value; a file that was damaged (beyond the
// limit, not JSON, not an object) is kept byte for byte as "<file>.broken"
// and reported, one that read keeps every entry it had but the written one
// (and is kept aside first when that entry was no typed value); nothing else
// is left in the folder.

#include "FuzzSupport.h"

#include <PreferenceStore.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{
constexpr size_t smallLimit = 2048;

std::string contentOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isTypedValue(const json& entry)
{
    if (!entry.is_object() || !entry.contains("type") || !entry.contains("value") || !entry["type"].is_string())
        return false;
    const auto& type = entry["type"].get_ref<const std::string&>();
    return (type == "string" && entry["value"].is_string()) || (type == "int" && entry["value"].is_number());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFolder temp;
    const fs::path folder = temp.root.getFullPathName().toStdString();
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
    const fs::path file = folder / "com.mervane.json";
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary);
        out << input;
    }

    json before = json::parse(input, nullptr, false);
    const bool damaged = size > smallLimit || before.is_discarded() || !before.is_object();
    const bool damagedEntry = !damaged && before.contains("k") && !isTypedValue(before["k"]);

    PreferenceStore store(folder, smallLimit);
    for (const char* key : {"k", "s", "o"})
        if (const auto value = store.read("com.mervane", key))
            FUZZ_CHECK(!damaged && value->type == (value->data.is_string() ? PreferenceStore::Type::string
                                                                            : PreferenceStore::Type::integer));
    store.write("com.mervane", "k", {PreferenceStore::Type::integer, 7});
    FUZZ_CHECK(store.synchronize("com.mervane"));

    const json after = json::parse(contentOf(file), nullptr, false);
    FUZZ_CHECK(after.is_object() && after["k"] == json::parse(R"({"type": "int", "value": 7})"));
    const fs::path kept = PreferenceStore::keptCopyOf(file);
    const auto report = store.damagedFiles({"com.mervane"});
    if (damaged || damagedEntry)
    {
        FUZZ_CHECK(contentOf(kept) == input);
        FUZZ_CHECK(report.size() == 1 && report[0].keptAs == kept && !report[0].reason.empty());
    }
    else
    {
        FUZZ_CHECK(!fs::exists(kept) && report.empty());
        for (const auto& [key, value] : before.items())
            FUZZ_CHECK(key == "k" || after[key] == value);
    }
    if (damaged)
        FUZZ_CHECK(after.size() == 1);
    // The file, the kept copy of a damaged one and the writers' lock file: no temporary file.
    FUZZ_CHECK(fs::exists(folder / ".com.mervane.json.lock"));
    FUZZ_CHECK(std::distance(fs::directory_iterator(folder), fs::directory_iterator())
               == (damaged || damagedEntry ? 3 : 2));
    return 0;
}
