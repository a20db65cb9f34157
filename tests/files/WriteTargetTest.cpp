/*
 * Checks which file writeTargetOf names when the presets path is a plain file, is missing, or is a
 * link, and which failure it reports when the links lead nowhere usable. Both tests are tables:
 * each row gets a new Layout, its function sets up the links, and the result is compared with a
 * path relative to the layout's root. The first table expects a file to write, the second a cause
 * and the path it concerns.
 */
#include <UniqueTempFolder.h>
#include <WriteTarget.h>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace
{
// The presets file as users keep it: "home/MrvUserPresets.json", often a link
// into "synced/".
struct Layout
{
    mrvtest::ScratchFolder scratch{"mrv-links"};
    // The temporary folder may itself lie below a link. Resolving it first lets the expected paths
    // equal the fully resolved ones. Members are initialised in the order they are declared, so
    // scratch must stay before root, and root before the paths built on it.
    const fs::path root = fs::canonical(scratch.path);
    const fs::path home = root / "home", synced = root / "synced", file = home / "MrvUserPresets.json";

    // Leaves the presets file itself uncreated, since each row decides what stands there.
    Layout()
    {
        fs::create_directories(home);
        fs::create_directories(synced);
        std::ofstream(synced / "presets.json") << "{}";
    }
};
} // namespace

// Where a write of the presets file lands, for each way of linking it.
TEST(WriteTarget, FollowsEveryLinkToTheFileItLeadsTo)
{
    struct Case
    {
        const char* what;
        void (*make)(const Layout&);
        const char* written; // relative to the root
    };
    const Case cases[] = {
        {"a plain file", [](const Layout& l) { std::ofstream(l.file) << "{}"; }, "home/MrvUserPresets.json"},
        {"no file yet", [](const Layout&) {}, "home/MrvUserPresets.json"},
        {"a link into another folder", [](const Layout& l) { fs::create_symlink(l.synced / "presets.json", l.file); },
         "synced/presets.json"},
        {"a relative link", [](const Layout& l) { fs::create_symlink("../synced/presets.json", l.file); },
         "synced/presets.json"},
        {"a chain, each link relative to its own folder",
         [](const Layout& l) {
             // The second link is read from "synced", where it lies. Taken from "home", where the
             // chain starts, it would give "home/presets.json", which does not exist.
             fs::create_symlink("presets.json", l.synced / "current.json");
             fs::create_symlink("../synced/current.json", l.file);
         },
         "synced/presets.json"},
        {"a link whose target is not there yet",
         [](const Layout& l) { fs::create_symlink("../synced/new.json", l.file); }, "synced/new.json"},
        {"a link through a linked folder",
         [](const Layout& l) {
             // "home/sync" leads to "synced", so the ".." after it means the parent of "synced",
             // which is the root, and the path ends at "synced/presets.json". Cancelling "sync/.."
             // as text would give "home/synced/presets.json" instead.
             fs::create_directory_symlink(l.synced, l.home / "sync");
             fs::create_symlink("sync/../synced/presets.json", l.file);
         },
         "synced/presets.json"},
    };
    for (const Case& c : cases)
    {
        const Layout layout;
        c.make(layout);
        const mrvfiles::WriteTarget target = mrvfiles::writeTargetOf(layout.file);
        // The message is built only when the expectation fails, so the failure is read only when
        // there is one.
        EXPECT_FALSE(target.failure) << c.what << ": " << target.failure->cause;
        EXPECT_EQ(target.file, layout.root / c.written) << c.what;
        // is_symlink looks at the path itself without following it, so it is true even where the
        // target does not exist yet.
        EXPECT_EQ(target.linked, fs::is_symlink(layout.file)) << c.what;
    }
}

// A link that leads nowhere a write could go is refused, naming why and where.
TEST(WriteTarget, RefusesLoopsAndLinksIntoMissingFolders)
{
    struct Case
    {
        const char* what;
        void (*make)(const Layout&);
        const char* cause;
        const char* path; // relative to the root
    };
    const Case cases[] = {
        {"a link to itself", [](const Layout& l) { fs::create_symlink("MrvUserPresets.json", l.file); },
         "the links lead round in a loop", "home/MrvUserPresets.json"},
        {"two links to each other",
         [](const Layout& l) {
             // A link can be made before its target exists, so the order of these two does not
             // matter.
             fs::create_symlink(l.file, l.synced / "back.json");
             fs::create_symlink(l.synced / "back.json", l.file);
         },
         "the links lead round in a loop", "home/MrvUserPresets.json"},
        {"a link into a folder that is not there (a disk not mounted)",
         [](const Layout& l) { fs::create_symlink(l.root / "unmounted/presets.json", l.file); },
         "the folder does not exist", "unmounted"},
        {"a link through a file", [](const Layout& l) { fs::create_symlink(l.synced / "presets.json/x.json", l.file); },
         "a file stands where a folder belongs", "synced/presets.json"},
    };
    for (const Case& c : cases)
    {
        const Layout layout;
        c.make(layout);
        const mrvfiles::WriteTarget target = mrvfiles::writeTargetOf(layout.file);
        // Ends the test here if there is no failure, because the next lines read through it.
        ASSERT_TRUE(target.failure) << c.what;
        EXPECT_EQ(target.failure->cause, c.cause) << c.what;
        EXPECT_EQ(target.failure->path, layout.root / c.path) << c.what;
        EXPECT_FALSE(fs::exists(layout.root / "unmounted")) << c.what << ": no folder is made";
    }
}
