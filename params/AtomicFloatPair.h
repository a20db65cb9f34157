#pragma once
// Two floats in one lock-free 64-bit atomic word, so that a reader never pairs
// one half with the other half of a different write.

#include <atomic>
#include <bit>
#include <cstdint>
#include <utility>

class AtomicFloatPair
{
public:
    using Pair = std::pair<float, float>;

    explicit AtomicFloatPair(float first = 0, float second = 0) : mWord(pack(first, second)) {}

    Pair load() const { return unpack(mWord.load()); }
    void store(float first, float second) { mWord.exchange(pack(first, second)); }
    Pair exchange(float first, float second) { return unpack(mWord.exchange(pack(first, second))); }

private:
    static uint64_t pack(float first, float second)
    {
        return uint64_t(std::bit_cast<uint32_t>(first)) | (uint64_t(std::bit_cast<uint32_t>(second)) << 32);
    }
    static Pair unpack(uint64_t word)
    {
        return {std::bit_cast<float>(uint32_t(word)), std::bit_cast<float>(uint32_t(word >> 32))};
    }

    std::atomic<uint64_t> mWord;
    static_assert(std::atomic<uint64_t>::is_always_lock_free);
};
