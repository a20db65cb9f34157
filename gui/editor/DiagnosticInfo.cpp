/*
 * Builds the diagnostics report in two steps: makeDiagnosticSources gathers the state of the
 * processor, preset files, preference store and host, and collectDiagnosticInfo turns it into
 * keyed texts. The sources point at the live preset list and preferences, so both must outlive the
 * second step. Collecting is not read-only, since it writes a test preference. Both steps take
 * forPopup and need the same value, because the short form leaves sources unset that the full
 * report reads.
 */
#include "DiagnosticInfo.h"

#include "PresetUrlPaste.h"

#include <ChannelLayouts.h>
#include <DroppedErrors.h>
#include <Preferences.h>
#include <ProductConstants.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <sys/time.h>

namespace
{
juce::String fixedText(double value, int decimals)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? juce::String(text, size_t(result.ptr - text)) : juce::String();
}

// Up to six significant digits without trailing zeros: 44.1 stays "44.1" and 48.0 becomes "48".
juce::String significantText(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 6);
    return result.ec == std::errc() ? juce::String(text, size_t(result.ptr - text)) : juce::String();
}

// Negative values wrap round: -1 reads 4294967295.
juce::String unsignedText(int value) { return juce::String(juce::uint32(value)); }

long long secondsSinceEpoch()
{
    timeval now{};
    ::gettimeofday(&now, nullptr);
    // The division drops the fraction, so the result is whole seconds, rounded down.
    return (static_cast<long long>(now.tv_sec) * 1000 + now.tv_usec / 1000) / 1000;
}

// Writes the time, synchronises, reads it back: "Passed" when it survived and
// reached the file, else "Failed", with why when the file could not be
// written (a read would still find the write pending in memory).
juce::String preferenceStoreTest(const std::string& domain)
{
    const long long seconds = secondsSinceEpoch();
    PrefType(domain, "Diagnostic").writeString(std::to_string(seconds));
    synchronizePreferences(domain);
    PrefType reader(domain, "Diagnostic");
    // Read through a second PrefType, not the one that wrote the value.
    const std::string read = reader.readString();
    long long number = 0;
    const auto parsed = std::from_chars(read.data(), read.data() + read.size(), number);
    // An empty or non-numeric text counts as 0, which cannot equal the current time, so the test
    // fails.
    if (parsed.ec != std::errc())
        number = 0;
    synchronizePreferences(domain);
    // Asked before the numbers are compared, so a file that could not be written is reported even
    // when the value read back matches.
    const std::vector<PreferenceStore::Unwritten> unwritten = PreferenceStore::shared().unwrittenFiles({domain});
    if (!unwritten.empty())
        return "Failed (" + juce::String::fromUTF8(mrvfiles::writeFailureText(unwritten.front().failure).c_str()) + ")";
    return juce::String(number == seconds ? "Passed" : "Failed");
}

// A macOS-style package's short version, from its Contents/Info.plist.
juce::String packageShortVersion(const juce::File& package)
{
    const auto plist = juce::parseXML(package.getChildFile("Contents/Info.plist"));
    if (plist == nullptr)
        return {};
    // In a plist dict the keys and values are siblings, so the element after the matching key
    // holds its value. A file that does not parse, a missing key or a value that is not a string
    // gives an empty text.
    for (auto* dict : plist->getChildWithTagNameIterator("dict"))
        for (auto* key = dict->getFirstChildElement(); key != nullptr; key = key->getNextElement())
            if (key->hasTagName("key") && key->getAllSubText() == "CFBundleShortVersionString")
            {
                auto* value = key->getNextElement();
                return value != nullptr && value->hasTagName("string") ? value->getAllSubText() : juce::String();
            }
    return {};
}

// The extension alone is not enough: a folder named .app counts only with a Contents folder
// inside.
bool isPackage(const juce::File& folder)
{
    return folder.isDirectory() && folder.getFileExtension() == ".app" && folder.getChildFile("Contents").isDirectory();
}

juce::String pathText(const std::filesystem::path& path) { return juce::String::fromUTF8(path.c_str()); }

