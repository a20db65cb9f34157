/*
 * Connects member functions of Trackable receivers to signals, emits, and compares what the slots
 * wrote with an expected sequence. In most tests the receivers append to one Log owned by the
 * test, so a single comparison covers which slots ran, in what order and with which arguments. The
 * later tests end a receiver or a signal before, during or between emissions, because links must
 * vanish from both sides whichever side dies first. The last two groups measure cost: heap bytes
 * left after many ended connections, and allocation while emitting.
 */
#include "KelSignals.h"

#include "RealtimeSanitizer.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// Each handler has a different signature, and each entry starts with the receiver's name, so a log
// line tells both which object was called and how its arguments were adapted.
struct Receiver : KelSignals::Trackable
{
    Receiver(Log& log, std::string name) : log(log), name(std::move(name)) {}
    void onEvent() { log.push_back(name); }
    void onFirst(unsigned a) { log.push_back(name + ":" + std::to_string(a)); }
    void onBoth(unsigned a, unsigned b) { log.push_back(name + ":" + std::to_string(a) + "," + std::to_string(b)); }
    void onInt(int a) { log.push_back(name + ":" + std::to_string(a)); }
    void onTagged(int tag, unsigned a) { log.push_back(name + ":" + std::to_string(tag) + "/" + std::to_string(a)); }
    void onFlag(bool flag) { log.push_back(name + (flag ? ":true" : ":false")); }
    void onConst() const { log.push_back(name + ":const"); }
    // Being noexcept is part of the member function's type and the result is not void, so
    // connecting this one checks that both forms are accepted; the emission has no use for the
    // returned bool.
    bool onNoexcept(unsigned a) noexcept { log.push_back(name + ":noexcept" + std::to_string(a)); return true; }

    // A reference, so the log must outlive the receiver. The tests declare the log first, which
    // makes it the last to be destroyed. A copied receiver writes to the same log.
    Log& log;
    std::string name;
};

// Wraps a signal in an object that a unique_ptr can own, so a test, or a slot in the middle of an
// emission, can end the signal at a chosen moment.
struct Announcer
{
    KelSignals::Signal<void()> changed;
};
} // namespace

TEST(KelSignals, EmittingWithoutConnectionsDoesNothing)
{
    KelSignals::Signal<void(unsigned)> signal;
    signal.emit(3);
    Log log;
    {
        // The receiver ends with this block, so the second emission meets a signal that once had a
        // slot, a different state from one never connected.
        Receiver r(log, "r");
        signal.connect(&Receiver::onFirst, &r);
    }
    signal.emit(4); // every slot gone: the head stays, nothing is called
    EXPECT_TRUE(log.empty());
}

TEST(KelSignals, SlotsRunInConnectionOrderOnEveryEmission)
{
    Log log;
    Receiver r1(log, "r1"), r2(log, "r2"), r3(log, "r3");
    KelSignals::Signal<void()> signal;
    signal.connect(&Receiver::onEvent, &r1);
    signal.connect(&Receiver::onEvent, &r2);
    signal.connect(&Receiver::onEvent, &r3);
    // r1 is connected a second time, after r3. Its const handler must run last, which shows that
    // order follows the connections and is not grouped by receiver.
    signal.connect(&Receiver::onConst, &r1);
    signal.emit();
    signal.emit();
    EXPECT_EQ(log, (Log{"r1", "r2", "r3", "r1:const", "r1", "r2", "r3", "r1:const"}));
}

TEST(KelSignals, HandlersReceiveTheLeadingArgumentsOrBoundValues)
{
    Log log;
    Receiver r(log, "r");
    KelSignals::Signal<void(unsigned, unsigned)> signal;
    // With emit(3, 1) this handler takes both values, the next takes only the leading 3, and
    // onEvent takes none: surplus trailing arguments are dropped.
    signal.connect(&Receiver::onBoth, &r);
    signal.connect(&Receiver::onFirst, &r);
    signal.connect(&Receiver::onEvent, &r);
    signal.connect(&Receiver::onInt, &r); // unsigned converted to int
    // 42 is bound to tag, and the placeholder picks the second emitted argument instead of the
    // first, so emit(3, 1) gives "42/1".
    signal.connect(&Receiver::onTagged, &r, 42, KelSignals::Lib::ArgPlaceholder<2>{});
    // The bound true fills the handler's only parameter, so neither emitted value reaches it.
    signal.connect(&Receiver::onFlag, &r, true);
    signal.connect(&Receiver::onNoexcept, &r);
    signal.emit(3, 1);
    EXPECT_EQ(log, (Log{"r:3,1", "r:3", "r", "r:3", "r:42/1", "r:true", "r:noexcept3"}));
}

