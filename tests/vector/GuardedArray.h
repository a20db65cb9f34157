#pragma once

// An array between inaccessible pages: any read or write past its last element
// (placement AtPageEnd) or before its first (AtPageStart) faults at once. The
// few bytes between the array and the guard are canaries that must survive.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace mrvtest
{
enum class Placement
{
    AtPageEnd,  // the array ends (within 64 bytes) where a guard page begins
    AtPageStart // the array begins (offset bytes) after a guard page
};

template <class T>
class GuardedArray
{
public:
    // offsetBytes: the start address modulo 64.
    GuardedArray(unsigned n, Placement where, size_t offsetBytes) : mCount(n)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t bytes = size_t(n) * sizeof(T);
        mDataBytes = (bytes + 64 + offsetBytes + page - 1) / page * page;
        mTotal = mDataBytes + 2 * page;
        void* p = mmap(nullptr, mTotal, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::runtime_error("mmap failed");
        mBase = static_cast<unsigned char*>(p);
        mprotect(mBase, page, PROT_NONE);
        mprotect(mBase + page + mDataBytes, page, PROT_NONE);
        mFirst = mBase + page;
        mLast = mFirst + mDataBytes;
        unsigned char* start;
        if (where == Placement::AtPageStart)
            start = mFirst + offsetBytes;
        else
        {
            const uintptr_t latest = reinterpret_cast<uintptr_t>(mLast) - bytes;
            start = reinterpret_cast<unsigned char*>((latest - offsetBytes) / 64 * 64 + offsetBytes);
        }
        mData = reinterpret_cast<T*>(start);
        std::memset(mFirst, kCanary, mDataBytes);
    }

    ~GuardedArray() { munmap(mBase, mTotal); }
    GuardedArray(const GuardedArray&) = delete;
    GuardedArray& operator=(const GuardedArray&) = delete;

    T* data() const { return mData; }
    unsigned size() const { return mCount; }

    // Canary windows of up to 64 bytes before and after the elements.
    void resetCanaries()
    {
        std::memset(windowBefore(), kCanary, size_t(begin() - windowBefore()));
        std::memset(end(), kCanary, size_t(windowAfter() - end()));
    }

    // Nothing next to elements 0..n-1 was written.
    bool canariesIntact() const
    {
        for (const unsigned char* p = windowBefore(); p < begin(); ++p)
            if (*p != kCanary)
                return false;
        for (const unsigned char* p = end(); p < windowAfter(); ++p)
            if (*p != kCanary)
                return false;
        return true;
    }

private:
    unsigned char* begin() const { return reinterpret_cast<unsigned char*>(mData); }
    unsigned char* end() const { return begin() + size_t(mCount) * sizeof(T); }
    unsigned char* windowBefore() const { return begin() - mFirst > 64 ? begin() - 64 : mFirst; }
    unsigned char* windowAfter() const { return mLast - end() > 64 ? end() + 64 : mLast; }

    static constexpr unsigned char kCanary = 0xA5;
    unsigned mCount;
    size_t mDataBytes = 0, mTotal = 0;
    unsigned char *mBase = nullptr, *mFirst = nullptr, *mLast = nullptr;
    T* mData = nullptr;
};
} // namespace mrvtest
