#pragma once
// The platform preferences on Linux: one JSON file per domain under
// $XDG_CONFIG_HOME/Mervane/ (default ~/.config/Mervane/), each value stored
// with its type. Writes are buffered in memory, visible to reads at once, and
// reach the disk when the domain is synchronised: under the file's lock
// (ExclusiveFileLock.h), the pending values are merged into the file as it is
// then, written to a temporary file beside it and renamed into place, so a
// crash never leaves a half-written file, another process's values are never
// dropped, and a later write removes what a killed writer left. A domain file
// that is a symbolic link is written where the link leads (WriteTarget.h); a
// file keeps its mode, and one its owner made read-only is never changed
// (ReplaceFile.h): its writes stay pending, and unwrittenFiles tells why.
// Domain names must be plain file names.
//
// A domain file is read only up to maxFileBytes. A file that is larger, not
// readable, not JSON or not a JSON object, or an entry that is not a typed
// value, counts as damaged: its values read as missing, and before a write
// replaces it the damaged file is kept beside it as "<file>.broken" (one
// copy; a later damage replaces it). damagedFiles tells the diagnostics.

#include <WriteFailure.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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

    // fileLimit: the largest domain file read; tests and the fuzzer lower it.
    explicit PreferenceStore(std::filesystem::path folder, size_t fileLimit = maxFileBytes);

    // The store every preference in the process goes through, on defaultFolder().
    static PreferenceStore& shared();
    // $XDG_CONFIG_HOME/Mervane, or ~/.config/Mervane when that is unset or not absolute.
    static std::filesystem::path defaultFolder();
    static bool isValidDomain(const std::string& domain);

    // A domain file is never read beyond this: a dozen values take a few hundred bytes.
    static constexpr size_t maxFileBytes = size_t(1) << 20;
    // How long synchronize waits for another process writing the domain file;
    // its writes then stay pending. A writer holds it for a few milliseconds.
    static constexpr std::chrono::milliseconds writerWait{500};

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


    // A domain file found damaged, and where its damaged content was kept.
    struct Damage
    {
        std::filesystem::path file;
        std::string reason;            // "not valid JSON", "larger than 1 MB", ...; empty when found by an earlier run
        std::filesystem::path keptAs;  // empty until a write replaced the file (or when keeping it failed)
    };

    // For each of domains whose file this store found damaged, or beside whose
    // file a kept copy lies from an earlier run: what and where, in the order given.
    std::vector<Damage> damagedFiles(const std::vector<std::string>& domains);

    // The name of the copy a damaged domain file is kept as.
    static std::filesystem::path keptCopyOf(const std::filesystem::path& file);

    // A domain file the latest synchronisation could not write, and why: its
    // writes stay pending in memory until one can.
    struct Unwritten
    {
        std::filesystem::path file;
        mrvfiles::WriteFailure failure;
    };

    // For each of domains whose latest synchronisation failed for a reason
    // other than another writer's lock: what and why, in the order given.
    std::vector<Unwritten> unwrittenFiles(const std::vector<std::string>& domains);

private:
    struct Domain
    {
        bool loaded = false;
        nlohmann::json values = nlohmann::json::object();
        std::map<std::string, nlohmann::json> pending;
        std::optional<Damage> damage; // the latest this store found
        // Why the latest synchronisation wrote nothing, if it did not.
        std::optional<mrvfiles::WriteFailure> unwritten;
    };

    std::filesystem::path fileOf(const std::string& domain) const;
    // The domain's values on disk; problem says why the file could not be read (empty when it was, or is missing).
    nlohmann::json loadFile(const std::string& domain, std::string& problem) const;
    // Replaces target, the domain file's write target; nothing when done, else why not.
    std::optional<mrvfiles::WriteFailure> writeFile(const std::filesystem::path& target,
                                                    const nlohmann::json& values) const;
    // Keeps target aside before a write replaces damaged content; records it in d.
    void keepDamaged(const std::string& domain, const std::filesystem::path& target, Domain& d,
                     const std::string& reason, bool wholeFile);

    std::filesystem::path mFolder;
    size_t mFileLimit;
    std::mutex mMutex;
    std::map<std::string, Domain> mDomains;
};
