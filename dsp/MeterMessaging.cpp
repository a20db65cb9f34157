#include "MeterMessaging.h"

MeterMessaging::MeterMessaging(unsigned numKinds)
    : mNumKinds(numKinds)
{
    mStores.reserve(static_cast<std::size_t>(numKinds) * numIndices);
    for (unsigned kind = 0; kind < numKinds; ++kind)
    {
        auto flags = std::make_unique<std::atomic<bool>[]>(numIndices);
        for (unsigned index = 0; index < numIndices; ++index)
        {
            flags[index].store(false);
            mStores.try_emplace(MeterKey{kind, index});
        }
        mSubscribed.push_back(std::move(flags));
    }
}

MeterMessaging::~MeterMessaging()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEnabled.store(false);
        mClosed.store(true);
    }
    for (auto& flags : mSubscribed)
        for (unsigned index = 0; index < numIndices; ++index)
            flags[index].store(false);
}

void MeterMessaging::clearSubscriptions()
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto& flags : mSubscribed)
        for (unsigned index = 0; index < numIndices; ++index)
            flags[index].store(false, std::memory_order_release);
    mCallbacks.clear();
    mEnabled.store(false);
    mClosed.store(true);
}

void MeterMessaging::installRing(unsigned kind, unsigned index, std::unique_ptr<DataStore> ring)
{
    const auto found = mStores.find(MeterKey{kind, index});
    if (found == mStores.end())
        return;
    Entry& entry = found->second;
    entry.ring.store(ring.get(), std::memory_order_seq_cst);
    entry.overflowed.store(false);
    if (entry.owner)
        mRetired.push_back(std::move(entry.owner));
    entry.owner = std::move(ring);
    freeRetiredRingsIfUnused();
}

void MeterMessaging::freeRetiredRingsIfUnused()
{
    // A producer announces itself before it reads a ring pointer, so once no
    // producer is inside publish, none can hold a pointer swapped out earlier.
    if (!mRetired.empty() && mPublishersInside.load(std::memory_order_seq_cst) == 0)
        mRetired.clear();
}

void MeterMessaging::deliverPending()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mEnabled.load())
        return;

    freeRetiredRingsIfUnused();
    const bool overflow = mOverflow.load();
    for (auto& [key, entry] : mStores)
    {
        DataStore* ring = entry.owner.get();
        if (ring == nullptr)
            continue;
        // A ring left without a listener (its subscription cleared) is
        // emptied unread, so no stale item waits in it. Of a ring that
        // overflowed, the backlog is older than what was dropped: only its
        // newest item counts. Other rings are delivered whole.
        const auto callbacks = mCallbacks.equal_range(key);
        const bool listened = callbacks.first != callbacks.second;
        const bool ringOverflowed = entry.overflowed.exchange(false, std::memory_order_acq_rel);
        const unsigned available = ring->numAvailable();
        for (unsigned handled = 0; handled < available && !ring->isEmpty(); ++handled)
        {
            if (listened && (!ringOverflowed || ring->numAvailable() == 1))
                for (auto it = callbacks.first; it != callbacks.second; ++it)
                    it->second(ring->front());
            ring->pop();
        }
    }
    if (overflow)
        mOverflow.store(false);
}

unsigned MeterMessaging::queuedItems(unsigned kind, unsigned index)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mStores.find(MeterKey{kind, index});
    if (found == mStores.end() || found->second.owner == nullptr)
        return 0;
    return found->second.owner->numAvailable();
}
