/*
 * Holds a block of bytes that is either a malloc allocation owned by the object or a borrowed
 * pointer. MakeUninitialized does the owned allocation, and the zeroing, copying, subset and file
 * factories build on it. Failure is reported as a null result, which differs from a valid block of
 * size zero.
 */
#include "core/SkData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

SkData::SkData(const void* ptr, size_t size, bool owned) : fPtr(ptr), fSize(size), fOwned(owned) {}

SkData::~SkData() {
    // Owned memory is released with free, so a pointer passed with owned set must come from
    // malloc.
    if (fOwned) std::free(const_cast<void*>(fPtr));
}

sk_sp<SkData> SkData::MakeUninitialized(size_t size) {
    // malloc(0) may return null; one byte keeps data() non-null.
    void* memory = std::malloc(size ? size : 1);
    if (!memory) return nullptr;
    return sk_sp<SkData>(new SkData(memory, size, true));
}

sk_sp<SkData> SkData::MakeZeroInitialized(size_t size) {
    sk_sp<SkData> data = MakeUninitialized(size);
    if (data) std::memset(data->writable_data(), 0, size);
    return data;
}

sk_sp<SkData> SkData::MakeWithCopy(const void* data, size_t size) {
    // Null with size zero is accepted and yields an empty block.
    if (!data && size) return nullptr;
    sk_sp<SkData> copy = MakeUninitialized(size);
    if (copy && size) std::memcpy(copy->writable_data(), data, size);
    return copy;
}

sk_sp<SkData> SkData::MakeEmpty() { return MakeUninitialized(0); }

sk_sp<SkData> SkData::MakeWithoutCopy(const void* data, size_t size) {
    if (!data && size) return nullptr;
    // The caller must keep the bytes alive and unchanged for as long as this object is used.
    return sk_sp<SkData>(new SkData(data, size, false));
}

sk_sp<SkData> SkData::MakeSubset(const SkData* src, size_t offset, size_t length) {
    if (!src || offset > src->size()) return nullptr;
    // The offset check above keeps the subtraction from wrapping: offset 8 and length 10 in 12
    // bytes give 4.
    length = std::min(length, src->size() - offset);
    return MakeWithCopy(src->bytes() + offset, length);
}

sk_sp<SkData> SkData::MakeFromFileName(const char path[]) {
    if (!path) return nullptr;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return nullptr;
    sk_sp<SkData> data;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            data = MakeUninitialized(size_t(size));
            // A short read drops the whole block, so callers don't see partly filled data.
            if (data && std::fread(data->writable_data(), 1, size_t(size), file) != size_t(size)) data = nullptr;
        }
    }
    std::fclose(file);
    return data;
}

size_t SkData::copyRange(size_t offset, size_t length, void* buffer) const {
    if (offset >= fSize || !buffer) return 0;
    length = std::min(length, fSize - offset);
    std::memcpy(buffer, bytes() + offset, length);
    return length;
}

bool SkData::equals(const SkData* other) const {
    if (!other) return false;
    // The size test comes first because an empty borrowed block may hold a null pointer.
    return fSize == other->fSize && (fSize == 0 || std::memcmp(fPtr, other->fPtr, fSize) == 0);
}
