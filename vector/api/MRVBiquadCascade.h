#pragma once

// Cascaded biquad sections (transposed direct form II) of fixed capacity,
// filtering blocks in place on the active vector back-end and single samples
// with the same recurrence. Section k holds b0, b1, b2, a0, a1, a2 at
// coefficients 6k..6k+5 (a0 is stored as 1 and never read) and its delays d1,
// d2 at 2k, 2k+1; sections run in index order. A filter with no active section
// passes the signal unchanged.

#include "../MRVArray.h"
#include "../cpu/MRVExport.h"

namespace vMRV_biquad
{
template <class T>
class MRV_EXPORT Biquad
{
public:
    Biquad();
    // Every slot holds the identity section, all delays 0, none active.
    explicit Biquad(unsigned int maxSections);
    Biquad(Biquad const& other);
    Biquad& operator=(Biquad const& other);
    virtual ~Biquad();

    // Zeroes every delay, active or not.
    virtual void clear();
    // clear(), then takes other's active delays.
    virtual void copyDelays(Biquad const& other);
    // The 2 × active delays, or 2 × capacity zeros when no section is active.
    virtual void getDelays(T* dst) const;
    virtual void process(T* x, unsigned int n);
    // Five doubles per section: b0, b1, b2, a1, a2. Delays of sections that stay
    // active are kept; those of sections beyond the new count are zeroed.
    virtual void setCoefficients(unsigned int numSections, double* coefficients);
    virtual void processSample(T* x);

    unsigned int getDelayLength() const;
    unsigned int getMaxDelayLength() const;

    unsigned int mMaxSections = 0;
    unsigned int mNumSections = 0;
    MRVArray<T> mCoefficients;
    MRVArray<T> mDelays;
};

// The per-sample and the block flavours behave exactly like the base.
template <class T>
class MRV_EXPORT Scalar : public Biquad<T>
{
public:
    Scalar();
    explicit Scalar(unsigned int maxSections);
    Scalar(Scalar const& other);
    Scalar& operator=(Scalar const& other);
    ~Scalar() override;
};

template <class T>
class MRV_EXPORT Vectorized : public Biquad<T>
{
public:
    Vectorized();
    explicit Vectorized(unsigned int maxSections);
    Vectorized(Vectorized const& other);
    Vectorized& operator=(Vectorized const& other);
    ~Vectorized() override;
};

extern template class Biquad<float>;
extern template class Biquad<double>;
extern template class Scalar<float>;
extern template class Scalar<double>;
extern template class Vectorized<float>;
extern template class Vectorized<double>;
} // namespace vMRV_biquad
