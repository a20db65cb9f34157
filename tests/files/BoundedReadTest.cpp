/*
 * Checks how readFileUpTo and sizeLimitText behave at their edges. The first test walks a table:
 * each row builds something at a path with its own small function, the path is read with a limit,
 * and both the outcome and the bytes are compared. Each row gets its own Folder, whose destructor
 * deletes what the row built. The second test checks how a limit is put into words.
 */
#include <BoundedRead.h>
#include <UniqueTempFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Outcome = mrvfiles::BoundedFile::Outcome;

namespace
{
struct Folder
{
    fs::path root = mrvtest::makeUniqueTempFolder("mrv-files");
    ~Folder() { fs::remove_all(root); }
};

void writeBytes(const fs::path& file, const std::string& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller resizes, links to or reads the file.
    std::ofstream(file, std::ios::binary) << bytes;
}
} // namespace

// What a reader of outside files meets at a path, against a limit of 8 bytes.
TEST(BoundedRead, ReadsRegularFilesUpToTheLimitOnly)
{
    struct Case
    {
        const char* what;
        void (*make)(const fs::path&);
        Outcome outcome;
        // Empty for every outcome but read: at nine bytes the row expects nothing, not the first
        // eight.
        std::string bytes;
    };
    const Case cases[] = {
        {"nothing there", [](const fs::path&) {}, Outcome::missing, ""},
        {"empty file", [](const fs::path& p) { writeBytes(p, ""); }, Outcome::read, ""},
        {"below the limit", [](const fs::path& p) { writeBytes(p, "1234567"); }, Outcome::read, "1234567"},
        {"exactly the limit", [](const fs::path& p) { writeBytes(p, "12345678"); }, Outcome::read, "12345678"},
        {"one byte over", [](const fs::path& p) { writeBytes(p, "123456789"); }, Outcome::tooLarge, ""},
        {"far over, sparse", [](const fs::path& p) { writeBytes(p, ""); fs::resize_file(p, uintmax_t(1) << 36); },
         Outcome::tooLarge, ""},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, Outcome::failed, ""},
        {"a pipe, which must not block", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, Outcome::failed, ""},
        {"a link to a file", [](const fs::path& p) {
             writeBytes(p.string() + ".target", "abc");
             fs::create_symlink(p.string() + ".target", p);
         }, Outcome::read, "abc"},
        {"a dangling link", [](const fs::path& p) { fs::create_symlink(p.string() + ".none", p); },
         Outcome::missing, ""},
        {"below a file", [](const fs::path& p) { writeBytes(p.parent_path() / "plain", "x"); },
         Outcome::missing, ""},
    };
    for (const Case& c : cases)
    {
        Folder folder;
        fs::path path = folder.root / "file";
        // This row needs a path whose parent is a regular file. Its function writes "plain" as a
        // file, so "plain/file" cannot exist below it. The row is found by its text, so both
        // places must change together.
        if (std::string(c.what) == "below a file")
            path = folder.root / "plain" / "file";
        c.make(path);
        const mrvfiles::BoundedFile read = mrvfiles::readFileUpTo(path, 8);
        EXPECT_EQ(read.outcome, c.outcome) << c.what;
        EXPECT_EQ(read.bytes, c.bytes) << c.what;
    }
}

TEST(BoundedRead, LimitsAreStatedInWholeUnits)
{
    EXPECT_EQ(mrvfiles::sizeLimitText(size_t(1) << 20), "1 MB");
    EXPECT_EQ(mrvfiles::sizeLimitText(size_t(64) << 20), "64 MB");
    EXPECT_EQ(mrvfiles::sizeLimitText(size_t(8) << 10), "8 KB");
    // 1000 is no multiple of 1024, so it is given in bytes and not rounded to 1 KB.
    EXPECT_EQ(mrvfiles::sizeLimitText(1000), "1000 bytes");
}
