#include "PreferenceStore.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
const char* typeName(PreferenceStore::Type type) { return type == PreferenceStore::Type::string ? "string" : "int"; }

// A stored entry is {"type": "string" | "int", "value": ...}.
std::optional<PreferenceStore::Value> decode(const nlohmann::json& entry)
{
    if (!entry.is_object() || !entry.contains("type") || !entry.contains("value") || !entry["type"].is_string())
        return std::nullopt;
    const std::string& type = entry["type"].get_ref<const std::string&>();
    const nlohmann::json& value = entry["value"];
    if (type == "string" && value.is_string())
        return PreferenceStore::Value{PreferenceStore::Type::string, value};
    if (type == "int" && value.is_number())
        return PreferenceStore::Value{PreferenceStore::Type::integer, value};
    return std::nullopt;
}

bool writeAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0)
            return false;
        written += size_t(n);
    }
    return true;
}
} // namespace

PreferenceStore::PreferenceStore(fs::path folder) : mFolder(std::move(folder)) {}

PreferenceStore& PreferenceStore::shared()
{
    static PreferenceStore store(defaultFolder());
    return store;
}

fs::path PreferenceStore::defaultFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return fs::path(config) / "Mervane";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
    {
        const passwd* user = ::getpwuid(::getuid()); // no HOME: the account's home folder
        home = user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
    }
    return fs::path(home) / ".config" / "Mervane";
}

bool PreferenceStore::isValidDomain(const std::string& domain)
{
    if (domain.empty() || domain.size() > 200 || domain == "." || domain == "..")
        return false;
    for (const char c : domain)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

fs::path PreferenceStore::fileOf(const std::string& domain) const { return mFolder / (domain + ".json"); }

nlohmann::json PreferenceStore::loadFile(const std::string& domain, bool& unreadable) const
{
    unreadable = false;
    std::ifstream in(fileOf(domain), std::ios::binary);
    if (!in)
        return nlohmann::json::object();
    nlohmann::json values = nlohmann::json::parse(in, nullptr, false);
    if (values.is_discarded() || !values.is_object())
    {
        unreadable = true;
        return nlohmann::json::object();
    }
    return values;
}

bool PreferenceStore::writeFile(const std::string& domain, const nlohmann::json& values) const
{
    std::error_code error;
    fs::create_directories(mFolder, error);
    if (error)
        return false;

    const std::string text = values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string temporary = (mFolder / (domain + ".json.XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), fileOf(domain).c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<PreferenceStore::Value> PreferenceStore::read(const std::string& domain, const std::string& key)
{
    if (!isValidDomain(domain))
        return std::nullopt;
    std::lock_guard lock(mMutex);
    Domain& d = mDomains[domain];
    const auto pending = d.pending.find(key);
    if (pending != d.pending.end())
        return decode(pending->second);
    if (!d.loaded)
    {
        bool unreadable = false;
        d.values = loadFile(domain, unreadable);
        d.loaded = true;
    }
    const auto it = d.values.find(key);
    return it == d.values.end() ? std::nullopt : decode(*it);
}

void PreferenceStore::write(const std::string& domain, const std::string& key, Value value)
{
    if (!isValidDomain(domain))
        return;
    std::lock_guard lock(mMutex);
    mDomains[domain].pending[key] = nlohmann::json{{"type", typeName(value.type)}, {"value", std::move(value.data)}};
}

bool PreferenceStore::synchronize(const std::string& domain)
{
    if (!isValidDomain(domain))
        return false;
    std::lock_guard lock(mMutex);
    Domain& d = mDomains[domain];

    // Another process may have written the file since we read it: merge into what is on disk now.
    bool unreadable = false;
    nlohmann::json values = loadFile(domain, unreadable);
    if (!d.pending.empty())
    {
        for (auto& [key, entry] : d.pending)
            values[key] = entry;
        if (unreadable) // keep a damaged file for the user rather than overwrite it silently
        {
            std::error_code error;
            fs::copy_file(fileOf(domain), fs::path(fileOf(domain).string() + ".bad"),
                          fs::copy_options::overwrite_existing, error);
        }
        if (!writeFile(domain, values))
            return false;
        d.pending.clear();
    }
    d.values = std::move(values);
    d.loaded = true;
    return true;
}
