#include <ExclusiveFileLock.h>
#include <ReplaceFile.h>
#include <UniqueTempFolder.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using mrvfiles::WriteStep;

namespace
{
struct Folder
{
    mrvtest::ScratchFolder scratch{"mrv-replace"};
    const fs::path file = scratch.path / "MrvUserPresets.json";

    Folder() { std::ofstream(file) << "old"; }

    std::string content() const
    {
        std::ostringstream text;
        text << std::ifstream(file).rdbuf();
        return text.str();
    }

    // Everything in the folder but the file: temporary files left behind.
    int others() const
    {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(scratch.path))
            count += entry.path() != file ? 1 : 0;
        return count;
    }
};

mode_t modeOf(const fs::path& path)
{
    struct stat info{};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}
} // namespace

// A rewrite keeps the permission bits the owner gave the file; a new file
// gets the writer's mode less the umask.
TEST(ReplaceFile, KeepsTheModeOfTheFileItReplaces)
{
    for (const mode_t mode : {0600, 0640, 0644, 0664, 0604})
    {
        const Folder folder;
        ::chmod(folder.file.c_str(), mode);
        ASSERT_EQ(mrvfiles::replaceFile(folder.file, "new", {0644, false, {}}), std::nullopt);
        EXPECT_EQ(folder.content(), "new");
        EXPECT_EQ(modeOf(folder.file), mode) << std::oct << mode;
    }

    const Folder folder;
    const fs::path fresh = folder.scratch.path / "fresh.json";
    const mode_t mask = ::umask(022);
    ASSERT_EQ(mrvfiles::replaceFile(fresh, "new", {0640, false, {}}), std::nullopt);
    ::umask(mask);
    EXPECT_EQ(modeOf(fresh), 0640u);
}

// Only root may give a file away: as root the owner and group stay too.
TEST(ReplaceFile, KeepsTheOwnerWhereTheProcessMay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file another owner";
    const Folder folder;
    ASSERT_EQ(::chown(folder.file.c_str(), 4321, 8765), 0);
    ASSERT_EQ(mrvfiles::replaceFile(folder.file, "new"), std::nullopt);
    struct stat info{};
    ::stat(folder.file.c_str(), &info);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
}

// A file without its owner's write bit is left exactly as it is, by the mode
// bits, so also by root, whom no permission stops.
TEST(ReplaceFile, RefusesAFileItsOwnerMadeReadOnly)
{
    for (const mode_t mode : {0444, 0400, 0464, 0000})
    {
        const Folder folder;
        ::chmod(folder.file.c_str(), mode);
        const auto failure = mrvfiles::replaceFile(folder.file, "new");
        ASSERT_TRUE(failure) << std::oct << mode;
        EXPECT_EQ(*failure, mrvfiles::readOnlyFileFailure(folder.file));
        EXPECT_EQ(mrvfiles::writeFailureText(*failure), "the file is read-only: " + folder.file.string());
        EXPECT_EQ(mrvfiles::readOnlyRefusal(folder.file), failure);
        ::chmod(folder.file.c_str(), 0600);
        EXPECT_EQ(folder.content(), "old") << std::oct << mode;
        EXPECT_EQ(folder.others(), 0) << "no temporary file";
    }
    EXPECT_EQ(mrvfiles::readOnlyRefusal(Folder().file), std::nullopt);
}

// A step the system fails names the cause in words and the path it concerns;
// the file stays as it was and no temporary file is left.
TEST(ReplaceFile, AFailedStepSaysWhyAndWhereAndChangesNothing)
{
    struct Case
    {
        WriteStep step;
        int error;
        const char* cause;
        bool ofFolder; // the path named is the folder, else the file
    };
    const Case cases[] = {
        {WriteStep::writeContent, ENOSPC, "no space left on the disk", false},
        {WriteStep::createTemporary, ENOSPC, "no space left on the disk", false},
        {WriteStep::writeContent, EDQUOT, "the disk quota is used up", false},
        {WriteStep::createTemporary, EACCES, "no permission to write in the folder", true},
        {WriteStep::replaceFile, EPERM, "no permission to write in the folder", true},
        {WriteStep::createTemporary, EROFS, "the disk is mounted read-only", false},
        {WriteStep::writeContent, EIO, "the disk reported an input/output error", false},
        {WriteStep::writeContent, ETIMEDOUT, "connection timed out", false},
    };
    for (const Case& c : cases)
    {
        const Folder folder;
        int calls = 0;
        const auto fail = [&](WriteStep step) {
            if (step != c.step)
                return 0;
            ++calls;
            return c.error;
        };
        const auto failure = mrvfiles::replaceFile(folder.file, "new", {0644, true, fail});
        ASSERT_TRUE(failure) << c.cause;
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(failure->cause, c.cause);
        EXPECT_EQ(failure->path, c.ofFolder ? folder.scratch.path : folder.file) << c.cause;
        EXPECT_EQ(folder.content(), "old") << c.cause;
        EXPECT_EQ(folder.others(), 0) << c.cause << ": no temporary file";
    }
}

// A lock path that is a folder (left by a tool, say) cannot be locked: the
// lock says so, and where.
TEST(ReplaceFile, ALockPathThatIsAFolderIsNamed)
{
    const Folder folder;
    const fs::path lockFile = mrvfiles::ExclusiveFileLock::lockFileFor(folder.file);
    fs::create_directory(lockFile);
    const mrvfiles::ExclusiveFileLock lock(folder.file, std::chrono::milliseconds(0));
    ASSERT_TRUE(lock.failed());
    EXPECT_EQ(lock.failure(), (mrvfiles::WriteFailure{"the lock file is a folder", lockFile}));
}
