/*
 * Exercises the preference store on real files below one temporary folder. Written values are
 * buffered and readable at once, and reach the domain's JSON file when that domain is
 * synchronised. The PreferenceValue tests go through the shared store, whose folder comes from
 * XDG_CONFIG_HOME, and use different domains to stay apart. The PreferenceStore tests open stores
 * on subfolders of their own; two stores on one folder act like two programs. Later tests cover
 * damaged, linked, locked and read-only files, and forked processes that write together.
 */
#include "PreferenceStore.h"
#include "Preferences.h"

#include <ExclusiveFileLock.h>

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Every test of this program sees its own configuration folder: the shared
// store resolves $XDG_CONFIG_HOME once, before the first test runs.
class ConfigFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The process id separates test programs running at the same time; a folder left by an
        // earlier process with the same id is removed next.
        root = fs::temp_directory_path() / ("mrv_prefs_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root); }
    // Static so that test bodies can reach it without the object. It is empty until SetUp runs, so
    // nothing may build a path from it during static initialisation.
    static inline fs::path root;
};
// The variable exists so that its initialiser registers the environment before main starts.
// GoogleTest owns the object from then on, so it must not be deleted here.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ConfigFolder);

// A function and not a constant, because root has no value before SetUp.
fs::path folder() { return ConfigFolder::root / "Mervane"; }

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(Preferences, DomainIds)
{
    // Without a product number the id ends after the maker's part, with no trailing dot.
    EXPECT_EQ(makePreferencesAppID(""), "com.mervane");
    EXPECT_EQ(makePreferencesAppID("0417"), "com.mervane.0417");
    EXPECT_EQ(PreferenceStore::shared().folder(), folder());
}

TEST(Preferences, MissingKeysReadAsNotFound)
{
    PreferenceValue value(makePreferencesAppID("missing"), "never");
    EXPECT_EQ(value.readInt(), 0);
    // The flag tells a missing key from a stored 0 or an empty string, which return the same
    // values.
    EXPECT_FALSE(value.ok);
    EXPECT_EQ(value.readString(), "");
    EXPECT_FALSE(value.ok);
}

TEST(Preferences, ValuesSurviveAFreshStoreAfterSynchronising)
{
    const std::string domain = makePreferencesAppID("0417");
    EXPECT_TRUE(PreferenceValue(domain, "scale").writeInt(5).ok);
    PreferenceValue(domain, "language").writeString("fr");

    // Buffered: readable here at once, but not on disk yet.
    PreferenceValue scale(domain, "scale");
    EXPECT_EQ(scale.readInt(), 5);
    EXPECT_TRUE(scale.ok);
    EXPECT_FALSE(fs::exists(folder() / (domain + ".json")));
    // A second store on the same folder sees what is on disk, not the shared store's buffer, so
    // the value is still missing for it.
    PreferenceStore before(PreferenceStore::defaultFolder());
    EXPECT_FALSE(before.read(domain, "scale").has_value());

    synchronizePreferences(domain);
    // Opened after synchronising and with no buffer of its own, so what it returns must come from
    // the file.
    PreferenceStore fresh(PreferenceStore::defaultFolder());
    const auto stored = fresh.read(domain, "scale");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, PreferenceStore::Type::integer);
    EXPECT_EQ(stored->data, 5);
    const auto language = fresh.read(domain, "language");
    ASSERT_TRUE(language.has_value());
    EXPECT_EQ(language->type, PreferenceStore::Type::string);
    EXPECT_EQ(language->data, "fr");

    // Written atomically: only the domain files and their writers' locks remain in the folder.
    for (const auto& entry : fs::directory_iterator(folder()))
    {
        const std::string name = entry.path().filename().string();
        // Lock files start with a dot and end in .lock, as in ".com.mervane.json.lock".
        const bool lock = name.front() == '.' && entry.path().extension() == ".lock";
        EXPECT_TRUE(lock || entry.path().extension() == ".json") << entry.path();
    }
}

