#pragma once
// Files of the generated content for the content tests: where the build put
// them, a scratch folder, byte comparison and running the generators again.
// Test threads only; each TempDir owns its folder and removes it.

#include <string>

namespace contenttest
{
std::string embeddedResourceDir();  // the embedded fonts and drawing, as built
std::string installedAssetsDir();   // the installed fonts, as built (Mervane/.assets)
std::string translationsFile();     // the translations file, as built

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

bool sameBytes(const std::string& a, const std::string& b);
long fileSize(const std::string& path); // -1 when missing

// make_fonts.py <kind> <dir>; the exit status.
int runFontBuilder(const std::string& kind, const std::string& dir);

// The UTF-8 bytes of one code point.
std::string utf8Of(char32_t c);
} // namespace contenttest
