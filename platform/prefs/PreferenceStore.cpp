/*
 * Keeps typed preference values per domain, in memory and in a JSON file. Writes only fill the
 * domain's pending map; reads look there first, then in the values loaded from the file.
 * Synchronising resolves and locks the write target, reloads the file, sets damaged content aside,
 * lays the pending entries over the rest and replaces the file. Pending entries are cleared only
 * once that has succeeded, so a failed attempt can be repeated. One mutex guards the domain map
 * and is held during file work as well, so a slow synchronisation holds up other domains too.
 */
#include "PreferenceStore.h"

#include <BoundedRead.h>
#include <ExclusiveFileLock.h>
#include <ReplaceFile.h>
#include <WriteTarget.h>

#include <cstdlib>
#include <optional>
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
    // The order matters: operator[] on a const object needs an existing key, and get_ref below
    // throws if the type is not a string.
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

// Where a domain file's damaged content is kept: beside the file its link leads to, if it is one.
fs::path keptCopyBeside(const fs::path& file)
{
    // If the link cannot be resolved, the copy's name is built from the domain file's own path.
    const mrvfiles::WriteTarget target = mrvfiles::writeTargetOf(file);
    return PreferenceStore::keptCopyOf(target.failure ? file : target.file);
}
} // namespace

PreferenceStore::PreferenceStore(fs::path folder, size_t fileLimit) : mFolder(std::move(folder)), mFileLimit(fileLimit) {}

PreferenceStore& PreferenceStore::shared()
{
    // Made on the first call; the language guarantees that simultaneous first calls construct it
    // once.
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
        // With no usable account entry either, the folder becomes "/.config/Mervane".
        home = user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
    }
    return fs::path(home) / ".config" / "Mervane";
}

