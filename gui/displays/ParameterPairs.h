#pragma once
// The 24 (value, pending) pairs through which the editor hands parameter
// values to the display: each pair is one 64-bit atomic word, the normalised
// value in the low 32 bits and a pending normalised value in the high 32 bits.
// The editor exchanges a pair whole; the render thread consumes a pending
// value with a compare-and-swap that leaves a newer pair alone.
//
// Threads: written by the message thread, read and consumed by the render
// thread. Owned by the display panel.

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>

inline constexpr int displayParameterCount = 24;

struct ValuePair
{
    float value = 0;
    float pending = 0;
};

inline uint64_t packValuePair(ValuePair pair)
{
    return uint64_t(std::bit_cast<uint32_t>(pair.value)) | (uint64_t(std::bit_cast<uint32_t>(pair.pending)) << 32);
}

inline ValuePair unpackValuePair(uint64_t word)
{
    return {std::bit_cast<float>(uint32_t(word)), std::bit_cast<float>(uint32_t(word >> 32))};
}

using ParameterPairs = std::array<std::atomic<uint64_t>, displayParameterCount>;
static_assert(std::atomic<uint64_t>::is_always_lock_free);
