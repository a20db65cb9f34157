// The validation suite exempts JUCE's wrapper calls but checks the plug-in's
// own code in full; which code is the plug-in's follows from its symbol
// names. A name put on the wrong side either lets the plug-in's allocations
// through or aborts on JUCE's.
#include "LoadedCode.h"
#include "UniqueTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string_view>
#include <vector>

// A function of this program that the tests look up by its (unmangled) name.
extern "C" [[gnu::noinline]] int mrvLoadedCodeProbe(int x) { return x * 5 - 2; }

namespace
{
struct NamedCode
{
    std::string_view mangled;
    bool thirdParty;
};

void PrintTo(const NamedCode& code, std::ostream* os)
{
    *os << code.mangled;
}

class ThirdPartyNames : public ::testing::TestWithParam<NamedCode>
{
};

TEST_P(ThirdPartyNames, AreToldFromThePluginsOwn)
{
    EXPECT_EQ(mrvval::isThirdPartyName(GetParam().mangled), GetParam().thirdParty) << GetParam().mangled;
}

// Names as they appear in the built plug-in, and the forms around them.
INSTANTIATE_TEST_SUITE_P(
    Symbols, ThirdPartyNames,
    ::testing::Values(
        // The plug-in's own: its parameters may be JUCE's types, its scope decides.
        NamedCode{"_ZN17KelAudioProcessor12processBlockERN4juce11AudioBufferIfEERNS0_10MidiBufferE", false},
        NamedCode{"_ZThn312_N17KelAudioProcessorD0Ev", false},
        NamedCode{"_ZTv0_n24_N17KelAudioProcessorD1Ev", false},
        NamedCode{"_ZZN17KelAudioProcessor12processBlockERN4juce11AudioBufferIfEERNS0_10MidiBufferEENKUlvE_clEv", false},
        NamedCode{"_ZNKR8MRVArrayIcEcvPKcEv", false},
        NamedCode{"_ZN12_GLOBAL__N_111applyEasingERK14MRVEasingFloatIfERK16MRVChannelBufferIfEj", false},
        NamedCode{"_Z10srcLatencyRK14MRVSRCRatePlanjb", false},
        NamedCode{"_ZN3mrv6detail4stepEv.isra.0", false},
        // The parameter classes, which live in JUCE's namespace.
        NamedCode{"_ZN4juce17KelAudioParameter8setValueEf", false},
        NamedCode{"_ZN4juce17KelAudioParameter8setValueEf.cold", false},
        NamedCode{"_ZNK4juce19KelAudioParameterUI7getTextEfi", false},
        // JUCE, its thunks and the lambdas inside its functions.
        NamedCode{"_ZN4juce10lv2_client17LV2PluginInstance3runEj", true},
        NamedCode{"_ZNK4juce14AudioProcessor17getListenerLockedEi", true},
        NamedCode{"_ZThn104_N4juce11LookAndFeelD0Ev", true},
        NamedCode{"_ZZN4juce15AudioChannelSet31channelSetsWithNumberOfChannelsEiENKUlvE_clEv.isra.0", true},
        // The standard library, by name and by abbreviation.
        NamedCode{"_ZNKSt8functionIFvvEEclEv", true},
        NamedCode{"_ZSt11make_uniqueIN4juce14WebInputStreamEJRKNS0_3URLERKbEENSt8__detail9_MakeUniqIT_E15__single_objectEDpOT0_", true},
        NamedCode{"_ZNSs7reserveEm", true},
        NamedCode{"_ZN9__gnu_cxx13new_allocatorIcE8allocateEmPKv", true},
        // The SDK and the JSON library built in, and C names.
        NamedCode{"_ZN9Steinberg10IBStreamer4seekExNS_9FSeekModeE", true},
        NamedCode{"_ZN8nlohmann16json_abi_v3_11_210basic_jsonISt3mapEC2Ev", true},
        NamedCode{"lv2_descriptor", true},
        // A scope whose name only begins like JUCE's is not JUCE's.
        NamedCode{"_ZN5juce23fooEv", false}));

// The program's own symbol table: a function defined here is found among
// its own functions, at the offset where it is loaded.
[[gnu::noinline]] int functionOfThisProgram(int x)
{
    return x * 3 + 1;
}

extern "C" char __executable_start[];

TEST(LoadedCode, FindsAFunctionOfThisProgramAmongItsOwn)
{
    const auto own = mrvval::ownFunctions("/proc/self/exe");
    ASSERT_FALSE(own.empty());
    EXPECT_TRUE(std::is_sorted(own.begin(), own.end(),
                               [](const mrvval::CodeRange& a, const mrvval::CodeRange& b) { return a.end <= b.start; }));
    const auto offset = reinterpret_cast<std::uintptr_t>(&functionOfThisProgram)
                        - reinterpret_cast<std::uintptr_t>(__executable_start);
    EXPECT_TRUE(std::any_of(own.begin(), own.end(),
                            [&](const mrvval::CodeRange& r) { return offset >= r.start && offset < r.end; }));
}

TEST(LoadedCode, FindsAFunctionByNameAtItsLoadedAddress)
{
    const mrvval::LoadedLibrary self{reinterpret_cast<std::uintptr_t>(__executable_start), "/proc/self/exe"};
    const auto probe = reinterpret_cast<std::uintptr_t>(&mrvLoadedCodeProbe);
    for (int lookup = 0; lookup < 2; ++lookup) // the second from the table the first read
    {
        const auto code = mrvval::functionCode(self, "mrvLoadedCodeProbe");
        EXPECT_EQ(code.start, probe);
        EXPECT_GT(code.end, code.start);
    }
    EXPECT_EQ(mrvval::functionCode(self, "mrvNoSuchFunction").end, 0u);
}

// A file's symbols are kept for later calls, but a file changed since is read
// again; a file cut short yields nothing rather than reading past its end.
TEST(LoadedCode, ReadsAChangedFileAgain)
{
    const auto folder = mrvtest::makeUniqueTempFolder("mrv-loaded-code");
    ASSERT_FALSE(folder.empty());
    const auto copy = folder / "program";
    std::filesystem::copy_file("/proc/self/exe", copy);
    const mrvval::LoadedLibrary library{0, copy.string()};
    const auto offset =
        reinterpret_cast<std::uintptr_t>(&mrvLoadedCodeProbe) - reinterpret_cast<std::uintptr_t>(__executable_start);

    EXPECT_EQ(mrvval::functionCode(library, "mrvLoadedCodeProbe").start, offset);
    // The section headers are at the end of the file.
    std::filesystem::resize_file(copy, std::filesystem::file_size(copy) / 2);
    EXPECT_EQ(mrvval::functionCode(library, "mrvLoadedCodeProbe").end, 0u);
    EXPECT_TRUE(mrvval::ownFunctions(copy.string()).empty());
    std::filesystem::resize_file(copy, 0);
    EXPECT_EQ(mrvval::functionCode(library, "mrvLoadedCodeProbe").end, 0u);
    std::filesystem::remove_all(folder);
}
} // namespace