TEST(Preferences, AValueOfAnotherTypeReadsAsNotFound)
{
    const std::string domain = makePreferencesAppID("types");
    // "12" would parse as a number, but neither reader converts: the stored type has to match the
    // type asked for.
    PreferenceValue(domain, "text").writeString("12");
    PreferenceValue(domain, "number").writeInt(12);
    PreferenceValue asInt(domain, "text");
    EXPECT_EQ(asInt.readInt(), 0);
    EXPECT_FALSE(asInt.ok);
    PreferenceValue asString(domain, "number");
    EXPECT_EQ(asString.readString(), "");
    EXPECT_FALSE(asString.ok);
    // The failed read as an integer must leave the stored string in place.
    PreferenceValue text(domain, "text");
    EXPECT_EQ(text.readString(), "12"); // still stored
    EXPECT_TRUE(text.ok);
}

TEST(Preferences, StringsUpTo8191BytesReadBackWhole)
{
    const std::string domain = makePreferencesAppID("long");
    // 8191 bytes is the longest string that reads back. One byte more gives an empty string with
    // ok false, not a shortened text.
    const std::string fits(8191, 'x'), tooLong(8192, 'y');
    PreferenceValue(domain, "fits").writeString(fits);
    PreferenceValue(domain, "tooLong").writeString(tooLong);
    synchronizePreferences(domain);

    PreferenceValue a(domain, "fits");
    EXPECT_EQ(a.readString(), fits);
    EXPECT_TRUE(a.ok);
    PreferenceValue b(domain, "tooLong");
    EXPECT_EQ(b.readString(), "");
    EXPECT_FALSE(b.ok);
}

TEST(Preferences, IntegersThatDoNotFitReadWithOkFalse)
{
    PreferenceStore store(ConfigFolder::root / "ints");
    fs::create_directories(store.folder());
    // Written by hand to get entries that writeInt cannot produce: a fraction, numbers beyond int,
    // a type other than int or string, and a bare value.
    std::ofstream(store.folder() / "com.mervane.json")
        << R"({"fraction": {"type": "int", "value": 2.75}, "big": {"type": "int", "value": 10000000000},
              "low": {"type": "int", "value": -10000000000}, "neg": {"type": "int", "value": -5},
              "max": {"type": "int", "value": 2147483647}, "odd": {"type": "bool", "value": true},
              "bare": 3})";
    // PreferenceValue reads from the shared store, so the value is first fetched from the local
    // store and copied there under a domain of its own. A key the local store refuses is copied as
    // an empty string, which readInt does not accept.
    auto readInt = [&](const char* key, bool& ok) {
        const auto v = store.read("com.mervane", key);
        PreferenceStore::shared().write("com.mervane.ints", key, v ? *v : PreferenceStore::Value{PreferenceStore::Type::string, ""});
        PreferenceValue value("com.mervane.ints", key);
        const int n = value.readInt();
        ok = value.ok;
        return n;
    };
    bool ok = true;
    // 2.75 is cut to 2, and 10000000000 is held at INT_MAX. The flag is what separates that result
    // from a stored 2147483647, which gives the same number with ok true.
    EXPECT_EQ(readInt("fraction", ok), 2);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readInt("big", ok), INT_MAX);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readInt("low", ok), INT_MIN);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readInt("neg", ok), -5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(readInt("max", ok), INT_MAX);
    EXPECT_TRUE(ok);
    // The store itself drops these two, so they are missing altogether instead of being read with
    // ok false.
    EXPECT_FALSE(store.read("com.mervane", "odd").has_value());
    EXPECT_FALSE(store.read("com.mervane", "bare").has_value());
}

TEST(PreferenceStore, FolderIsCreatedOnDemand)
{
    const fs::path root = ConfigFolder::root / "nested" / "deeper" / "Mervane";
    PreferenceStore store(root);
    store.write("com.mervane", "k", {PreferenceStore::Type::integer, 1});
    // write alone touches no disk; synchronize creates the folder together with its missing
    // parents.
    EXPECT_FALSE(fs::exists(root));
    ASSERT_TRUE(store.synchronize("com.mervane"));
    EXPECT_TRUE(fs::is_regular_file(root / "com.mervane.json"));
    const auto json = nlohmann::json::parse(readFile(root / "com.mervane.json"));
    EXPECT_EQ(json["k"]["type"], "int");
    EXPECT_EQ(json["k"]["value"], 1);
}

