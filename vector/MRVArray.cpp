/*
 * Implements an owning, aligned array on posix_memalign and free. Constructors and copies go
 * through allocateArray, whose result of 0 tells them there is storage to fill; a size of 0 goes
 * with a null pointer. Copies move raw bytes, so element types must be trivially copyable. A
 * nonzero allocation reads its alignment from vMRV_simd, so a back-end must be installed first.
 */
#include "MRVArray.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <stdexcept>

#include "MRVBackend.h"

template <class T>
MRVArray<T>::MRVArray(unsigned int n, bool clearElements)
{
    if (allocateArray(n) == 0 && clearElements)
        clear();
}

template <class T>
MRVArray<T>::MRVArray(unsigned int n, T const& value)
{
    if (allocateArray(n) == 0)
        fill(value);
}

template <class T>
MRVArray<T>::MRVArray(MRVArray const& other)
{
    copyFrom(other);
}

template <class T>
MRVArray<T>& MRVArray<T>::operator=(MRVArray const& other)
{
    // Self-assignment would otherwise hand memcpy the same buffer as source and destination.
    if (this == &other)
        return *this;
    if (mSize == other.mSize)
    {
        // Equal sizes copy in place: what the audio thread does, so it never allocates.
        if (mSize != 0)
            std::memcpy(mData, other.mData, mSize * sizeof(T));
        return *this;
    }
    // A size change gives up the old buffer first, so a failed allocation leaves this array empty.
    freeArray();
    copyFrom(other);
    return *this;
}

template <class T>
MRVArray<T>::~MRVArray()
{
    freeArray();
}

template <class T>
void MRVArray<T>::copyFrom(MRVArray const& other)
{
    if (allocateArray(other.mSize) == 0)
        std::memcpy(mData, other.mData, mSize * sizeof(T));
}

template <class T>
int MRVArray<T>::allocateArray(unsigned int n)
{
    freeArray();
    if (n == 0)
        return 1;
    void* p = nullptr;
    if (posix_memalign(&p, vMRV_simd->getAlignment(), std::size_t(n) * sizeof(T)) != 0)
        throw std::bad_alloc();
    mData = static_cast<T*>(p);
    mSize = n;
    return 0;
}

template <class T>
void MRVArray<T>::freeArray()
{
    // Size first: whatever happens next, the array is never left half-assigned.
    mSize = 0;
    std::free(mData);
    mData = nullptr;
}

template <class T>
void MRVArray<T>::clear()
{
    if (mSize != 0)
        std::memset(mData, 0, mSize * sizeof(T));
}

template <class T>
void MRVArray<T>::fill(T value)
{
    if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
        vMRV_simd->vFill(mData, value, mSize);
    else if constexpr (sizeof(T) == 1)
        std::memset(mData, static_cast<unsigned char>(value), mSize);
    else
        for (unsigned int i = 0; i < mSize; ++i)
            mData[i] = value;
}

template <class T>
T& MRVArray<T>::at(unsigned long i)
{
    // The index is unsigned, so -1 arrives as a huge value and is rejected too; an empty array
    // rejects every index.
    if (i >= mSize)
        throw std::out_of_range("MRVArray::at() : index is out of range");
    return mData[i];
}

template <class T>
T const& MRVArray<T>::at(unsigned long i) const
{
    if (i >= mSize)
        throw std::out_of_range("MRVArray::at() : index is out of range");
    return mData[i];
}

// Member bodies are defined here and not in the header, so a new element type needs its own
// instantiation line.
template class MRVArray<float>;
template class MRVArray<double>;
template class MRVArray<unsigned int>;
template class MRVArray<int>;
template class MRVArray<char>;
template class MRVArray<short>;
