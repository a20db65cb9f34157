// The diagnostics facts: which keys each form has, how the set-up, scale,
// presets, host, machine and preferences are written, the preference store's
// write-and-read test, and the Linux sources read from fixed files.
#include "DiagnosticInfo.h"

#include "KelAudioProcessor.h"
#include "PassThroughDspHost.h"
#include "TemporaryPreferenceFolder.h"
#include "UniqueTempFolder.h"

#include <ChannelLayouts.h>
#include <Preferences.h>
#include <ProductConstants.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

namespace
{
// GoogleTest calls SetUp before the first test and TearDown after the last, so the whole run
// shares one temporary preference folder. The optional delays its making until SetUp, since the
// environment object itself is built during static initialisation.
class PreferenceFolderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { folder.emplace(); }
    void TearDown() override { folder.reset(); }
    std::optional<TemporaryPreferenceFolder> folder;
};
// Registration must happen before RUN_ALL_TESTS, which the initialiser of a namespace-scope
// constant ensures. GoogleTest takes ownership of the environment and deletes it, so nothing here
// may delete it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new PreferenceFolderEnvironment);

// Gives each test a preference domain of its own, so that what one test stores cannot satisfy or
// spoil another. In EachFormHasItsKeys it is "test.DiagnosticCollection.EachFormHasItsKeys".
std::string testDomain()
{
    // The pointer is null outside a running test, so this may not be called from a static
    // initialiser or from the environment's SetUp.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("test.") + info->test_suite_name() + "." + info->name();
}

// Dropping the values lets a test compare whole key sets, which catches an unexpected key as well
// as a missing one.
std::set<std::string> keysOf(const DiagnosticFacts& facts)
{
    std::set<std::string> keys;
    for (const auto& [key, value] : facts)
        keys.insert(key);
    return keys;
}

KelAudioProcessor::AudioParamsForUI stereoSetUp(double rate, int block, int latency)
{
    KelAudioProcessor::AudioParamsForUI setUp;
    setUp.hostSampleRate = rate;
    setUp.hostBlockSize = block;
    setUp.latencySamples = latency;
    // The index is looked up from JUCE's channel set, so the tests do not depend on the order of
    // the layout table.
    setUp.inputLayout = layoutIndexForChannelSet(juce::AudioChannelSet::stereo());
    setUp.outputLayout = setUp.inputLayout;
    return setUp;
}

class DiagnosticCollection : public ::testing::Test
{
protected:
    // The smallest input for collectDiagnosticInfo: a known format and a domain to write to. The
    // domain matters because collecting is not read-only: the preference store's test writes a
    // value there. Members left at their defaults stand for facts that were not given, and a test
    // fills in just those it is about.
    DiagnosticSources sources()
    {
        DiagnosticSources s;
        s.wrapperType = juce::AudioProcessor::wrapperType_LV2;
        s.preferencesDomain = testDomain();
        return s;
    }
};
} // namespace

// The key sets build on each other: 7 keys in the short form, 11 with a host set-up and 18 in the
// full form. As whole sets are compared, this also holds that "fileProblems" and "droppedErrors"
// are absent when there is nothing to tell.
TEST_F(DiagnosticCollection, EachFormHasItsKeys)
{
    const std::set<std::string> shortKeys{"architecture",      "version",        "format",   "scale",
                                          "numFactoryPresets", "numUserPresets", "prefsTest"};
    const std::set<std::string> setUpKeys{"sampleRate", "bufferSize", "channels", "latency"};
    const std::set<std::string> fullKeys{"daw", "setting", "model", "os", "processor", "cores", "preferences"};

    // Without a host set-up its four keys are left out altogether, not written with empty values.
    DiagnosticSources withoutSetUp = sources();
    EXPECT_EQ(keysOf(collectDiagnosticInfo(withoutSetUp, true)), shortKeys);

    DiagnosticSources withSetUp = sources();
    withSetUp.hostSetUp = stereoSetUp(48000, 512, 0);
    std::set<std::string> expected = shortKeys;
    expected.insert(setUpKeys.begin(), setUpKeys.end());
    EXPECT_EQ(keysOf(collectDiagnosticInfo(withSetUp, true)), expected);

    // The set from the step before is extended, so this has to follow the short-form check.
    expected.insert(fullKeys.begin(), fullKeys.end());
    EXPECT_EQ(keysOf(collectDiagnosticInfo(withSetUp, false)), expected);
}