TEST(PreferenceStore, SynchronisingMergesWithOtherWriters)
{
    const fs::path root = ConfigFolder::root / "merge";
    // Both stores are opened before either has written, so neither knows of the other's key.
    PreferenceStore first(root), second(root);
    first.write("com.mervane", "a", {PreferenceStore::Type::string, "one"});
    second.write("com.mervane", "b", {PreferenceStore::Type::string, "two"});
    ASSERT_TRUE(first.synchronize("com.mervane"));
    // Has to merge "b" into the file that now holds "a"; writing just its own buffer would lose
    // the first store's value.
    ASSERT_TRUE(second.synchronize("com.mervane"));
    ASSERT_TRUE(first.synchronize("com.mervane")); // re-reads what the other wrote
    EXPECT_EQ(first.read("com.mervane", "b")->data, "two");
    PreferenceStore fresh(root);
    EXPECT_EQ(fresh.read("com.mervane", "a")->data, "one");
    EXPECT_EQ(fresh.read("com.mervane", "b")->data, "two");
}

TEST(PreferenceStore, DomainNamesMustBePlainFileNames)
{
    const fs::path root = ConfigFolder::root / "names";
    PreferenceStore store(root);
    // The string with a zero byte needs its length of 5 spelled out, since construction from the
    // bare literal would stop after "nul".
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "../escape", "a/b", "/abs", std::string("nul\0x", 5), "tab\tname"})
    {
        // write reports nothing, so a refused name shows in the read and the synchronisation that
        // follow.
        store.write(bad, "k", {PreferenceStore::Type::integer, 1});
        EXPECT_FALSE(store.read(bad, "k").has_value()) << bad;
        EXPECT_FALSE(store.synchronize(bad)) << bad;
    }
    EXPECT_FALSE(fs::exists(root));
    // This is where "../escape" would have led, one level above the store's folder.
    EXPECT_FALSE(fs::exists(ConfigFolder::root / "escape.json"));
    PreferenceValue value("../escape", "k");
    value.writeInt(3);
    EXPECT_EQ(value.readInt(), 0);
    EXPECT_FALSE(value.ok);
}