bool PreferenceStore::isValidDomain(const std::string& domain)
{
    // The limit leaves room for what is added to the name: with 200 bytes, a temporary name takes
    // at most 1 + 200 + 5 + 10 + 1 + 16 + 5 = 238, below the usual limit of 255.
    if (domain.empty() || domain.size() > 200 || domain == "." || domain == "..")
        return false;
    // A slash would lead to another folder. The cast is needed where char is signed: the bytes of
    // non-ASCII UTF-8 letters would be negative there and be refused as control characters.
    for (const char c : domain)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

fs::path PreferenceStore::fileOf(const std::string& domain) const { return mFolder / (domain + ".json"); }

// The suffix follows the whole name, extension included: "a.json" becomes "a.json.broken".
fs::path PreferenceStore::keptCopyOf(const fs::path& file) { return fs::path(file.string() + ".broken"); }

nlohmann::json PreferenceStore::loadFile(const std::string& domain, std::string& problem) const
{
    problem.clear();
    const mrvfiles::BoundedFile file = mrvfiles::readFileUpTo(fileOf(domain), mFileLimit);
    switch (file.outcome)
    {
    // A missing file is no damage: problem stays empty and the domain starts without values.
    case mrvfiles::BoundedFile::Outcome::missing: return nlohmann::json::object();
    case mrvfiles::BoundedFile::Outcome::tooLarge:
        problem = "larger than " + mrvfiles::sizeLimitText(mFileLimit);
        return nlohmann::json::object();
    case mrvfiles::BoundedFile::Outcome::failed: problem = "could not be opened"; return nlohmann::json::object();
    case mrvfiles::BoundedFile::Outcome::read: break;
    }
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    nlohmann::json values = nlohmann::json::parse(file.bytes, nullptr, false);
    if (values.is_discarded())
        problem = "not valid JSON";
    else if (!values.is_object())
        problem = "not a JSON object";
    // The result is an object in every case, so callers can look up and assign keys without
    // checking its type.
    return problem.empty() ? values : nlohmann::json::object();
}

std::optional<mrvfiles::WriteFailure> PreferenceStore::writeFile(const fs::path& target,
                                                                 const nlohmann::json& values) const
{
    std::error_code ignored; // a folder that cannot be made is told by the write
    fs::create_directories(target.parent_path(), ignored);
    // The replace handler substitutes bytes that are not valid UTF-8, where the default handler
    // would throw.
    const std::string text = values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // A new file is readable and writable by its owner alone, and its content reaches the disk
    // before the rename.
    return mrvfiles::replaceFile(target, text, {0600, true, {}});
}

void PreferenceStore::keepDamaged(const std::string& domain, const fs::path& target, Domain& d,
                                  const std::string& reason, bool wholeFile)
{
    const fs::path kept = keptCopyOf(target);
    std::error_code error;
    if (!fs::is_regular_file(target, error))
        return;
    // A file that cannot be read at all is moved aside whole, without reading
    // it; a readable one with damaged entries is copied, as the write keeps
    // its other entries.
    if (wholeFile)
        fs::rename(target, kept, error);
    else
        fs::copy_file(target, kept, fs::copy_options::overwrite_existing, error);
    // The damage is reported under the domain's own path, while the kept copy lies beside the
    // target, which may be in another folder when the file is a link.
    d.damage = Damage{fileOf(domain), reason, error ? fs::path() : kept};
}

std::optional<PreferenceStore::Value> PreferenceStore::read(const std::string& domain, const std::string& key)
{
    if (!isValidDomain(domain))
        return std::nullopt;
    std::lock_guard lock(mMutex);
    Domain& d = mDomains[domain];
    const auto pending = d.pending.find(key);
    // A pending entry answers without the file being loaded.
    if (pending != d.pending.end())
        return decode(pending->second);
    // Loading happens once, even if the file is missing or damaged; after that only synchronize
    // refreshes the values, so another process's changes do not show up here before then.
    if (!d.loaded)
    {
        std::string problem;
        d.values = loadFile(domain, problem);
        d.loaded = true;
        if (!problem.empty())
            d.damage = Damage{fileOf(domain), problem, {}};
    }
    const auto it = d.values.find(key);
    return it == d.values.end() ? std::nullopt : decode(*it);
}

void PreferenceStore::write(const std::string& domain, const std::string& key, Value value)
{
    if (!isValidDomain(domain))
        return;
    std::lock_guard lock(mMutex);
    // The entry has the same form as in the file, so decode serves both. A second write of a key
    // before synchronising replaces the first.
    mDomains[domain].pending[key] = nlohmann::json{{"type", typeName(value.type)}, {"value", std::move(value.data)}};
}

bool PreferenceStore::synchronize(const std::string& domain)
{
    if (!isValidDomain(domain))
        return false;
    std::lock_guard lock(mMutex);
    Domain& d = mDomains[domain];

    // Another process may have written the file since we read it: merge into
    // what is on disk now, under the file's lock, so that no other writer
    // replaces the file between this reading and the rename. A linked file
    // is written where the link leads, under that file's lock.
    std::optional<mrvfiles::ExclusiveFileLock> writing;
    mrvfiles::WriteTarget target;
    // With nothing pending, no target is resolved and no lock taken: the file is only read again.
    if (!d.pending.empty())
    {
        target = mrvfiles::writeTargetOf(fileOf(domain));
        if (target.failure)
        {
            d.unwritten = target.failure;
            return false;
        }
        // The optional is declared outside this block so that the lock object lives until the
        // function returns, past the replacement of the file.
        writing.emplace(target.file, writerWait);
        if (!writing->holds())
        {
            // Running out of time while another writer holds the lock is not recorded as a
            // failure; the entries stay pending either way.
            if (writing->failed())
                d.unwritten = writing->failure();
            return false;
        }
    }
    std::string problem;
    nlohmann::json values = loadFile(domain, problem);
    if (!d.pending.empty())
    {
        // Damaged content is kept for the user before the write replaces it.
        bool replacesDamagedEntry = false;
        for (const auto& [key, entry] : d.pending)
        {
            const auto old = values.find(key);
            // Only a damaged entry under a pending key calls for a copy, since other damaged
            // entries are carried into the new file unchanged.
            replacesDamagedEntry = replacesDamagedEntry || (old != values.end() && !decode(*old));
        }
        // A read-only file is left as it is, damaged or not.
        d.unwritten = mrvfiles::readOnlyRefusal(target.file);
        if (d.unwritten)
            return false;
        // After a problem with the whole file, values is empty and the new file holds the pending
        // entries alone.
        if (!problem.empty())
            keepDamaged(domain, target.file, d, problem, true);
        else if (replacesDamagedEntry)
            keepDamaged(domain, target.file, d, "an entry is not a typed value", false);

        // Pending entries win over those on disk: a=1, b=2 there with b=3, c=4 pending gives a=1,
        // b=3, c=4.
        for (auto& [key, entry] : d.pending)
            values[key] = entry;
        d.unwritten = writeFile(target.file, values);
        if (d.unwritten)
            return false;
        // The early returns above skip this, which is what keeps unwritten entries for the next
        // attempt.
        d.pending.clear();
    }
    else if (!problem.empty() && !d.damage)
        d.damage = Damage{fileOf(domain), problem, {}};
    // Reads now see what other processes wrote as well; after a failure they keep the earlier
    // values.
    d.values = std::move(values);
    d.loaded = true;
    return true;
}

std::vector<PreferenceStore::Damage> PreferenceStore::damagedFiles(const std::vector<std::string>& domains)
{
    std::vector<Damage> found;
    std::lock_guard lock(mMutex);
    for (const std::string& domain : domains)
    {
        if (!isValidDomain(domain))
            continue;
        // find, unlike operator[], does not create a domain just because it was asked about.
        const auto known = mDomains.find(domain);
        if (known != mDomains.end() && known->second.damage)
        {
            // Damage found by this store goes before a kept copy on disk, so the domain is not
            // reported twice for one request.
            found.push_back(*known->second.damage);
            continue;
        }
        std::error_code error;
        const fs::path file = fileOf(domain), kept = keptCopyBeside(file);
        // The copy alone does not tell why it was kept, so the reason stays empty.
        if (fs::exists(kept, error))
            found.push_back({file, {}, kept});
    }
    return found;
}

std::vector<PreferenceStore::Unwritten> PreferenceStore::unwrittenFiles(const std::vector<std::string>& domains)
{
    std::vector<Unwritten> found;
    std::lock_guard lock(mMutex);
    // Invalid names need no check here: read, write and synchronize turn them away before a domain
    // is created, so the lookup finds nothing.
    for (const std::string& domain : domains)
        if (const auto known = mDomains.find(domain); known != mDomains.end() && known->second.unwritten)
            found.push_back({fileOf(domain), *known->second.unwritten});
    return found;
}
