// Each change of a large user presets file frees several copies of its text
// and lists, on the store's thread and on the message thread. What they free
// goes back to the system: the process does not grow with each save, however
// many the user makes.
#include "PresetStoreFixture.h"

#include <MessageLoop.h>
#include <PresetLibraryFiles.h>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace presettest;

namespace
{
double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

class PresetChangeMemory : public PresetFilesFixture
{
protected:
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    // A save made as the dialog makes it, on the store's thread, until it is told.
    void save(int number)
    {
        PresetValues values{};
        values[5] = float(number % 7);
        PresetFileChangeResult told = PresetFileChangeResult::notWritten;
        store->saveNewPreset("Saved " + juce::String(number), "", "u", values,
                             [&told](PresetFileChangeResult result) { told = result; });
        ASSERT_TRUE(mrvtest::dispatchUntil([this] { return !store->changesPending(); }, std::chrono::seconds(60)));
        ASSERT_EQ(told, PresetFileChangeResult::made);
    }
};
} // namespace

// Without the freed memory given back, 12 saves in a 10 MB library left the
// process about 45 MB larger for good (glibc kept it in the threads' arenas).
TEST_F(PresetChangeMemory, SavesInALargeLibraryGiveBackWhatTheyFreed)
{
    const std::string library = userPresetLibrary(8000, 8000);
    buildStore(library.c_str(), factoryFixture, false);
    const double atRest = residentMegabytes(), fileMegabytes = double(library.size()) / 1048576.0;

    for (int i = 0; i < 12; ++i)
        save(i);
    ASSERT_EQ(store->presets.size(), 8000u + 12u + 3u);
    EXPECT_TRUE(mrvtest::dispatchUntil([&] { return residentMegabytes() <= atRest + 2 * fileMegabytes; }))
        << residentMegabytes() << " MB resident after the saves, " << atRest << " MB before; the file has "
        << fileMegabytes << " MB";
}