// Damaged domain files: their values read as missing, and the write that
// replaces them first keeps the damaged file beside it as ".broken", which
// the store reports. Limit: PreferenceStore::maxFileBytes.
TEST(PreferenceStore, DamagedFilesAreKeptAsideWhenReplacedAndReported)
{
    const size_t limit = PreferenceStore::maxFileBytes;
    // A sound file padded with spaces to a size.
    const std::string sound = R"({"k": {"type": "int", "value": 1}})";
    // JSON allows trailing spaces, so padding changes the size and nothing else. The cases at the
    // limit and one byte beyond it thus differ in length alone.
    const auto fill = [&](size_t size) { return sound + std::string(size - sound.size(), ' '); };
    struct Case
    {
        const char* what;
        std::string text;
        const char* reason;       // "" when the file is not damaged
        bool otherEntryKept;      // the entry "o" of the file survives the write
    };
    const std::string other = R"("o": {"type": "string", "value": "keep"})";
    // When the whole file cannot be used, "o" is lost with it. When a single entry is wrong, just
    // that entry goes and "o" survives. The case at exactly the limit has no "o" in its text,
    // hence false although the file is sound.
    const Case cases[] = {
        {"not JSON", "{ not json", "not valid JSON", false},
        {"truncated", "{" + other + R"(, "k": {"type": "int", "val)", "not valid JSON", false},
        {"binary junk", std::string("\x00\xff\xfe\x01junk", 8), "not valid JSON", false},
        {"an array", R"([{"k": 1}])", "not a JSON object", false},
        {"one byte beyond the limit", fill(limit + 1), "larger than 1 MB", false},
        {"an entry that is no typed value", "{" + other + R"(, "k": 5})", "an entry is not a typed value", true},
        {"exactly the limit", fill(limit), "", false},
        {"sound", "{" + other + "}", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path root = ConfigFolder::root / "damaged";
        // The cases share one folder, and the exact list of its files is checked below, so it has
        // to start empty.
        fs::remove_all(root);
        fs::create_directories(root);
        const fs::path file = root / "com.mervane.json";
        std::ofstream(file, std::ios::binary) << c.text;

        PreferenceStore store(root);
        const bool damaged = c.reason[0] != 0;
        // The file with one wrong entry is left out here, because its "o" can still be read.
        if (damaged && std::string(c.reason) != "an entry is not a typed value")
        {
            EXPECT_FALSE(store.read("com.mervane", "o").has_value());
        }
        store.write("com.mervane", "k", {PreferenceStore::Type::integer, 7});
        ASSERT_TRUE(store.synchronize("com.mervane"));

        // A new store reads from disk, which proves the file was replaced and not just the buffer
        // updated.
        EXPECT_EQ(PreferenceStore(root).read("com.mervane", "k")->data, 7);
        EXPECT_EQ(PreferenceStore(root).read("com.mervane", "o").has_value(), c.otherEntryKept);
        // The second domain has no file and must not add an entry to the report.
        const auto report = store.damagedFiles({"com.mervane", "com.mervane.0417"});
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(root))
            files.insert(entry.path().filename().string());
        if (damaged)
        {
            EXPECT_EQ(readFile(root / "com.mervane.json.broken"), c.text);
            // Comparing the whole folder also catches temporary files left behind by the write.
            EXPECT_EQ(files,
                      (std::set<std::string>{".com.mervane.json.lock", "com.mervane.json", "com.mervane.json.broken"}));
            ASSERT_EQ(report.size(), 1u);
            EXPECT_EQ(report[0].file, file);
            EXPECT_EQ(report[0].reason, c.reason);
            EXPECT_EQ(report[0].keptAs, root / "com.mervane.json.broken");
            // An earlier run's copy is still told, without a reason.
            const auto later = PreferenceStore(root).damagedFiles({"com.mervane"});
            ASSERT_EQ(later.size(), 1u);
            EXPECT_EQ(later[0].reason, "");
            EXPECT_EQ(later[0].keptAs, root / "com.mervane.json.broken");
        }
        else
        {
            EXPECT_EQ(files, (std::set<std::string>{".com.mervane.json.lock", "com.mervane.json"}));
            EXPECT_TRUE(report.empty());
        }
    }
}

TEST(PreferenceStore, OneCopyOfTheLatestDamageIsKept)
{
    const fs::path root = ConfigFolder::root / "twice";
    fs::create_directories(root);
    // Each round damages the file again and opens a new store, as a later run of the program
    // would. The second round overwrites the sound file that the first one left.
    for (const char* damage : {"first damage", "second damage"})
    {
        std::ofstream(root / "com.mervane.json") << damage;
        PreferenceStore store(root);
        store.write("com.mervane", "k", {PreferenceStore::Type::integer, 1});
        ASSERT_TRUE(store.synchronize("com.mervane"));
    }
    // The newer copy takes the place of the older one, so the folder ends with three files: the
    // domain file, one copy and the lock.
    EXPECT_EQ(readFile(root / "com.mervane.json.broken"), "second damage");
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 3) << "with the writers' lock";
}

// A file found damaged with nothing to write yet is reported, and kept once a write comes.
TEST(PreferenceStore, DamageIsReportedBeforeAnyWrite)
{
    const fs::path root = ConfigFolder::root / "unwritten";
    fs::create_directories(root);
    std::ofstream(root / "com.mervane.0417.json") << "[";
    PreferenceStore store(root);
    // Reading is enough for the store to notice the damage; nothing has been written yet.
    EXPECT_FALSE(store.read("com.mervane.0417", "k").has_value());
    const auto report = store.damagedFiles({"com.mervane", "com.mervane.0417"});
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].reason, "not valid JSON");
    // An empty path says that no copy has been made, and the file itself still has its content.
    EXPECT_EQ(report[0].keptAs, fs::path());
    EXPECT_EQ(readFile(root / "com.mervane.0417.json"), "[");
}

