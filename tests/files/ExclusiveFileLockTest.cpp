#include <ExclusiveFileLock.h>
#include <UniqueTempFolder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using mrvfiles::ExclusiveFileLock;
using namespace std::chrono_literals;

namespace
{
struct Folder
{
    const fs::path path = mrvtest::makeUniqueTempFolder("mrv-lock");
    ~Folder() { fs::remove_all(path); }
};
} // namespace

// The lock lies hidden beside the file, which it never touches, and one holder
// excludes every other: another in this process, another process; the next
// takes it once the first is gone, also when the first died holding it.
TEST(ExclusiveFileLock, OneHolderAtATimeInAndAcrossProcesses)
{
    const Folder folder;
    const fs::path target = folder.path / "sub" / "MrvUserPresets.json";
    EXPECT_EQ(ExclusiveFileLock::lockFileFor(target), folder.path / "sub" / ".MrvUserPresets.json.lock");
    {
        const ExclusiveFileLock first(target, 0ms);
        ASSERT_TRUE(first.holds()) << "the folder is made for the lock";
        EXPECT_FALSE(fs::exists(target));

        const auto start = std::chrono::steady_clock::now();
        const ExclusiveFileLock second(target, 60ms);
        EXPECT_FALSE(second.holds());
        EXPECT_FALSE(second.failed()) << "busy, not broken";
        EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms) << "it waited its bound";

        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(ExclusiveFileLock(target, 0ms).holds() ? 1 : 0);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "another process found it held";
    }
    EXPECT_TRUE(ExclusiveFileLock(target, 0ms).holds()) << "released with its holder";

    // A holder that dies leaves no lock behind; a waiter gets it as it goes.
    const pid_t dying = ::fork();
    if (dying == 0)
    {
        const ExclusiveFileLock held(target, 0ms);
        std::this_thread::sleep_for(100ms);
        ::_exit(held.holds() ? 9 : 1); // no destructor runs
    }
    std::this_thread::sleep_for(30ms);
    const ExclusiveFileLock waiter(target, 5000ms);
    EXPECT_TRUE(waiter.holds());
    int status = 0;
    ::waitpid(dying, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 9);
}

TEST(ExclusiveFileLock, AFolderThatCannotBeMadeFailsAtOnce)
{
    const Folder folder;
    std::ofstream(folder.path / "file") << "where a folder belongs";
    const auto start = std::chrono::steady_clock::now();
    const ExclusiveFileLock lock(folder.path / "file" / "MrvUserPresets.json", 5000ms);
    EXPECT_FALSE(lock.holds());
    EXPECT_TRUE(lock.failed());
    EXPECT_EQ(lock.failure(), (mrvfiles::WriteFailure{"a file stands where a folder belongs", folder.path / "file"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
}