// Files that could not be read are told with their paths and what became of
// them, in both forms; readable files add nothing.
TEST_F(DiagnosticCollection, FilesThatCouldNotBeReadAreToldWithTheirPaths)
{
    DiagnosticSources s = sources();
    PresetFile user{kUserPresetKind, "/home/u/Music/Mervane/MrvUserPresets.json", {}};
    user.status.problem = PresetFileProblem::notJson;
    user.status.detail = "parse error at line 3";
    // The status keeps its defaults, which stand for a file that was read, so this entry must add
    // no line to the expected text.
    PresetFile factory{kFactoryPresetKind, "/opt/KePresets.json", {}};
    s.presetFiles = {user, factory};
    // Each record holds the path, the reason and where the damaged file was kept. The three cover
    // the three wordings: reason and copy, reason without a copy, and no reason, which stands for
    // damage found by an earlier run.
    s.preferenceDamage = {
        {"/home/u/.config/Mervane/com.mervane.json", "not valid JSON",
         "/home/u/.config/Mervane/com.mervane.json.broken"},
        {"/home/u/.config/Mervane/com.mervane.0417.json", "larger than 1 MB", ""},
        {"/home/u/.config/Mervane/com.mervane.0417.json", "", "/home/u/.config/Mervane/com.mervane.0417.json.broken"}};
    // Preset files come first, then the preferences in the order of their records, and each line
    // ends in a newline. The path of a kept copy is named only where the record has one.
    const juce::String expected =
        "User Presets: /home/u/Music/Mervane/MrvUserPresets.json could not be read (not valid JSON: parse error at "
        "line 3); left untouched, saving presets is off until it reads again\n"
        "Preferences: /home/u/.config/Mervane/com.mervane.json could not be read (not valid JSON); the damaged file "
        "is kept as /home/u/.config/Mervane/com.mervane.json.broken; defaults in use\n"
        "Preferences: /home/u/.config/Mervane/com.mervane.0417.json could not be read (larger than 1 MB); defaults "
        "in use\n"
        "Preferences: /home/u/.config/Mervane/com.mervane.0417.json was found damaged by an earlier run; the "
        "damaged file is kept as /home/u/.config/Mervane/com.mervane.0417.json.broken\n";
    for (const bool popup : {true, false})
    {
        const DiagnosticFacts facts = collectDiagnosticInfo(s, popup);
        EXPECT_EQ(facts.at("fileProblems"), expected);
        // The summary names each sort of problem once: the two records with a reason merge into
        // "preferences reset", and the one without a reason gives "preferences were reset".
        EXPECT_EQ(facts.at("fileProblemsShort"), "user presets unreadable, preferences reset, preferences were reset");
    }

    // The readable factory file stays in the list to show that its mere presence does not create
    // the key.
    s.presetFiles = {factory};
    s.preferenceDamage.clear();
    // Absence is tested with count, because at throws for a key that is not there.
    EXPECT_EQ(collectDiagnosticInfo(s, false).count("fileProblems"), 0u);
}

// A missing factory presets file is named (a missing user file is not: the
// first save makes it), and so are the files that could not be written, with
// the cause and the path it concerns, in both forms.
TEST_F(DiagnosticCollection, AMissingFactoryFileAndFilesNotWrittenAreToldWithTheirPaths)
{
    DiagnosticSources s = sources();
    PresetFile user{kUserPresetKind, "/home/u/Music/Mervane/MrvUserPresets.json", {}};
    user.status.missing = true;
    PresetFile factory{kFactoryPresetKind, "/opt/Plinthwave.vst3/Contents/Resources/KePresets.json", {}};
    factory.status.missing = true;
    s.presetFiles = {user, factory};
    // The failure carries its own path, deliberately different from the user file's above, so the
    // expected line shows that the path printed is the one the failure concerns.
    s.presetWriteFailure = mrvfiles::WriteFailure{"no space left on the disk", "/sync/presets.json"};
    // The cause comes from the same helper the file code offers for read-only files, so the path
    // appears twice in the line: once as the file not written and once inside the cause.
    s.preferencesUnwritten = {{"/home/u/.config/Mervane/com.mervane.json",
                               mrvfiles::readOnlyFileFailure("/home/u/.config/Mervane/com.mervane.json")}};
    const juce::String expected =
        "Factory Presets: /opt/Plinthwave.vst3/Contents/Resources/KePresets.json is missing (no file at that path)\n"
        "User Presets: the latest change was not written (no space left on the disk: /sync/presets.json); the file "
        "is as it was\n"
        "Preferences: /home/u/.config/Mervane/com.mervane.json was not written (the file is read-only: "
        "/home/u/.config/Mervane/com.mervane.json); the changes since stay in memory until a write succeeds\n";
    for (const bool popup : {true, false})
    {
        const DiagnosticFacts facts = collectDiagnosticInfo(s, popup);
        EXPECT_EQ(facts.at("fileProblems"), expected);
        EXPECT_EQ(facts.at("fileProblemsShort"),
                  "factory presets missing, user presets not written, preferences not written");
    }

    // The user file is still marked missing here. With the factory file and both write failures
    // gone, that alone must not bring the key back.
    s.presetFiles = {user};
    s.presetWriteFailure.reset();
    s.preferencesUnwritten.clear();
    EXPECT_EQ(collectDiagnosticInfo(s, false).count("fileProblems"), 0u) << "a missing user file is no problem";
}

// Errors dropped at callback boundaries are told, with the newest one, in
// both forms; none adds nothing.
TEST_F(DiagnosticCollection, DroppedErrorsAreToldWithTheNewest)
{
    DiagnosticSources s = sources();
    // The count defaults to zero, and then the key is left out instead of being written as "0".
    for (const bool popup : {true, false})
        EXPECT_EQ(collectDiagnosticInfo(s, popup).count("droppedErrors"), 0u);

    s.droppedErrors = 3;
    s.lastDroppedError = "render frame: out of memory";
    for (const bool popup : {true, false})
    {
        const DiagnosticFacts facts = collectDiagnosticInfo(s, popup);
        EXPECT_EQ(facts.at("droppedErrors"), "3");
        EXPECT_EQ(facts.at("lastDroppedError"), "render frame: out of memory");
    }
}