// What a killed writer left beside a domain file goes at the next write; a
// running writer's file stays.
TEST(PreferenceStore, AWriteRemovesTheTemporaryFilesOfKilledWriters)
{
    const fs::path root = ConfigFolder::root / "leftovers";
    fs::create_directories(root);
    // A child that has ended and been waited for supplies the id of a process that no longer runs.
    // _exit leaves the child at once, without running GoogleTest or exit handlers a second time.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The writer's process id is part of the temporary file's name, and it is the one thing that
    // differs between the two files here.
    const std::string dead = ".com.mervane_temp" + std::to_string(child) + "-0123456789abcdef.json";
    // The parent of this test program is still alive and stands for a writer in the middle of its
    // work.
    const std::string running = ".com.mervane_temp" + std::to_string(::getppid()) + "-0123456789abcdef.json";
    std::ofstream(root / dead) << "{\"half";
    std::ofstream(root / running) << "{\"half";

    PreferenceStore store(root);
    store.write("com.mervane", "k", {PreferenceStore::Type::integer, 1});
    ASSERT_TRUE(store.synchronize("com.mervane"));
    EXPECT_FALSE(fs::exists(root / dead));
    EXPECT_TRUE(fs::exists(root / running));
}

TEST(PreferenceStore, FailedWritesStayPending)
{
    // A file where the folder should be makes every write fail.
    const fs::path root = ConfigFolder::root / "blocked";
    std::ofstream(root) << "in the way";
    PreferenceStore store(root);
    store.write("com.mervane", "k", {PreferenceStore::Type::integer, 9});
    EXPECT_FALSE(store.synchronize("com.mervane"));
    // The failed write must not drop the value from the buffer.
    EXPECT_EQ(store.read("com.mervane", "k")->data, 9);
    fs::remove(root);
    // Succeeds without another call of write, because the value was still pending.
    EXPECT_TRUE(store.synchronize("com.mervane"));
    EXPECT_EQ(PreferenceStore(root).read("com.mervane", "k")->data, 9);
}

// Another process writing the domain file holds its lock: the writes stay
// pending until it is done, and then merge with what it wrote.
TEST(PreferenceStore, AWriterWaitsForTheFilesLockAndThenMergesWithIt)
{
    const fs::path root = ConfigFolder::root / "locked";
    PreferenceStore store(root);
    store.write("com.mervane", "k", {PreferenceStore::Type::integer, 1});
    {
        // Zero milliseconds means one attempt without waiting. The lock is held until the end of
        // this block, so the synchronisation after the block can succeed.
        const mrvfiles::ExclusiveFileLock elsewhere(root / "com.mervane.json", std::chrono::milliseconds(0));
        ASSERT_TRUE(elsewhere.holds());
        PreferenceStore other(root);
        other.write("com.mervane", "o", {PreferenceStore::Type::integer, 2});
        EXPECT_FALSE(other.synchronize("com.mervane")) << "the lock is held in this process too";
        EXPECT_FALSE(store.synchronize("com.mervane"));
        // Neither store may have written past the lock, so there is still no domain file.
        EXPECT_FALSE(fs::exists(root / "com.mervane.json"));
    }
    ASSERT_TRUE(store.synchronize("com.mervane"));
    EXPECT_EQ(PreferenceStore(root).read("com.mervane", "k")->data, 1);
}

