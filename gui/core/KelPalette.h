#pragma once
// The colour palette: a fixed, sorted set of colour ids, each with one atomic
// ARGB word (alpha in the top byte). The shared look and feel holds the light
// or dark palette; a component's Scaffold holds a small one of its own
// overrides. makePalette gives the fixed pairs and each theme's pairs.
//
// Threads: the id set never changes after construction, so any thread may
// search it without a lock; colours are read and replaced atomically (a
// reader sees the old or the new word, never a torn one).

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The framework's own colour ids: own n is 0x03000000 + n.
constexpr int ownColourId(int n)
{
    return 0x03000000 + n;
}

using KelColourPairs = std::vector<std::pair<int, uint32_t>>;

// Without a theme the nine pairs every theme shares; with one, the fourteen
// pairs of that theme (1 dark, every other value light).
KelColourPairs makePalette(std::optional<int> theme = std::nullopt);

class KelPalette
{
public:
    // Ids must be unique; a repeated id keeps the last colour given for it.
    explicit KelPalette(const KelColourPairs& pairs);

    std::optional<uint32_t> lookup(int id) const;
    // The colour of id, 0 (transparent black) when absent.
    uint32_t colourFor(int id) const { return lookup(id).value_or(0u); }
    // Replaces the colour of an id that is present; false (and nothing
    // stored) for any other id.
    bool store(int id, uint32_t argb);
    // All (id, colour) pairs in ascending id order.
    KelColourPairs pairs() const;
    size_t size() const { return mIds.size(); }

private:
    // Index of id, or -1.
    std::ptrdiff_t find(int id) const;

    std::vector<int> mIds;
    std::vector<std::atomic<uint32_t>> mColours;
};
