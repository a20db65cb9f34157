/*
 * Checks how temporary files beside a target are named, which names count as stale, and which
 * files a clean-up deletes. What decides is mostly the process id within the name, so the tests
 * build names from three real ids: their own, their parent's, which stands for another running
 * writer, and that of a child that has already ended. The first two tests look at names alone; the
 * last creates files in a folder and compares what is left.
 */
#include <TemporaryFiles.h>
#include <UniqueTempFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A process id that no running process has: a child that has exited and been reaped.
long finishedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // Until it is waited for, an exited child stays as a zombie and its id still counts as
    // existing, so the name built from it could pass for a running writer's.
    int status = 0;
    ::waitpid(child, &status, 0);
    return long(child);
}

std::string own() { return std::to_string(long(::getpid())); }
} // namespace

TEST(TemporaryFiles, NamesAreHiddenBesideTheTargetAndCarryTheProcess)
{
    const fs::path target = "/some/folder/MrvUserPresets.json";
    const fs::path temporary = mrvfiles::temporaryFileFor(target);
    EXPECT_EQ(temporary.parent_path(), target.parent_path());
    const std::string name = temporary.filename().string();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(name.rfind(".MrvUserPresets_temp" + own() + "-", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 5), ".json");
    // Two calls for one target in one process must differ, so the process id alone is not enough
    // to make the name.
    EXPECT_NE(mrvfiles::temporaryFileFor(target), temporary);
    EXPECT_TRUE(mrvfiles::isStaleTemporaryName(name, "MrvUserPresets.json", 0)) << "this process's own, once written";
}

// Which names beside "MrvUserPresets.json" a successful write may remove.
TEST(TemporaryFiles, OnlyFilesNoRunningWriterCanUseAreStale)
{
    const std::string dead = std::to_string(finishedProcess());
    const std::string parent = std::to_string(long(::getppid()));
    struct Case
    {
        std::string name;
        double age;
        bool stale;
    };
    // Where a name holds a process id, the process decides and not the age: the parent's file is
    // kept at 3600, the finished child's is stale at 0. A name without an id goes by age, so the
    // same name is stale at 61 and kept at 5. The other rows are near misses that must be kept;
    // 99999999999, for one, is larger than a 32-bit process id can be.
    const Case cases[] = {
        {".MrvUserPresets_temp" + dead + "-0123456789abcdef.json", 0, true},
        {".MrvUserPresets_temp" + own() + "-00ff.json", 0, true},
        {".MrvUserPresets_temp" + parent + "-00ff.json", 3600, false}, // another writer still runs
        {".MrvUserPresets_temp3fa2c1b0.json", 61, true},                // an earlier build's naming, old
        {".MrvUserPresets_temp3fa2c1b0.json", 5, false},                // and young: a write may be running
        {".MrvUserPresets_temp" + dead + "-0123.txt", 0, false},
        {"MrvUserPresets_temp" + dead + "-0123.json", 0, false},        // not hidden: not ours
        {".MrvUserPresets.json", 0, false},
        {"MrvUserPresets.json", 9999, false},
        {"MrvUserPresets.json.broken", 9999, false},
        {".MrvUserPresets_temp.json", 9999, false},
        {".MrvUserPresets_temp" + dead + "-.json", 0, false},
        {".MrvUserPresets_temp-0123.json", 0, false},
        {".MrvUserPresets_tempxyz.json", 9999, false},
        {".MrvUserPresets_temp99999999999-0123.json", 0, false},
        {".Other_temp" + dead + "-0123.json", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mrvfiles::isStaleTemporaryName(c.name, "MrvUserPresets.json", c.age), c.stale) << c.name;
}

TEST(TemporaryFiles, RemovesTheStaleFilesBesideTheTargetAndNothingElse)
{
    const fs::path root = mrvtest::makeUniqueTempFolder("mrv-files");
    const fs::path target = root / "MrvUserPresets.json";
    const std::string dead = std::to_string(finishedProcess());
    const std::set<std::string> kept = {"MrvUserPresets.json", "MrvUserPresets.json.broken", "notes.txt",
                                        ".MrvUserPresets_temp" + std::to_string(long(::getppid())) + "-aa.json"};
    const std::set<std::string> stale = {".MrvUserPresets_temp" + dead + "-0123456789abcdef.json",
                                         ".MrvUserPresets_temp" + own() + "-bb.json"};
    for (const auto& names : {kept, stale})
        for (const std::string& name : names)
            std::ofstream(root / name) << "{";
    fs::create_directory(root / (".MrvUserPresets_temp" + dead + "-cc.json")); // a folder is never removed

    // Two is the size of the stale set; the folder has a stale name too but must not be counted.
    EXPECT_EQ(mrvfiles::removeStaleTemporaryFiles(target), 2);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(root))
        left.insert(entry.path().filename().string());
    // Comparing whole sets catches both a file deleted wrongly and a stale one left behind.
    std::set<std::string> expected = kept;
    expected.insert(".MrvUserPresets_temp" + dead + "-cc.json");
    EXPECT_EQ(left, expected);
    fs::remove_all(root);
}