TEST_F(DiagnosticCollection, SetUpScaleAndBuildAreWrittenAsTheReportShowsThem)
{
    struct Case
    {
        double rate;
        int block, latency;
        float scale;
        const char *sampleRate, *bufferSize, *latencyText, *scaleText;
    };
    // Rates are written in kHz without trailing zeros: 44100 gives "44.1", 48000 gives "48" and
    // 22050.5 keeps all its digits as "22.0505". The scale is rounded to two decimals, so 0.999
    // gives "1.00". Block size and latency are plain whole numbers of samples.
    const Case cases[] = {
        {44100, 512, 64, 1.0f, "44.1", "512", "64", "1.00"},     {48000, 128, 0, 1.5f, "48", "128", "0", "1.50"},
        {96000, 4096, 1000, 2.0f, "96", "4096", "1000", "2.00"}, {88200, 32, 3, 1.25f, "88.2", "32", "3", "1.25"},
        {22050.5, 1, 1, 0.999f, "22.0505", "1", "1", "1.00"},
    };
    for (const Case& c : cases)
    {
        DiagnosticSources s = sources();
        s.hostSetUp = stereoSetUp(c.rate, c.block, c.latency);
        s.scaleFactor = c.scale;
        const DiagnosticFacts facts = collectDiagnosticInfo(s, true);
        EXPECT_EQ(facts.at("sampleRate"), c.sampleRate) << c.rate;
        EXPECT_EQ(facts.at("bufferSize"), c.bufferSize) << c.rate;
        EXPECT_EQ(facts.at("latency"), c.latencyText) << c.rate;
        EXPECT_EQ(facts.at("scale"), c.scaleText) << c.scale;
        // stereoSetUp uses one layout for both sides, and the text names input first, then output.
        EXPECT_EQ(facts.at("channels"), "Stereo -> Stereo");
        EXPECT_EQ(facts.at("architecture"), "x86_64");
        EXPECT_EQ(facts.at("version"), productVersion);
        EXPECT_EQ(facts.at("format"), "LV2");
    }
}

TEST(DiagnosticNames, FormatsAndChannelLayouts)
{
    // The numbers are spelled out to pin the whole table. The values just outside it, 9 and -1,
    // must give an empty name and not read past either end.
    const std::pair<int, const char*> formats[] = {
        {0, "Undefined"},  {1, "VST"},   {2, "VST3"}, {3, "AU"}, {4, "AUv3"}, {5, "AAX"},
        {6, "Standalone"}, {7, "Unity"}, {8, "LV2"},  {9, ""},   {-1, ""},
    };
    for (const auto& [type, name] : formats)
        EXPECT_EQ(pluginFormatName(type), name) << type;
    // These two tie the bare numbers above to JUCE's own constants, so a renumbering in JUCE would
    // show up here.
    EXPECT_EQ(pluginFormatName(juce::AudioProcessor::wrapperType_VST3), "VST3");
    EXPECT_EQ(pluginFormatName(juce::AudioProcessor::wrapperType_Standalone), "Standalone");

    const std::pair<juce::AudioChannelSet, const char*> layouts[] = {
        {juce::AudioChannelSet::mono(), "Mono"},
        {juce::AudioChannelSet::stereo(), "Stereo"},
        {juce::AudioChannelSet::create5point1(), "5.1"},
        {juce::AudioChannelSet::quadraphonic(), "Quad"},
    };
    for (const auto& [set, name] : layouts)
    {
        const int index = layoutIndexForChannelSet(set);
        // A layout that is not in the table would give a negative index, so the test stops before
        // that is used for a name.
        ASSERT_GE(index, 0) << set.getDescription();
        EXPECT_EQ(channelLayoutShortName(index), name) << set.getDescription();
    }
}

TEST_F(DiagnosticCollection, CountsPresetsByKindAndIgnoresOtherKinds)
{
    // Two factory presets, one user preset and two of kinds that belong to neither. The counts
    // must be 2 and 1, so an unknown kind may not fall through to either side.
    std::vector<PresetRecord> presets(5);
    presets[0].kind = kFactoryPresetKind;
    presets[1].kind = kFactoryPresetKind;
    presets[2].kind = kUserPresetKind;
    presets[3].kind = 2;
    presets[4].kind = -1;
    DiagnosticSources s = sources();
    // The sources hold a pointer to the list, not a copy, so the vector has to outlive them.
    s.presets = &presets;
    const DiagnosticFacts facts = collectDiagnosticInfo(s, true);
    EXPECT_EQ(facts.at("numFactoryPresets"), "2");
    EXPECT_EQ(facts.at("numUserPresets"), "1");

    // A null list counts as empty: the key stays and its value is "0".
    s.presets = nullptr;
    EXPECT_EQ(collectDiagnosticInfo(s, true).at("numFactoryPresets"), "0");
}

