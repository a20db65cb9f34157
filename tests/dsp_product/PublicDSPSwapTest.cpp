// The "HQ Mode" swap with chains built through the host's builder seam: chains
// are freed on the worker, never on the audio thread; a build that throws
// cancels the swap while audio goes on; changes that arrive while a swap is
// pending are followed afterwards. Builds are slow here, so that changes and
// blocks really overlap the worker (these tests also run under TSan).
#include "HostConfigs.h"
#include "MRV0417DSP.h"
#include "MRVPublicDSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

constexpr unsigned kBlock = 256;
constexpr double kRate = 48000;
constexpr size_t kMaxBlocks = 20000; // a bound on every wait, so a broken swap fails instead of hanging

using mrvtest::hostConfig;

// Where and when chains were built and destroyed, and how builds behave.
struct Workshop
{
    struct Event
    {
        bool built;
        bool hq;
        std::thread::id thread;
    };

    std::mutex mutex;
    std::vector<Event> events;
    std::atomic<int> buildsToFail{0};
    std::chrono::milliseconds buildTime{0};
    std::chrono::milliseconds destroyTime{0};

    void record(bool built, bool hq)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        events.push_back({built, hq, std::this_thread::get_id()});
    }
    std::vector<Event> snapshot()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return events;
    }

    MRVPublicDSP::ChainBuilder builder()
    {
        return [this](const MRVAbstractDSP::HostConfig& c, unsigned option) -> std::shared_ptr<MRVAbstractDSP> {
            std::this_thread::sleep_for(buildTime);
            if (buildsToFail.load() > 0)
            {
                --buildsToFail;
                throw std::bad_alloc();
            }
            return std::make_shared<WitnessedChain>(c, option, *this);
        };
    }

    class WitnessedChain : public MRV0417DSP
    {
    public:
        WitnessedChain(const HostConfig& c, unsigned option, Workshop& workshop)
            : MRV0417DSP(c, option), mWorkshop(workshop)
        {
            mWorkshop.record(true, isHQ());
        }
        ~WitnessedChain() override
        {
            std::this_thread::sleep_for(mWorkshop.destroyTime);
            mWorkshop.record(false, isHQ());
        }

    private:
        Workshop& mWorkshop;
    };
};

// Drives the host block by block on the calling thread (the audio thread of these tests).
class Player
{
public:
    explicit Player(MRVPublicDSP& host) : mHost(host)
    {
        for (unsigned i = 0; i < kBlock; ++i)
        {
            mInL[i] = float((i * 37) % 101) / 101.0f - 0.5f;
            mInR[i] = float((i * 53) % 97) / 97.0f - 0.5f;
        }
    }

    void block()
    {
        MRVChannelBuffer<float> in(2), out(2);
        std::copy(mInL.begin(), mInL.end(), mWorkL.begin());
        std::copy(mInR.begin(), mInR.end(), mWorkR.begin());
        in.mChannels = {mWorkL.data(), mWorkR.data()};
        out.mChannels = {mOutL.data(), mOutR.data()};
        mHost.processBlock(in, out, kBlock);
    }

    // Plays until done() holds; false when it never did.
    template <class Done>
    bool until(Done&& done)
    {
        for (size_t b = 0; b < kMaxBlocks; ++b)
        {
            if (done())
                return true;
            block();
            std::this_thread::sleep_for(50us);
        }
        return done();
    }

    void blocks(size_t count)
    {
        for (size_t b = 0; b < count; ++b)
            block();
    }

    bool outputIsInput() const { return mOutL == mInL && mOutR == mInR; }
    bool outputIsSilent() const
    {
        return std::all_of(mOutL.begin(), mOutL.end(), [](float v) { return v == 0.0f; });
    }

private:
    MRVPublicDSP& mHost;
    std::vector<float> mInL = std::vector<float>(kBlock), mInR = std::vector<float>(kBlock);
    std::vector<float> mWorkL = std::vector<float>(kBlock), mWorkR = std::vector<float>(kBlock);
    std::vector<float> mOutL = std::vector<float>(kBlock), mOutR = std::vector<float>(kBlock);
};

bool settled(const MRVPublicDSP& host, bool hq) { return host.isHQActive() == hq && !host.isSwapPending(); }
} // namespace

