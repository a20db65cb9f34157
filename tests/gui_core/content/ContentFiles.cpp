/*
 * Gives the content tests the paths the build compiled in, a scratch folder tied to an object's
 * lifetime, and the means to run the font builder and compare its output with the built files.
 */
#include "ContentFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace contenttest
{
std::string embeddedResourceDir() { return MRV_EMBEDDED_RESOURCE_DIR; }
std::string installedAssetsDir() { return MRV_INSTALLED_ASSETS_DIR; }
std::string translationsFile() { return MRV_TRANSLATIONS_FILE; }

// A random number in the name keeps test runs apart. Throws if the folder cannot be made.
TempDir::TempDir()
{
    std::random_device seed;
    mPath = (fs::temp_directory_path() / ("mrv-content-" + std::to_string(seed()))).string();
    fs::create_directories(mPath);
}

TempDir::~TempDir()
{
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(mPath, ignored);
}

static std::vector<char> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool sameBytes(const std::string& a, const std::string& b)
{
    // Two missing files would otherwise both read as empty and compare equal.
    if (!fs::exists(a) || !fs::exists(b))
        return false;
    return bytesOf(a) == bytesOf(b);
}

long fileSize(const std::string& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? -1 : long(size);
}

int runFontBuilder(const std::string& kind, const std::string& dir)
{
    const std::string command = std::string(MRV_SYSTEM_PYTHON) + " '" + MRV_FONT_BUILDER + "' " + kind + " '" + dir + "'";
    return std::system(command.c_str());
}

std::string utf8Of(char32_t c)
{
    // Example: U+E104 takes the three-byte branch and gives EE 84 84, the bytes the font tests
    // spell out.
    std::string out;
    if (c < 0x80)
        out += char(c);
    else if (c < 0x800)
        out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
        out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    else
        out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                char(0x80 | (c & 0x3F))};
    return out;
}
} // namespace contenttest