TEST_F(DiagnosticCollection, PreferenceStoreTestWritesTheTimeAndReadsItBack)
{
    // The system clock, which gettimeofday reads; time() may lag it by a tick.
    auto now = [] {
        // Whole seconds, the unit in which the stored time is compared below.
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    // The stored time cannot be known exactly, so it is bracketed by a reading before and one
    // after. Both bounds are inclusive, since all three readings often fall within the same
    // second.
    const long long before = now();
    const DiagnosticFacts facts = collectDiagnosticInfo(sources(), true);
    const long long after = now();
    EXPECT_EQ(facts.at("prefsTest"), "Passed");
    // Reads the value through a preference object of its own, from the domain that sources()
    // handed over. This proves that something was stored, not merely that "Passed" was reported.
    const long long stored = std::stoll(PrefType(testDomain(), "Diagnostic").readString());
    EXPECT_GE(stored, before);
    EXPECT_LE(stored, after);
}

// A preference file its owner made read-only is left as it is: the test
// fails and says why, for root too.
TEST_F(DiagnosticCollection, PreferenceStoreTestSaysWhyItFailed)
{
    // A domain is kept in a file named after it, here the test's domain with ".json" added, in the
    // shared store's folder.
    const std::filesystem::path file = PreferenceStore::shared().folder() / (testDomain() + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "{}";
    // Without an option, permissions replaces the whole mode, so this takes the owner's write bit
    // away. Root could still open such a file for writing, which is why the expected failure has
    // to come from the mode and not from a refused open.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_EQ(collectDiagnosticInfo(sources(), true).at("prefsTest"),
              juce::String("Failed (the file is read-only: ") + file.string() + ")");
    // Only the write bit is added back. The second collection has to pass on the same file, which
    // shows that the failure does not stick to the domain.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(collectDiagnosticInfo(sources(), true).at("prefsTest"), "Passed");
}

TEST_F(DiagnosticCollection, FullFormSaysLinuxAndUsesTheGivenFacts)
{
    struct Case
    {
        SystemFacts system;
        const char *model, *os, *processor, *cores;
    };
    // The system facts are, in order, processor, physical cores, logical cores, machine, system
    // name and kernel release. The core count is the physical one unless that is 0: 8 of 16 gives
    // "8", while 0 of 4 gives "4". The system text begins with "Linux", then adds the kernel
    // release and the name in brackets, each left out with its space when empty.
    const Case cases[] = {
        {{"AMD Ryzen 7 5800X 8-Core Processor", 8, 16, "MS-7C56", "Debian GNU/Linux 13 (trixie)", "6.12.6-amd64"},
         "MS-7C56",
         "Linux 6.12.6-amd64 (Debian GNU/Linux 13 (trixie))",
         "AMD Ryzen 7 5800X 8-Core Processor",
         "8"},
        {{"", 0, 4, "", "", "6.1.0"}, "", "Linux 6.1.0", "", "4"}, // unknown physical count: the logical one
        {{"", 0, 0, "", "", ""}, "", "Linux", "", "0"},
        {{"", 0, 2, "", "Alpine Linux v3.21", ""}, "", "Linux (Alpine Linux v3.21)", "", "2"},
    };
    for (const Case& c : cases)
    {
        DiagnosticSources s = sources();
        s.system = c.system;
        // The address and the host description are passed through unchanged, so any text serves
        // here.
        s.presetUrl = "https://example/plinth-wv/3.15.0?bg=3";
        s.hostDescription = "Unknown";
        const DiagnosticFacts facts = collectDiagnosticInfo(s, false);
        EXPECT_EQ(facts.at("model"), c.model);
        EXPECT_EQ(facts.at("os"), c.os);
        EXPECT_EQ(facts.at("processor"), c.processor);
        EXPECT_EQ(facts.at("cores"), c.cores);
        EXPECT_EQ(facts.at("setting"), s.presetUrl);
        EXPECT_EQ(facts.at("daw"), "Unknown");
    }
}

TEST_F(DiagnosticCollection, PreferencesAreListedByTitle)
{
    // A folder of its own for this test, on top of the one shared by the run, so the values listed
    // come from a fresh store.
    TemporaryPreferenceFolder isolated;
    KelUserPrefs preferences(testDomain() + ".prefs");
    DiagnosticSources s = sources();
    s.preferences = &preferences;
    const juce::String block = collectDiagnosticInfo(s, false).at("preferences");

    juce::StringArray lines;
    // The trim is needed because addLines would turn the closing newline into one more, empty
    // line, making 12 instead of 11.
    lines.addLines(block.trimEnd());
    const char* const titles[] = {
        "Advanced Pane",       "Control Granularity", "Dark Mode",        "Enable Hover Markers", "Enable Metering",
        "Enable Scroll Input", "Enable Tooltips",     "GPU Acceleration", "Keyboard Focus",       "Language",
        "Window Size"};
    // The count is asserted first because the loop below indexes the lines.
    ASSERT_EQ(lines.size(), 11) << block;
    EXPECT_TRUE(block.endsWith("\n"));
    for (int i = 0; i < 11; ++i)
    {
        // The entries are looked up by title, because the report lists them in alphabetical order
        // of title and the container need not share that order.
        const auto found = std::find_if(preferences.prefs.begin(), preferences.prefs.end(),
                                        [&](const auto& entry) { return entry.second->title() == titles[i]; });
        ASSERT_NE(found, preferences.prefs.end()) << titles[i];
        // The expected value comes from the preference itself, so a changed default does not break
        // the test. What is fixed is the title, the order and the "title: value" form.
        EXPECT_EQ(lines[i], juce::String(titles[i]) + ": " + found->second->currentValueText());
    }
}

// Builds three small folder trees: a package with a version, a package without an Info.plist and a
// plain program. The walk goes from the given path upwards, and the fallback name "Ardour" is
// returned when no package is met.
TEST(DiagnosticHost, TheFirstPackageAboveTheHostNamesItAndTheWalkEndsAtTheRoot)
{
    const juce::File root(mrvtest::makeUniqueTempFolder("mrv-host").string());
    // The folder is called "Studio Host" while its CFBundleName below is "Studio". The expected
    // text therefore shows that the name comes from the folder, and just the version from the
    // plist.
    const juce::File withVersion = root.getChildFile("Studio Host.app");
    withVersion.getChildFile("Contents/MacOS").createDirectory();
    withVersion.getChildFile("Contents/Info.plist")
        .replaceWithText("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                         "<key>CFBundleName</key><string>Studio</string>"
                         "<key>CFBundleShortVersionString</key><string>12.1.3</string></dict></plist>");
    const juce::File binary = withVersion.getChildFile("Contents/MacOS/host");
    binary.replaceWithText("");
    const juce::File withoutVersion = root.getChildFile("Bare.app/Contents/bin/host");
    withoutVersion.getParentDirectory().createDirectory();
    withoutVersion.replaceWithText("");
    const juce::File plain = root.getChildFile("usr/bin/jalv");
    plain.getParentDirectory().createDirectory();
    plain.replaceWithText("");

    // The second case gives the package folder itself, so the walk must look at the path it starts
    // from and not just at its parents. "Bare ()" keeps the brackets although no version is known.
    // The last two, the root and an empty file, must end the walk at once, as neither has a parent
    // to go to.
    const std::pair<juce::File, const char*> cases[] = {
        {binary, "Studio Host (12.1.3)"},
        {withVersion, "Studio Host (12.1.3)"},
        {withoutVersion, "Bare ()"},
        {plain, "Ardour"}, // no package up to the root
        {root.getChildFile("missing/host"), "Ardour"},
        {juce::File("/"), "Ardour"},
        {juce::File(), "Ardour"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(hostApplicationName("Ardour", path), expected) << path.getFullPathName();
    root.deleteRecursively();
}

TEST(SystemFactSources, ParsersReadTheLinuxFiles)
{
    // Core ids repeat between packages, so cores are counted as distinct pairs of physical id and
    // core id. The five processors give (0,0), (0,1), (1,0), (0,0) and (1,0), which are 3
    // different cores. Counting core ids alone would give 2, and counting processors 5.
    const juce::String twoPackagesWithThreads =
        "processor\t: 0\nmodel name\t: Intel(R) Xeon(R) CPU E5-2690 v4 @ 2.60GHz\nphysical id\t: 0\ncore id\t\t: 0\n\n"
        "processor\t: 1\nmodel name\t: Intel(R) Xeon(R) CPU E5-2690 v4 @ 2.60GHz\nphysical id\t: 0\ncore id\t\t: 1\n\n"
        "processor\t: 2\nmodel name\t: Intel(R) Xeon(R) CPU E5-2690 v4 @ 2.60GHz\nphysical id\t: 1\ncore id\t\t: 0\n\n"
        "processor\t: 3\nmodel name\t: Intel(R) Xeon(R) CPU E5-2690 v4 @ 2.60GHz\nphysical id\t: 0\ncore id\t\t: 0\n\n"
        "processor\t: 4\nmodel name\t: Intel(R) Xeon(R) CPU E5-2690 v4 @ 2.60GHz\nphysical id\t: 1\ncore id\t\t: 0\n";
    EXPECT_EQ(cpuModelName(twoPackagesWithThreads), "Intel(R) Xeon(R) CPU E5-2690 v4 @ 2.60GHz");
    EXPECT_EQ(physicalCoreCount(twoPackagesWithThreads), 3);
    EXPECT_EQ(cpuModelName("processor : 0\nHardware : BCM2835\n"), "");
    // Without the two ids the count is 0, meaning unknown, and the report then falls back to the
    // logical count.
    EXPECT_EQ(physicalCoreCount("processor : 0\nprocessor : 1\n"), 0);
    EXPECT_EQ(cpuModelName(""), "");
    EXPECT_EQ(cpuModelName("model name:\n"), "");

    // PRETTY_NAME wins when it is present; otherwise NAME and VERSION are joined with a space, and
    // a missing VERSION leaves no space behind. Double quotes, single quotes and no quotes are all
    // accepted, and a backslash before a quote is removed. Comments, other keys and a key without
    // "=" are passed over, as in the last row, where the bare PRETTY_NAME does not block "Solo".
    const std::pair<const char*, const char*> releases[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION=\"13 (trixie)\"\nPRETTY_NAME=\"Debian GNU/Linux 13 (trixie)\"\n",
         "Debian GNU/Linux 13 (trixie)"},
        {"NAME=Fedora\nVERSION='41 (Workstation)'\n", "Fedora 41 (Workstation)"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\""},
        {"# comment\nID=arch\n", ""},
        {"", ""},
        {"PRETTY_NAME\nNAME=Solo\n", "Solo"},
    };
    for (const auto& [text, name] : releases)
        EXPECT_EQ(osReleaseName(text), name) << text;
}

TEST(SystemFactSources, ReadsGivenFilesAndLeavesUnreadableOnesEmpty)
{
    const juce::File root(mrvtest::makeUniqueTempFolder("mrv-facts").string());
    SystemFactFiles files;
    files.cpuInfo = root.getChildFile("cpuinfo");
    files.osRelease = root.getChildFile("os-release");
    files.productName = root.getChildFile("product_name");
    // The last block has no blank line after it, yet its core must be counted: the pairs (0,0) and
    // (0,1) give 2.
    files.cpuInfo.replaceWithText("model name : Test CPU\nphysical id : 0\ncore id : 0\n\n"
                                  "physical id : 0\ncore id : 1\n");
    files.osRelease.replaceWithText("PRETTY_NAME=\"Test OS 1\"\n");
    // The trailing newline has to be removed for the name to match below.
    files.productName.replaceWithText("Test Machine\n");

    SystemFacts facts = readSystemFacts(files);
    EXPECT_EQ(facts.processorName, "Test CPU");
    EXPECT_EQ(facts.physicalCores, 2);
    // The logical count and the kernel release are not in the given files but come from the
    // running system, so the test can only ask for plausible values.
    EXPECT_GE(facts.logicalCores, 1);
    EXPECT_EQ(facts.machineName, "Test Machine");
    EXPECT_EQ(facts.systemName, "Test OS 1");
    EXPECT_FALSE(facts.kernelRelease.isEmpty());

    // Two paths now lead nowhere. The facts are assigned afresh by the second read, so values of
    // the first must not linger.
    files.productName = root.getChildFile("no such file");
    files.cpuInfo = root.getChildFile("neither");
    facts = readSystemFacts(files);
    EXPECT_EQ(facts.machineName, "");
    EXPECT_EQ(facts.processorName, "");
    EXPECT_EQ(facts.physicalCores, 0);
    root.deleteRecursively();
}

namespace
{
// A window's sources, with JUCE's GUI runtime, preferences of the test's own
// and a temporary folder for the preset files it writes.
class DiagnosticSourcesOfAWindow : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test writes its preset files
    // to a path without a folder.
    void SetUp() override { ASSERT_FALSE(folder.empty()); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Only builds the path. The file exists once a test writes it, which the tests for missing
    // files rely on.
    juce::File presetFile(const char* name) const { return juce::File(juce::String((folder / name).string())); }

    // Declared first so that JUCE is running before the other members are built and is shut down
    // after them. Processors and preferences are locals of the test bodies and are gone by then.
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryPreferenceFolder isolated;
    const std::filesystem::path folder = mrvtest::makeUniqueTempFolder("diagnostic-presets");
};
} // namespace

TEST_F(DiagnosticSourcesOfAWindow, TakeTheProcessorsFormatPresetsAndUrl)
{
    // The factory passed in supplies a pass-through host, so the processor runs without the real
    // signal processing.
    KelAudioProcessor processor{PassThroughDspHost::make};
    KelUserPrefs preferences("test.DiagnosticSourcesOfAWindow");
    const auto setUp = stereoSetUp(44100, 256, 12);

    const DiagnosticSources popup = makeDiagnosticSources(processor, &setUp, 2.0f, preferences, true);
    EXPECT_EQ(popup.wrapperType, int(processor.wrapperType));
    // Asserted because the next line dereferences the optional.
    ASSERT_TRUE(popup.hostSetUp.has_value());
    EXPECT_EQ(popup.hostSetUp->latencySamples, 12);
    EXPECT_EQ(popup.scaleFactor, 2.0f);
    // The addresses are compared: the sources point at the controller's own list, so they are
    // valid only as long as the processor lives and its list stays in place.
    EXPECT_EQ(popup.presets, &processor.mPresetController->presets);
    EXPECT_EQ(popup.preferencesDomain, makePreferencesAppID(""));
    ASSERT_EQ(popup.presetFiles.size(), 2u);
    EXPECT_EQ(popup.presetFiles[0].path, processor.mPresetController->presetFiles[0].path);
    EXPECT_TRUE(popup.presetUrl.isEmpty()) << "the popup reads no full-form sources";

    // A null set-up stands for a host that has not given one, and it leaves the optional empty.
    const DiagnosticSources full = makeDiagnosticSources(processor, nullptr, 1.0f, preferences, false);
    EXPECT_FALSE(full.hostSetUp.has_value());
    EXPECT_EQ(full.presetUrl, juce::String(productPageUrl) + "/" + productVersion);
    // The host and the kernel depend on the machine running the test, so just their presence is
    // checked.
    EXPECT_FALSE(full.hostDescription.isEmpty());
    EXPECT_FALSE(full.system.kernelRelease.isEmpty());
}

namespace
{
// Whether text is one report line per '\n' without other control characters.
bool plainLines(const juce::String& text)
{
    // Refuses the controls below 0x20 except the newline, then 0x7F and the range 0x80 to 0x9F. A
    // tab therefore fails, while 0xA0 and accented letters pass.
    for (const juce::juce_wchar c : text)
        if ((c < 0x20 && c != '\n') || (c >= 0x7F && c < 0xA0))
            return false;
    return true;
}
} // namespace

// A user presets file that cannot be read whole is told with the entry at
// fault, in the report's own words: never the parser's message, which quotes
// the file's bytes; and values left out of presets that still read are told
// with the place of the first.
TEST_F(DiagnosticSourcesOfAWindow, APresetFileFaultNamesItsEntryInPlainText)
{
    const juce::File user = presetFile("MrvUserPresets.json");
    struct Case
    {
        const char* what;
        std::string text;
        const char* line;
        const char* summary;
    };
    const Case cases[] = {
        {"junk with control bytes", "\x1b[2J\x01\x02\x80 junk",
         " could not be read (not valid JSON: line 1, column 1); left untouched, saving presets is off until it reads "
         "again",
         "user presets unreadable"},
        {"a note of the wrong type",
         R"({"PW3X": {"sections": [{"section": "User", "presets": [{"name": "a"}, {"name": "b", "note": 5}]}]}})",
         " could not be read (an entry has the wrong type: section 1, preset 2: \"note\" is not a text); left "
         "untouched, saving presets is off until it reads again",
         "user presets unreadable"},
        {"a value that is not a number",
         R"({"PW3X": {"sections": [{"section": "User", "presets": [{"name": "a", "values": {"5": "3 dB"}}]}]}})",
         ": a preset value is not a number and is left out of its preset (section 1, preset 1, value 5); the file "
         "keeps it as written",
         "user preset values left out"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Written as raw bytes, because the first case is not valid UTF-8 and has to reach the
        // parser unchanged.
        ASSERT_TRUE(user.replaceWithData(c.text.data(), c.text.size()));
        const juce::File factory = presetFile("KePresets.json");
        // An empty object reads without fault and gives no presets, so the one line expected below
        // is about the user file alone.
        ASSERT_TRUE(factory.replaceWithText("{}"));
        // A new processor for each case, made after both files are written, so no state of the
        // case before is carried over.
        KelAudioProcessor processor{PassThroughDspHost::make, PresetPaths{user, factory}};
        KelUserPrefs preferences("test.DiagnosticSourcesOfAWindow");
        for (const bool popup : {true, false})
        {
            const DiagnosticFacts facts =
                collectDiagnosticInfo(makeDiagnosticSources(processor, nullptr, 1.0f, preferences, popup), popup);
            ASSERT_EQ(facts.count("fileProblems"), 1u);
            const juce::String& lines = facts.at("fileProblems");
            EXPECT_EQ(lines, "User Presets: " + user.getFullPathName() + c.line + "\n");
            EXPECT_TRUE(plainLines(lines)) << lines;
            EXPECT_EQ(facts.at("fileProblemsShort"), c.summary);
        }
    }
}

// A factory presets file damaged while the product runs is named as soon as
// the diagnostics are gathered, with no reload in between, while the presets
// it gave stay listed, counted and current; once it reads again, the line goes.
TEST_F(DiagnosticSourcesOfAWindow, AFactoryFileDamagedWhileRunningIsNamedAtOnce)
{
    const juce::File factory = presetFile("KePresets.json");
    // The line break inside the raw string counts: it ends the first line after 59 bytes, which
    // the case cut short below depends on.
    const std::string whole = R"({"PW3X": {"sections": [{"section": "Factory", "presets": [
        {"name": "F1", "uuid": "f-1", "values": {"5": 3}}, {"name": "F2", "uuid": "f-2", "values": {"5": -6}}]}]}})";
    ASSERT_TRUE(factory.replaceWithData(whole.data(), whole.size()));
    // The user file does not exist, which is no problem to report, so any line comes from the
    // factory file.
    KelAudioProcessor processor{PassThroughDspHost::make, PresetPaths{factory.getSiblingFile("none.json"), factory}};
    KelPresetController& store = *processor.mPresetController;
    // The limit lies 64 bytes above the whole file. The whole text still fits, while the case with
    // 100 spaces added is too large by 36 bytes.
    store.maxFileBytes = whole.size() + 64;
    KelUserPrefs preferences("test.DiagnosticSourcesOfAWindow");
    // Gathers the sources anew on each call. A single set kept for the whole test would not show
    // what changed on disk since.
    const auto report = [&](bool popup) {
        return collectDiagnosticInfo(makeDiagnosticSources(processor, nullptr, 1.0f, preferences, popup), popup);
    };
    ASSERT_EQ(report(true).count("fileProblems"), 0u);
    ASSERT_EQ(store.presets.size(), 2u);
    // Kept as a uuid, because an index could stay the same while the preset behind it changed.
    const juce::String current = store.presets.at(store.currentIndex).uuid;

    struct Damage
    {
        const char* what;
        std::string text;
        const char* reason; // how the reason in brackets starts
    };
    const Damage damages[] = {
        {"junk", "\x89PNG junk", "not valid JSON: line 1, column 1"},
        {"cut short", whole.substr(0, 70), "not valid JSON: line 2"},
        {"a preset of the wrong type", R"({"PW3X": {"sections": [{"presets": [5]}]}})", "an entry has the wrong type"},
        {"grown past the limit", whole + std::string(100, ' '), "larger than"},
    };
    for (const Damage& d : damages)
    {
        SCOPED_TRACE(d.what);
        ASSERT_TRUE(factory.replaceWithData(d.text.data(), d.text.size()));
        for (const bool popup : {true, false})
        {
            const DiagnosticFacts facts = report(popup);
            ASSERT_EQ(facts.count("fileProblems"), 1u) << "popup " << popup;
            const juce::String& lines = facts.at("fileProblems");
            EXPECT_TRUE(
                lines.startsWith("Factory Presets: " + factory.getFullPathName() + " could not be read (" + d.reason))
                << lines;
            // The exact detail may vary, so just the start and the end are fixed. Ending at the
            // bracket also shows that a factory file gets no remark about saving, unlike a user
            // file.
            EXPECT_TRUE(lines.endsWith(")\n")) << lines;
            EXPECT_EQ(facts.at("fileProblemsShort"), "factory presets unreadable");
            EXPECT_EQ(facts.at("numFactoryPresets"), "2");
        }
        // Gathering the report looks at the file again but must not load it: the list, its order
        // and the current preset stay those of the last good read.
        ASSERT_EQ(store.presets.size(), 2u);
        EXPECT_EQ(store.presets[0].name, "F1");
        EXPECT_EQ(store.presets.at(store.currentIndex).uuid, current);
    }

    ASSERT_TRUE(factory.replaceWithData(whole.data(), whole.size()));
    EXPECT_EQ(report(true).count("fileProblems"), 0u) << "the file reads whole again";
}

