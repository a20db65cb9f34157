// Immutable byte buffers shared by reference (font files, say). Any thread.
#pragma once

#include "core/SkRefCnt.h"

#include <cstddef>
#include <cstdint>

class SkData : public SkNVRefCnt<SkData> {
public:
    // A copy of size bytes (null data with a non-zero size gives null).
    static sk_sp<SkData> MakeWithCopy(const void* data, size_t size);
    // size bytes the creator fills through writable_data() before sharing.
    static sk_sp<SkData> MakeUninitialized(size_t size);
    static sk_sp<SkData> MakeZeroInitialized(size_t size);
    static sk_sp<SkData> MakeEmpty();
    // The whole file; null when it cannot be read.
    static sk_sp<SkData> MakeFromFileName(const char path[]);
    // Wraps memory the caller keeps alive and unchanged for the data's lifetime.
    static sk_sp<SkData> MakeWithoutCopy(const void* data, size_t size);
    // A copy of [offset, offset + length) clamped to the data; null when offset is past the end.
    static sk_sp<SkData> MakeSubset(const SkData* src, size_t offset, size_t length);

    size_t size() const { return fSize; }
    bool isEmpty() const { return fSize == 0; }
    const void* data() const { return fPtr; }
    const uint8_t* bytes() const { return static_cast<const uint8_t*>(fPtr); }
    // Only for the creator of MakeUninitialized data, before it is shared.
    void* writable_data() { return const_cast<void*>(fPtr); }
    // Copies up to length bytes from offset; returns the count copied.
    size_t copyRange(size_t offset, size_t length, void* buffer) const;
    bool equals(const SkData* other) const;

private:
    friend class SkNVRefCnt<SkData>;
    SkData(const void* ptr, size_t size, bool owned);
    ~SkData();

    const void* fPtr;
    size_t fSize;
    bool fOwned;
};
