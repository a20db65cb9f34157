/*
 * Builds the machine's facts from the text of a few system files plus two system calls.
 * readSystemFacts reads each file whole and hands the text to parsers that do no reading of their
 * own. The cpuinfo text is read once and serves both the processor name and the core count. A
 * source that fails leaves its own fields empty or 0, and the rest are still read.
 */
#include "SystemFacts.h"

#include <set>
#include <utility>

#include <sys/utsname.h>
#include <unistd.h>

namespace
{
// The value of a "key : value" line of /proc/cpuinfo when its key is key.
bool cpuInfoValue(const juce::String& line, const char* key, juce::String& value)
{
    // Only the first colon splits the line, so a value may contain colons itself. The whole
    // trimmed key must match: a "model" line does not answer for "model name". On false, value
    // keeps what it held.
    const int colon = line.indexOfChar(':');
    if (colon < 0 || line.substring(0, colon).trim() != key)
        return false;
    value = line.substring(colon + 1).trim();
    return true;
}

// A value of an os-release line: quotes removed, backslash escapes resolved.
juce::String unquote(juce::String value)
{
    value = value.trim();
    // Quotes come off only as a matching pair; the length check keeps a lone quote from counting
    // as both ends.
    if (value.length() >= 2 && (value.startsWithChar('"') || value.startsWithChar('\''))
        && value.getLastCharacter() == value[0])
        value = value.substring(1, value.length() - 1);
    juce::String result;
    for (int i = 0; i < value.length(); ++i)
    {
        // The backslash is skipped and the character after it kept as it is, so \$ gives $. A
        // backslash at the very end has nothing to escape and stays.
        if (value[i] == '\\' && i + 1 < value.length())
            ++i;
        result << juce::String::charToString(value[i]);
    }
    return result;
}

juce::String readIfPossible(const juce::File& file)
{
    // Files under /proc and /sys report a size of 0 or 4096, so read as a stream.
    juce::FileInputStream stream(file);
    return stream.openedOk() ? stream.readString() : juce::String();
}
} // namespace

juce::String cpuModelName(const juce::String& cpuInfo)
{
    juce::StringArray lines;
    lines.addLines(cpuInfo);
    juce::String value;
    for (const juce::String& line : lines)
        if (cpuInfoValue(line, "model name", value))
            return value;
    return {};
}

int physicalCoreCount(const juce::String& cpuInfo)
{
    juce::StringArray lines;
    lines.addLines(cpuInfo);
    std::set<std::pair<juce::String, juce::String>> cores;
    juce::String package, core, value;
    bool havePackage = false, haveCore = false;
    // Files the pair gathered for one logical processor. Two hardware threads of one core both
    // give, say, (0, 3), and the set keeps that pair once.
    auto endProcessor = [&] {
        if (havePackage && haveCore)
            cores.insert({package, core});
        // Without this reset, a block that lacks one of the ids would borrow it from the block
        // before.
        havePackage = haveCore = false;
    };
    for (const juce::String& line : lines)
    {
        if (line.trim().isEmpty())
            endProcessor();
        else if (cpuInfoValue(line, "physical id", value))
            package = value, havePackage = true;
        else if (cpuInfoValue(line, "core id", value))
            core = value, haveCore = true;
    }
    // The text may end without a blank line, which would lose the last processor. After a blank
    // line this second call adds nothing, as both flags are off.
    endProcessor();
    return int(cores.size());
}

juce::String osReleaseName(const juce::String& osRelease)
{
    juce::StringArray lines;
    lines.addLines(osRelease);
    juce::String pretty, name, version;
    for (const juce::String& line : lines)
    {
        const juce::String key = line.upToFirstOccurrenceOf("=", false, false).trim();
        const juce::String value = unquote(line.fromFirstOccurrenceOf("=", false, false));
        // Without '=' the key is the whole line and the value is empty, so a bare NAME would wipe
        // out a name already found.
        if (!line.containsChar('='))
            continue;
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
        else if (key == "VERSION")
            version = value;
    }
    if (pretty.isNotEmpty())
        return pretty;
    // The trim removes the joining space when either part is missing, and leaves an empty string
    // when both are.
    return (name + " " + version).trim();
}

SystemFacts readSystemFacts(const SystemFactFiles& files)
{
    SystemFacts facts;
    const juce::String cpuInfo = readIfPossible(files.cpuInfo);
    facts.processorName = cpuModelName(cpuInfo);
    facts.physicalCores = physicalCoreCount(cpuInfo);
    // sysconf gives -1 when it cannot tell, which is stored as 0, the mark for unknown.
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    facts.logicalCores = online > 0 ? int(online) : 0;
    facts.machineName = readIfPossible(files.productName).trim();
    facts.systemName = osReleaseName(readIfPossible(files.osRelease));
    struct utsname names{};
    if (::uname(&names) == 0)
        facts.kernelRelease = juce::String::fromUTF8(names.release);
    return facts;
}
