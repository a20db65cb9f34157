#pragma once
// The colour part of a component's Scaffold: the component's own colour
// overrides, consulted before the shared look and feel's palette. Painters
// read colours while painting; controls set overrides when they are built or
// restyled.
//
// Threads: find from any thread without a lock (the override table is
// replaced whole through an atomic shared pointer and its colours are atomic);
// set from any thread, serialised by a mutex.
// Ownership: holds the shared look and feel for as long as the Scaffold
// lives, so the palette outlives every painter that reads it; destroyed off
// the message thread, it hands that reference to the message thread.

#include "KelPalette.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class KelLookAndFeelWrapper;

class KelScaffoldColours
{
public:
    KelScaffoldColours();
    ~KelScaffoldColours();

    // The override for id, else the shared palette's colour, else 0.
    uint32_t find(int id) const;
    // Copy on write: a known id has its colour replaced in place; a new id
    // makes a new table with all earlier overrides plus this one. Marks
    // nothing for repainting; callers do that.
    void set(int id, uint32_t argb);
    // The current override table, null before the first override.
    std::shared_ptr<KelPalette> overrides() const { return mColourOverrides.load(); }

private:
    std::atomic<std::shared_ptr<KelPalette>> mColourOverrides;
    std::mutex mSetMutex;
    std::shared_ptr<KelLookAndFeelWrapper> mLookAndFeel;
};