// Processes that each write keys of their own at the same moment lose none.
TEST(PreferenceStore, ProcessesWritingAtOnceLoseNoValue)
{
    const fs::path root = ConfigFolder::root / "together";
    // Six processes with 40 keys each make 240 values in one domain file.
    constexpr int processes = 6, keys = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p)
    {
        const pid_t child = ::fork();
        // The child must leave through _exit on both of its paths; returning from here would make
        // it run the remaining tests as well.
        if (child == 0)
        {
            PreferenceStore store(root);
            for (int k = 0; k < keys; ++k)
            {
                // The process number in the key keeps the keys apart, so a missing key means that
                // one process wrote over another's values. Synchronising after each key makes the
                // processes meet at the file as often as possible.
                store.write("com.mervane", "p" + std::to_string(p) + "k" + std::to_string(k),
                            {PreferenceStore::Type::integer, k});
                // A writer busy longer than the wait leaves the values pending for the next try.
                int tries = 0;
                // Failed attempts are counted afresh for each key; the twentieth ends the child
                // with status 1, which the parent reports as a failure.
                while (!store.synchronize("com.mervane"))
                    if (++tries == 20)
                        ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children)
    {
        int status = 0;
        ::waitpid(child, &status, 0);
        // WIFEXITED comes first, since the exit status has a meaning only for a child that ended
        // normally and not by a signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    PreferenceStore fresh(root);
    int found = 0;
    for (int p = 0; p < processes; ++p)
        for (int k = 0; k < keys; ++k)
            found += fresh.read("com.mervane", "p" + std::to_string(p) + "k" + std::to_string(k)).has_value();
    EXPECT_EQ(found, processes * keys);
}

namespace
{
mode_t modeOf(const fs::path& file)
{
    struct stat info{};
    ::stat(file.c_str(), &info);
    // The mask removes the file type and keeps the permission bits with setuid, setgid and sticky.
    // If stat fails, the zeroed struct gives 0.
    return info.st_mode & 07777;
}

// The value stored under key in the domain file at path; null when there is none.
nlohmann::json storedValue(const fs::path& file, const std::string& key)
{
    // With exceptions switched off, damaged JSON gives a discarded value, which is no object and
    // so ends in null like a missing key.
    const auto stored = nlohmann::json::parse(readFile(file), nullptr, false);
    if (!stored.is_object() || !stored.contains(key) || !stored[key].is_object())
        return nullptr;
    return stored[key].value("value", nlohmann::json());
}

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}
} // namespace

// A domain file kept as a link into another folder is written where the link
// leads, under that file's lock, and stays a link; damaged content behind it
// is kept beside the file it leads to.
TEST(PreferenceStore, ALinkedDomainFileIsWrittenWhereItLeads)
{
    struct Case
    {
        const char* what;
        const char* link;     // "@" stands for the synced folder
        const char* target;   // in the synced folder
        const char* existing; // the target's content; null: none yet
    };
    // A relative link is resolved from the folder it lies in, so ../sync leads from Mervane to its
    // neighbour. The chain passes through a second link, current.json, and the dangling link names
    // a file that the write has to create.
    const Case cases[] = {
        {"into another folder", "@/prefs.json", "prefs.json", R"({"old": {"type": "int", "value": 1}})"},
        {"relative", "../sync/prefs.json", "prefs.json", R"({"old": {"type": "int", "value": 1}})"},
        {"a chain", "../sync/current.json", "prefs.json", R"({"old": {"type": "int", "value": 1}})"},
        {"dangling", "../sync/prefs.json", "prefs.json", nullptr},
        {"damaged behind the link", "@/prefs.json", "prefs.json", "junk"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path base = ConfigFolder::root / "linked", root = base / "Mervane", sync = base / "sync";
        fs::remove_all(base);
        fs::create_directories(root);
        fs::create_directories(sync);
        if (c.existing != nullptr)
            std::ofstream(sync / c.target) << c.existing;
        if (std::string(c.what) == "a chain")
            fs::create_symlink(c.target, sync / "current.json");
        // The "@" is skipped and the rest appended to the synced folder's path, which turns
        // "@/prefs.json" into an absolute link.
        const std::string link = c.link[0] == '@' ? sync.string() + (c.link + 1) : c.link;
        fs::create_symlink(link, root / "com.mervane.json");

        PreferenceStore store(root);
        store.write("com.mervane", "k", {PreferenceStore::Type::integer, 7});
        ASSERT_TRUE(store.synchronize("com.mervane"));

        // is_symlink looks at the link itself. Renaming a finished file onto this path would have
        // put an ordinary file in its place.
        EXPECT_TRUE(fs::is_symlink(root / "com.mervane.json")) << "the link stays";
        EXPECT_EQ(storedValue(sync / c.target, "k"), 7);
        // Both sides are truth values: "old" must be there exactly when the target began as a JSON
        // object, recognised by its brace. For the dangling and damaged cases storedValue gives
        // null, which is not 1.
        EXPECT_EQ(storedValue(sync / c.target, "old") == 1, c.existing != nullptr && c.existing[0] == '{')
            << "merged with the file";
        // The lock, the temporary file and a kept copy all belong beside the target, so the link's
        // folder holds nothing but the link.
        EXPECT_EQ(namesIn(root), std::set<std::string>{"com.mervane.json"}) << "nothing written beside the link";
        EXPECT_TRUE(fs::exists(mrvfiles::ExclusiveFileLock::lockFileFor(sync / c.target))) << "the file's own lock";
        // The null of the dangling case is replaced first, because a std::string must not be built
        // from a null pointer.
        if (std::string(c.existing != nullptr ? c.existing : "") == "junk")
        {
            EXPECT_EQ(readFile(PreferenceStore::keptCopyOf(sync / c.target)), "junk");
        }
        EXPECT_EQ(PreferenceStore(root).read("com.mervane", "k")->data, 7) << "read back through the link";
    }
}

// A rewrite keeps the mode its owner gave the file; a file whose owner took
// away their own write permission stays as it is (by the mode bits: also for
// root), damaged or not, its writes stay pending, and the store says why.
TEST(PreferenceStore, ARewriteKeepsTheModeAndAReadOnlyFileStaysAsItIs)
{
    struct Case
    {
        mode_t mode;
        const char* content;
    };
    // The first two modes let the owner write and the last two do not; the last also has damaged
    // content, which would otherwise be moved aside.
    for (const Case c : {Case{0644, "{}"}, Case{0600, "{}"}, Case{0444, "{}"}, Case{0400, "junk"}})
    {
        // The mode is printed in decimal, so 0644 appears as 420.
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.content);
        const fs::path root = ConfigFolder::root / "modes", file = root / "com.mervane.json";
        fs::remove_all(root);
        fs::create_directories(root);
        std::ofstream(file) << c.content;
        ::chmod(file.c_str(), c.mode);

        PreferenceStore store(root);
        store.write("com.mervane", "k", {PreferenceStore::Type::integer, 7});
        // Decided by the owner's write bit alone, so the expectation is the same when the tests
        // run as root.
        const bool readOnly = (c.mode & S_IWUSR) == 0;
        EXPECT_EQ(store.synchronize("com.mervane"), !readOnly);
        // Holds in both outcomes: a rewritten file takes over the old mode, and a refused one is
        // left alone.
        EXPECT_EQ(modeOf(file), c.mode);
        if (!readOnly)
        {
            EXPECT_EQ(PreferenceStore(root).read("com.mervane", "k")->data, 7);
            EXPECT_TRUE(store.unwrittenFiles({"com.mervane"}).empty());
            continue;
        }
        EXPECT_EQ(readFile(file), c.content);
        EXPECT_FALSE(fs::exists(PreferenceStore::keptCopyOf(file))) << "not moved aside either";
        EXPECT_EQ(store.read("com.mervane", "k")->data, 7) << "pending";
        // The second domain has nothing pending and must not show up, so a single entry is
        // expected.
        const auto unwritten = store.unwrittenFiles({"com.mervane", "com.mervane.other"});
        ASSERT_EQ(unwritten.size(), 1u);
        EXPECT_EQ(unwritten[0].file, file);
        EXPECT_EQ(unwritten[0].failure, mrvfiles::readOnlyFileFailure(file));

        ::chmod(file.c_str(), 0644);
        // The value kept from the refused attempt is written now, without a new call of write, and
        // the file leaves the list of unwritten ones.
        EXPECT_TRUE(store.synchronize("com.mervane")) << "writable again";
        EXPECT_TRUE(store.unwrittenFiles({"com.mervane"}).empty());
    }
}