TEST(PublicDSPSwap, ChainsAreFreedOnTheWorkerNeverOnTheAudioThread)
{
    Workshop workshop;
    workshop.buildTime = 20ms;
    workshop.destroyTime = 5ms;
    MRVPublicDSP host(hostConfig(kBlock, kRate), false, workshop.builder());
    host.reset();
    ASSERT_EQ(workshop.snapshot().size(), 2u); // standard and pre-built HQ, on this thread

    std::thread::id audioThread;
    bool allSettled = true;
    std::thread audio([&] {
        audioThread = std::this_thread::get_id();
        Player player(host);
        player.blocks(4);
        host.setParameter(ParameterIndex::hqMode, 0.0f, false); // the pre-built HQ chain is not wanted
        allSettled &= player.until([&] { return settled(host, false); });
        host.setParameter(ParameterIndex::hqMode, 1.0f, false); // build HQ, swap, free the standard chain
        allSettled &= player.until([&] { return settled(host, true); });
        host.setParameter(ParameterIndex::hqMode, 0.0f, false); // build standard, swap, free the HQ chain
        allSettled &= player.until([&] { return settled(host, false); });
        player.blocks(4);
    });
    audio.join();
    ASSERT_TRUE(allSettled);

    const std::vector<Workshop::Event> events = workshop.snapshot();
    std::vector<Workshop::Event> builds, destructions;
    for (size_t i = 2; i < events.size(); ++i)
        (events[i].built ? builds : destructions).push_back(events[i]);
    ASSERT_EQ(builds.size(), 2u);
    ASSERT_EQ(destructions.size(), 3u); // the unwanted HQ chain and one chain per swap
    const std::thread::id worker = builds.front().thread;
    EXPECT_NE(worker, audioThread);
    EXPECT_NE(worker, std::this_thread::get_id());
    for (const Workshop::Event& e : builds)
        EXPECT_EQ(e.thread, worker);
    for (const Workshop::Event& e : destructions)
    {
        EXPECT_EQ(e.thread, worker);
        EXPECT_NE(e.thread, audioThread);
    }
    EXPECT_TRUE(destructions[0].hq);
    EXPECT_FALSE(destructions[1].hq);
    EXPECT_TRUE(destructions[2].hq);
}

TEST(PublicDSPSwap, ABuildThatThrowsCancelsTheSwapAndAudioContinues)
{
    Workshop workshop;
    workshop.buildTime = 10ms;
    MRVPublicDSP host(hostConfig(kBlock, kRate), false, workshop.builder());
    host.reset();
    host.setParameter(ParameterIndex::hqMode, 0.0f, false); // discard the pre-built HQ chain
    host.reset();                                         // waits for the worker
    const MRVAbstractDSP* const standard = host.getActiveChain().get();
    Player player(host);
    player.blocks(4);
    ASSERT_TRUE(player.outputIsInput());

    workshop.buildsToFail = 1;
    host.setParameter(ParameterIndex::hqMode, 1.0f, false);
    ASSERT_TRUE(player.until([&] { return !host.isSwapPending(); }));
    // The fade (50 ms, about 10 blocks) comes back and the old chain plays on.
    player.blocks(20);
    EXPECT_FALSE(host.isHQActive());
    EXPECT_EQ(host.getActiveChain().get(), standard);
    EXPECT_EQ(host.getReportedLatency(), 0u);
    EXPECT_TRUE(player.outputIsInput());

    // The next change of "HQ Mode" starts a new attempt, which succeeds.
    host.setParameter(ParameterIndex::hqMode, 0.0f, false);
    host.setParameter(ParameterIndex::hqMode, 1.0f, false);
    ASSERT_TRUE(player.until([&] { return settled(host, true); }));
    EXPECT_EQ(host.getReportedLatency(), 2048u);
}

