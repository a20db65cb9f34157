#pragma once
// The platform preferences on Linux: one JSON file per domain under
// $XDG_CONFIG_HOME/Mervane/ (default ~/.config/Mervane/), each value stored
// with its type. Writes are buffered in memory, visible to reads at once, and
// reach the disk when the domain is synchronised: the file is written to a
// temporary file beside it and renamed into place, so a crash never leaves a
// half-written file. Domain names must be plain file names.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class PreferenceStore
{
public:
    enum class Type
    {
        string,
        integer,
    };

    // A stored value: its type and its JSON value.
    struct Value
    {
        Type type;
        nlohmann::json data;
    };

    explicit PreferenceStore(std::filesystem::path folder);

    // The store every preference in the process goes through, on defaultFolder().
    static PreferenceStore& shared();
    // $XDG_CONFIG_HOME/Mervane, or ~/.config/Mervane when that is unset or not absolute.
    static std::filesystem::path defaultFolder();
    static bool isValidDomain(const std::string& domain);

    const std::filesystem::path& folder() const { return mFolder; }

    // The value under key, from the pending writes or the domain file; nothing
    // for an unknown key, an invalid domain name or an unreadable file.
    std::optional<Value> read(const std::string& domain, const std::string& key);
    // Buffered until synchronize; ignored for an invalid domain name.
    void write(const std::string& domain, const std::string& key, Value value);
    // Merges the pending writes into the domain file on disk and re-reads it.
    // False when the domain name is invalid or the file could not be written
    // (the writes then stay pending).
    bool synchronize(const std::string& domain);

private:
    struct Domain
    {
        bool loaded = false;
        nlohmann::json values = nlohmann::json::object();
        std::map<std::string, nlohmann::json> pending;
    };

    std::filesystem::path fileOf(const std::string& domain) const;
    nlohmann::json loadFile(const std::string& domain, bool& unreadable) const;
    bool writeFile(const std::string& domain, const nlohmann::json& values) const;

    std::filesystem::path mFolder;
    std::mutex mMutex;
    std::map<std::string, Domain> mDomains;
};