// Text from outside (a path, a place in a file) as one line of the report:
// control characters, which would break the line or drive a terminal, become spaces.
juce::String plainLine(const juce::String& text)
{
    // The ranges are 0x00 to 0x1F and 0x7F to 0x9F. Each such character becomes one space, so a
    // line feed between a and b gives "a b", and characters from 0xA0 up stay as they are.
    juce::String line;
    for (const juce::juce_wchar c : text)
        line += (c < 0x20 || (c >= 0x7F && c < 0xA0)) ? juce::juce_wchar(' ') : c;
    return line;
}

juce::String fromUtf8(const std::string& text)
{
    return plainLine(juce::String::fromUTF8(text.data(), int(text.size())));
}

// One line per preset file that could not be read, saying where and what
// became of it, or whose values were left out of their presets.
void presetFileProblems(const PresetFile& file, juce::String& lines, juce::StringArray& summary)
{
    // The cases below exclude one another, so a file adds at most one line and one summary entry:
    // a missing factory file, then an unreadable file, then values left out.
    const bool user = file.kind == kUserPresetKind;
    const juce::String label = user ? "User Presets: " : "Factory Presets: ";
    // A missing user file is made by the first save.
    if (!user && file.status.missing)
    {
        lines << label << plainLine(file.path) << " is missing (no file at that path)\n";
        summary.add("factory presets missing");
        return;
    }
    if (!file.status.readable())
    {
        // The reason is the general problem text, followed by the detail after a colon when there
        // is one.
        juce::String reason = fromUtf8(presetFileProblemText(file.status));
        if (!file.status.detail.empty())
            reason << ": " << fromUtf8(file.status.detail);
        lines << label << plainLine(file.path) << " could not be read (" << reason << ")"
              << (user ? "; left untouched, saving presets is off until it reads again" : "") << "\n";
        summary.add(user ? "user presets unreadable" : "factory presets unreadable");
        return;
    }
    const int leftOut = file.status.valuesLeftOut;
    if (leftOut == 0)
        return;
    // The wording follows the count: 1 gives "a preset value is not a number", 3 gives "3 preset
    // values are not numbers" and names the first of them.
    lines << label << plainLine(file.path) << ": "
          << (leftOut == 1 ? juce::String("a preset value is not a number and is left out of its preset (")
                           : juce::String(leftOut)
                                 + " preset values are not numbers and are left out of their "
                                   "presets (the first: ")
          << fromUtf8(file.status.firstValueLeftOut) << "); the file keeps " << (leftOut == 1 ? "it" : "them")
          << " as written\n";
    summary.add(user ? "user preset values left out" : "factory preset values left out");
}

// One line per file that could not be read whole, saying what became of it,
// and a short summary for the popup.
std::pair<juce::String, juce::String> fileProblems(const DiagnosticSources& sources)
{
    // The first text gets a full line for each problem, the second a few words for each kind. Both
    // stay empty when there is nothing to tell, which collectDiagnosticInfo uses to leave the
    // facts out.
    juce::String lines;
    juce::StringArray summary;
    for (const PresetFile& file : sources.presetFiles)
        presetFileProblems(file, lines, summary);
    if (const auto& failure = sources.presetWriteFailure)
    {
        lines << "User Presets: the latest change was not written (" << fromUtf8(mrvfiles::writeFailureText(*failure))
              << "); the file is as it was\n";
        summary.add("user presets not written");
    }
    for (const PreferenceStore::Damage& damage : sources.preferenceDamage)
    {
        lines << "Preferences: " << pathText(damage.file);
        // An empty reason marks damage found by an earlier run; the line ending and the summary
        // below make the same distinction.
        if (damage.reason.empty())
            lines << " was found damaged by an earlier run";
        else
            lines << " could not be read (" << juce::String::fromUTF8(damage.reason.c_str()) << ")";
        if (!damage.keptAs.empty())
            lines << "; the damaged file is kept as " << pathText(damage.keptAs);
        lines << (damage.reason.empty() ? "" : "; defaults in use") << "\n";
        // Several damaged files of the same sort share one summary entry, while each still has its
        // own line above.
        summary.addIfNotAlreadyThere(damage.reason.empty() ? "preferences were reset" : "preferences reset");
    }
    for (const PreferenceStore::Unwritten& unwritten : sources.preferencesUnwritten)
    {
        lines << "Preferences: " << pathText(unwritten.file) << " was not written ("
              << fromUtf8(mrvfiles::writeFailureText(unwritten.failure))
              << "); the changes since stay in memory until a write succeeds\n";
        summary.addIfNotAlreadyThere("preferences not written");
    }
    return {lines, summary.joinIntoString(", ")};
}

