/*
 * Tests the functions between a host's saved block and the parsed state. A block is an 8-byte
 * header, XML text and normally a zero byte. readSavedStateRoot checks it and returns the root or
 * null; restoredPluginState and restoredParameterValue then pick out the parts, and
 * writeSavedStateBlock goes the other way. Several tests build blocks by hand whose text the
 * framework's XML reader or writer cannot cope with, so such text has to be refused or dropped
 * before it gets there.
 */
#include "SavedStateBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
// A block in the framework's wrapper around text, with the declared length given.
std::vector<char> wrap(const std::string& text, juce::uint32 declaredLength, bool zeroByte = true)
{
    std::vector<char> block(8 + text.size() + (zeroByte ? 1 : 0), 0);
    // Both words are little-endian on any machine: 0x21324356 is stored as the bytes 56 43 32 21,
    // the characters VC2!.
    const juce::uint32 header[2] = {juce::ByteOrder::swapIfBigEndian(juce::uint32(0x21324356)),
                                    juce::ByteOrder::swapIfBigEndian(declaredLength)};
    std::memcpy(block.data(), header, 8);
    std::memcpy(block.data() + 8, text.data(), text.size());
    return block;
}

std::vector<char> wrap(const std::string& text)
{
    return wrap(text, juce::uint32(text.size()));
}

juce::XmlElement samplePluginState()
{
    juce::XmlElement state(kPluginStateTag);
    state.setAttribute("LastPresetRecorded", "6b0e7c1a-3f52-4d8e-9a47-2c5d81f0b934");
    state.setAttribute("InstantiationVersion", "3.15.0");
    state.setAttribute("MidiMap", "[[[0,-1],15]]");
    state.createNewChildElement("Extra")->setAttribute("kept", 1);
    return state;
}

TEST(SavedStateBlock, WritesTheFrameworkWrapperAroundTheRoot)
{
    juce::MemoryBlock block;
    // Ids are given without the underscore, which the writer adds: "0" becomes _0.
    writeSavedStateBlock(block, samplePluginState(), {{"0", 1.0f}, {"1", 0.25f}});
    const auto* bytes = static_cast<const char*>(block.getData());
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(std::memcmp(bytes, "VC2!", 4), 0);
    // 9 is the 8-byte header plus the zero byte, so the declared length counts the text alone.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), juce::uint32(block.getSize() - 9));
    EXPECT_EQ(bytes[block.getSize() - 1], 0);

    const auto root = readSavedStateRoot(block.getData(), int(block.getSize()));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getNumAttributes(), 2);
    EXPECT_EQ(root->getAttributeName(0), "_0");
    EXPECT_EQ(root->getAttributeName(1), "_1");
    EXPECT_EQ(root->getNumChildElements(), 1);
    const auto restored = restoredPluginState(*root);
    ASSERT_NE(restored, nullptr);
    const auto expected = samplePluginState();
    EXPECT_TRUE(restored->isEquivalentTo(&expected, false));
    // The current value 0.9 and the default 0.5 both differ from the stored 0.25, so the result
    // can only come from the block.
    EXPECT_EQ(restoredParameterValue(*root, "1", 0.9f, 0.5f), 0.25f);
}

