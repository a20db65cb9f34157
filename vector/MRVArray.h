#pragma once

#include "MRVExport.h"

// Owning heap array aligned for the active vector back-end, with deep-copy
// value semantics and no growth. Exported for float, double, unsigned int,
// int, char and short.
template <class T>
class MRV_EXPORT MRVArray
{
public:
    MRVArray() = default;
    MRVArray(unsigned int n, bool clear);
    MRVArray(unsigned int n, T const& value);
    MRVArray(MRVArray const& other);
    MRVArray& operator=(MRVArray const& other);
    ~MRVArray();

    // Releases the buffer, then allocates n elements (not zeroed). Returns 1
    // when n is 0 and nothing was allocated, else 0.
    int allocateArray(unsigned int n);
    void freeArray();
    // Zeroes every element; the size stays.
    void clear();
    void fill(T value);

    T& operator[](unsigned long i) { return mData[i]; }
    T const& operator[](unsigned long i) const { return mData[i]; }
    T& at(unsigned long i);
    T const& at(unsigned long i) const;

    operator T*() & { return mData; }
    operator T const*() const& { return mData; }
    T* data() { return mData; }
    T const* data() const { return mData; }
    unsigned int size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    T const* begin() const { return mData; }
    T const* end() const { return mData + mSize; }
    T front() const { return mData[0]; }
    T back() const { return mData[mSize - 1]; }

private:
    void copyFrom(MRVArray const& other);

    unsigned int mSize = 0;
    T* mData = nullptr;
};

extern template class MRVArray<float>;
extern template class MRVArray<double>;
extern template class MRVArray<unsigned int>;
extern template class MRVArray<int>;
extern template class MRVArray<char>;
extern template class MRVArray<short>;