juce::String preferencesBlock(const KelUserPrefs& preferences)
{
    using Prefs = KelUserPrefs::Prefs;
    // These are the preferences' enum values, and one that is not listed here is not printed. The
    // sort below goes by title, so this order only decides between equal titles.
    std::array<int, 11> order{7, 0, 9, 3, 1, 2, 4, 5, 8, 10, 6};
    auto title = [&](int index) {
        const auto found = preferences.prefs.find(Prefs(index));
        return found != preferences.prefs.end() && found->second != nullptr ? found->second->title() : std::string();
    };
    // Titles compare byte by byte, so capitals come before small letters. A preference that is
    // absent has an empty title, sorts to the front and is skipped by the loop.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return title(a) < title(b); });
    juce::String block;
    for (const int index : order)
    {
        const auto found = preferences.prefs.find(Prefs(index));
        if (found == preferences.prefs.end() || found->second == nullptr)
            continue;
        block << juce::String(found->second->title()) << ": " << juce::String(found->second->currentValueText())
              << "\n";
    }
    return block;
}
} // namespace

juce::String pluginFormatName(int wrapperType)
{
    // The position is the wrapper type's number, so the order must follow JUCE's enumeration: 3
    // gives "AU", while -1 or 9 gives an empty text.
    static constexpr std::array<const char*, 9> names{"Undefined", "VST",        "VST3",  "AU", "AUv3",
                                                      "AAX",       "Standalone", "Unity", "LV2"};
    return wrapperType >= 0 && wrapperType < int(names.size()) ? juce::String(names[size_t(wrapperType)])
                                                               : juce::String();
}

juce::String channelLayoutShortName(int layoutIndex)
{
    // Shortens JUCE's descriptions: "Quadraphonic" becomes "Quad" and "5.1 Surround" becomes
    // "5.1".
    return channelSetForLayoutIndex(layoutIndex)
        .getDescription()
        .replace("Quadraphonic", "Quad")
        .replace(" Surround", "");
}

// Climbs from the host's executable to the nearest enclosing package:
// /opt/Host.app/Contents/MacOS/Host with short version 1.2 gives "Host (1.2)". Without a usable
// path or a package on the way up, the host's description is used.
juce::String hostApplicationName(const juce::String& hostDescription, const juce::File& hostPath)
{
    if (hostPath == juce::File() || !hostPath.exists())
        return hostDescription;
    for (juce::File current = hostPath; current.exists();)
    {
        if (isPackage(current))
            return current.getFileNameWithoutExtension() + " (" + packageShortVersion(current) + ")";
        const juce::File parent = current.getParentDirectory();
        if (parent == current) // the root is its own parent
            break;
        current = parent;
    }
    return hostDescription;
}

