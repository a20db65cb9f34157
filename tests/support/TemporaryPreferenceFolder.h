#pragma once
// Points the preference and data folders ($XDG_CONFIG_HOME, $XDG_DATA_HOME)
// at a fresh temporary folder for the life of the object and removes it
// afterwards, so tests never read or write the user's own preferences.
// Create it before anything reads the preferences; one at a time per process.

#include "UniqueTempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>


class TemporaryPreferenceFolder
{
public:
    TemporaryPreferenceFolder()
    {
        mRoot = mrvtest::makeUniqueTempFolder("mrv-prefs");
        remember("XDG_CONFIG_HOME", mOldConfig);
        remember("XDG_DATA_HOME", mOldData);
        std::filesystem::create_directories(config());
        std::filesystem::create_directories(data());
        ::setenv("XDG_CONFIG_HOME", config().c_str(), 1);
        ::setenv("XDG_DATA_HOME", data().c_str(), 1);
    }

    ~TemporaryPreferenceFolder()
    {
        restore("XDG_CONFIG_HOME", mOldConfig);
        restore("XDG_DATA_HOME", mOldData);
        std::error_code ignored;
        if (!mRoot.empty())
            std::filesystem::remove_all(mRoot, ignored);
    }

    TemporaryPreferenceFolder(const TemporaryPreferenceFolder&) = delete;
    TemporaryPreferenceFolder& operator=(const TemporaryPreferenceFolder&) = delete;

    std::filesystem::path config() const { return mRoot / "config"; }
    std::filesystem::path data() const { return mRoot / "data"; }

private:
    static void remember(const char* name, std::optional<std::string>& old)
    {
        if (const char* value = std::getenv(name))
            old = value;
    }
    static void restore(const char* name, const std::optional<std::string>& old)
    {
        if (old)
            ::setenv(name, old->c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::filesystem::path mRoot;
    std::optional<std::string> mOldConfig, mOldData;
};
