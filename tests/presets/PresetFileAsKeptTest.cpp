// The user presets file as users keep it: a link into a synced or versioned
// folder, a mode of their own, a file made read-only; and the changes the
// store could not write, told with their cause and the path it concerns.
#include "PresetStoreFixture.h"

#include <ExclusiveFileLock.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <sys/stat.h>

using namespace presettest;
namespace fs = std::filesystem;

namespace
{
class PresetFileAsKept : public PresetStoreFixture
{
protected:
    fs::path root() const { return folder.root.getFullPathName().toStdString(); }
    fs::path user() const { return userFile.getFullPathName().toStdString(); }
    fs::path synced() const { return root() / "Sync"; }

    static std::string text(const fs::path& file) { return readFile(juce::File(file.string())); }

    static mode_t modeOf(const fs::path& file)
    {
        struct stat info{};
        ::stat(file.c_str(), &info);
        return info.st_mode & 07777;
    }

    // The store over the files as they are; the factory file beside them.
    void startWithFactory()
    {
        writeFile(factoryFile, factoryFixture);
        start();
    }

    // Every name in the user file's folder, for what a change left there.
    std::set<std::string> besideUser() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(user().parent_path()))
            names.insert(entry.path().filename().string());
        return names;
    }
};

// A linked file is changed where the link leads, by every change after the
// first too, and the link stays a link; a link whose target is not there yet
// makes it there.
TEST_F(PresetFileAsKept, ALinkedFileIsChangedWhereItLeadsAndStaysALink)
{
    struct Case
    {
        const char* what;
        const char* link;   // what the link holds; "@" stands for the synced folder
        const char* target; // in the synced folder
        bool targetThere;
    };
    const Case cases[] = {
        {"into another folder", "@/Presets.json", "Presets.json", true},
        {"relative", "../../Sync/Presets.json", "Presets.json", true},
        {"a chain", "../../Sync/Current.json", "Presets.json", true},
        {"dangling", "../../Sync/New.json", "New.json", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        store.reset();
        fs::remove_all(synced());
        fs::remove_all(user().parent_path());
        fs::create_directories(synced());
        fs::create_directories(user().parent_path());
        if (c.targetThere)
            writeFile(juce::File((synced() / c.target).string()), userFixture);
        if (std::string(c.what) == "a chain")
            fs::create_symlink(c.target, synced() / "Current.json");
        std::string link = c.link;
        if (link[0] == '@')
            link = synced().string() + link.substr(1);
        fs::create_symlink(link, user());
        startWithFactory();

        const juce::String first = store->saveNewPreset("First", "", "u", values(1.0f));
        ASSERT_TRUE(first.isNotEmpty()) << (store->lastWriteFailure ? store->lastWriteFailure->cause : "");
        const juce::String second = store->saveNewPreset("Second", "", "u", values(2.0f));
        ASSERT_TRUE(second.isNotEmpty());

        EXPECT_TRUE(fs::is_symlink(user())) << "the link stays";
        const std::string written = text(synced() / c.target);
        EXPECT_NE(written.find(first.toStdString()), std::string::npos) << "the first save reached the linked file";
        EXPECT_NE(written.find(second.toStdString()), std::string::npos) << "so did the next";
        EXPECT_EQ(besideUser(), std::set<std::string>{"MrvUserPresets.json"})
            << "no lock or temporary file beside the link";
        EXPECT_TRUE(fs::exists(synced() / (std::string(".") + c.target + ".lock"))) << "the lock lies beside the file";
    }
}

// A window that reaches the file through the link and one that names it
// directly take the same lock: neither writes while the other holds it.
TEST_F(PresetFileAsKept, AWindowOnTheLinkAndOneOnTheFileExcludeEachOther)
{
    fs::create_directories(synced());
    fs::create_directories(user().parent_path());
    writeFile(juce::File((synced() / "Presets.json").string()), userFixture);
    fs::create_symlink(synced() / "Presets.json", user());
    startWithFactory();
    store->lockWait = std::chrono::milliseconds(0);
    const std::string before = text(synced() / "Presets.json");
    {
        const mrvfiles::ExclusiveFileLock otherWindow(synced() / "Presets.json", std::chrono::milliseconds(0));
        ASSERT_TRUE(otherWindow.holds());
        EXPECT_TRUE(store->saveNewPreset("Mine", "", "u", values(1.0f)).isEmpty()) << "busy";
        EXPECT_EQ(text(synced() / "Presets.json"), before);
    }
    EXPECT_TRUE(store->saveNewPreset("Mine", "", "u", values(1.0f)).isNotEmpty()) << "free again";
}

// A rewrite keeps the mode its owner gave the file, linked or not; a file
// whose owner took away their own write permission is left exactly as it is
// (by the mode bits: also by root) and the refusal says so.
TEST_F(PresetFileAsKept, ARewriteKeepsTheModeAndAReadOnlyFileIsLeftAsItIs)
{
    struct Case
    {
        mode_t mode;
        bool linked;
    };
    for (const Case c : {Case{0600, false}, Case{0640, false}, Case{0600, true}, Case{0444, false}, Case{0444, true}})
    {
        SCOPED_TRACE(std::to_string(c.mode) + (c.linked ? " linked" : ""));
        store.reset();
        fs::remove_all(synced());
        fs::remove_all(user().parent_path());
        fs::create_directories(synced());
        fs::create_directories(user().parent_path());
        const fs::path file = c.linked ? synced() / "Presets.json" : user();
        writeFile(juce::File(file.string()), userFixture);
        if (c.linked)
            fs::create_symlink(file, user());
        ::chmod(file.c_str(), c.mode);
        startWithFactory();
        const std::string before = text(file);

        const bool readOnly = (c.mode & S_IWUSR) == 0;
        EXPECT_EQ(store->saveNewPreset("Mine", "", "u", values(1.0f)).isEmpty(), readOnly);
        EXPECT_EQ(modeOf(file), c.mode);
        if (!readOnly)
        {
            EXPECT_NE(text(file), before);
            continue;
        }
        EXPECT_EQ(text(file), before);
        EXPECT_EQ(store->lastWriteFailure, mrvfiles::readOnlyFileFailure(file));
        EXPECT_EQ(listed(), "User:[U1,U2,U3] More:[U4] Fa:[F1,F2] Fb:[F3]");
    }
}

// A change the system refuses names its cause and the path it concerns; the
// file stays as it was, and the next change that is written clears it.
TEST_F(PresetFileAsKept, ARefusedChangeNamesItsCauseAndPath)
{
    writeFile(userFile, userFixture);
    startWithFactory();
    const std::string before = userText();
    const fs::path folder = user().parent_path();

    struct Case
    {
        mrvfiles::WriteStep step;
        int error;
        const char* cause;
        fs::path path;
    };
    const Case cases[] = {
        {mrvfiles::WriteStep::writeContent, ENOSPC, "no space left on the disk", user()},
        {mrvfiles::WriteStep::createTemporary, EACCES, "no permission to write in the folder", folder},
        {mrvfiles::WriteStep::createTemporary, EROFS, "the disk is mounted read-only", user()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cause);
        FailingWrites failing{c.error, c.step};
        store->writeFaults = failing.faults();
        EXPECT_FALSE(store->deletePreset(indexOf("u-2")));
        EXPECT_EQ(failing.calls, 1);
        EXPECT_EQ(store->lastWriteFailure, (mrvfiles::WriteFailure{c.cause, c.path}));
        EXPECT_EQ(userText(), before);
    }
    store->writeFaults = {};

    // A lock path that is a folder is real, for root too.
    const fs::path lock = mrvfiles::ExclusiveFileLock::lockFileFor(user());
    fs::remove(lock);
    fs::create_directory(lock);
    EXPECT_FALSE(store->deletePreset(indexOf("u-2")));
    EXPECT_EQ(store->lastWriteFailure, (mrvfiles::WriteFailure{"the lock file is a folder", lock}));
    EXPECT_EQ(userText(), before);
    fs::remove(lock);

    ASSERT_TRUE(store->deletePreset(indexOf("u-2")));
    EXPECT_EQ(store->lastWriteFailure, std::nullopt) << "a change written clears the reason";
}

// A link that leads round in a loop is refused with that reason; nothing is made.
TEST_F(PresetFileAsKept, ALoopOfLinksIsRefusedWithItsReason)
{
    fs::create_directories(user().parent_path());
    fs::create_symlink("MrvUserPresets.json", user());
    startWithFactory();
    EXPECT_TRUE(store->saveNewPreset("Mine", "", "u", values(1.0f)).isEmpty());
    EXPECT_EQ(store->lastWriteFailure, (mrvfiles::WriteFailure{"the links lead round in a loop", user()}));
    EXPECT_TRUE(fs::is_symlink(user()));
    EXPECT_EQ(besideUser(), std::set<std::string>{"MrvUserPresets.json"});
}
} // namespace