DiagnosticFacts collectDiagnosticInfo(const DiagnosticSources& sources, bool forPopup)
{
    DiagnosticFacts facts;
    facts["architecture"] = "x86_64";
    facts["version"] = productVersion;
    facts["format"] = pluginFormatName(sources.wrapperType);
    // Without a host set-up these four keys are absent, not empty, so a reader of the facts has to
    // look them up with that in mind.
    if (sources.hostSetUp)
    {
        const auto& setUp = *sources.hostSetUp;
        // The rate is told in kHz: 44100 gives "44.1".
        facts["sampleRate"] = significantText(setUp.hostSampleRate / 1000.0);
        facts["bufferSize"] = unsignedText(setUp.hostBlockSize);
        facts["channels"] =
            channelLayoutShortName(setUp.inputLayout) + " -> " + channelLayoutShortName(setUp.outputLayout);
        facts["latency"] = unsignedText(setUp.latencySamples);
    }
    facts["scale"] = fixedText(double(sources.scaleFactor), 2);
    // With no preset list both counts are reported as 0. A preset of any other kind is in neither
    // count.
    int factory = 0, user = 0;
    if (sources.presets != nullptr)
        for (const PresetRecord& preset : *sources.presets)
        {
            factory += preset.kind == kFactoryPresetKind ? 1 : 0;
            user += preset.kind == kUserPresetKind ? 1 : 0;
        }
    facts["numFactoryPresets"] = juce::String(factory);
    facts["numUserPresets"] = juce::String(user);
    // The sources were filled before this write, so a failure first met here shows in prefsTest
    // and not in fileProblems.
    facts["prefsTest"] = preferenceStoreTest(sources.preferencesDomain);
    if (const auto [lines, summary] = fileProblems(sources); lines.isNotEmpty())
    {
        facts["fileProblems"] = lines;
        facts["fileProblemsShort"] = summary;
    }
    // As with the file problems, these keys exist only when there is something to report.
    if (sources.droppedErrors > 0)
    {
        facts["droppedErrors"] = juce::String(juce::uint64(sources.droppedErrors));
        facts["lastDroppedError"] = juce::String::fromUTF8(sources.lastDroppedError.c_str());
    }
    // The host, preset address and system facts below read sources that makeDiagnosticSources
    // leaves unset for the popup.
    if (forPopup)
        return facts;

    facts["daw"] = hostApplicationName(sources.hostDescription, sources.hostPath);
    facts["setting"] = sources.presetUrl;
    facts["model"] = sources.system.machineName;
    // trimEnd removes the blank left behind when the kernel release is empty.
    juce::String os = ("Linux " + sources.system.kernelRelease).trimEnd();
    if (sources.system.systemName.isNotEmpty())
        os << " (" << sources.system.systemName << ")";
    facts["os"] = os;
    facts["processor"] = sources.system.processorName;
    // Falls back to the logical count when the number of physical cores is not known to be above
    // 0.
    facts["cores"] =
        juce::String(sources.system.physicalCores > 0 ? sources.system.physicalCores : sources.system.logicalCores);
    facts["preferences"] = sources.preferences != nullptr ? preferencesBlock(*sources.preferences) : juce::String();
    return facts;
}

DiagnosticSources makeDiagnosticSources(const EditorProcessorAccess& processor, const AudioParamsForUI* setUp,
                                        float scaleFactor, const KelUserPrefs& preferences, bool forPopup)
{
    DiagnosticSources sources;
    sources.wrapperType = int(processor.pluginFormat());
    if (setUp != nullptr)
        sources.hostSetUp = *setUp;
    sources.scaleFactor = scaleFactor;
    // Points into the preset controller; no copy of the list is made.
    sources.presets = processor.presetController() != nullptr ? &processor.presetController()->presets : nullptr;
    sources.preferencesDomain = makePreferencesAppID("");
    sources.preferences = &preferences;
    if (const std::shared_ptr<KelPresetController>& store = processor.presetController())
    {
        // The files as they are now: one damaged since the last reload is named
        // at once, while the presets it gave stay.
        store->refreshFileStatus();
        // Taken after the refresh above, so each file carries its present status.
        sources.presetFiles = store->presetFiles;
        // An unreadable file has its own line, which says that saving is off.
        if (store->unreadableUserFile() == nullptr)
            sources.presetWriteFailure = store->lastWriteFailure;
    }
    // Damage and failed writes are gathered for both domains, whereas the write test uses only the
    // first.
    const std::vector<std::string> domains{makePreferencesAppID(""), makePreferencesAppID(productNumber)};
    sources.preferenceDamage = PreferenceStore::shared().damagedFiles(domains);
    sources.preferencesUnwritten = PreferenceStore::shared().unwrittenFiles(domains);
    sources.droppedErrors = DroppedErrors::count();
    sources.lastDroppedError = DroppedErrors::lastMessage();
    // The popup stops before the host, preset address and system lookups, whose results it does
    // not show.
    if (forPopup)
        return sources;
    sources.hostDescription = juce::PluginHostType().getHostDescription();
    sources.hostPath = juce::File::getSpecialLocation(juce::File::hostApplicationPath);
    sources.presetUrl = getPresetUrl(processor);
    sources.system = readSystemFacts();
    return sources;
}
