#pragma once
// The meter hub of a DSP node: carries display data from the audio thread to
// the display's render thread through one ring per key (kind, index).
//
// Threads: producers (audio thread) call publish, offerWith and isEnabled and
// never lock or allocate. The render thread calls subscribe, clearSubscriptions and open;
// deliverPending runs on the render thread or, between frames, the editor's
// message thread (the hub's mutex keeps them apart). Every key's table entry exists from construction, so a
// subscription never restructures the table a producer looks keys up in; a ring
// replaced by a later subscription is retired and freed only once no producer
// can still be writing into it.

#include "AtomicFIFODataStore.h"
#include "MeterChannel.h"
#include "MeterData.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <vector>

struct MeterKey
{
    unsigned kind;
    unsigned index;
    bool operator==(const MeterKey& other) const { return kind == other.kind && index == other.index; }
};

struct MeterKeyHash
{
    std::size_t operator()(const MeterKey& key) const { return key.kind ^ key.index; }
};

class MeterMessaging
{
public:
    using Callback = std::function<void(const MeterData&)>;

    static constexpr unsigned numIndices = 20;
    static constexpr unsigned queueLength = 46;

    explicit MeterMessaging(unsigned numKinds);
    ~MeterMessaging();

    MeterMessaging(const MeterMessaging&) = delete;
    MeterMessaging& operator=(const MeterMessaging&) = delete;

    // Audio thread. Copies value into the key's ring; false when the hub is
    // closed, nobody subscribed the key, the ring holds another payload type or
    // is full (then the overflow flag is raised).
    template <class T>
    bool publish(unsigned kind, unsigned index, const T& value)
    {
        return publishWith<T>(kind, index, [&value](T& item) { item.copyFrom(value); });
    }

    // The same, letting fill write the ring's item of payload type T in place
    // (for example an array copied straight from a kernel).
    template <class T, class Fill>
    bool publishWith(unsigned kind, unsigned index, Fill&& fill);

    // Audio thread: the same on a channel, whose payload type the value has.
    template <class T>
    bool publish(MeterChannel<T> channel, const std::type_identity_t<T>& value)
    {
        return publish<T>(channel.kind, channel.index, value);
    }

    template <class T, class Fill>
    bool publishWith(MeterChannel<T> channel, Fill&& fill)
    {
        return publishWith<T>(channel.kind, channel.index, std::forward<Fill>(fill));
    }

    // Audio thread: as publishWith, but a full ring is no overflow: nothing
    // is written and false returned, for a producer that keeps what did not
    // fit and sends it folded into a later item (PeakLevels.h), so that the
    // ring's items are all delivered.
    template <class T, class Fill>
    bool offerWith(MeterChannel<T> channel, Fill&& fill)
    {
        return push<T>(channel.kind, channel.index, std::forward<Fill>(fill), false);
    }

    // Audio thread: whether a display listens.
    bool isEnabled() const { return mEnabled.load(std::memory_order_acquire); }

    // Render thread. Registers the callback for the key and gives the key a
    // new ring of queueLength items shaped like the prototype. False (and
    // nothing changes) for a key outside the hub's kinds and indices.
    template <class T>
    bool subscribe(unsigned kind, unsigned index, Callback callback, const T& prototype);

    // Render thread: the same on a channel; the callback's MeterData is the
    // channel's payload type.
    template <class T>
    bool subscribe(MeterChannel<T> channel, Callback callback, const std::type_identity_t<T>& prototype)
    {
        return subscribe<T>(channel.kind, channel.index, std::move(callback), prototype);
    }

    // Render thread: no key is published any more, every callback is dropped
    // and the hub is closed. The rings stay until replaced or destroyed.
    void clearSubscriptions();

    // Render thread: producers may publish from now on.
    void open() { mClosed.store(false, std::memory_order_release); }