TEST(PublicDSPSwap, ANewAttemptRightAfterAFailedBuildStillSwaps)
{
    // The failure is seen before any further block, and the next change comes
    // in the same gap: the new attempt must not be undone by the failed one.
    Workshop workshop;
    workshop.buildTime = 10ms;
    MRVPublicDSP host(hostConfig(kBlock, kRate), false, workshop.builder());
    host.reset();
    host.setParameter(ParameterIndex::hqMode, 0.0f, false);
    host.reset();
    Player player(host);
    player.blocks(4);

    workshop.buildsToFail = 1;
    host.setParameter(ParameterIndex::hqMode, 1.0f, false);
    player.block();
    for (int i = 0; i < 5000 && host.isSwapPending(); ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(host.isSwapPending());
    host.setParameter(ParameterIndex::hqMode, 1.0f, false);
    ASSERT_TRUE(player.until([&] { return settled(host, true); }));
    player.blocks(2048 / kBlock + 20);
    EXPECT_FALSE(player.outputIsSilent());
}

TEST(PublicDSPSwap, ChangesDuringAPendingSwapAreFollowed)
{
    // Values of "HQ Mode" sent while a build runs, while the host waits for
    // silence, and while the clean-up runs; the chain ends on the last one.
    struct Case
    {
        std::vector<float> duringBuild;
        float afterSwap; // sent while the clean-up is still running; < 0: none
        bool expectedHQ;
    };
    for (const Case& c : {Case{{0.0f}, -1.0f, false}, Case{{0.0f, 1.0f}, -1.0f, true}, Case{{1.0f}, -1.0f, true},
                          Case{{}, 0.0f, false}, Case{{0.0f}, 1.0f, true}})
    {
        Workshop workshop;
        workshop.buildTime = 30ms;
        workshop.destroyTime = 30ms;
        MRVPublicDSP host(hostConfig(kBlock, kRate), false, workshop.builder());
        host.reset();
        host.setParameter(ParameterIndex::hqMode, 0.0f, false);
        host.reset();
        Player player(host);
        player.blocks(2);

        host.setParameter(ParameterIndex::hqMode, 1.0f, false);
        for (const float v : c.duringBuild)
        {
            player.block();
            ASSERT_TRUE(host.isSwapPending());
            host.setParameter(ParameterIndex::hqMode, v, false);
        }
        if (c.afterSwap >= 0.0f)
        {
            ASSERT_TRUE(player.until([&] { return host.isHQActive(); }));
            ASSERT_TRUE(host.isSwapPending()); // the old chain is still being freed
            host.setParameter(ParameterIndex::hqMode, c.afterSwap, false);
        }
        ASSERT_TRUE(player.until([&] { return settled(host, c.expectedHQ); }));
        // Nothing is left to follow: the state holds.
        player.blocks(40);
        host.reset();
        EXPECT_EQ(host.isHQActive(), c.expectedHQ);
        EXPECT_FALSE(host.isSwapPending());
        EXPECT_EQ(host.getReportedLatency(), c.expectedHQ ? 2048u : 0u);
    }
}

TEST(PublicDSPSwap, InANonRealtimeRenderASwapCompletesInsideTheBlockWithoutAFade)
{
    // From HQ to standard, whose default output is its input, so any fade
    // shows. The render's first block finds: the change itself; a swap that
    // realtime playback left fading out for a slow build; the standard chain
    // swapped in and fading in.
    enum class Before
    {
        nothing,
        fadingOutForTheBuild,
        fadingIn
    };
    for (const Before before : {Before::nothing, Before::fadingOutForTheBuild, Before::fadingIn})
    {
        SCOPED_TRACE(int(before));
        Workshop workshop;
        workshop.buildTime = 30ms;
        workshop.destroyTime = 10ms;
        MRVPublicDSP host(hostConfig(kBlock, kRate), true, workshop.builder());
        host.reset();
        Player player(host);
        player.blocks(4);
        if (before != Before::nothing)
        {
            host.setParameter(ParameterIndex::hqMode, 0.0f, false);
            player.block();
            ASSERT_TRUE(host.isHQActive()); // the build takes longer than a block
        }
        if (before == Before::fadingIn)
        {
            ASSERT_TRUE(player.until([&] { return !host.isHQActive(); }));
        }

        host.setNonRealtime(true);
        if (before == Before::nothing)
            host.setParameter(ParameterIndex::hqMode, 0.0f, false);
        player.block();
        EXPECT_FALSE(host.isHQActive());
        EXPECT_FALSE(host.isSwapPending());
        EXPECT_EQ(host.getReportedLatency(), 0u);
        EXPECT_TRUE(player.outputIsInput());

        // Back to realtime: the next change fades and builds on the worker again.
        host.setNonRealtime(false);
        host.setParameter(ParameterIndex::hqMode, 1.0f, false);
        player.block();
        EXPECT_FALSE(host.isHQActive());
        EXPECT_TRUE(host.isSwapPending());
        EXPECT_TRUE(player.until([&] { return settled(host, true); }));
    }
}

TEST(PublicDSPSwap, InANonRealtimeRenderThePreBuiltHQChainGoesInInsideTheBlock)
{
    Workshop workshop;
    MRVPublicDSP host(hostConfig(kBlock, kRate), false, workshop.builder());
    host.reset();
    Player player(host);
    player.blocks(4); // playing, with the HQ chain built at construction still waiting

    host.setNonRealtime(true);
    host.setParameter(ParameterIndex::hqMode, 1.0f, false);
    player.block();
    EXPECT_TRUE(host.isHQActive());
    EXPECT_FALSE(host.isSwapPending());
    EXPECT_EQ(host.getReportedLatency(), 2048u);
    EXPECT_TRUE(player.outputIsSilent()); // the HQ chain's delay, not a fade
    host.reset();
    size_t builds = 0;
    for (const Workshop::Event& e : workshop.snapshot())
        builds += e.built ? 1 : 0;
    EXPECT_EQ(builds, 2u) << "the waiting chain was not used";
}