// A factory presets file missing at start, or deleted while the product runs,
// is named with its path as soon as the diagnostics are gathered, while the
// presets it gave stay; once it is back, the line goes.
TEST_F(DiagnosticSourcesOfAWindow, AMissingFactoryFileIsNamedWithItsPath)
{
    const juce::File factory = presetFile("KePresets.json");
    const juce::String line = "Factory Presets: " + factory.getFullPathName() + " is missing (no file at that path)\n";
    // The preferences are shared by both processors. The block below ends the first processor's
    // life before the factory file is written, so the second one starts with the file in place.
    KelUserPrefs preferences("test.DiagnosticSourcesOfAWindow");
    {
        KelAudioProcessor processor{PassThroughDspHost::make, PresetPaths{presetFile("none.json"), factory}};
        const DiagnosticFacts facts =
            collectDiagnosticInfo(makeDiagnosticSources(processor, nullptr, 1.0f, preferences, true), true);
        EXPECT_EQ(facts.at("numFactoryPresets"), "0");
        ASSERT_EQ(facts.count("fileProblems"), 1u) << "missing at start";
        EXPECT_EQ(facts.at("fileProblems"), line);
        EXPECT_EQ(facts.at("fileProblemsShort"), "factory presets missing");
    }

    const std::string whole = R"({"PW3X": {"sections": [{"section": "Factory", "presets": [
        {"name": "F1", "uuid": "f-1", "values": {"5": 3}}]}]}})";
    ASSERT_TRUE(factory.replaceWithData(whole.data(), whole.size()));
    // Made once the file exists, so it loads F1. This gives the count of 1 that has to survive the
    // deletion.
    KelAudioProcessor processor{PassThroughDspHost::make, PresetPaths{presetFile("none.json"), factory}};
    const auto report = [&](bool popup) {
        return collectDiagnosticInfo(makeDiagnosticSources(processor, nullptr, 1.0f, preferences, popup), popup);
    };
    ASSERT_EQ(report(true).count("fileProblems"), 0u);
    ASSERT_TRUE(factory.deleteFile());
    for (const bool popup : {true, false})
    {
        const DiagnosticFacts facts = report(popup);
        ASSERT_EQ(facts.count("fileProblems"), 1u) << "deleted while running, popup " << popup;
        // The same line as for a file missing at start: the wording does not depend on whether
        // presets were loaded from it before.
        EXPECT_EQ(facts.at("fileProblems"), line);
        EXPECT_EQ(facts.at("numFactoryPresets"), "1") << "its presets stay";
    }
    ASSERT_TRUE(factory.replaceWithData(whole.data(), whole.size()));
    EXPECT_EQ(report(true).count("fileProblems"), 0u) << "back again";
}

