/*
 * Builds and frees what a transform plan owns: the platform setup, a temporary buffer for the
 * platform routines and a split buffer for packed real data. The length is checked first, then the
 * setup is created, then the four arrays are allocated. Constructor failure and destruction both
 * go through release().
 */
#include <bit>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "FFTPlatform.h"
#include "MRVFFT.h"

namespace vMRV_FFT
{
namespace
{
// The platform's rule for the temporary buffer: 4 × min(N, 16384) elements per part.
unsigned int tempElements(unsigned int n) { return 4 * (n < 16385 ? n : 16384); }

// 0 passes, as its 32-bit round-up to a power of two wraps to 0 as well.
unsigned int checkedLength(unsigned int n)
{
    // 8 passes and gives log2 = 3; 12 throws.
    if (n != 0 && !std::has_single_bit(n))
        throw std::runtime_error("vMRV_FFT: FFT length is not a power of two");
    return n;
}

unsigned int log2Of(unsigned int n) { return n == 0 ? 0 : static_cast<unsigned int>(std::countr_zero(n)); }

template <class T>
T* allocateChecked(unsigned int elements)
{
    // Widening before the multiplication avoids 32-bit overflow. malloc(0) may return null, so
    // null counts as failure only for a nonzero size.
    void* p = std::malloc(std::size_t(elements) * sizeof(T));
    if (p == nullptr && elements != 0)
        throw std::bad_alloc();
    return static_cast<T*>(p);
}
} // namespace

template <class T>
FFTDataBase<T>::~FFTDataBase() = default;

template <DataType D, class T>
FFTData<D, T>::FFTData(unsigned int n)
    : mLog2N(log2Of(checkedLength(n))), mN(n), mSamples(D == Real ? n : 0, true)
{
    try
    {
        init(mLog2N);
        if (mSetup == nullptr)
            throw std::bad_alloc();
        mTemp.realp = allocateChecked<T>(tempElements(mN));
        mTemp.imagp = allocateChecked<T>(tempElements(mN));
        // Two elements beyond the even part of N: 8 gives 10, and 0 or 1 still gives 2.
        mSplit.realp = allocateChecked<T>((mN & ~1u) + 2);
        mSplit.imagp = allocateChecked<T>((mN & ~1u) + 2);
    }
    catch (...)
    {
        // No destructor runs after a throwing constructor, so whatever was obtained is freed here.
        release();
        throw;
    }
}

template <DataType D, class T>
FFTData<D, T>::~FFTData()
{
    release();
}

template <DataType D, class T>
void FFTData<D, T>::init(unsigned int log2n)
{
    mSetup = platform::createSetup(log2n, static_cast<T*>(nullptr));
}

template <DataType D, class T>
void FFTData<D, T>::release()
{
    std::free(mSplit.realp);
    std::free(mSplit.imagp);
    std::free(mTemp.realp);
    std::free(mTemp.imagp);
    // Cleared pointers make a second call harmless.
    mSplit = {};
    mTemp = {};
    if (mSetup != nullptr)
        platform::destroySetup(mSetup);
    mSetup = nullptr;
}

template class FFTDataBase<float>;
template class FFTDataBase<double>;
template class FFTData<Real, float>;
template class FFTData<Real, double>;
template class FFTData<Complex, float>;
template class FFTData<Complex, double>;
} // namespace vMRV_FFT
