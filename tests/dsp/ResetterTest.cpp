/*
 * These tests follow a reset call through a tree of audio objects. Constructing an object with a
 * context registers it with that context's registry, and destroying it removes it again. An object
 * also offers a registry of its own, so resetting the top registry reaches children and
 * grandchildren through their owners. Each recorder logs its name, which makes the order of the
 * calls visible.
 */
#include "MRVAudioBase.h"
#include "MRVResetter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
struct Recorder : MRVAudioBase
{
    Recorder(const MRVAudioContext& context, std::string nameToUse, std::vector<std::string>& logToUse)
        : MRVAudioBase(context), name(std::move(nameToUse)), log(logToUse)
    {
    }
    void reset() override
    {
        // The name is logged before the base class passes the reset on, so an owner appears ahead
        // of the objects below it.
        log.push_back(name);
        MRVAudioBase::reset();
    }
    std::string name;
    // Held by reference, so the log has to outlive every recorder that writes to it.
    std::vector<std::string>& log;
};
} // namespace

TEST(Resetter, ResetsRegisteredObjectsInOrderAndForgetsDestroyedOnes)
{
    auto registry = std::make_shared<MRVResetter>();
    const MRVAudioContext context{512, 48000.0, registry, 2};
    std::vector<std::string> log;

    Recorder a(context, "a", log);
    auto b = std::make_unique<Recorder>(context, "b", log);
    Recorder c(context, "c", log);
    EXPECT_EQ(a.mBlockSize, 512u);
    EXPECT_EQ(a.mSampleRate, 48000.0);

    registry->resetAll();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));

    // This resets the unique_ptr, destroying the recorder; it does not call the recorder's own
    // reset.
    b.reset();
    log.clear();
    registry->resetAll();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
}

TEST(Resetter, SubObjectsResetThroughTheOwnersRegistry)
{
    auto registry = std::make_shared<MRVResetter>();
    std::vector<std::string> log;
    Recorder owner({64, 44100.0, registry, 1}, "owner", log);
    Recorder child({64, 44100.0, owner.ownRegistry(), 1}, "child", log);
    Recorder grandchild({64, 44100.0, child.ownRegistry(), 1}, "grandchild", log);

    registry->resetAll();
    EXPECT_EQ(log, (std::vector<std::string>{"owner", "child", "grandchild"}));
    // The child and grandchild sit in their owners' registries, so the top one lists the owner
    // alone.
    EXPECT_EQ(registry->getObjects().size(), 1u);
}

TEST(Resetter, NullOrVanishedRegistryIsSkipped)
{
    std::vector<std::string> log;
    Recorder loose({64, 44100.0, nullptr, 1}, "loose", log);
    loose.reset(); // nothing registered below it
    EXPECT_EQ(log, (std::vector<std::string>{"loose"}));

    // An object that outlives its parent's registry neither keeps it alive
    // nor needs it: it still resets what is registered below it, and its
    // destruction unregisters from nothing.
    log.clear();
    auto registry = std::make_shared<MRVResetter>();
    const std::weak_ptr<MRVResetter> watched = registry;
    auto outlived = std::make_unique<Recorder>(MRVAudioContext{64, 44100.0, registry, 1}, "x", log);
    Recorder below({64, 44100.0, outlived->ownRegistry(), 1}, "below", log);
    // Drops the test's only strong reference; the weak pointer then shows whether the registered
    // object was holding another.
    registry.reset();
    EXPECT_TRUE(watched.expired()) << "a registered object kept its parent's registry alive";
    outlived->reset();
    EXPECT_EQ(log, (std::vector<std::string>{"x", "below"}));
    outlived.reset();
}

TEST(Resetter, MultichannelBaseCarriesTheChannelCount)
{
    auto registry = std::make_shared<MRVResetter>();
    MRVAudioBaseM object({256, 96000.0, registry, 6});
    EXPECT_EQ(object.mNumChannels, 6u);
    EXPECT_EQ(object.mBlockSize, 256u);
    EXPECT_EQ(registry->getObjects().size(), 1u);
}