TEST(KelSignals, ByValueArgumentsAreCopiedForEachSlot)
{
    struct Editor : KelSignals::Trackable
    {
        std::vector<std::string> seen;
        // Overwrites its own parameter after recording it. If both slots shared one string, the
        // second would record "changed" instead of "preset".
        void mutate(std::string s) { seen.push_back(s); s = "changed"; }
    } editor;
    KelSignals::Signal<void(std::string)> signal;
    signal.connect(&Editor::mutate, &editor);
    signal.connect(&Editor::mutate, &editor);
    signal.emit("preset");
    EXPECT_EQ(editor.seen, (std::vector<std::string>{"preset", "preset"}));
}

TEST(KelSignals, DestroyingAReceiverDisconnectsItEverywhere)
{
    Log log;
    KelSignals::Signal<void()> a, b;
    Receiver keep(log, "keep");
    auto gone = std::make_unique<Receiver>(log, "gone");
    // The same receiver sits in two signals, so its one destruction has to remove a link from
    // each. Signal a keeps a live slot behind the removed one, while b is left with none.
    a.connect(&Receiver::onEvent, gone.get());
    b.connect(&Receiver::onEvent, gone.get());
    a.connect(&Receiver::onEvent, &keep);
    gone.reset();
    a.emit();
    b.emit();
    EXPECT_EQ(log, (Log{"keep"}));
}

TEST(KelSignals, DestroyingASignalFirstLeavesReceiversExpired)
{
    Log log;
    // Declared outside the block, so the receiver outlives the signal it was connected to: the
    // reverse of the usual order of destruction.
    Receiver r(log, "r");
    {
        auto announcer = std::make_unique<Announcer>();
        announcer->changed.connect(&Receiver::onEvent, &r);
        announcer->changed.emit();
    }
    EXPECT_EQ(log, (Log{"r"}));
    // r's destructor finds an expired handle and does nothing (checked by ASan).
}

// A long-lived signal whose receivers come and go (the preset store's, as the
// browser builds and releases its rows), and a long-lived receiver of
// signals that come and go: the connections that ended leave both sides'
// lists, so memory stays flat however many come and go (before, each kept
// some 70 bytes for good: 7 MB per 100,000).
TEST(KelSignals, ConnectionsThatEndedLeaveNoMemoryBehind)
{
    // Adds the bytes in use inside the allocator's arena to those in separately mapped blocks, so
    // large allocations count too. Converting to double lets a later difference go below zero,
    // where unsigned counters would wrap.
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return double(info.uordblks + info.hblkhd);
    };
    if (heapInUse() == 0)
        GTEST_SKIP() << "the allocator does not tell what it holds (a sanitizer's)";
    Log log;
    KelSignals::Signal<void()> store;
    Receiver view(log, "view");
    const std::pair<const char*, std::function<void()>> churns[] = {
        {"receivers come and go",
         [&] {
             Receiver row(log, "row");
             store.connect(&Receiver::onEvent, &row);
         }},
        {"signals come and go",
         [&] {
             KelSignals::Signal<void()> header;
             header.connect(&Receiver::onEvent, &view);
         }},
    };
    for (const auto& [name, churn] : churns)
    {
        SCOPED_TRACE(name);
        // A warm-up lets one-time allocations and container growth happen before the baseline is
        // read, so they are not mistaken for a leak.
        for (int i = 0; i < 1000; ++i)
            churn();
        const double before = heapInUse();
        for (int i = 0; i < 100000; ++i)
            churn();
        // The limit amounts to one byte per connection. Even a 16-byte leftover per round would
        // add up to 1,600,000 bytes and fail.
        EXPECT_LT(heapInUse() - before, 100000.0) << "bytes kept after 100,000 connections ended";
    }
    // The churns connect but do not emit, so the log is still empty here. The single entry shows
    // that view works after all its earlier signals have ended.
    store.connect(&Receiver::onEvent, &view);
    store.emit();
    EXPECT_EQ(log, (Log{"view"})) << "the live connection stays";
}

