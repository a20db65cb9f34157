#pragma once
// Payloads of the meter rings. Each is built once with its storage; the
// producer copies new content into it in place, so the audio thread never
// allocates.

#include "MeterData.h"

#include <algorithm>
#include <memory>

namespace SharedMeterTypes
{
template <class T>
class DataPoint : public MeterData
{
public:
    DataPoint() = default;
    explicit DataPoint(T v) : value(v) {}

    void copyFrom(const DataPoint& other) { value = other.value; }

    T value{};
};

template <class T>
class DataArray : public MeterData
{
public:
    explicit DataArray(unsigned capacityToUse = 0)
        : capacity(capacityToUse), data(capacityToUse > 0 ? new T[capacityToUse]() : nullptr)
    {
    }

    DataArray(const DataArray& other) : DataArray(other.capacity)
    {
        copyFrom(other);
    }

    DataArray& operator=(const DataArray&) = delete;

    // Copies as many values as fit, never reallocating.
    void copyFrom(const DataArray& other) { assign(other.data.get(), other.size); }

    void assign(const T* values, unsigned count)
    {
        size = std::min(count, capacity);
        std::copy(values, values + size, data.get());
    }

    unsigned capacity;
    std::unique_ptr<T[]> data;
    unsigned size = 0;
};
} // namespace SharedMeterTypes
