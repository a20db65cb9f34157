/*
 * Checks how a plug-in binary's path leads to its bundle folder, and which user and factory preset
 * files the standard paths name.
 */
#include <PresetPaths.h>
#include <ProductConstants.h>

#include <gtest/gtest.h>

namespace
{
TEST(PresetPaths, BundleRootIsTheEnclosingBundleOrTheBinarysFolder)
{
    struct Case
    {
        const char* binary;
        const char* root;
    };
    // The climb is bounded: a bundle three levels above the binary is found, but a.vst3, five
    // levels up, is not, and the binary's own folder is the answer.
    const Case cases[] = {
        {"/p/Mrv Plinthwave 3.vst3/Contents/x86_64-linux/Mrv Plinthwave 3.so", "/p/Mrv Plinthwave 3.vst3"},
        {"/p/Mrv Plinthwave 3.lv2/libMrv Plinthwave 3.so", "/p/Mrv Plinthwave 3.lv2"},
        {"/opt/mervane/Mrv Plinthwave 3", "/opt/mervane"},
        {"/a.vst3/b/c/d/e/plugin.so", "/a.vst3/b/c/d/e"},
        {"/plugin.so", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bundleRootOf(juce::File(c.binary)).getFullPathName(), juce::String(c.root)) << c.binary;
}

TEST(PresetPaths, StandardPathsUseTheFixedNames)
{
    const PresetPaths paths = PresetPaths::standard();
    const juce::File music = juce::File::getSpecialLocation(juce::File::userMusicDirectory);
    EXPECT_EQ(paths.user, music.getChildFile("Mervane/MrvUserPresets.json"));
    EXPECT_TRUE(paths.factory.getFullPathName().endsWith("/Contents/Resources/KePresets.json"));
}
} // namespace