TEST(SavedStateBlock, BlocksThatAreNotOursGiveNothing)
{
    const std::string good = R"(<?xml version="1.0"?><MYPLUGINSETTINGS _0="1"/>)";
    const auto valid = wrap(good);
    ASSERT_NE(readSavedStateRoot(valid.data(), int(valid.size())), nullptr);

    struct Case
    {
        const char* what;
        std::vector<char> block;
        // Kept apart from the block so that a case can pass a size other than the buffer's, such
        // as 8, a half or -5.
        int size;
    };
    auto noMagic = valid;
    noMagic[0] = 'X';
    const auto wrongRoot = wrap(R"(<OTHERSETTINGS _0="1"/>)");
    const auto notXml = wrap("this is not xml at all");
    const auto zeroLength = wrap(good, 0);
    const std::vector<Case> cases = {
        {"empty", {}, 0},
        {"8 bytes", valid, 8},
        {"header only, length claims more", wrap("", 100), 9},
        {"truncated text", valid, int(valid.size()) / 2},
        {"no magic number", noMagic, int(noMagic.size())},
        {"zero length", zeroLength, int(zeroLength.size())},
        {"wrong root", wrongRoot, int(wrongRoot.size())},
        {"not XML", notXml, int(notXml.size())},
        {"negative size", valid, -5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readSavedStateRoot(c.block.empty() ? nullptr : c.block.data(), c.size), nullptr) << c.what;
    EXPECT_EQ(readSavedStateRoot(nullptr, 100), nullptr);
}

// The framework's XML reader steps over a malformed multi-byte sequence by its
// declared length, past the end of the text; such text is refused.
TEST(SavedStateBlock, TextThatIsNotUtf8IsRefused)
{
    // Valid two-byte characters are accepted. The final e is written \x65 because a hexadecimal
    // escape takes in any hex digit that follows, so a plain e would become part of \x9f.
    const auto accented = wrap("<MYPLUGINSETTINGS _0=\"1\" name=\"Gr\xc3\xbc\xc3\x9f\x65\"/>");
    EXPECT_NE(readSavedStateRoot(accented.data(), int(accented.size())), nullptr);

    // 0xff never occurs in UTF-8, 0xf0 announces four bytes but a quote follows, and 0xc3 needs a
    // continuation byte, which 0x28 is not.
    for (const std::string text : {"<MYPLUGINSETTINGS _0=\"1\"/>\xff", "<MYPLUGINSETTINGS _0=\"1\xf0\"/>",
                                   "<MYPLUGINSETTINGS _0=\"\xc3\x28\"/>"})
    {
        const auto block = wrap(text);
        EXPECT_EQ(readSavedStateRoot(block.data(), int(block.size())), nullptr);
    }
}

// The framework's XML reader steps past the end of the text when a
// hexadecimal character reference runs into it; such text is refused.
TEST(SavedStateBlock, CharacterReferenceRunningToTheEndIsRefused)
{
    const auto referenced = wrap(R"(<MYPLUGINSETTINGS _0="1" name="&#x41;&#66;"/>)");
    EXPECT_NE(readSavedStateRoot(referenced.data(), int(referenced.size())), nullptr);

    // No digits, a capital X with digits, and an unfinished reference inside an attribute value;
    // none has the closing semicolon.
    for (const std::string text : {"<MYPLUGINSETTINGS>&#x", "<MYPLUGINSETTINGS>&#X12345678", "<MYPLUGINSETTINGS a=\"&#x4"})
    {
        const auto block = wrap(text);
        EXPECT_EQ(readSavedStateRoot(block.data(), int(block.size())), nullptr) << text;
    }
}

// Entities of a document type declaration are expanded as text of their own,
// with the same faults; saved blocks never carry one.
TEST(SavedStateBlock, DocumentTypeDeclarationsAreRefused)
{
    const auto block = wrap(R"(<!DOCTYPE r [<!ENTITY e "<b>&#x">]><MYPLUGINSETTINGS>&e;</MYPLUGINSETTINGS>)");
    EXPECT_EQ(readSavedStateRoot(block.data(), int(block.size())), nullptr);
}

// The framework's single-line writer crashes on an element with children that
// follows text; restored text is dropped, the elements stay and save again.
TEST(SavedStateBlock, RestoredTextIsDroppedSoTheStateSavesAgain)
{
    // Extra has a child and follows text, which is the layout the writer cannot take.
    const auto block =
        wrap(R"(<MYPLUGINSETTINGS><PluginState a="1">text<Extra><Deeper>more</Deeper></Extra></PluginState></MYPLUGINSETTINGS>)");
    const auto root = readSavedStateRoot(block.data(), int(block.size()));
    ASSERT_NE(root, nullptr);
    const auto state = restoredPluginState(*root);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getNumChildElements(), 1);
    ASSERT_NE(state->getChildByName("Extra"), nullptr);
    EXPECT_NE(state->getChildByName("Extra")->getChildByName("Deeper"), nullptr);
    // Covers nested elements too: the word inside Deeper is gone, while Deeper itself stays.
    EXPECT_EQ(state->getAllSubText(), "");

    juce::MemoryBlock saved;
    writeSavedStateBlock(saved, *state, {});
    EXPECT_NE(readSavedStateRoot(saved.getData(), int(saved.getSize())), nullptr);
}

// The framework's XML reader loops for ever on an instruction followed by
// text inside an element; such a block is refused before it reaches it.
TEST(SavedStateBlock, InstructionsInsideTheRootAreRefusedWithoutHanging)
{
    const auto prologOnly = wrap(R"(<?xml version="1.0"?><!-- saved --><?app x?><MYPLUGINSETTINGS _0="1"/>)");
    EXPECT_NE(readSavedStateRoot(prologOnly.data(), int(prologOnly.size())), nullptr);

    // One instruction sits directly in the root, the other a level deeper; both are followed by
    // text.
    for (const std::string text : {R"(<MYPLUGINSETTINGS><?p?>text</MYPLUGINSETTINGS>)",
                                   R"(<?xml version="1.0"?><MYPLUGINSETTINGS _0="1"><PluginState><?xml?> x</PluginState></MYPLUGINSETTINGS>)"})
    {
        const auto block = wrap(text);
        EXPECT_EQ(readSavedStateRoot(block.data(), int(block.size())), nullptr) << text;
    }
}

TEST(SavedStateBlock, DeclaredLengthBeyondTheBlockReadsOnlyTheBlock)
{
    // Multi-byte sequences and no zero byte: the text must not be read past the block.
    std::string text = R"(<MYPLUGINSETTINGS _0="1"/>)";
    std::string lead;
    // 64 characters of 4 bytes each make 256 bytes, so a limit in bytes that is applied to
    // characters would run past the block.
    for (int i = 0; i < 64; ++i)
        lead += "\xf0\x9f\x98\x80";
    // 0x7fffffff is the largest signed 32-bit value, so adding the header size to it as an int
    // would overflow. The next block has the same length field and is accepted, so the refusal
    // here comes from the characters before the root.
    const auto block = wrap(lead + text, 0x7fffffff, false);
    EXPECT_EQ(readSavedStateRoot(block.data(), int(block.size())), nullptr);

    // Without the leading characters the false length does no harm: reading is limited to what the
    // block holds.
    const auto longer = wrap(text, 0x7fffffff, false);
    const auto root = readSavedStateRoot(longer.data(), int(longer.size()));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(restoredParameterValue(*root, "0", 0.5f, 0.5f), 1.0f);
}

TEST(SavedStateBlock, ParameterValuesAreReadAsNumbersWithinTheUnitRange)
{
    // Less plain cases: letters after a number are ignored (_7), 1e400 is too large for a double
    // and gives the default (_9), the first of two equal names counts (_10), _11x does not match
    // id 11, and +.25e1 is 2.5, limited to 1 (_16).
    const auto block = wrap(R"(<MYPLUGINSETTINGS _0="0.5" _1="abc" _2="nan" _3="inf" _4="-inf" _5="1.5" _6="-0.25" )"
                            R"(_7="0.75xyz" _8="" _9="1e400" _10="0.3" _10="0.9" p11="0.2" _11x="0.4" _12=" -NaN" )"
                            R"(_13="-" _14=" .5" _15="0" _16="+.25e1"/>)");
    const auto root = readSavedStateRoot(block.data(), int(block.size()));
    ASSERT_NE(root, nullptr);
    struct Case
    {
        const char* id;
        float expected;
    };
    // Text that is no number, and numbers that are not finite, give the
    // parameter's default; a missing attribute keeps the current value.
    const float current = 0.625f, fallback = 0.375f;
    // The current value 0.625 and the default 0.375 are not the reading of any text above, so a
    // result tells which rule was applied.
    for (const Case& c : {Case{"0", 0.5f}, Case{"1", fallback}, Case{"2", fallback}, Case{"3", fallback},
                          Case{"4", fallback}, Case{"5", 1.0f}, Case{"6", 0.0f}, Case{"7", 0.75f}, Case{"8", fallback},
                          Case{"9", fallback}, Case{"10", 0.3f}, Case{"11", current}, Case{"12", fallback},
                          Case{"13", fallback}, Case{"14", 0.5f}, Case{"15", 0.0f}, Case{"16", 1.0f},
                          Case{"17", current}})
        EXPECT_EQ(restoredParameterValue(*root, c.id, current, fallback), c.expected) << c.id;
    EXPECT_EQ(restoredParameterValue(*root, "p11", current, fallback), current); // looked up as "_p11"
}

TEST(SavedStateBlock, RestoredPluginStateCarriesAnInstantiationVersion)
{
    struct Case
    {
        const char* child;
        const char* expected;
    };
    // The last case has an unrelated child and two PluginState children: the first PluginState is
    // used, so its 3.15.0 is expected and not the legacy version that the second would get.
    for (const Case& c : {Case{R"(<PluginState LastPresetRecorded=""/>)", "3.6.4"},
                          Case{R"(<PluginState InstantiationVersion=""/>)", "3.6.4"},
                          Case{R"(<PluginState InstantiationVersion="3.9.1"/>)", "3.9.1"},
                          Case{R"(<Other/><PluginState InstantiationVersion="3.15.0"/><PluginState/>)", "3.15.0"}})
    {
        const auto block = wrap(std::string("<MYPLUGINSETTINGS>") + c.child + "</MYPLUGINSETTINGS>");
        const auto root = readSavedStateRoot(block.data(), int(block.size()));
        ASSERT_NE(root, nullptr) << c.child;
        const auto state = restoredPluginState(*root);
        ASSERT_NE(state, nullptr) << c.child;
        EXPECT_EQ(state->getStringAttribute("InstantiationVersion"), c.expected) << c.child;
    }
    const auto bare = wrap(R"(<MYPLUGINSETTINGS _0="1"><Other/></MYPLUGINSETTINGS>)");
    // Without a PluginState child the result is null and not an empty state, so a caller can tell
    // the two apart and keep what it has.
    EXPECT_EQ(restoredPluginState(*readSavedStateRoot(bare.data(), int(bare.size()))), nullptr);
}
} // namespace