TEST(KelSignals, SlotConnectingDuringEmissionRunsInTheSameEmission)
{
    Log log;
    KelSignals::Signal<void()> signal;
    Receiver r1(log, "r1"), r2(log, "r2"), r3(log, "r3"), r4(log, "r4");
    // A local class cannot use the test's local variables, so the signal and the late receiver are
    // handed over as pointers, which must be set before the first emission.
    struct Connector : KelSignals::Trackable
    {
        KelSignals::Signal<void()>* signal;
        Receiver* late;
        bool done = false;
        void connectLate()
        {
            // Limits the connection to the first run; without the flag each further emission would
            // add r4 once more.
            if (!done)
                signal->connect(&Receiver::onEvent, late);
            done = true;
        }
    } connector;
    connector.signal = &signal;
    connector.late = &r4;
    signal.connect(&Receiver::onEvent, &r1);
    signal.connect(&Connector::connectLate, &connector);
    signal.connect(&Receiver::onEvent, &r2);
    signal.connect(&Receiver::onEvent, &r3);
    signal.emit();
    EXPECT_EQ(log, (Log{"r1", "r2", "r3", "r4"}));
}

TEST(KelSignals, SlotDestroyingALaterReceiverSkipsIt)
{
    Log log;
    KelSignals::Signal<void()> signal;
    auto r3 = std::make_unique<Receiver>(log, "r3");
    struct Destroyer : KelSignals::Trackable
    {
        // Points at the owning unique_ptr rather than at the receiver, so the slot can end the
        // object. On the second emission the owner is already empty and reset does nothing.
        std::unique_ptr<Receiver>* victim;
        Log* log;
        void run() { log->push_back("r1"); victim->reset(); }
    } r1;
    r1.victim = &r3;
    r1.log = &log;
    Receiver r2(log, "r2");
    signal.connect(&Destroyer::run, &r1);
    signal.connect(&Receiver::onEvent, &r2);
    signal.connect(&Receiver::onEvent, r3.get());
    signal.emit();
    signal.emit();
    EXPECT_EQ(log, (Log{"r1", "r2", "r1", "r2"}));
}

TEST(KelSignals, SlotMayDestroyItsOwnReceiver)
{
    Log log;
    KelSignals::Signal<void()> signal;
    struct SelfDestroying : KelSignals::Trackable
    {
        std::unique_ptr<SelfDestroying>* owner;
        Log* log;
        void run()
        {
            // The member is copied to a local first, because after the reset this object is gone
            // and reading log through it would touch freed memory.
            Log* l = log;
            owner->reset(); // destroys this receiver while its slot runs
            l->push_back("self");
        }
    };
    auto self = std::make_unique<SelfDestroying>();
    // The owner lives in the test, outside the object, so resetting it from within run does not
    // destroy the pointer being reset.
    self->owner = &self;
    self->log = &log;
    Receiver after(log, "after");
    signal.connect(&SelfDestroying::run, self.get());
    signal.connect(&Receiver::onEvent, &after);
    signal.emit();
    signal.emit();
    EXPECT_EQ(log, (Log{"self", "after", "after"}));
}

TEST(KelSignals, SlotMayDisconnectItselfAndItsNeighbour)
{
    Log log;
    KelSignals::Signal<void()> signal;
    auto a = std::make_unique<Receiver>(log, "a");
    auto b = std::make_unique<Receiver>(log, "b");
    struct Both : KelSignals::Trackable
    {
        std::unique_ptr<Receiver>* next;
        std::unique_ptr<Both>* self;
        // Uses next before self, since the second reset ends this object and no member may be read
        // after it. The slot logs nothing, so it leaves no entry between "a" and "c".
        void run()
        {
            next->reset(); // the link after this one goes first ...
            self->reset(); // ... then this link, which the emission stands on
        }
    };
    auto both = std::make_unique<Both>();
    both->next = &b;
    both->self = &both;
    signal.connect(&Receiver::onEvent, a.get());
    signal.connect(&Both::run, both.get());
    signal.connect(&Receiver::onEvent, b.get());
    Receiver c(log, "c");
    signal.connect(&Receiver::onEvent, &c);
    signal.emit();
    signal.emit();
    EXPECT_EQ(log, (Log{"a", "c", "a", "c"}));
}

