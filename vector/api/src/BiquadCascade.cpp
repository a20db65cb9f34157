/*
 * Runs a cascade of second-order filter sections over a signal, feeding each section's output to
 * the next. Coefficients and delays live in arrays sized for mMaxSections, of which the first
 * mNumSections sections are active. setCoefficients chooses how many are active; process hands
 * both arrays to the back-end for a block, and processSample steps through the same arrays one
 * sample at a time.
 */
#include "MRVBiquadCascade.h"

#include "MRVVectorAPI.h"

namespace vMRV_biquad
{
namespace
{
// Stored order is b0, b1, b2, a0, a1, a2; callers supply five values per section, without a0.
constexpr unsigned int coefficientsPerSection = 6;
constexpr unsigned int delaysPerSection = 2;
} // namespace

template <class T>
Biquad<T>::Biquad() = default;

template <class T>
Biquad<T>::~Biquad() = default;

template <class T>
Biquad<T>::Biquad(unsigned int maxSections)
    : mMaxSections(maxSections),
      mCoefficients(coefficientsPerSection * maxSections, true),
      mDelays(delaysPerSection * maxSections, true)
{
    for (unsigned int k = 0; k < maxSections; ++k)
    {
        mCoefficients[coefficientsPerSection * k] = T(1);     // b0
        mCoefficients[coefficientsPerSection * k + 3] = T(1); // a0
    }
}

template <class T>
Biquad<T>::Biquad(Biquad const& other)
    : mMaxSections(other.mMaxSections),
      mNumSections(other.mNumSections),
      mCoefficients(other.mCoefficients),
      mDelays(delaysPerSection * other.mMaxSections, true)
{
    other.getDelays(mDelays.data());
}

template <class T>
Biquad<T>& Biquad<T>::operator=(Biquad const& other)
{
    if (other.mMaxSections != mMaxSections)
    {
        mMaxSections = other.mMaxSections;
        mDelays = MRVArray<T>(delaysPerSection * mMaxSections, true);
    }
    mNumSections = other.mNumSections;
    mCoefficients = other.mCoefficients;
    other.getDelays(mDelays.data());
    return *this;
}

template <class T>
unsigned int Biquad<T>::getDelayLength() const
{
    return delaysPerSection * mNumSections;
}

template <class T>
unsigned int Biquad<T>::getMaxDelayLength() const
{
    return delaysPerSection * mMaxSections;
}

template <class T>
void Biquad<T>::clear()
{
    mDelays.clear();
}

template <class T>
void Biquad<T>::copyDelays(Biquad const& other)
{
    // getDelays writes just the active sections' delays when other has any, so the clear removes
    // old state beyond them. This object needs room for all that other writes.
    clear();
    other.getDelays(mDelays.data());
}

template <class T>
void Biquad<T>::getDelays(T* dst) const
{
    // The zero-section branch writes the full capacity, so dst needs getMaxDelayLength() elements.
    if (mNumSections != 0)
        vMRV_vCopy(mDelays.data(), dst, getDelayLength());
    else
        vMRV_vClr(dst, getMaxDelayLength());
}

template <class T>
void Biquad<T>::process(T* x, unsigned int n)
{
    vMRV_vBiquadProcess(x, n, mCoefficients.data(), mDelays.data(), mNumSections);
}

template <class T>
void Biquad<T>::setCoefficients(unsigned int numSections, double* coefficients)
{
    if (numSections != mNumSections)
    {
        mNumSections = numSections;
        // Delays past the active sections are cleared so that a section enabled later starts from
        // rest; with room for 4 sections and 2 active, those are elements 4 to 7. numSections must
        // not exceed mMaxSections, or the unsigned difference wraps.
        const unsigned int keep = delaysPerSection * numSections;
        if (keep != getMaxDelayLength())
            vMRV_vClr(mDelays.data() + keep, getMaxDelayLength() - keep);
    }
    for (unsigned int k = 0; k < numSections; ++k)
    {
        const double* in = coefficients + 5 * k;
        T* out = mCoefficients.data() + coefficientsPerSection * k;
        out[0] = static_cast<T>(in[0]);
        out[1] = static_cast<T>(in[1]);
        out[2] = static_cast<T>(in[2]);
        out[3] = T(1);
        out[4] = static_cast<T>(in[3]);
        out[5] = static_cast<T>(in[4]);
    }
}

template <class T>
void Biquad<T>::processSample(T* x)
{
    T u = *x;
    for (unsigned int k = 0; k < mNumSections; ++k)
    {
        const T* c = mCoefficients.data() + coefficientsPerSection * k;
        T* d = mDelays.data() + delaysPerSection * k;
        // Transposed direct form II. y comes first because it needs the old d[0], and d[0] is
        // updated before d[1] because it needs the old d[1]. a0 is 1, so c[3] is left out.
        const T y = c[0] * u + d[0];
        d[0] = (c[1] * u + d[1]) - c[4] * y;
        d[1] = c[2] * u - c[5] * y;
        u = y;
    }
    *x = u;
}

// The two flavours share every behaviour of the base.
template <class T>
Scalar<T>::Scalar() = default;
template <class T>
Scalar<T>::Scalar(unsigned int maxSections) : Biquad<T>(maxSections)
{
}
template <class T>
Scalar<T>::Scalar(Scalar const& other) = default;
template <class T>
Scalar<T>& Scalar<T>::operator=(Scalar const& other) = default;
template <class T>
Scalar<T>::~Scalar() = default;

template <class T>
Vectorized<T>::Vectorized() = default;
template <class T>
Vectorized<T>::Vectorized(unsigned int maxSections) : Biquad<T>(maxSections)
{
}
template <class T>
Vectorized<T>::Vectorized(Vectorized const& other) = default;
template <class T>
Vectorized<T>& Vectorized<T>::operator=(Vectorized const& other) = default;
template <class T>
Vectorized<T>::~Vectorized() = default;

// The members are defined in this source file, so other code can link to them for these two
// element types only.
template class Biquad<float>;
template class Biquad<double>;
template class Scalar<float>;
template class Scalar<double>;
template class Vectorized<float>;
template class Vectorized<double>;
} // namespace vMRV_biquad