    // Render thread: hands every queued item to the key's callbacks, in order;
    // of a ring that overflowed since the last delivery only the newest item.
    // A ring whose key has no callback is emptied without delivery.
    void deliverPending();

    // Render thread: the items waiting in a key's ring (0 without a ring).
    unsigned queuedItems(unsigned kind, unsigned index);

    unsigned getNumKinds() const { return mNumKinds; }
    bool hasOverflowed() const { return mOverflow.load(); }
    bool isClosed() const { return mClosed.load(); }

private:
    struct Entry
    {
        std::atomic<DataStore*> ring{nullptr}; // what producers read
        std::atomic<bool> overflowed{false};   // a push found the ring full
        std::unique_ptr<DataStore> owner;      // render thread only
    };

    // Pushes into the key's ring; a full ring raises the overflow flags when
    // overflowWhenFull is set.
    template <class T, class Fill>
    bool push(unsigned kind, unsigned index, Fill&& fill, bool overflowWhenFull);
    bool isValidKey(unsigned kind, unsigned index) const { return kind < mNumKinds && index < numIndices; }
    std::atomic<bool>& subscribedFlag(unsigned kind, unsigned index) { return mSubscribed[kind][index]; }
    void installRing(unsigned kind, unsigned index, std::unique_ptr<DataStore> ring);
    void freeRetiredRingsIfUnused();

    std::unordered_map<MeterKey, Entry, MeterKeyHash> mStores;
    std::unordered_multimap<MeterKey, Callback, MeterKeyHash> mCallbacks;
    std::vector<std::unique_ptr<std::atomic<bool>[]>> mSubscribed;
    std::vector<std::unique_ptr<DataStore>> mRetired; // replaced rings a producer may still hold
    unsigned mQueueLength = queueLength;
    unsigned mNumKinds;
    std::atomic<bool> mOverflow{false};
    std::atomic<bool> mEnabled{false};
    std::atomic<bool> mClosed{true};
    std::atomic<unsigned> mPublishersInside{0};
    std::mutex mMutex;
};

template <class T, class Fill>
bool MeterMessaging::publishWith(unsigned kind, unsigned index, Fill&& fill)
{
    return push<T>(kind, index, std::forward<Fill>(fill), true);
}

template <class T, class Fill>
bool MeterMessaging::push(unsigned kind, unsigned index, Fill&& fill, bool overflowWhenFull)
{
    if (mClosed.load(std::memory_order_acquire) || !isValidKey(kind, index))
        return false;
    if (!subscribedFlag(kind, index).load(std::memory_order_acquire))
        return false;

    // Announced before the ring pointer is read, so that the render thread
    // never frees a ring this producer still writes into.
    mPublishersInside.fetch_add(1, std::memory_order_seq_cst);
    bool stored = false;
    const auto entry = mStores.find(MeterKey{kind, index});
    if (entry != mStores.end())
    {
        DataStore* ring = entry->second.ring.load(std::memory_order_seq_cst);
        if (ring != nullptr && ring->payloadType() == &meterPayloadTag<T>)
        {
            stored = static_cast<AtomicFIFODataStore<T>*>(ring)->pushWith(fill);
            if (!stored && overflowWhenFull)
            {
                entry->second.overflowed.store(true, std::memory_order_release);
                mOverflow.exchange(true);
            }
        }
    }
    mPublishersInside.fetch_sub(1, std::memory_order_release);
    return stored;
}

template <class T>
bool MeterMessaging::subscribe(unsigned kind, unsigned index, Callback callback, const T& prototype)
{
    if (!isValidKey(kind, index))
        return false;
    auto ring = std::make_unique<AtomicFIFODataStore<T>>(mQueueLength, prototype);
    std::lock_guard<std::mutex> lock(mMutex);
    mCallbacks.emplace(MeterKey{kind, index}, std::move(callback));
    installRing(kind, index, std::move(ring));
    subscribedFlag(kind, index).store(true, std::memory_order_release);
    mEnabled.exchange(true);
    return true;
}