// A change of the user presets file the system refused is named with its
// cause and path until a later change is written.
TEST_F(DiagnosticSourcesOfAWindow, AChangeThatCouldNotBeWrittenIsNamedWithItsCause)
{
    const juce::File factory = presetFile("KePresets.json"), user = presetFile("MrvUserPresets.json");
    // Without this file the report would also name missing factory presets, and the exact text
    // expected below would not match.
    ASSERT_TRUE(factory.replaceWithText("{}"));
    KelAudioProcessor processor{PassThroughDspHost::make, PresetPaths{user, factory}};
    KelPresetController& store = *processor.mPresetController;
    KelUserPrefs preferences("test.DiagnosticSourcesOfAWindow");
    const auto report = [&] {
        return collectDiagnosticInfo(makeDiagnosticSources(processor, nullptr, 1.0f, preferences, true), true);
    };
    // The hook is asked at the steps of a write and returns an error number to make that step
    // fail, or 0 to let it go on. Here writing the content fails as if the disk were full, without
    // needing a full disk.
    store.writeFaults = [](mrvfiles::WriteStep step) { return step == mrvfiles::WriteStep::writeContent ? ENOSPC : 0; };
    // An empty result means the preset was not saved; a successful save returns a non-empty text,
    // as "Kept" shows below.
    EXPECT_TRUE(store.saveNewPreset("Lost", "", "u", {}).isEmpty());
    const DiagnosticFacts facts = report();
    ASSERT_EQ(facts.count("fileProblems"), 1u);
    EXPECT_EQ(facts.at("fileProblems"), "User Presets: the latest change was not written (no space left on the disk: "
                                            + user.getFullPathName() + "); the file is as it was\n");
    EXPECT_EQ(facts.at("fileProblemsShort"), "user presets not written");

    // An empty function takes the fault away. The next successful write, and not the removal
    // itself, is what clears the reported failure.
    store.writeFaults = {};
    EXPECT_TRUE(store.saveNewPreset("Kept", "", "u", {}).isNotEmpty());
    EXPECT_EQ(report().count("fileProblems"), 0u);
}
