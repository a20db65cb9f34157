/*
 * Registers a GoogleTest global environment during static initialisation. Before the first test it
 * copies two font files into a folder under the temp directory and points the XDG variables there;
 * after the last test it deletes the folder. Both ends share one path, which holds the process id
 * so that runs at the same time stay apart.
 */
#include "InstalledTextFonts.h"

#include <ProductConstants.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace textfonts
{
namespace fs = std::filesystem;

const std::string& dataHome()
{
    static const std::string home =
        (fs::temp_directory_path() / ("mrv-text-fonts-" + std::to_string(::getpid()))).string();
    return home;
}

namespace
{
class InstalledFonts : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const fs::path home = dataHome();
        install(MRV_INSTALLED_FONTS_DIR, textFontRelativePath);
        install(MRV_INSTALLED_FONTS_DIR, text2FontRelativePath);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (home / "none").c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dataHome(), ignored);
    }

private:
    static void install(const fs::path& from, const char* relativePath)
    {
        const fs::path to = fs::path(dataHome()) / relativePath;
        std::error_code error;
        // A failure here surfaces below: the copy then fails too and leaves its own error for the
        // assertion.
        fs::create_directories(to.parent_path(), error);
        fs::copy_file(from / relativePath, to, fs::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << "cannot install " << (from / relativePath) << " (made when the build is configured)";
    }
};

// GoogleTest owns the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const installed = ::testing::AddGlobalTestEnvironment(new InstalledFonts);
} // namespace
} // namespace textfonts