TEST(KelSignals, SlotMayDestroyTheEmittingSignal)
{
    Log log;
    auto announcer = std::make_unique<Announcer>();
    struct Closer : KelSignals::Trackable
    {
        std::unique_ptr<Announcer>* announcer;
        Log* log;
        // Only the announcer dies here; closer is a local of the test, so its slot can return
        // normally into an emission whose signal no longer exists.
        void run() { log->push_back("close"); announcer->reset(); }
    } closer;
    closer.announcer = &announcer;
    closer.log = &log;
    Receiver later(log, "later");
    announcer->changed.connect(&Closer::run, &closer);
    announcer->changed.connect(&Receiver::onEvent, &later);
    announcer->changed.emit();
    EXPECT_EQ(announcer, nullptr);
    EXPECT_EQ(log, (Log{"close"})); // the emission stopped with the signal
}

TEST(KelSignals, NestedEmissionSurvivesSignalDestruction)
{
    Log log;
    auto announcer = std::make_unique<Announcer>();
    struct Nested : KelSignals::Trackable
    {
        std::unique_ptr<Announcer>* announcer;
        Log* log;
        int depth = 0;
        void run()
        {
            log->push_back("depth" + std::to_string(depth));
            // The first run sees depth 0 and emits again from inside the slot. The inner run sees
            // 1 and destroys the signal, so two emissions are in progress when it goes. Both must
            // stop, hence no "tail" from either.
            if (depth++ == 0)
                (*announcer)->changed.emit();
            else
                announcer->reset();
        }
    } nested;
    nested.announcer = &announcer;
    nested.log = &log;
    Receiver tail(log, "tail");
    announcer->changed.connect(&Nested::run, &nested);
    announcer->changed.connect(&Receiver::onEvent, &tail);
    announcer->changed.emit();
    EXPECT_EQ(log, (Log{"depth0", "depth1"}));
}

TEST(KelSignals, ExceptionFromASlotPropagatesAndStopsTheEmission)
{
    Log log;
    struct Thrower : KelSignals::Trackable
    {
        void run() { throw std::runtime_error("slot failed"); }
    } thrower;
    Receiver after(log, "after");
    KelSignals::Signal<void()> signal;
    signal.connect(&Thrower::run, &thrower);
    signal.connect(&Receiver::onEvent, &after);
    // The exception must reach the caller of emit unchanged, and the slot behind the thrower must
    // not run, so the log stays empty.
    EXPECT_THROW(signal.emit(), std::runtime_error);
    EXPECT_TRUE(log.empty());
    // The signal is still usable afterwards.
    EXPECT_THROW(signal.emit(), std::runtime_error);
}

TEST(KelSignals, CopiedReceiverStartsWithoutConnections)
{
    Log log;
    KelSignals::Signal<void()> signal;
    Receiver original(log, "original");
    signal.connect(&Receiver::onEvent, &original);
    {
        // The copy is destroyed before the emission, so the one expected entry also shows that its
        // destructor leaves the original's connection in place.
        Receiver copy(original);
    }
    signal.emit();
    EXPECT_EQ(log, (Log{"original"}));
}

TEST(KelSignals, EmissionDoesNotAllocate)
{
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    KelSignals::Signal<void(unsigned, bool)> unconnected;
    struct Counter : KelSignals::Trackable
    {
        unsigned total = 0;
        void add(unsigned n, bool) { total += n; }
        void tick() { ++total; }
    } counter;
    KelSignals::Signal<void(unsigned, bool)> connected;
    // Connecting happens before the scope opens, so only the emissions are watched. The total
    // becomes 2 from add plus 1 from tick, and the unconnected signal contributes nothing.
    connected.connect(&Counter::add, &counter);
    connected.connect(&Counter::tick, &counter);
    {
        mrvtest::RealtimeScope realtime;
        unconnected.emit(1, true);
        connected.emit(2, false);
    }
    EXPECT_EQ(counter.total, 3u);
}
